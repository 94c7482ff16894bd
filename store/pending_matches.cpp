#include "store/pending_matches.h"

#include "base/possible_match.h"
#include "store/background_commit.h"
#include "store/change_feed.h"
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
bool CountComplete = true;
// A slice of RetryPendingMatches, which takes the whole queue.
const DWORD kSliceWithoutEndMs = 0xFFFFFFFFu;
// After a match was stored, a short look at what waits, so the next end is not delayed.
const DWORD kSliceAfterSaveMs = 20;
int LostCount;
// Why the last write of a waiting match failed: what the user is told when
// matches start to wait.
int WaitReason = SQLITE_OK;

// True when the write was done; otherwise its failure is kept as the reason.
bool Noted(WriteResult written) {
    if (!written) WaitReason = written.code;
    return static_cast<bool>(written);
}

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

bool BesidePath(QueuePath& path, const Store& store) {
    const char* database = GetDatabasePath(store);
    if (!database || database[0] == '\0') return false;
    if (MultiByteToWideChar(932, 0, database, -1, path.text, kLongPathChars) == 0) return false;
    return AppendWide(path, L".pending");
}

// The database's file name, made unique per database by a hash of its
// whole path (case-folded, as the file system compares names).
bool FallbackPath(QueuePath& path, const Store& store) {
    const char* databasePath = GetDatabasePath(store);
    if (FallbackFolder[0] == L'\0' || !databasePath || databasePath[0] == '\0') return false;
    QueuePath database;
    if (MultiByteToWideChar(932, 0, databasePath, -1, database.text, kLongPathChars) == 0) return false;
    CharUpperW(database.text);
    uint32_t hash = Fnv1a(reinterpret_cast<const char*>(database.text),
                          static_cast<uint32_t>(lstrlenW(database.text) * sizeof(wchar_t)));
    MultiByteToWideChar(932, 0, databasePath, -1, database.text, kLongPathChars);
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

// --- reading the queue in slices -------------------------------------------
//
// A queue may be of any size (a database locked for weeks, a file made by
// something else): it is never read whole. Each file is read from where the
// last slice ended, a chunk of whole lines at a time; a retry writes the
// matches of one slice in one transaction and sets its damaged lines aside
// in one write, so the main thread can go back to its messages between
// slices. How far a file was taken is kept in memory, and beside the file
// wherever a chunk set lines aside (see the ".taken" file below), so that a
// restart after a crash sets no line aside a second time; the matches a
// restart reads again are found stored and skipped.

const DWORD kChunkBytes = 64 * 1024;
DWORD ChunkBytes = kChunkBytes;
// The shortest line a match can have ("LMQ1", an 18-digit time, empty
// names, one-digit numbers): a chunk holds at most ChunkBytes / this many.
const DWORD kShortestLine = 46;
// Lines counted per call of PendingMatchCount, so a huge queue is counted
// over many calls instead of freezing the one that meets it: the tip is
// brought up to date after every chunk taken from a large queue, and 1 MiB
// took 20-55 ms of those calls on a busy machine.
const uint64_t kCountBytesPerCall = 256 * 1024;
uint64_t CountBytesPerCall = kCountBytesPerCall;

// What is known of one queue file.
struct QueueFileState {
    QueuePath path;
    bool named;
    // The file's identity, so that a file removed and made again is read from its start.
    DWORD volume, indexHigh, indexLow;
    // Bytes before this are stored or set aside.
    uint64_t consumed;
    // Bytes before this are counted; lines that can be written in [consumed, counted).
    uint64_t counted;
    int usable;
};

const int kQueueFileCount = 2;
QueueFileState States[kQueueFileCount];
int SetAsideTotal;
QueuePath LastSetAsidePath;

void ResetProgress(QueueFileState& st) {
    st.consumed = 0;
    st.counted = 0;
    st.usable = 0;
}

// Points the states at the store's database's two queue files. A chunk
// whose commit is still in flight keeps its file's state until it is
// settled (a switch settles it before the new file is opened).
void NameQueueFiles(const Store& store) {
    if (CommitInFlight(store)) return;
    for (int f = 0; f < kQueueFileCount; ++f) {
        QueuePath now;
        bool named = f == 0 ? BesidePath(now, store) : FallbackPath(now, store);
        if (!named) now.text[0] = L'\0';
        QueueFileState& st = States[f];
        if (st.named != named || lstrcmpW(st.path.text, now.text) != 0) {
            st.path = now;
            st.named = named;
            st.volume = st.indexHigh = st.indexLow = 0;
            ResetProgress(st);
        }
    }
}

// Below: what a crash left of how far a file was taken.
void LoadTaken(QueueFileState& st, HANDLE file, uint64_t size);

enum FileOpen { FileOpened, FileAbsent, FileUnreadable };

// Opens a queue file for reading and brings its state up to date with the
// file that is there now.
FileOpen OpenQueueFile(QueueFileState& st, HANDLE* file, uint64_t* size) {
    *file = INVALID_HANDLE_VALUE;
    if (!st.named) return FileAbsent;
    // A folder in the queue's place (that is why a queue went elsewhere) holds no queue.
    DWORD attributes = GetFileAttributesW(st.path.text);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return FileAbsent;
    HANDLE h = CreateFileW(st.path.text, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        ResetProgress(st);
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileAbsent : FileUnreadable;
    }
    BY_HANDLE_FILE_INFORMATION info;
    LARGE_INTEGER length;
    if (!GetFileInformationByHandle(h, &info) || !GetFileSizeEx(h, &length)) {
        CloseHandle(h);
        return FileUnreadable;
    }
    *size = static_cast<uint64_t>(length.QuadPart);
    if (info.dwVolumeSerialNumber != st.volume || info.nFileIndexHigh != st.indexHigh ||
        info.nFileIndexLow != st.indexLow) {
        st.volume = info.dwVolumeSerialNumber;
        st.indexHigh = info.nFileIndexHigh;
        st.indexLow = info.nFileIndexLow;
        ResetProgress(st);
        LoadTaken(st, h, *size);
    }
    // Shorter than what was taken: not the file that was read.
    if (*size < st.counted || *size < st.consumed) ResetProgress(st);
    *file = h;
    return FileOpened;
}

bool ReadAt(HANDLE file, uint64_t offset, char* buffer, DWORD bytes, DWORD* got) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    *got = 0;
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && ReadFile(file, buffer, bytes, got, nullptr);
}

