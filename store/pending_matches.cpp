#include "store/pending_matches.h"

#include "store/record_params.h"
#include "store/trackrecord_db.h"

// One line per match:
//   LMQ1 <timestamp> x<p1name hex> <p1id> <p1win> x<p2name hex> <p2id> <p2win> <check>
// Names are the bytes up to their terminator in hexadecimal, so Shift_JIS
// bytes, spaces and line ends inside them survive untouched; <check> is an
// FNV-1a hash of everything before it, so a line torn by a crash or
// damaged on disk is recognised and set aside instead of written.

namespace {

wchar_t FallbackFolder[kLongPathChars];
int SavedCount;
int LostCount;

const char kLineTag[] = "LMQ1";
const int kMaxNameBytes = sizeof(MatchRecord::p1name) - 1;

uint32_t Fnv1a(const char* bytes, uint32_t count) {
    uint32_t hash = 2166136261u;
    for (uint32_t i = 0; i < count; ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 16777619u;
    }
    return hash;
}

// --- writing a line ------------------------------------------------------

struct LineBuilder {
    char text[256];
    uint32_t length;

    void Char(char c) { text[length++] = c; }
    void Text(const char* s) {
        while (*s) Char(*s++);
    }
    void Number(int64_t value) {
        char digits[24];
        int n = 0;
        uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        do {
            digits[n++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0) Char('-');
        while (n > 0) Char(digits[--n]);
    }
    void Hex(uint32_t value, int digits) {
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) Char("0123456789ABCDEF"[(value >> shift) & 15]);
    }
    void Name(const char (&name)[36]) {
        Char('x');
        for (int i = 0; i < kMaxNameBytes && name[i] != '\0'; ++i) Hex(static_cast<unsigned char>(name[i]), 2);
    }
};

void BuildLine(const MatchRecord& r, LineBuilder& line) {
    line.length = 0;
    line.Text(kLineTag);
    line.Char(' ');
    line.Number(r.timestamp);
    line.Char(' ');
    line.Name(r.p1name);
    line.Char(' ');
    line.Number(r.p1id);
    line.Char(' ');
    line.Number(r.p1win);
    line.Char(' ');
    line.Name(r.p2name);
    line.Char(' ');
    line.Number(r.p2id);
    line.Char(' ');
    line.Number(r.p2win);
    uint32_t check = Fnv1a(line.text, line.length);
    line.Char(' ');
    line.Hex(check, 8);
    line.Text("\r\n");
}

// --- reading a line --------------------------------------------------------

struct LineReader {
    const char* at;
    const char* end;

