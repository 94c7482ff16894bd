#include "store/record_import.h"

#include <string.h>

#include "store/trackrecord_db.h"

namespace {

// The program stamps matches to the millisecond: a moved row keeps that grain.
const int64_t kTicksPerMs = 10000;
const int64_t kTicksPerSecond = 10000000;
const uint32_t kProgressEvery = 4096;

// Timestamps this run has accounted for: rows it placed, and stored rows a
// source row was found identical to. Probes skip them, so that the look and
// the write (which sees its own inserts) count alike, and a stored row
// answers for one source row only. Source rows come in time order, so
// nearly every addition is an append.
struct ClaimedSet {
    int64_t* data;
    uint32_t count;
    uint32_t capacity;

    uint32_t LowerBound(int64_t value) const {
        uint32_t low = 0, high = count;
        while (low < high) {
            uint32_t middle = low + (high - low) / 2;
            if (data[middle] < value) low = middle + 1;
            else high = middle;
        }
        return low;
    }
    bool Has(int64_t value) const {
        uint32_t at = LowerBound(value);
        return at < count && data[at] == value;
    }
    void Add(int64_t value) {
        uint32_t at = count && data[count - 1] < value ? count : LowerBound(value);
        if (at < count && data[at] == value) return;
        if (count == capacity) {
            uint32_t grown = capacity ? capacity * 2 : 1024;
            uint32_t bytes = grown * static_cast<uint32_t>(sizeof(int64_t));
            data = static_cast<int64_t*>(data ? DefaultAllocator.Reallocate(data, bytes)
                                              : DefaultAllocator.Allocate(bytes));
            capacity = grown;
        }
        memmove(data + at + 1, data + at, (count - at) * sizeof(int64_t));
        data[at] = value;
        count += 1;
    }
    void Release() {
        if (data) DefaultAllocator.Free(data);
        data = nullptr;
        count = capacity = 0;
    }
};

// A row's values as a MatchRecord, or false when no match could hold them:
// a timestamp or count that is no 64- or 32-bit integer, a name longer than
// the field or holding a zero byte. Such rows are never guessed at.
bool RecordFromRow(sqlite3_stmt* statement, MatchRecord& record) {
    ZeroFill(&record, sizeof record);
    if (sqlite3_column_type(statement, 0) != SQLITE_INTEGER) return false;
    record.timestamp = sqlite3_column_int64(statement, 0);
    char* names[2] = {record.p1name, record.p2name};
    int32_t* numbers[4] = {&record.p1id, &record.p1win, &record.p2id, &record.p2win};
    const int nameColumns[2] = {1, 4};
    const int numberColumns[4] = {2, 3, 5, 6};
    for (int i = 0; i < 2; ++i) {
        int column = nameColumns[i];
        if (sqlite3_column_type(statement, column) == SQLITE_NULL) continue;
        const unsigned char* text = sqlite3_column_text(statement, column);
        int length = sqlite3_column_bytes(statement, column);
        if (!text || length > 35 || memchr(text, 0, length)) return false;
        memcpy(names[i], text, length);
    }
    for (int i = 0; i < 4; ++i) {
        int column = numberColumns[i];
        if (sqlite3_column_type(statement, column) != SQLITE_INTEGER) return false;
        sqlite3_int64 value = sqlite3_column_int64(statement, column);
        if (value < INT32_MIN || value > INT32_MAX) return false;
        *numbers[i] = static_cast<int32_t>(value);
    }
    return true;
}

bool SameFields(const MatchRecord& a, const MatchRecord& b) {
    return strncmp(a.p1name, b.p1name, sizeof a.p1name) == 0 && strncmp(a.p2name, b.p2name, sizeof a.p2name) == 0 &&
           a.p1id == b.p1id && a.p1win == b.p1win && a.p2id == b.p2id && a.p2win == b.p2win;
}

// Where the rows to take in come from, in timestamp order.
struct Incoming {
    // 1 with a row (usable false when its values fit no match), 0 at the
    // end, -1 when reading failed.
    int (*next)(void* context, MatchRecord& record, bool& usable);
    // Whether the source holds a row at this timestamp: a moved row must not
    // take the place a later source row comes to.
    bool (*holds)(void* context, int64_t timestamp);
    void* context;
    uint32_t total;
    int64_t window;  // a stored row within [t, t + window) with the same fields is the same match
    bool conflicts;  // a stored row at t itself with other fields is a conflict
};

struct Run {
    sqlite3_stmt* probe;  // stored rows in [?1, ?2)
    ClaimedSet claimed;
    int failure;
};

enum Found { FoundNothing, FoundIdentical, FoundOther, FoundFailed };

// Looks at the stored rows of [from, to) not yet claimed: the first one
// identical to the record, or else whether a row sits at 'from' itself.
Found LookAt(Run& run, const MatchRecord& record, int64_t from, int64_t to, MatchRecord* other) {
    sqlite3_bind_int64(run.probe, 1, from);
    sqlite3_bind_int64(run.probe, 2, to);
    Found found = FoundNothing;
    int rc;
    while ((rc = sqlite3_step(run.probe)) == SQLITE_ROW) {
        int64_t timestamp = sqlite3_column_int64(run.probe, 0);
        if (run.claimed.Has(timestamp)) continue;
        MatchRecord stored;
        bool fits = RecordFromRow(run.probe, stored);
        if (fits && SameFields(stored, record)) {
            run.claimed.Add(timestamp);
            found = FoundIdentical;
            break;
        }
        if (timestamp == from && found == FoundNothing) {
            found = FoundOther;
            if (other) {
                *other = stored;
                other->timestamp = timestamp;
            }
        }
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        run.failure = rc;
        found = FoundFailed;
    }
    sqlite3_reset(run.probe);
    return found;
}

// Walks from 'start' to the first millisecond no stored row, no row of this
// run and (past the row's own timestamp) no source row holds. A moved
// conflict meeting a stored row identical to it is the row an earlier
// import of the same file already moved there.
Found NearestFree(Run& run, const Incoming& in, const MatchRecord& record, int64_t own, int64_t start,
                  bool lookForEarlierMove, int64_t& free) {
    for (int64_t at = start;; at += kTicksPerMs) {
        if (at > INT64_MAX - kTicksPerMs) return FoundFailed;
        if (run.claimed.Has(at)) continue;
        Found here = LookAt(run, record, at, at + 1, nullptr);
        if (here == FoundFailed) return FoundFailed;
        if (here == FoundIdentical) {
            if (lookForEarlierMove) return FoundIdentical;
            continue;
        }
        if (here == FoundOther) continue;
        if (at != own && in.holds && in.holds(in.context, at)) continue;
        free = at;
        return FoundNothing;
    }
}

template <typename T>
void PushListed(FixedArray<T>& list, const T& item, uint32_t limit) {
    if (list.count < limit) list.Push(item);
}

ImportOutcome RunImport(const Incoming& in, bool write, bool takeConflicts, const ImportProgress* progress,
                        ImportSummary& summary, Store& store) {
    ReleaseImportSummary(summary);
    if (!store.db) return ImportFailed;
    Run run = {};
    if (sqlite3_prepare_v2(store.db,
                           "SELECT timestamp, p1name, p1id, p1win, p2name, p2id, p2win FROM main.trackrecord "
                           "WHERE timestamp >= ?1 AND timestamp < ?2 ORDER BY timestamp",
                           -1, &run.probe, nullptr) != SQLITE_OK) {
        sqlite3_finalize(run.probe);
        return ImportFailed;
    }
    PreparedInsert insert = {};
    ImportedRows added = {};
    bool ok = true;
    bool cancelled = false;
    // The look holds one read transaction too: a probe outside of one takes
    // and drops the file's lock each time, and that costs more than the
    // probe itself.
    BeginTransaction(store);
    if (write) ok = insert.Open(store);
    while (ok) {
        if (progress && summary.sourceRows % kProgressEvery == 0 &&
            !progress->report(progress->context, summary.sourceRows, in.total)) {
            cancelled = true;
            break;
        }
        MatchRecord record;
        bool usable = true;
        int got = in.next(in.context, record, usable);
        if (got == 0) break;
        if (got < 0) {
            ok = false;
            break;
        }
        summary.sourceRows += 1;
        if (!usable) {
            summary.unusableRows += 1;
            continue;
        }
        const int64_t own = record.timestamp;
        MatchRecord stored;
        Found found = LookAt(run, record, own, own + in.window, &stored);
        if (found == FoundFailed) {
            ok = false;
            break;
        }
        if (found == FoundIdentical) {
            summary.identicalRows += 1;
            continue;
        }
        bool conflict = in.conflicts && found == FoundOther;
        int64_t place = own;
        // The look above saw no stored row at the row's own timestamp; only a
        // row this run placed there can still stand in its way.
        Found walk = FoundNothing;
        if (conflict || found == FoundOther || run.claimed.Has(own)) {
            walk = NearestFree(run, in, record, own, conflict ? own + kTicksPerMs : own, conflict, place);
        }
        if (walk == FoundFailed) {
            ok = false;
            break;
        }
        if (walk == FoundIdentical) {
            summary.identicalRows += 1;
            continue;
        }
        if (conflict) {
            summary.conflictRows += 1;
            ImportConflict listed = {record, stored, place};
            PushListed(summary.conflicts, listed, kListedConflicts);
            if (!takeConflicts) continue;
        } else {
            summary.newRows += 1;
        }
        run.claimed.Add(place);
        if (!write) continue;
        record.timestamp = place;
        if (!insert.Insert(record)) {
            ok = false;
            break;
        }
        AddImportedRow(added, record);
    }
    if (ok && !cancelled && progress) progress->report(progress->context, summary.sourceRows, in.total);
    sqlite3_finalize(run.probe);
    run.claimed.Release();
    ImportOutcome outcome = cancelled ? ImportCancelled : ok ? ImportDone : ImportFailed;
    if (!write) EndTransaction(true, store);
    if (write) {
        insert.Close();
        if (!EndWrite(outcome == ImportDone, store)) {
            ReleaseImportedRows(added);
            return outcome == ImportDone ? ImportFailed : outcome;
        }
        summary.writtenRows = added.count;
        if (added.count) PushImport(added);
        ReleaseImportedRows(added);
    }
    return outcome;
}

// --- another trackrecord file -------------------------------------------

int NextDatabaseRow(void* context, MatchRecord& record, bool& usable) {
    ImportDatabase& source = *static_cast<ImportDatabase*>(context);
    if (!source.rows) return 0;
    int rc = sqlite3_step(source.rows);
    if (rc == SQLITE_DONE) return 0;
    if (rc != SQLITE_ROW) {
        source.failure = rc;
        return -1;
    }
    usable = RecordFromRow(source.rows, record);
    return 1;
}

bool DatabaseHolds(void* context, int64_t timestamp) {
    ImportDatabase& source = *static_cast<ImportDatabase*>(context);
    if (!source.probe) return false;
    sqlite3_bind_int64(source.probe, 1, timestamp);
    bool holds = sqlite3_step(source.probe) == SQLITE_ROW;
    sqlite3_reset(source.probe);
    return holds;
}

ImportOutcome RunDatabaseImport(ImportDatabase& source, bool write, bool takeConflicts,
                                const ImportProgress* progress, ImportSummary& summary, Store& store) {
    source.failure = SQLITE_OK;
    if (source.rows) sqlite3_reset(source.rows);
    Incoming in = {NextDatabaseRow, DatabaseHolds, &source, source.total, 1, true};
    ImportOutcome outcome = RunImport(in, write, takeConflicts, progress, summary, store);
    if (source.rows) sqlite3_reset(source.rows);
    return outcome;
}

bool Utf8Path(const char* path, char* out, int capacity) {
    wchar_t wide[kLongPathChars];
    if (MultiByteToWideChar(932, 0, path, -1, wide, kLongPathChars) <= 0) return false;
    return WideCharToMultiByte(CP_UTF8, 0, wide, -1, out, capacity, nullptr, nullptr) > 0;
}

bool FileIdentity(const char* path, BY_HANDLE_FILE_INFORMATION& info) {
    wchar_t wide[kLongPathChars];
    if (MultiByteToWideChar(932, 0, path, -1, wide, kLongPathChars) <= 0) return false;
    OwnedHandle file(CreateFileW(wide, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, 0, nullptr));
    return file.Valid() && GetFileInformationByHandle(file.Get(), &info) != FALSE;
}

bool SameFullPath(const char* pathA, const char* pathB) {
    wchar_t wideA[kLongPathChars], wideB[kLongPathChars], fullA[kLongPathChars], fullB[kLongPathChars];
    if (MultiByteToWideChar(932, 0, pathA, -1, wideA, kLongPathChars) <= 0) return false;
    if (MultiByteToWideChar(932, 0, pathB, -1, wideB, kLongPathChars) <= 0) return false;
    if (!GetFullPathNameW(wideA, kLongPathChars, fullA, nullptr)) return false;
    if (!GetFullPathNameW(wideB, kLongPathChars, fullB, nullptr)) return false;
    return lstrcmpiW(fullA, fullB) == 0;
}

ImportSourceState Refused(ImportDatabase& source, ImportSourceState state) {
    CloseImportDatabase(source);
    return state;
}

}  // namespace

