// Reading the daily CSV logs back: each file is one day, named YYYYMMDD.csv,
// each line one match as the log writes it:
//   "hh:mm:ss","p1name",p1id,p1win,"p2name",p2id,p2win CR LF
// with a double quote inside a name doubled. Shift_JIS trail bytes never
// take the value of '"' or ',', so the bytes are read one by one.
#include <string.h>

#include "store/local_time.h"
#include "store/record_import.h"

namespace {

const int32_t kMaxCharacterId = kCharacterCount - 1;
const int32_t kMaxRounds = 2;

// A cursor over one line; end is exclusive. No terminator marks the end of a line in the buffer,
// so each reader compares at with end before it looks at a byte.
struct LineReader {
    const char* at;
    const char* end;
};

// A quoted field; false when the quotes are broken.
bool ReadQuoted(LineReader& r, char* out, uint32_t capacity, uint32_t& length, bool& tooLong) {
    length = 0;
    tooLong = false;
    if (r.at >= r.end || *r.at != '"') return false;
    ++r.at;
    for (;;) {
        if (r.at >= r.end) return false;
        char c = *r.at++;
        if (c == '"') {
            // Two quotes in a row stand for one, so "a""b" is read as a"b with length 3; a quote
            // followed by anything else closes the field.
            if (r.at < r.end && *r.at == '"') {
                ++r.at;
            } else {
                break;
            }
        }
        // One byte stays reserved for the terminator: a capacity of 16 holds 15 bytes. Past that
        // the scan goes on without storing, so the cursor still ends behind the closing quote.
        if (length + 1 < capacity) out[length] = c;
        else tooLong = true;
        ++length;
    }
    // A field that does not fit gets no terminator, so callers test tooLong before they use out as
    // a string.
    if (length < capacity) out[length] = '\0';
    return true;
}

bool ReadNumber(LineReader& r, int32_t& value) {
    bool negative = false;
    if (r.at < r.end && *r.at == '-') {
        negative = true;
        ++r.at;
    }
    int64_t n = 0;
    int digits = 0;
    while (r.at < r.end && *r.at >= '0' && *r.at <= '9') {
        n = n * 10 + (*r.at++ - '0');
        // Giving up at the eleventh digit keeps n below 10^11, far from overflowing 64 bits.
        // Leading zeros count as digits too.
        if (++digits > 10) return false;
    }
    if (digits == 0) return false;
    if (negative) n = -n;
    // The sign is applied before this test, so -2147483648 passes while 2147483648 does not.
    if (n < INT32_MIN || n > INT32_MAX) return false;
    value = static_cast<int32_t>(n);
    return true;
}

bool ReadSeparator(LineReader& r) {
    if (r.at >= r.end || *r.at != ',') return false;
    ++r.at;
    return true;
}

// The limit is exclusive: with 24, "23" passes and "24" fails. Both bytes are read unchecked, so
// the caller makes sure of the length first.
bool TwoDigits(const char* text, int limit, WORD& value) {
    if (text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') return false;
    value = static_cast<WORD>((text[0] - '0') * 10 + (text[1] - '0'));
    return value < limit;
}

// The false it returns lets ParseLine set the reason and leave in one statement.
bool Refuse(TextId* reason, TextId why) {
    *reason = why;
    return false;
}

// True with the record filled, or false with the reason the line cannot be taken.
bool ParseLine(const char* line, uint32_t length, const SYSTEMTIME& day, MatchRecord& record, TextId* reason) {
    LineReader r = {line, line + length};
    ZeroFill(&record, sizeof record);
    char time[16];
    uint32_t n;
    bool tooLong;
    if (!ReadQuoted(r, time, sizeof time, n, tooLong)) return Refuse(reason, kTextLogLineQuotes);
    // The date comes from the file name; the line supplies just the clock time.
    SYSTEMTIME at = day;
    // The length test stands before the indexing, so the bytes looked at were all filled by
    // ReadQuoted. In "12:34:56" the pairs start at 0, 3 and 6.
    if (tooLong || n != 8 || time[2] != ':' || time[5] != ':' || !TwoDigits(time, 24, at.wHour) ||
        !TwoDigits(time + 3, 60, at.wMinute) || !TwoDigits(time + 6, 60, at.wSecond)) {
        return Refuse(reason, kTextLogLineTime);
    }
    at.wMilliseconds = 0;
    // Both sides have the same three fields, so one loop reads them through these pointers. The
    // size of p1name serves for both names, which must therefore be equally large.
    char* names[2] = {record.p1name, record.p2name};
    int32_t* ids[2] = {&record.p1id, &record.p2id};
    int32_t* wins[2] = {&record.p1win, &record.p2win};
    for (int side = 0; side < 2; ++side) {
        if (!ReadSeparator(r)) return Refuse(reason, kTextLogLineFields);
        if (!ReadQuoted(r, names[side], sizeof record.p1name, n, tooLong)) {
            return Refuse(reason, kTextLogLineQuotes);
        }
        // tooLong comes first because n may then exceed the buffer memchr searches. A zero byte
        // inside a name would cut it short as a C string, so it is refused as well.
        if (tooLong || memchr(names[side], 0, n)) return Refuse(reason, kTextLogLineNameTooLong);
        if (!ReadSeparator(r) || !ReadNumber(r, *ids[side]) || !ReadSeparator(r) || !ReadNumber(r, *wins[side])) {
            return Refuse(reason, kTextLogLineNumber);
        }
        if (*ids[side] < 0 || *ids[side] > kMaxCharacterId) return Refuse(reason, kTextLogLineCharacter);
        if (*wins[side] < 0 || *wins[side] > kMaxRounds) return Refuse(reason, kTextLogLineRounds);
    }
    // Anything left after the last number, even a space, refuses the line.
    if (r.at != r.end) return Refuse(reason, kTextLogLineFields);
    record.timestamp = LocalTicks(at);
    if (record.timestamp == 0) return Refuse(reason, kTextLogLineTime);
    return true;
}

// The day of a file named YYYYMMDD.csv (any folder before it).
bool DayOfFileName(const char* path, SYSTEMTIME& day) {
    const char* name = FileNamePart(path);
    // Eight digits and ".csv" make 12 characters; the extension may be in either case.
    if (lstrlenA(name) != 12 || lstrcmpiA(name + 8, ".csv") != 0) return false;
    int digits[8];
    for (int i = 0; i < 8; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        digits[i] = name[i] - '0';
    }
    ZeroFill(&day, sizeof day);
    day.wYear = static_cast<WORD>(digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3]);
    day.wMonth = static_cast<WORD>(digits[4] * 10 + digits[5]);
    day.wDay = static_cast<WORD>(digits[6] * 10 + digits[7]);
    // The conversion doubles as the calendar check: 20240230.csv has eight digits but names no
    // real day, so it is refused here.
    return LocalTicks(day) != 0;
}

void AddProblem(LogRows& rows, const char* path, uint32_t line, TextId reason) {
    ImportLineProblem problem;
    ZeroFill(&problem, sizeof problem);
    lstrcpynA(problem.file, path, sizeof problem.file);
    problem.line = line;
    problem.reason = reason;
    rows.problems.Push(problem);
}

// Doubling growth: a long history has many lines.
void AddRecord(FixedArray<MatchRecord>& records, const MatchRecord& record) {
    if (records.count == records.capacity) {
        // Capacities run 256, 512, 1024 and so on, so the copying per added row stays small on
        // average.
        uint32_t grown = records.capacity ? records.capacity * 2 : 256;
        uint32_t bytes = grown * static_cast<uint32_t>(sizeof(MatchRecord));
        records.data = static_cast<MatchRecord*>(records.data ? records.allocator->Reallocate(records.data, bytes)
                                                              : records.allocator->Allocate(bytes));
        records.capacity = grown;
    }
    records.data[records.count++] = record;
}

}  // namespace