// --- how far a file was taken, kept beside it -------------------------------
//
// "<queue>.taken" holds one line:
//   LMQT <volume> <index high> <index low> <offset> <bad bytes> <head bytes> <head hash> <check>
// It is written just before a chunk's lines are appended to ".bad": offset is
// where that chunk starts, bad bytes the size of ".bad" before them. After a
// crash anywhere from there on, the file is read again from that offset and
// ".bad" cut back to that size, so the lines of those chunks go to ".bad"
// once more and only once. The file's identity and a hash of its first bytes
// (which never change: queues are only appended to) keep a ".taken" left
// behind from skipping anything of another queue file made in the same place.
// It is written to a new file and moved over the old one, so a crash leaves
// the old line or the new one, never a torn one.

const char kTakenTag[] = "LMQT";
const DWORD kHeadBytes = 256;

bool TakenPath(const QueueFileState& st, QueuePath& path, const wchar_t* tail) {
    path = st.path;
    return AppendWide(path, L".taken") && AppendWide(path, tail);
}

bool BadPath(const QueueFileState& st, QueuePath& path) {
    path = st.path;
    return AppendWide(path, L".bad");
}

// 0 for a file that is not there.
uint64_t FileBytes(const wchar_t* path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return 0;
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Cuts a file back to a size it had; a shorter one is left alone.
void CutFile(const wchar_t* path, uint64_t bytes) {
    if (FileBytes(path) <= bytes) return;
    HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(bytes);
    if (SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file)) FlushFileBuffers(file);
    CloseHandle(file);
}

