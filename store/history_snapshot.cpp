#include "store/history_snapshot.h"

#include <sqlite3.h>
#include <stdlib.h>

#include "store/byte_key_table.h"
#include "store/change_feed.h"
#include "store/mapped_read.h"
#include "store/own_schema.h"
#include "store/queries.h"
#include "store/row_text.h"
#include "store/trackrecord_db.h"

namespace {

// A row kept in memory: the names by their number in the snapshot's table.
struct KeptRow {
    int64_t timestamp;
    int32_t p1id;
    int32_t p1win;
    int32_t p2id;
    int32_t p2win;
    uint32_t p1name;
    uint32_t p2name;
};

const uint32_t kGoneName = 0xFFFFFFFFu;
const uint32_t kCacheSize = 256;
// Rows are read in aligned blocks, all of a block in one read transaction:
// a lock of the file per row would cost more than the reading.
const uint32_t kBlockSize = 32;

struct CachedRow {
    uint32_t slot;  // index + 1; 0 when empty
    bool read;
    MatchRecord record;
};

}  // namespace

struct HistorySnapshot {
    HistorySnapshot* next;
    sqlite3* db;              // the connection the rows are read from; null once all are kept
    int64_t* stamps;          // oldest first, while rows are read from db
    KeptRow* rows;            // oldest first, once all are kept
    uint32_t count;
    uint32_t capacity;
    ChangeLogHold hold;       // removals logged after hold.after went after the snapshot
    sqlite3_stmt* live;
    sqlite3_stmt* removed;
    ByteKeyTable names;
    CachedRow cache[kCacheSize];
};