// Must run before the first row is added: AddRecord takes its memory through the allocator set
// here.
void InitLogRows(LogRows& rows) {
    ZeroFill(&rows, sizeof rows);
    rows.records.allocator = &DefaultAllocator;
    rows.problems.allocator = &DefaultAllocator;
}

void ReleaseLogRows(LogRows& rows) {
    rows.records.Clear();
    rows.problems.Clear();
    InitLogRows(rows);
}

// Appends to rows without clearing them, so several files can be gathered in one LogRows. A line
// that cannot be parsed goes to the problems and does not make the result false.
bool ReadLogFile(const char* path, LogRows& rows) {
    SYSTEMTIME day;
    if (!DayOfFileName(path, day)) return false;
    OwnedHandle file(OpenPath(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, 0));
    if (!file.Valid()) return false;
    DWORD high = 0;
    DWORD size = GetFileSize(file.Get(), &high);
    // Files above 1 GiB are refused, which also keeps size + 1 from wrapping.
    if (size == INVALID_FILE_SIZE || high != 0 || size > 0x40000000) return false;
    char* text = static_cast<char*>(DefaultAllocator.Allocate(size + 1));
    DWORD read = 0;
    // An empty file counts as read and yields no lines; a read shorter than the size fails.
    bool ok = size == 0 || (ReadFile(file.Get(), text, size, &read, nullptr) && read == size);
    file.Reset();
    if (ok) {
        uint32_t lineNumber = 0;
        const char* end = text + size;
        for (const char* line = text; line < end;) {
            const char* stop = static_cast<const char*>(memchr(line, '\n', end - line));
            const char* next = stop ? stop + 1 : end;
            if (!stop) stop = end;
            ++lineNumber;
            uint32_t length = static_cast<uint32_t>(stop - line);
            if (length && line[length - 1] == '\r') --length;
            // A blank line advances lineNumber but not rows.lines, so reported numbers match the
            // lines of the file.
            if (length) {
                rows.lines += 1;
                MatchRecord record;
                TextId reason;
                if (ParseLine(line, length, day, record, &reason)) AddRecord(rows.records, record);
                else AddProblem(rows, path, lineNumber, reason);
            }
            line = next;
        }
    }
    DefaultAllocator.Free(text);
    return ok;
}