    // The next field up to a space or the end; false when it is empty.
    bool Field(const char** start, uint32_t* count) {
        *start = at;
        while (at < end && *at != ' ') ++at;
        *count = static_cast<uint32_t>(at - *start);
        if (at < end) ++at;
        return *count != 0;
    }
};

bool ParseNumber(const char* s, uint32_t n, int64_t low, int64_t high, int64_t* out) {
    bool negative = n > 0 && s[0] == '-';
    uint32_t i = negative ? 1 : 0;
    if (i == n || n - i > 19) return false;
    uint64_t value = 0;
    for (; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        uint64_t digit = static_cast<uint64_t>(s[i] - '0');
        if (value > (18446744073709551615ull - digit) / 10) return false;
        value = value * 10 + digit;
    }
    const uint64_t largest = 9223372036854775807ull;
    if (value > largest + (negative ? 1 : 0)) return false;
    int64_t signedValue = negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
    if (signedValue < low || signedValue > high) return false;
    *out = signedValue;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseName(const char* s, uint32_t n, char (&name)[36]) {
    ZeroFill(name, sizeof name);
    if (n == 0 || s[0] != 'x' || (n - 1) % 2 != 0 || (n - 1) / 2 > static_cast<uint32_t>(kMaxNameBytes)) return false;
    for (uint32_t i = 1, out = 0; i < n; i += 2, ++out) {
        int high = HexDigit(s[i]), low = HexDigit(s[i + 1]);
        if (high < 0 || low < 0 || (high | low) == 0) return false;
        name[out] = static_cast<char>(high * 16 + low);
    }
    return true;
}

bool ParseInt(LineReader& reader, int32_t* out) {
    const char* s;
    uint32_t n;
    int64_t value;
    if (!reader.Field(&s, &n) || !ParseNumber(s, n, INT32_MIN, INT32_MAX, &value)) return false;
    *out = static_cast<int32_t>(value);
    return true;
}

bool ParseNameField(LineReader& reader, char (&name)[36]) {
    const char* s;
    uint32_t n;
    return reader.Field(&s, &n) && ParseName(s, n, name);
}

// A line without its line end; false for anything but a whole, intact line.
bool ParseLine(const char* text, uint32_t length, MatchRecord* r) {
    ZeroFill(r, sizeof *r);
    LineReader reader = {text, text + length};
    const char* s;
    uint32_t n;
    if (!reader.Field(&s, &n) || n != sizeof kLineTag - 1 || memcmp(s, kLineTag, n) != 0) return false;
    int64_t timestamp;
    if (!reader.Field(&s, &n) || !ParseNumber(s, n, INT64_MIN, INT64_MAX, &timestamp)) return false;
    r->timestamp = timestamp;
    if (!ParseNameField(reader, r->p1name) || !ParseInt(reader, &r->p1id) || !ParseInt(reader, &r->p1win)) return false;
    if (!ParseNameField(reader, r->p2name) || !ParseInt(reader, &r->p2id) || !ParseInt(reader, &r->p2win)) return false;
    const char* checkText = reader.at;
    uint32_t checked = static_cast<uint32_t>(checkText - text) - 1;
    if (!reader.Field(&s, &n) || n != 8 || reader.at != reader.end || s[-1] != ' ') return false;
    uint32_t check = 0;
    for (uint32_t i = 0; i < n; ++i) {
        int d = HexDigit(s[i]);
        if (d < 0) return false;
        check = check * 16 + static_cast<uint32_t>(d);
    }
    return check == Fnv1a(text, checked);
}

// --- the queue files -------------------------------------------------------

struct QueuePath {
    wchar_t text[kLongPathChars];
};

bool AppendWide(QueuePath& path, const wchar_t* tail) {
    int used = lstrlenW(path.text);
    int more = lstrlenW(tail);
    if (used + more >= kLongPathChars) return false;
    lstrcpyW(path.text + used, tail);
    return true;
}

bool BesidePath(QueuePath& path) {
    const char* database = GetDatabasePath();
    if (!database || database[0] == '\0') return false;
    if (MultiByteToWideChar(CP_ACP, 0, database, -1, path.text, kLongPathChars) == 0) return false;
    return AppendWide(path, L".pending");
}

// The database's file name, made unique per database by a hash of its
// whole path (case-folded, as the file system compares names).
bool FallbackPath(QueuePath& path) {
    const char* databasePath = GetDatabasePath();
    if (FallbackFolder[0] == L'\0' || !databasePath || databasePath[0] == '\0') return false;
    QueuePath database;
    if (MultiByteToWideChar(CP_ACP, 0, databasePath, -1, database.text, kLongPathChars) == 0) return false;
    CharUpperW(database.text);
    uint32_t hash = Fnv1a(reinterpret_cast<const char*>(database.text),
                          static_cast<uint32_t>(lstrlenW(database.text) * sizeof(wchar_t)));
    MultiByteToWideChar(CP_ACP, 0, databasePath, -1, database.text, kLongPathChars);
    const wchar_t* name = database.text;
    for (const wchar_t* p = database.text; *p; ++p) {
        if (*p == L'\\' || *p == L'/') name = p + 1;
    }
    wchar_t suffix[16];
    LineBuilder hex = {{0}, 0};
    hex.Hex(hash, 8);
    suffix[0] = L'.';
    for (uint32_t i = 0; i < hex.length; ++i) suffix[i + 1] = static_cast<wchar_t>(hex.text[i]);
    suffix[hex.length + 1] = L'\0';
    lstrcpyW(path.text, FallbackFolder);
    return AppendWide(path, L"\\") && AppendWide(path, name) && AppendWide(path, suffix) &&
           AppendWide(path, L".pending");
}

// Appends bytes to a file and flushes them to disk; a file whose last line
// was torn gets a line end first, so the new line is not glued to it.
bool AppendDurably(const wchar_t* path, const char* bytes, DWORD count) {
    HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size)) ok = false;
    if (ok && size.QuadPart > 0) {
        char last = 0;
        DWORD read = 0;
        LARGE_INTEGER at;
        at.QuadPart = size.QuadPart - 1;
        ok = SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && ReadFile(file, &last, 1, &read, nullptr) && read == 1;
        if (ok && last != '\n') {
            DWORD wrote = 0;
            ok = WriteFile(file, "\r\n", 2, &wrote, nullptr) && wrote == 2;
        }
    }
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    if (ok) ok = SetFilePointerEx(file, zero, nullptr, FILE_END) != FALSE;
    DWORD wrote = 0;
    if (ok) ok = WriteFile(file, bytes, count, &wrote, nullptr) && wrote == count;
    if (ok) ok = FlushFileBuffers(file) != FALSE;
    CloseHandle(file);
    return ok;
}