void InitImportSummary(ImportSummary& summary) {
    ZeroFill(&summary, sizeof summary);
    summary.conflicts.allocator = &DefaultAllocator;
    summary.problems.allocator = &DefaultAllocator;
}

void ReleaseImportSummary(ImportSummary& summary) {
    summary.conflicts.Clear();
    summary.problems.Clear();
    Allocator* allocator = summary.conflicts.allocator;
    ZeroFill(&summary, sizeof summary);
    summary.conflicts.allocator = allocator;
    summary.problems.allocator = allocator;
}

bool SameFile(const char* pathA, const char* pathB) {
    BY_HANDLE_FILE_INFORMATION a, b;
    if (FileIdentity(pathA, a) && FileIdentity(pathB, b)) {
        return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
               a.nFileIndexLow == b.nFileIndexLow;
    }
    return SameFullPath(pathA, pathB);
}

ImportSourceState OpenImportDatabase(const char* path, ImportDatabase& source, const Store& store) {
    ZeroFill(&source, sizeof source);
    if (!store.db) return ImportSourceNoCurrent;
    if (SameFile(path, GetDatabasePath(store))) return ImportSourceSameFile;
    BY_HANDLE_FILE_INFORMATION info;
    if (!FileIdentity(path, info)) return ImportSourceMissing;
    char utf8[3 * kLongPathChars];
    if (!Utf8Path(path, utf8, sizeof utf8)) return ImportSourceMissing;
    // Read-only: SQLite then never writes the file, not even to roll back a
    // journal another program left behind (it refuses to read instead).
    if (sqlite3_open_v2(utf8, &source.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        return Refused(source, ImportSourceMissing);
    }
    sqlite3_busy_timeout(source.db, static_cast<int>(kDefaultBusyWaitMs));
    switch (InspectTrackrecordSchema(source.db)) {
    case SchemaBusy:
        return Refused(source, ImportSourceBusy);
    case SchemaUnreadable: {
        int rc = sqlite3_errcode(source.db);
        return Refused(source, rc == SQLITE_NOTADB ? ImportSourceNotDatabase : ImportSourceDamaged);
    }
    case SchemaForeign:
        return Refused(source, ImportSourceForeign);
    case SchemaEmpty:
        // An empty file is a trackrecord with no rows yet, as an open treats it.
        return ImportSourceReady;
    case SchemaTrackrecord:
        break;
    }
    sqlite3_stmt* count = nullptr;
    int rc = sqlite3_prepare_v2(source.db, "SELECT count(*) FROM trackrecord", -1, &count, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(count);
    if (rc == SQLITE_ROW) source.total = static_cast<uint32_t>(sqlite3_column_int64(count, 0));
    sqlite3_finalize(count);
    if (rc != SQLITE_ROW) {
        int code = sqlite3_errcode(source.db);
        return Refused(source, code == SQLITE_BUSY || code == SQLITE_LOCKED ? ImportSourceBusy : ImportSourceDamaged);
    }
    if (sqlite3_prepare_v2(source.db,
                           "SELECT timestamp, p1name, p1id, p1win, p2name, p2id, p2win FROM trackrecord "
                           "ORDER BY timestamp",
                           -1, &source.rows, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(source.db, "SELECT 1 FROM trackrecord WHERE timestamp = ?", -1, &source.probe,
                           nullptr) != SQLITE_OK) {
        return Refused(source, ImportSourceForeign);
    }
    return ImportSourceReady;
}

void CloseImportDatabase(ImportDatabase& source) {
    sqlite3_finalize(source.rows);
    sqlite3_finalize(source.probe);
    if (source.db) sqlite3_close(source.db);
    ZeroFill(&source, sizeof source);
}

ImportOutcome PreviewDatabaseImport(ImportDatabase& source, const ImportProgress* progress, ImportSummary& summary,
                                    Store& store) {
    return RunDatabaseImport(source, false, false, progress, summary, store);
}

ImportOutcome WriteDatabaseImport(ImportDatabase& source, bool takeConflicts, const ImportProgress* progress,
                                  ImportSummary& summary, Store& store) {
    return RunDatabaseImport(source, true, takeConflicts, progress, summary, store);
}

// --- the daily CSV logs -------------------------------------------------

namespace {

struct LogCursor {
    const LogRows* rows;
    uint32_t next;
};

int NextLogRow(void* context, MatchRecord& record, bool& usable) {
    LogCursor& cursor = *static_cast<LogCursor*>(context);
    if (cursor.next >= cursor.rows->records.count) return 0;
    record = cursor.rows->records.data[cursor.next++];
    usable = true;
    return 1;
}

ImportOutcome RunLogImport(const LogRows& rows, bool write, const ImportProgress* progress, ImportSummary& summary,
                           Store& store) {
    LogCursor cursor = {&rows, 0};
    Incoming in = {NextLogRow, nullptr, &cursor, rows.records.count, kTicksPerSecond, false};
    ImportOutcome outcome = RunImport(in, write, false, progress, summary, store);
    // The broken lines were left out while reading; they count as read and skipped.
    summary.sourceRows += rows.lines - rows.records.count;
    summary.unusableRows += rows.lines - rows.records.count;
    for (uint32_t i = 0; i < rows.problems.count; ++i) PushListed(summary.problems, rows.problems.data[i], kListedProblems);
    return outcome;
}

}  // namespace

ImportOutcome PreviewLogImport(const LogRows& rows, const ImportProgress* progress, ImportSummary& summary,
                               Store& store) {
    return RunLogImport(rows, false, progress, summary, store);
}

ImportOutcome WriteLogImport(const LogRows& rows, const ImportProgress* progress, ImportSummary& summary,
                             Store& store) {
    return RunLogImport(rows, true, progress, summary, store);
}