// Rows arrive in the order the search finds the files, which need not be by day; SortLogRows puts
// them in time order.
bool ReadLogFolder(const char* folder, LogRows& rows) {
    LocalString pattern(folder);
    pattern.AppendPath("*.csv");
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstPath(pattern.data, &found);
    // A folder without any match is a success with no rows; other search errors give false.
    if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        // A log is named by its day in digits; any other name is none.
        LocalString name;
        if (!SjisPathOf(found.cFileName, &name)) continue;
        LocalString path(folder);
        path.AppendPath(name.data);
        SYSTEMTIME day;
        if (DayOfFileName(path.data, day)) ReadLogFile(path.data, rows);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return true;
}

void SortLogRows(LogRows& rows) {
    uint32_t n = rows.records.count;
    if (n < 2) return;
    // Bottom-up merge sort: stable, so lines of one second keep their order.
    MatchRecord* a = rows.records.data;
    MatchRecord* b = static_cast<MatchRecord*>(DefaultAllocator.Allocate(n * static_cast<uint32_t>(sizeof(MatchRecord))));
    // Each pass merges sorted runs of width rows into runs twice as long: 5 rows take three
    // passes, with widths 1, 2 and 4.
    for (uint32_t width = 1; width < n; width *= 2) {
        for (uint32_t low = 0; low < n; low += 2 * width) {
            // Both bounds are cut at n. With n 5, width 2 and low 4, middle and high are both 5,
            // so the lone last row is just copied.
            uint32_t middle = low + width < n ? low + width : n;
            uint32_t high = low + 2 * width < n ? low + 2 * width : n;
            // The right run wins only with a strictly smaller timestamp; on a tie the left row
            // goes first, which is what keeps the sort stable.
            uint32_t i = low, j = middle, k = low;
            while (i < middle && j < high) b[k++] = a[j].timestamp < a[i].timestamp ? a[j++] : a[i++];
            while (i < middle) b[k++] = a[i++];
            while (j < high) b[k++] = a[j++];
        }
        MatchRecord* t = a;
        a = b;
        b = t;
    }
    // After an odd number of passes the sorted rows lie in the temporary buffer and are copied
    // back: 5 rows take three passes, 3 rows take two. Either way the buffer freed is the
    // temporary one.
    if (a != rows.records.data) {
        memcpy(rows.records.data, a, n * sizeof(MatchRecord));
        DefaultAllocator.Free(a);
    } else {
        DefaultAllocator.Free(b);
    }
}