// The whole content of one queue file, or nothing when it is absent.
struct QueueFile {
    QueuePath path;
    bool named;
    char* bytes;
    DWORD size;
    // There but not read whole: such a file is neither retried nor removed.
    bool unreadable;

    void Load() {
        bytes = nullptr;
        size = 0;
        unreadable = false;
        if (!named) return;
        // A folder in the queue's place (that is why a queue went elsewhere) holds no queue.
        DWORD attributes = GetFileAttributesW(path.text);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            named = false;
            return;
        }
        HANDLE file = CreateFileW(path.text, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            unreadable = GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND;
            return;
        }
        LARGE_INTEGER length;
        unreadable = !GetFileSizeEx(file, &length) || length.QuadPart >= 0x10000000;
        if (!unreadable && length.QuadPart > 0) {
            bytes = static_cast<char*>(HeapNew(static_cast<uint32_t>(length.QuadPart)));
            DWORD read = 0;
            unreadable = !bytes || !ReadFile(file, bytes, static_cast<DWORD>(length.QuadPart), &read, nullptr) ||
                         read != length.QuadPart;
            if (!unreadable) size = read;
        }
        CloseHandle(file);
    }
    void Release() {
        if (bytes) HeapDelete(bytes);
        bytes = nullptr;
        size = 0;
    }
    bool Present() const { return named && GetFileAttributesW(path.text) != INVALID_FILE_ATTRIBUTES; }
};

// One line of a queue file: the match it holds (when intact) and where its
// text lies, so that a line set aside is kept exactly as it was.
struct QueuedLine {
    MatchRecord record;
    uint32_t file;
    uint32_t offset;
    uint32_t length;
    bool intact;
    bool setAside;
};

typedef LocalArray<QueuedLine> QueuedLines;

const int kQueueFileCount = 2;

struct Queue {
    QueueFile files[kQueueFileCount];
    QueuedLines lines;

    Queue() {
        files[0].named = BesidePath(files[0].path);
        files[1].named = FallbackPath(files[1].path);
        for (uint32_t f = 0; f < kQueueFileCount; ++f) {
            files[f].Load();
            Split(f);
        }
    }
    ~Queue() {
        for (QueueFile& file : files) file.Release();
    }
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    void Split(uint32_t f) {
        const char* bytes = files[f].bytes;
        uint32_t size = files[f].size;
        for (uint32_t start = 0; start < size;) {
            uint32_t end = start;
            while (end < size && bytes[end] != '\n') ++end;
            uint32_t length = end - start;
            if (length > 0 && bytes[start + length - 1] == '\r') --length;
            if (length > 0) {
                QueuedLine line;
                line.file = f;
                line.offset = start;
                line.length = length;
                line.intact = ParseLine(bytes + start, length, &line.record);
                line.setAside = !line.intact;
                lines.Push(line);
            }
            start = end + 1;
        }
    }
    int IntactCount() {
        int n = 0;
        for (uint32_t i = 0; i < lines.count; ++i) n += lines.At(i).intact ? 1 : 0;
        return n;
    }
    bool AnyUnreadable() const { return files[0].unreadable || files[1].unreadable; }
};

bool EarlierInTime(const QueuedLine& a, const QueuedLine& b) { return a.record.timestamp < b.record.timestamp; }
bool EarlierInFile(const QueuedLine& a, const QueuedLine& b) {
    return a.file != b.file ? a.file < b.file : a.offset < b.offset;
}

// Stable, so matches of one millisecond keep the order they were queued in.
void SortLines(QueuedLines& lines, bool (*before)(const QueuedLine& a, const QueuedLine& b)) {
    for (uint32_t i = 1; i < lines.count; ++i) {
        QueuedLine moving = lines.data[i];
        uint32_t j = i;
        while (j > 0 && before(moving, lines.data[j - 1])) {
            lines.data[j] = lines.data[j - 1];
            --j;
        }
        lines.data[j] = moving;
    }
}

enum StoredState { NotStored, StoredSame, StoredOther, StoredUnknown };