namespace {

HistorySnapshot* OpenSnapshots = nullptr;

void* Grow(void* block, uint32_t bytes) {
    return block ? DefaultAllocator.Reallocate(block, bytes) : DefaultAllocator.Allocate(bytes);
}

void PushStamp(HistorySnapshot& s, int64_t stamp) {
    if (s.count == s.capacity) {
        s.capacity = s.capacity ? s.capacity * 2 : 1024;
        s.stamps = static_cast<int64_t*>(Grow(s.stamps, s.capacity * sizeof(int64_t)));
    }
    s.stamps[s.count++] = stamp;
}

uint32_t NameNumber(HistorySnapshot& s, const char* name) {
    return InternKey(s.names, name, static_cast<uint32_t>(lstrlenA(name)));
}

KeptRow Keep(HistorySnapshot& s, const MatchRecord& record, bool gone) {
    KeptRow row = {record.timestamp, record.p1id, record.p1win, record.p2id, record.p2win, kGoneName, kGoneName};
    if (!gone) {
        row.p1name = NameNumber(s, record.p1name);
        row.p2name = NameNumber(s, record.p2name);
    }
    return row;
}

void PushRow(HistorySnapshot& s, const KeptRow& row) {
    if (s.count == s.capacity) {
        s.capacity = s.capacity ? s.capacity * 2 : 1024;
        s.rows = static_cast<KeptRow*>(Grow(s.rows, s.capacity * sizeof(KeptRow)));
    }
    s.rows[s.count++] = row;
}

void CopyKeptName(const HistorySnapshot& s, uint32_t number, char (&field)[36]) {
    ZeroFill(field, sizeof field);
    if (number == kGoneName) return;
    memcpy(field, KeyBytes(s.names, number), KeyLength(s.names, number));
}

bool Unpack(const HistorySnapshot& s, const KeptRow& row, MatchRecord& record) {
    ZeroFill(&record, sizeof record);
    record.timestamp = row.timestamp;
    if (row.p1name == kGoneName) return false;
    CopyKeptName(s, row.p1name, record.p1name);
    record.p1id = row.p1id;
    record.p1win = row.p1win;
    CopyKeptName(s, row.p2name, record.p2name);
    record.p2id = row.p2id;
    record.p2win = row.p2win;
    return true;
}

bool Prepare(sqlite3* db, const char* sql, sqlite3_stmt** statement) {
    if (sqlite3_prepare_v2(db, sql, -1, statement, nullptr) == SQLITE_OK) return true;
    sqlite3_finalize(*statement);
    *statement = nullptr;
    return false;
}

// A row deleted by this connection after the snapshot was taken: the first
// such copy is the row as it was then.
bool ReadRemoved(HistorySnapshot& s, int64_t stamp, MatchRecord& record) {
    if (!s.removed) return false;
    sqlite3_bind_int64(s.removed, 1, stamp);
    sqlite3_bind_int64(s.removed, 2, s.hold.after);
    bool found = sqlite3_step(s.removed) == SQLITE_ROW;
    if (found) HistoryRecordFromStatement(s.removed, 0, record);
    sqlite3_reset(s.removed);
    return found;
}

bool ReadLive(HistorySnapshot& s, int64_t stamp, MatchRecord& record) {
    if (!s.live) return false;
    sqlite3_bind_int64(s.live, 1, stamp);
    bool found = sqlite3_step(s.live) == SQLITE_ROW && sqlite3_column_count(s.live) == 7;
    if (found) HistoryRecordFromStatement(s.live, 0, record);
    sqlite3_reset(s.live);
    return found;
}

void ReadBlock(HistorySnapshot& s, uint32_t first) {
    uint32_t end = first + kBlockSize < s.count ? first + kBlockSize : s.count;
    bool bracketed = s.db && sqlite3_exec(s.db, "SAVEPOINT lmbv_history_rows", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (uint32_t index = first; index < end; ++index) {
        CachedRow& cached = s.cache[index % kCacheSize];
        if (cached.slot == index + 1) continue;
        int64_t stamp = s.stamps[index];
        cached.slot = index + 1;
        cached.read = ReadRemoved(s, stamp, cached.record) || ReadLive(s, stamp, cached.record);
        if (!cached.read) {
            ZeroFill(&cached.record, sizeof cached.record);
            cached.record.timestamp = stamp;
        }
    }
    if (bracketed) sqlite3_exec(s.db, "RELEASE lmbv_history_rows", nullptr, nullptr, nullptr);
}

void FinishStatements(HistorySnapshot& s) {
    sqlite3_finalize(s.live);
    sqlite3_finalize(s.removed);
    s.live = nullptr;
    s.removed = nullptr;
}

void CollectRow(const MatchRecord& record, void* context) {
    HistorySnapshot& s = *static_cast<HistorySnapshot*>(context);
    PushRow(s, Keep(s, record, false));
}

template <typename T>
void ReverseOrder(T* items, uint32_t count) {
    for (uint32_t i = 0, j = count; i + 1 < j; ++i, --j) {
        T t = items[i];
        items[i] = items[j - 1];
        items[j - 1] = t;
    }
}

// The full statement, every row kept: for a table the timestamps cannot find.
// The rows join those already taken, oldest first among themselves.
void TakeWhole(HistorySnapshot& s, const FilterCondition* items, uint32_t count, int limit) {
    uint32_t first = s.count;
    QueryHistory(items, count, limit, CollectRow, &s);
    ReverseOrder(s.rows + first, s.count - first);
}

// The snapshot the running snapshot statement fills: it hands each timestamp
// to these inside one step, since a step per row would cost as much again as
// the reading. Set only around that step.
HistorySnapshot* Gathering = nullptr;

void KeepStamp(sqlite3_context* context, int, sqlite3_value** values) {
    if (Gathering) PushStamp(*Gathering, sqlite3_value_int64(values[0]));
    sqlite3_result_int(context, 1);
}

void KeepStampStep(sqlite3_context*, int, sqlite3_value** values) {
    if (Gathering) PushStamp(*Gathering, sqlite3_value_int64(values[0]));
}

void KeepStampsFinal(sqlite3_context* context) { sqlite3_result_int(context, 1); }

bool PrepareWithFunctions(sqlite3* db, const char* sql, sqlite3_stmt** statement) {
    if (Prepare(db, sql, statement)) return true;
    int flags = SQLITE_UTF8 | SQLITE_DIRECTONLY;
    return sqlite3_create_function(db, "lmbv_keep_stamp", 1, flags, nullptr, KeepStamp, nullptr, nullptr) ==
               SQLITE_OK &&
           sqlite3_create_function(db, "lmbv_keep_stamps", 1, flags, nullptr, nullptr, KeepStampStep,
                                   KeepStampsFinal) == SQLITE_OK &&
           Prepare(db, sql, statement);
}

int CompareStamps(const void* a, const void* b) {
    int64_t x = *static_cast<const int64_t*>(a), y = *static_cast<const int64_t*>(b);
    return x < y ? -1 : x > y;
}

// The rows of QueryHistory's WHERE and limit, reading only the rowid. All of
// them: one aggregate pass in the table's order, sorted afterwards only when
// an index another tool added gave another order. The newest few: the same
// ORDER BY and LIMIT as QueryHistory, whose LIMIT also keeps SQLite from
// moving the outer test into the inner statement, before the filter.
void TakeStamps(HistorySnapshot& s, const FilterCondition* items, uint32_t count, int limit) {
    uint32_t first = s.count;
    LocalString clause;
    BuildWhereClause(items, count, clause);
    char* sql = limit >= 1 ? sqlite3_mprintf("SELECT count(*) FROM (SELECT timestamp FROM main.trackrecord %s ORDER BY "
                                             "timestamp DESC LIMIT %d) WHERE lmbv_keep_stamp(timestamp)",
                                             clause.data, limit)
                           : sqlite3_mprintf("SELECT lmbv_keep_stamps(timestamp) FROM main.trackrecord %s",
                                             clause.data);
    sqlite3_stmt* statement = nullptr;
    if (sql && PrepareWithFunctions(s.db, sql, &statement)) {
        Gathering = &s;
        sqlite3_step(statement);
        Gathering = nullptr;
    }
    sqlite3_finalize(statement);
    sqlite3_free(sql);
    if (limit >= 1) {
        ReverseOrder(s.stamps + first, s.count - first);
        return;
    }
    for (uint32_t i = 1; i < s.count; ++i) {
        if (s.stamps[i - 1] > s.stamps[i]) {
            qsort(s.stamps, s.count, sizeof(int64_t), CompareStamps);
            break;
        }
    }
}

// The rows are found again by their timestamps, the rowid of the table.
void BeginTakingByStamps(HistorySnapshot& s) {
    s.db = TrackrecordDb;
    HoldChangeLog(&s.hold);
    Prepare(s.db, "SELECT * FROM main.trackrecord WHERE timestamp = ?", &s.live);
    Prepare(s.db,
            "SELECT timestamp, p1name, p1id, p1win, p2name, p2id, p2win FROM temp.lmbv_changes "
            "WHERE change < 0 AND timestamp = ? AND seq > ? ORDER BY seq LIMIT 1",
            &s.removed);
}

int CompareKeptRows(const void* a, const void* b) {
    int64_t x = static_cast<const KeptRow*>(a)->timestamp, y = static_cast<const KeptRow*>(b)->timestamp;
    return x < y ? -1 : x > y;
}

// The newest rows of each own character in turn, then all of them in time
// order (the timestamp is the table's key, so no row comes twice).
void TakeNewestOfEachOwn(HistorySnapshot& s, const FilterCondition* items, uint32_t count, int perOwnLimit,
                         bool byStamps) {
    LocalArray<FilterCondition> filter;
    for (uint32_t i = 0; i < count; ++i) AddCondition(filter, items[i]);
    AddCondition(filter, IdCondition(P1Id, 0));
    for (int own = 0; own < kCharacterCount; ++own) {
        ConditionAt(filter, count).id = own;
        if (byStamps) {
            TakeStamps(s, filter.data, filter.count, perOwnLimit);
        } else {
            TakeWhole(s, filter.data, filter.count, perOwnLimit);
        }
    }
    if (byStamps) {
        qsort(s.stamps, s.count, sizeof(int64_t), CompareStamps);
    } else {
        qsort(s.rows, s.count, sizeof(KeptRow), CompareKeptRows);
    }
}

// Reads, in one pass in timestamp order, every row the snapshot still reads
// from its connection.
void KeepAll(HistorySnapshot& s) {
    // Most often nothing was deleted since: then no row needs that lookup.
    sqlite3_stmt* check = nullptr;
    bool anyRemoved = Prepare(s.db, "SELECT 1 FROM temp.lmbv_changes WHERE change < 0 AND seq > ? LIMIT 1", &check);
    if (anyRemoved) {
        sqlite3_bind_int64(check, 1, s.hold.after);
        anyRemoved = sqlite3_step(check) == SQLITE_ROW;
    }
    sqlite3_finalize(check);
    KeptRow* rows = s.count ? static_cast<KeptRow*>(DefaultAllocator.Allocate(s.count * sizeof(KeptRow))) : nullptr;
    sqlite3_stmt* scan = nullptr;
    bool scanning = s.count && Prepare(s.db, "SELECT * FROM main.trackrecord WHERE timestamp >= ? ORDER BY timestamp",
                                       &scan) &&
                    sqlite3_column_count(scan) == 7;
    if (scanning) {
        sqlite3_bind_int64(scan, 1, s.stamps[0]);
        scanning = sqlite3_step(scan) == SQLITE_ROW;
    }
    for (uint32_t i = 0; i < s.count; ++i) {
        int64_t stamp = s.stamps[i];
        MatchRecord record;
        bool found = anyRemoved && ReadRemoved(s, stamp, record);
        while (!found && scanning && sqlite3_column_int64(scan, 0) < stamp) {
            scanning = sqlite3_step(scan) == SQLITE_ROW;
        }
        if (!found && scanning && sqlite3_column_int64(scan, 0) == stamp) {
            HistoryRecordFromStatement(scan, 0, record);
            found = true;
        }
        if (!found) {
            ZeroFill(&record, sizeof record);
            record.timestamp = stamp;
        }
        rows[i] = Keep(s, record, !found);
    }
    sqlite3_finalize(scan);
    if (s.stamps) DefaultAllocator.Free(s.stamps);
    s.stamps = nullptr;
    s.rows = rows;
    s.capacity = s.count;
}

void Detach(HistorySnapshot& s) {
    FinishStatements(s);
    ReleaseChangeLog(&s.hold);
    s.db = nullptr;
}

// limit: as TakeHistorySnapshot's; perOwnLimit above 0 takes the newest
// that many of each own character instead.
HistorySnapshot* Take(const FilterCondition* items, uint32_t count, int limit, int perOwnLimit) {
    HistorySnapshot* s = static_cast<HistorySnapshot*>(DefaultAllocator.Allocate(sizeof(HistorySnapshot)));
    ZeroFill(s, sizeof *s);
    s->next = OpenSnapshots;
    OpenSnapshots = s;
    if (!TrackrecordDb) return s;
    // One read of the file for all of it, and the numbering of removed rows
    // seen together with the rows.
    BeginMappedRead(TrackrecordDb);
    bool bracketed = sqlite3_exec(TrackrecordDb, "SAVEPOINT lmbv_history", nullptr, nullptr, nullptr) == SQLITE_OK;
    bool byStamps = TrackrecordIsOwnTable() && ChangeFeedReady();
    if (byStamps) BeginTakingByStamps(*s);
    if (perOwnLimit >= 1) {
        TakeNewestOfEachOwn(*s, items, count, perOwnLimit, byStamps);
    } else if (byStamps) {
        TakeStamps(*s, items, count, limit);
    } else {
        TakeWhole(*s, items, count, limit);
    }
    if (bracketed) sqlite3_exec(TrackrecordDb, "RELEASE lmbv_history", nullptr, nullptr, nullptr);
    EndMappedRead(TrackrecordDb);
    return s;
}

}  // namespace

HistorySnapshot* TakeHistorySnapshot(const FilterCondition* items, uint32_t count, int limit) {
    return Take(items, count, limit, 0);
}

HistorySnapshot* TakeRecentHistorySnapshot(const FilterCondition* items, uint32_t count, int perOwnLimit) {
    return Take(items, count, 0, perOwnLimit);
}

HistorySnapshot* TakeHistorySnapshotOfStamps(const int64_t* stamps, uint32_t count) {
    if (!TrackrecordDb || !TrackrecordIsOwnTable() || !ChangeFeedReady()) return nullptr;
    HistorySnapshot* s = static_cast<HistorySnapshot*>(DefaultAllocator.Allocate(sizeof(HistorySnapshot)));
    ZeroFill(s, sizeof *s);
    s->next = OpenSnapshots;
    OpenSnapshots = s;
    BeginTakingByStamps(*s);
    for (uint32_t i = 0; i < count; ++i) PushStamp(*s, stamps[i]);
    return s;
}

void ReleaseHistorySnapshot(HistorySnapshot* snapshot) {
    if (!snapshot) return;
    for (HistorySnapshot** link = &OpenSnapshots; *link; link = &(*link)->next) {
        if (*link == snapshot) {
            *link = snapshot->next;
            break;
        }
    }
    Detach(*snapshot);
    if (snapshot->stamps) DefaultAllocator.Free(snapshot->stamps);
    if (snapshot->rows) DefaultAllocator.Free(snapshot->rows);
    ResetKeys(snapshot->names);
    DefaultAllocator.Free(snapshot);
}

uint32_t HistoryRowCount(const HistorySnapshot* snapshot) { return snapshot->count; }

int64_t HistoryTimestampAt(const HistorySnapshot* snapshot, uint32_t index) {
    if (index >= snapshot->count) return 0;
    return snapshot->rows ? snapshot->rows[index].timestamp : snapshot->stamps[index];
}

bool HistoryRowAt(HistorySnapshot* snapshot, uint32_t index, MatchRecord& record) {
    HistorySnapshot& s = *snapshot;
    if (index >= s.count) {
        ZeroFill(&record, sizeof record);
        return false;
    }
    if (s.rows) return Unpack(s, s.rows[index], record);
    CachedRow& cached = s.cache[index % kCacheSize];
    if (cached.slot != index + 1) ReadBlock(s, index - index % kBlockSize);
    record = cached.record;
    return cached.read;
}

void DetachHistorySnapshots() {
    for (HistorySnapshot* s = OpenSnapshots; s; s = s->next) {
        if (s->db && s->db == TrackrecordDb) {
            BeginMappedRead(s->db);
            KeepAll(*s);
            EndMappedRead(s->db);
            Detach(*s);
        }
    }
}