bool HeadHash(HANDLE file, DWORD bytes, uint32_t* hash) {
    char head[kHeadBytes];
    DWORD got = 0;
    if (!ReadAt(file, 0, head, bytes, &got) || got != bytes) return false;
    *hash = Fnv1a(head, bytes);
    return true;
}

// False when it could not be written; the queue is taken all the same (only
// a crash before the next one is written would set lines aside twice).
bool WriteTaken(const QueueFileState& st, HANDLE file, uint64_t size, uint64_t offset, uint64_t badBytes) {
    DWORD headBytes = size < kHeadBytes ? static_cast<DWORD>(size) : kHeadBytes;
    uint32_t headHash = 0;
    if (!HeadHash(file, headBytes, &headHash)) return false;
    LineBuilder line;
    line.length = 0;
    line.Text(kTakenTag);
    const int64_t fields[] = {st.volume, st.indexHigh, st.indexLow, static_cast<int64_t>(offset),
                              static_cast<int64_t>(badBytes), headBytes, headHash};
    for (int64_t field : fields) {
        line.Char(' ');
        line.Number(field);
    }
    uint32_t check = Fnv1a(line.text, line.length);
    line.Char(' ');
    line.Hex(check, 8);
    line.Text("\r\n");
    QueuePath taken, fresh;
    if (!TakenPath(st, taken, L"") || !TakenPath(st, fresh, L".new")) return false;
    HANDLE out = CreateFileW(fresh.text, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    DWORD wrote = 0;
    bool ok = WriteFile(out, line.text, line.length, &wrote, nullptr) && wrote == line.length && FlushFileBuffers(out);
    CloseHandle(out);
    if (ok) ok = MoveFileExW(fresh.text, taken.text, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    if (!ok) DeleteFileW(fresh.text);
    return ok;
}

// Brings a state just reset for a file up to what ".taken" says of that very
// file: read from the offset on, ".bad" cut back to what it held then.
void LoadTaken(QueueFileState& st, HANDLE file, uint64_t size) {
    QueuePath taken;
    if (!TakenPath(st, taken, L"")) return;
    HANDLE in = CreateFileW(taken.text, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE) return;
    char text[256];
    DWORD got = 0;
    bool read = ReadFile(in, text, sizeof text, &got, nullptr) != FALSE;
    CloseHandle(in);
    if (!read) return;
    uint32_t length = got;
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) --length;
    LineReader reader = {text, text + length};
    const char* s;
    uint32_t n;
    if (!reader.Field(&s, &n) || n != sizeof kTakenTag - 1 || memcmp(s, kTakenTag, n) != 0) return;
    int64_t fields[7];
    for (int64_t& field : fields) {
        if (!reader.Field(&s, &n) || !ParseNumber(s, n, 0, INT64_MAX, &field)) return;
    }
    uint32_t checked = static_cast<uint32_t>(reader.at - text) - 1;
    uint32_t check = 0;
    if (!reader.Field(&s, &n) || n != 8 || reader.at != reader.end) return;
    for (uint32_t i = 0; i < n; ++i) {
        int d = HexDigit(s[i]);
        if (d < 0) return;
        check = check * 16 + static_cast<uint32_t>(d);
    }
    if (check != Fnv1a(text, checked)) return;
    uint64_t offset = static_cast<uint64_t>(fields[3]), badBytes = static_cast<uint64_t>(fields[4]);
    uint64_t headBytes = static_cast<uint64_t>(fields[5]);
    if (fields[0] != st.volume || fields[1] != st.indexHigh || fields[2] != st.indexLow) return;
    if (offset > size || headBytes > size || headBytes > kHeadBytes) return;
    uint32_t headHash = 0;
    if (!HeadHash(file, static_cast<DWORD>(headBytes), &headHash) || headHash != static_cast<uint64_t>(fields[6])) return;
    st.consumed = offset;
    st.counted = offset;
    st.usable = 0;
    QueuePath bad;
    if (BadPath(st, bad)) CutFile(bad.text, badBytes);
}

// A chunk of whole lines read at an offset.
struct Chunk {
    char bytes[kChunkBytes];
    // The bytes up to and including the last line end; at the end of the
    // file a torn last line too, and a line longer than a chunk is taken a
    // chunk at a time (it is damaged either way).
    DWORD length;
};

bool ReadChunk(HANDLE file, uint64_t offset, uint64_t size, Chunk& chunk) {
    DWORD want = size - offset < ChunkBytes ? static_cast<DWORD>(size - offset) : ChunkBytes;
    DWORD got = 0;
    if (!ReadAt(file, offset, chunk.bytes, want, &got) || got != want) return false;
    chunk.length = got;
    if (offset + got == size) return true;
    for (DWORD i = got; i > 0; --i) {
        if (chunk.bytes[i - 1] == '\n') {
            chunk.length = i;
            break;
        }
    }
    return true;
}

// One line of a chunk: the match it holds (when it can be written) and
// where its text lies, so that a line set aside is kept exactly as it was.
struct QueuedLine {
    MatchRecord record;
    uint32_t offset;
    uint32_t length;
    bool usable;
    bool setAside;
};

// A line that parses and holds values the game can give.
bool UsableLine(const char* text, uint32_t length, MatchRecord* record) {
    return ParseLine(text, length, record) && IsPossibleMatch(*record);
}

// Calls take(start, length) for every non-empty line of the chunk, without its line end.
template <typename Take>
void ForEachLine(const Chunk& chunk, Take take) {
    for (uint32_t start = 0; start < chunk.length;) {
        uint32_t end = start;
        while (end < chunk.length && chunk.bytes[end] != '\n') ++end;
        uint32_t length = end - start;
        if (length > 0 && chunk.bytes[start + length - 1] == '\r') --length;
        if (length > 0) take(start, length);
        start = end + 1;
    }
}

int CountUsable(const Chunk& chunk) {
    int n = 0;
    ForEachLine(chunk, [&](uint32_t start, uint32_t length) {
        MatchRecord r;
        n += UsableLine(chunk.bytes + start, length, &r) ? 1 : 0;
    });
    return n;
}

enum StoredState { NotStored, StoredSame, StoredOther, StoredUnknown };

// Whether a row with the match's timestamp is there, and whether it holds
// the very same match. The names are compared as the insert binds them, so
// the column's affinity treats both sides alike.
struct StoredLookUp {
    sqlite3* db;
    sqlite3_stmt* statement = nullptr;
    ~StoredLookUp() { sqlite3_finalize(statement); }

    StoredState Find(const MatchRecord& r) {
        if (!statement && sqlite3_prepare_v2(db,
                                              "SELECT p1name = ?2 AND p1id = ?3 AND p1win = ?4 AND p2name = ?5 AND "
                                              "p2id = ?6 AND p2win = ?7 FROM trackrecord WHERE timestamp = ?1",
                                              -1, &statement, nullptr) != SQLITE_OK) {
            Noted(WriteResult{sqlite3_errcode(db)});
            return StoredUnknown;
        }
        sqlite3_reset(statement);
        BindRecordValues(statement, r);
        int rc = sqlite3_step(statement);
        StoredState state = StoredUnknown;
        if (rc == SQLITE_DONE) state = NotStored;
        if (rc == SQLITE_ROW) state = sqlite3_column_int(statement, 0) == 1 ? StoredSame : StoredOther;
        if (state == StoredUnknown) Noted(WriteResult{sqlite3_errcode(db)});
        sqlite3_reset(statement);
        return state;
    }
};

// The lines of one chunk set aside, gathered for one write.
struct SetAsideBuffer {
    char* bytes = nullptr;
    uint32_t length = 0;
    int lines = 0;
    ~SetAsideBuffer() {
        if (bytes) HeapDelete(bytes);
    }
    void MoveTo(SetAsideBuffer& other) {
        other.bytes = bytes;
        other.length = length;
        other.lines = lines;
        bytes = nullptr;
        length = 0;
        lines = 0;
    }
    bool Reserve(uint32_t capacity) {
        bytes = static_cast<char*>(HeapNew(capacity));
        return bytes != nullptr;
    }
    // The line's bytes may hold anything, a terminator included.
    void Add(const char* text, uint32_t n) {
        memcpy(bytes + length, text, n);
        length += n;
        bytes[length++] = '\r';
        bytes[length++] = '\n';
        ++lines;
    }
};

// Writes the usable lines of one chunk of a file (in the caller's
// transaction) and gathers the others to be set aside once it is committed;
// false when the chunk must be read again later.
bool TakeChunk(const Chunk& chunk, StoredLookUp& lookUp, SetAsideBuffer& aside, int* added, int* usableLines,
               Store& store) {
    uint32_t count = 0;
    ForEachLine(chunk, [&](uint32_t, uint32_t) { ++count; });
    QueuedLine* lines = static_cast<QueuedLine*>(HeapNew((count ? count : 1) * sizeof(QueuedLine)));
    if (!lines) return false;
    uint32_t n = 0;
    ForEachLine(chunk, [&](uint32_t start, uint32_t length) {
        QueuedLine& line = lines[n++];
        line.offset = start;
        line.length = length;
        line.usable = UsableLine(chunk.bytes + start, length, &line.record);
        line.setAside = !line.usable;
    });
    bool ok = true;
    int written = 0;
    *usableLines = 0;
    for (uint32_t i = 0; ok && i < n; ++i) {
        QueuedLine& line = lines[i];
        if (!line.usable) continue;
        ++*usableLines;
        StoredState state = lookUp.Find(line.record);
        if (state == StoredUnknown) ok = false;
        if (state == StoredOther) line.setAside = true;
        if (state != NotStored) continue;
        ok = Noted(InsertRecord(line.record, store));
        if (ok) ++written;
    }
    // Each line grows by at most its line end.
    if (ok) ok = aside.Reserve(chunk.length + 2 * n + 2);
    for (uint32_t i = 0; ok && i < n; ++i) {
        if (lines[i].setAside) aside.Add(chunk.bytes + lines[i].offset, lines[i].length);
    }
    HeapDelete(lines);
    if (!ok) return false;
    *added += written;
    return true;
}

// Appends the lines of the chunk that starts at st.consumed to ".bad", in
// one write, after its matches were committed; a failed append is cut back,
// so that the chunk, read again later, sets them aside once.
bool SetAside(QueueFileState& st, HANDLE file, uint64_t size, const SetAsideBuffer& aside) {
    QueuePath bad;
    if (!BadPath(st, bad)) return false;
    uint64_t before = FileBytes(bad.text);
    WriteTaken(st, file, size, st.consumed, before);
    if (!AppendDurably(bad.text, aside.bytes, aside.length)) {
        CutFile(bad.text, before);
        return false;
    }
    SetAsideTotal += aside.lines;
    LastSetAsidePath = bad;
    return true;
}

// Once every line of a file is taken, the file goes, and then what was kept
// of how far it was taken (the other order could, after a crash between the
// two, read the whole file again).
void RemoveTakenFile(QueueFileState& st) {
    if (!DeleteFileW(st.path.text)) {
        HANDLE h = CreateFileW(st.path.text, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, TRUNCATE_EXISTING, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    QueuePath taken;
    if (TakenPath(st, taken, L"")) DeleteFileW(taken.text);
    ResetProgress(st);
}

// What follows a chunk's successful COMMIT: its damaged lines set aside,
// and its place in the file taken as done. False when the lines could not
// be set aside (the chunk is read again later; its matches are found stored).
bool FinishChunk(QueueFileState& st, HANDLE file, uint64_t size, DWORD length, const SetAsideBuffer& aside,
                 int usable) {
    if (aside.lines > 0 && !SetAside(st, file, size, aside)) return false;
    uint64_t end = st.consumed + length;
    // The count of what waits follows what was taken.
    if (end <= st.counted) {
        st.usable -= usable;
    } else {
        st.counted = end;
        st.usable = 0;
    }
    st.consumed = end;
    return true;
}

// The chunk whose COMMIT the store's worker runs: everything its settling
// needs. Its file stays open until then.
struct ChunkInFlight {
    int file;
    HANDLE handle;
    uint64_t size;
    DWORD length;
    SetAsideBuffer aside;
    int added;
    int usable;
};
ChunkInFlight Flight;

// The outcome of the last chunk settled, until it is taken.
struct SettledChunk {
    bool waiting;
    RetryOutcome outcome;
    int written;
    bool more;
};
SettledChunk Settled;

bool HoldsBytesAfter(const QueueFileState& st) {
    return st.named && FileBytes(st.path.text) > st.consumed;
}

// On the main thread, once the worker's COMMIT is over. Only now is the
// chunk's place in the file taken as done and the file removed after its
// last chunk: a failed COMMIT (a lock, a full disk) leaves the chunk to be
// read again, as a failed commit on the main thread does.
void SettleChunk(int result, void*) {
    QueueFileState& st = States[Flight.file];
    SettledChunk outcome = {true, RetryFailed, 0, false};
    if (result != SQLITE_OK) {
        WaitReason = result;
    } else if (FinishChunk(st, Flight.handle, Flight.size, Flight.length, Flight.aside, Flight.usable)) {
        outcome.outcome = RetrySaved;
        outcome.written = Flight.added;
        SavedCount += Flight.added;
        // A match queued while the commit ran lies after what was read.
        LARGE_INTEGER now;
        uint64_t size = GetFileSizeEx(Flight.handle, &now) ? static_cast<uint64_t>(now.QuadPart) : Flight.size;
        bool done = st.consumed >= size;
        if (done) {
            CloseHandle(Flight.handle);
            Flight.handle = INVALID_HANDLE_VALUE;
            RemoveTakenFile(st);
        }
        outcome.more = !done || HoldsBytesAfter(States[1 - Flight.file]);
    }
    if (Flight.handle != INVALID_HANDLE_VALUE) CloseHandle(Flight.handle);
    Flight.handle = INVALID_HANDLE_VALUE;
    SetAsideBuffer gone;
    Flight.aside.MoveTo(gone);
    Settled = outcome;
}

RetryOutcome RetrySlice(DWORD budgetMs, int* written, bool* more, bool background, Store& store);

}  // namespace

void SetPendingFallbackFolder(const char* folder) {
    if (MultiByteToWideChar(932, 0, folder, -1, FallbackFolder, kLongPathChars) == 0) FallbackFolder[0] = L'\0';
}

uint32_t PendingLineText(const MatchRecord& record, char (&text)[256]) {
    LineBuilder line;
    BuildLine(record, line);
    memcpy(text, line.text, line.length);
    return line.length;
}

bool QueueMatch(const MatchRecord& record, const Store& store) {
    LineBuilder line;
    BuildLine(record, line);
    QueuePath path;
    if (BesidePath(path, store) && AppendDurably(path.text, line.text, line.length)) return true;
    return FallbackPath(path, store) && AppendDurably(path.text, line.text, line.length);
}

int PendingMatchCount(const Store& store) {
    NameQueueFiles(store);
    int waiting = 0;
    uint64_t budget = CountBytesPerCall;
    CountComplete = true;
    for (QueueFileState& st : States) {
        HANDLE file;
        uint64_t size = 0;
        if (OpenQueueFile(st, &file, &size) != FileOpened) continue;
        Chunk* chunk = static_cast<Chunk*>(HeapNew(sizeof(Chunk)));
        while (chunk && st.counted < size && budget > 0) {
            if (!ReadChunk(file, st.counted, size, *chunk)) break;
            st.usable += CountUsable(*chunk);
            st.counted += chunk->length;
            budget = budget > chunk->length ? budget - chunk->length : 0;
        }
        if (st.counted < size) CountComplete = false;
        if (chunk) HeapDelete(chunk);
        CloseHandle(file);
        waiting += st.usable;
    }
    return waiting;
}

bool PendingCountComplete() { return CountComplete; }

RetryOutcome RetryPendingSlice(DWORD budgetMs, int* written, bool* more, Store& store) {
    return RetrySlice(budgetMs, written, more, false, store);
}

RetryOutcome RetryPendingChunkInBackground(int* written, bool* more, Store& store) {
    return RetrySlice(0, written, more, true, store);
}

bool TakeSettledChunk(RetryOutcome* outcome, int* written, bool* more) {
    if (!Settled.waiting) return false;
    Settled.waiting = false;
    *outcome = Settled.outcome;
    if (written) *written = Settled.written;
    if (more) *more = Settled.more;
    return true;
}

namespace {

RetryOutcome RetrySlice(DWORD budgetMs, int* written, bool* more, bool background, Store& store) {
    if (written) *written = 0;
    if (more) *more = false;
    // What a chunk in flight wrote is known only once it is settled, and
    // the connection is its until then.
    SettleCommit(store);
    NameQueueFiles(store);
    HANDLE files[kQueueFileCount];
    uint64_t sizes[kQueueFileCount] = {0, 0};
    bool any = false;
    RetryOutcome outcome = RetryNothingQueued;
    for (int f = 0; f < kQueueFileCount; ++f) {
        FileOpen opened = OpenQueueFile(States[f], &files[f], &sizes[f]);
        // A queue that cannot be read now is left whole for a later retry.
        if (opened == FileUnreadable) outcome = RetryFailed;
        if (opened == FileOpened) any = true;
    }
    auto closeAll = [&] {
        for (HANDLE h : files) {
            if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        }
    };
    if (outcome == RetryFailed || !any) {
        closeAll();
        return outcome;
    }
    bool anyLeft = false;
    for (int f = 0; f < kQueueFileCount; ++f) anyLeft = anyLeft || (files[f] != INVALID_HANDLE_VALUE && sizes[f] > 0);
    if (!anyLeft) {
        // An empty file left over is removed; nothing waits in it.
        closeAll();
        for (QueueFileState& st : States) {
            if (st.named && GetFileAttributesW(st.path.text) != INVALID_FILE_ATTRIBUTES &&
                !(GetFileAttributesW(st.path.text) & FILE_ATTRIBUTE_DIRECTORY)) {
                RemoveTakenFile(st);
            }
        }
        return RetryNothingQueued;
    }
    if (!store.db) {
        closeAll();
        return RetryFailed;
    }
    Chunk* chunk = static_cast<Chunk*>(HeapNew(sizeof(Chunk)));
    if (!chunk) {
        closeAll();
        return RetryFailed;
    }
    DWORD started = GetTickCount();
    int added = 0;
    bool ok = true;
    bool handedOff = false;
    for (int f = 0; ok && !handedOff && f < kQueueFileCount; ++f) {
        QueueFileState& st = States[f];
        if (files[f] == INVALID_HANDLE_VALUE) continue;
        // One transaction per chunk: what a chunk wrote is committed before
        // its place in the file is taken as done.
        // At least one chunk per slice; more while the budget lasts and the
        // change log can take a whole chunk's matches: past its room, the
        // next refresh would build every count again from the whole table
        // (seconds on a large one) instead of adding what came.
        for (bool first = true;
             ok && st.consumed < sizes[f] &&
             (first || (GetTickCount() - started < budgetMs && ChangeLogRoom() >= PendingChunkMostMatches()));
             first = false) {
            if (!ReadChunk(files[f], st.consumed, sizes[f], *chunk)) {
                ok = false;
                break;
            }
            StoredLookUp lookUp;
            lookUp.db = store.db;
            SetAsideBuffer aside;
            int chunkAdded = 0, usable = 0;
            BeginTransaction(store);
            bool taken = TakeChunk(*chunk, lookUp, aside, &chunkAdded, &usable, store);
            sqlite3_finalize(lookUp.statement);
            lookUp.statement = nullptr;
            // The worker waits for the disk; the rest is done when it is settled.
            if (background && taken && HandOffCommit(store, SettleChunk, nullptr)) {
                Flight.file = f;
                Flight.handle = files[f];
                files[f] = INVALID_HANDLE_VALUE;
                Flight.size = sizes[f];
                Flight.length = chunk->length;
                aside.MoveTo(Flight.aside);
                Flight.added = chunkAdded;
                Flight.usable = usable;
                handedOff = true;
                break;
            }
            // A chunk whose COMMIT failed sets nothing aside: it is read again.
            bool committed = taken ? Noted(EndWrite(kWriteDone, store)) : EndWrite(false, store);
            if (!committed || !FinishChunk(st, files[f], sizes[f], chunk->length, aside, usable)) {
                ok = false;
                break;
            }
            added += chunkAdded;
        }
        if (handedOff) break;
        if (ok && st.consumed >= sizes[f]) {
            CloseHandle(files[f]);
            files[f] = INVALID_HANDLE_VALUE;
            RemoveTakenFile(st);
        }
    }
    HeapDelete(chunk);
    if (handedOff) {
        closeAll();
        if (more) *more = true;
        return RetryCommitting;
    }
    bool left = false;
    for (int f = 0; f < kQueueFileCount; ++f) {
        if (files[f] != INVALID_HANDLE_VALUE && States[f].consumed < sizes[f]) left = true;
    }
    closeAll();
    SavedCount += added;
    if (written) *written = added;
    if (more) *more = ok && left;
    return ok ? RetrySaved : RetryFailed;
}

}  // namespace

RetryOutcome RetryPendingMatches(int* written, Store& store) {
    if (written) *written = 0;
    RetryOutcome outcome;
    bool more = true;
    bool savedAny = false;
    while (more) {
        int slice = 0;
        outcome = RetryPendingSlice(kSliceWithoutEndMs, &slice, &more, store);
        if (written) *written += slice;
        savedAny = savedAny || outcome == RetrySaved;
    }
    return outcome == RetryNothingQueued && savedAny ? RetrySaved : outcome;
}

uint32_t PendingChunkMostMatches() { return ChunkBytes / kShortestLine; }

SetAsideTally SetAsideSoFar() {
    SetAsideTally tally;
    tally.lines = SetAsideTotal;
    tally.lastFile[0] = '\0';
    if (LastSetAsidePath.text[0] != L'\0' &&
        WideCharToMultiByte(932, 0, LastSetAsidePath.text, -1, tally.lastFile, sizeof tally.lastFile, nullptr,
                            nullptr) == 0) {
        tally.lastFile[0] = '\0';
    }
    return tally;
}

void SetPendingReadSizes(DWORD chunkBytes, uint32_t countBytesPerCall) {
    ChunkBytes = chunkBytes == 0 || chunkBytes > kChunkBytes ? kChunkBytes : chunkBytes;
    CountBytesPerCall = countBytesPerCall == 0 ? kCountBytesPerCall : countBytesPerCall;
}

int SavedFromQueue() { return SavedCount; }

MatchSave SaveMatch(const MatchRecord& record, Store& store) {
    BeginTransaction(store);
    if (Noted(EndWrite(InsertRecord(record, store), store))) {
        RetryPendingSlice(kSliceAfterSaveMs, nullptr, nullptr, store);
        return MatchStored;
    }
    if (QueueMatch(record, store)) return MatchQueued;
    LostCount += 1;
    return MatchLost;
}

int LostMatches() { return LostCount; }

int QueueWaitReason() { return WaitReason; }