// Whether a row with the match's timestamp is there, and whether it holds
// the very same match. The names are compared as the insert binds them, so
// the column's affinity treats both sides alike.
StoredState LookUp(const MatchRecord& r) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(TrackrecordDb,
                           "SELECT p1name = ?2 AND p1id = ?3 AND p1win = ?4 AND p2name = ?5 AND p2id = ?6 AND "
                           "p2win = ?7 FROM trackrecord WHERE timestamp = ?1",
                           -1, &s, nullptr) != SQLITE_OK) {
        NoteWriteError(sqlite3_errcode(TrackrecordDb));
        sqlite3_finalize(s);
        return StoredUnknown;
    }
    BindRecordValues(s, r);
    int rc = sqlite3_step(s);
    StoredState state = StoredUnknown;
    if (rc == SQLITE_DONE) state = NotStored;
    if (rc == SQLITE_ROW) state = sqlite3_column_int(s, 0) == 1 ? StoredSame : StoredOther;
    if (state == StoredUnknown) NoteWriteError(sqlite3_errcode(TrackrecordDb));
    sqlite3_finalize(s);
    return state;
}

// Keeps the lines set aside next to the queue they came from; false when
// they could not be kept, so the queue must stay.
bool KeepSetAside(Queue& queue) {
    SortLines(queue.lines, EarlierInFile);
    for (uint32_t f = 0; f < kQueueFileCount; ++f) {
        if (!queue.files[f].named) continue;
        QueuePath bad = queue.files[f].path;
        if (!AppendWide(bad, L".bad")) return false;
        for (uint32_t i = 0; i < queue.lines.count; ++i) {
            const QueuedLine& line = queue.lines.At(i);
            if (line.file != f || !line.setAside) continue;
            const char* text = queue.files[f].bytes + line.offset;
            // The line's bytes may hold anything, a terminator included.
            char* buffer = static_cast<char*>(HeapNew(line.length + 2));
            if (!buffer) return false;
            memcpy(buffer, text, line.length);
            buffer[line.length] = '\r';
            buffer[line.length + 1] = '\n';
            bool kept = AppendDurably(bad.text, buffer, line.length + 2);
            HeapDelete(buffer);
            if (!kept) return false;
        }
    }
    return true;
}

}  // namespace

void SetPendingFallbackFolder(const char* folder) {
    if (MultiByteToWideChar(CP_ACP, 0, folder, -1, FallbackFolder, kLongPathChars) == 0) FallbackFolder[0] = L'\0';
}

bool QueueMatch(const MatchRecord& record) {
    LineBuilder line;
    BuildLine(record, line);
    QueuePath path;
    if (BesidePath(path) && AppendDurably(path.text, line.text, line.length)) return true;
    return FallbackPath(path) && AppendDurably(path.text, line.text, line.length);
}

int PendingMatchCount() {
    Queue queue;
    return queue.IntactCount();
}

RetryOutcome RetryPendingMatches(int* written) {
    if (written) *written = 0;
    Queue queue;
    // A queue that cannot be read now is left whole for a later retry.
    if (queue.AnyUnreadable()) return RetryFailed;
    if (queue.lines.count == 0) {
        // An empty file left over is removed; nothing waits in it.
        for (QueueFile& file : queue.files) {
            if (file.named && file.Present()) DeleteFileW(file.path.text);
        }
        return RetryNothingQueued;
    }
    if (!TrackrecordDb) return RetryFailed;
    SortLines(queue.lines, EarlierInTime);
    int added = 0;
    bool ok = true;
    BeginTransaction();
    for (uint32_t i = 0; ok && i < queue.lines.count; ++i) {
        QueuedLine& line = queue.lines.At(i);
        if (!line.intact) continue;
        StoredState state = LookUp(line.record);
        if (state == StoredUnknown) ok = false;
        if (state == StoredOther) line.setAside = true;
        if (state != NotStored) continue;
        ok = InsertRecord(line.record);
        if (ok) ++added;
    }
    if (!EndWrite(ok)) return RetryFailed;
    // Committed: the matches are safe in the database. A crash from here on
    // leaves the queue in place, and the next retry finds them stored.
    if (!KeepSetAside(queue)) return RetryFailed;
    for (QueueFile& file : queue.files) {
        if (!file.named || !file.Present()) continue;
        if (!DeleteFileW(file.path.text)) {
            HANDLE h = CreateFileW(file.path.text, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, 0, nullptr);
            if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        }
    }
    SavedCount += added;
    if (written) *written = added;
    return RetrySaved;
}

int SavedFromQueue() { return SavedCount; }

MatchSave SaveMatch(const MatchRecord& record) {
    BeginTransaction();
    if (EndWrite(InsertRecord(record))) {
        RetryPendingMatches(nullptr);
        return MatchStored;
    }
    if (QueueMatch(record)) return MatchQueued;
    LostCount += 1;
    return MatchLost;
}

int LostMatches() { return LostCount; }
