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

// A row this connection inserted or deleted after the snapshot was taken
// and before the gathering reached it: only its first change tells whether
// it was there when the snapshot was taken.
struct EarlyChange {
    int64_t timestamp;
    int change;  // 1 inserted, -1 deleted
};

}  // namespace

// The rows of a snapshot still being found: a pass in timestamp order over
// the rows up to the newest one at the start, a slice at a time, so that a
// long table neither holds the window nor keeps the file locked between
// slices.
struct Gather {
    sqlite3_stmt* scan;       // lmbv_gather_stamps over (after, ceiling]
    // With a limit, the pass first goes down from the newest row, counting
    // the rows that pass until the limit's oldest one (the cutoff): the pass
    // up from there then finds the rows as without a limit.
    sqlite3_stmt* down;       // the passing rows below ?1, newest first; null once the cutoff is found
    int64_t downFrom;         // every row from here up to the ceiling is counted
    uint32_t limit;
    uint32_t counted;
    sqlite3_stmt* removedPasses;  // the row as it was, from the log: does it pass the filter?
    sqlite3_stmt* livePasses;     // the row in the table: does it pass?
    int64_t after;            // every row up to here is gathered
    int64_t ceiling;          // the newest row when the snapshot was taken
    EarlyChange* changes;
    uint32_t changeCount;
    uint32_t changeCapacity;
    // Within a slice:
    double sliceEnd;          // on BenchClock's scale
    uint32_t sliceRows;
    bool sliceOver;
    uint32_t busyTries;
};

struct Gather;

// A row as the snapshot lists it although this connection deleted it since.
struct RemovedRow {
    int64_t timestamp;
    MatchRecord record;
};

struct HistoryColumnPass {
    HistorySnapshot* snapshot;
    int column;
    HistoryValueVisitor visit;
    void* context;
    uint32_t next;             // the first row not handed yet
    sqlite3_stmt* scan;        // lmbv_column_values over the snapshot's rows, while read from the file
    RemovedRow* removed;       // by timestamp: the first copy after the hold
    uint32_t removedCount;
    double sliceEnd;
    uint32_t sliceRows;
    bool sliceOver;
    uint32_t busyTries;
};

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
    Gather* gather;           // the rows still to find; null once all are found
    HistoryColumnPass* pass;  // a column read now, or null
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
void TakeWhole(HistorySnapshot& s, const FilterCondition* items, uint32_t count, int limit, Store& store) {
    uint32_t first = s.count;
    QueryHistory(items, count, limit, CollectRow, &s, store);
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

double ClockMs() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Tests make slices of a few rows, so that writes fall between them.
uint32_t SliceRowLimit = 0;
const uint32_t kRowsBetweenClockLooks = 512;

// The snapshot whose slice runs now: its pass hands every row it scans to
// GatherRow inside one step. Set only around that step.
HistorySnapshot* Slicing = nullptr;

bool FindChange(const Gather& g, int64_t stamp, uint32_t* at) {
    uint32_t low = 0, high = g.changeCount;
    while (low < high) {
        uint32_t mid = (low + high) / 2;
        if (g.changes[mid].timestamp < stamp) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    *at = low;
    return low < g.changeCount && g.changes[low].timestamp == stamp;
}

// lmbv_gather_stamps(timestamp, passes): every row of the pass, in timestamp
// order. A row changed early is left to the end of the slice. The slice ends
// by an error once its time or its rows are used up; the rows up to that one
// are gathered.
void GatherRow(sqlite3_context* context, int, sqlite3_value** values) {
    HistorySnapshot* s = Slicing;
    if (!s || !s->gather) return;
    Gather& g = *s->gather;
    int64_t stamp = sqlite3_value_int64(values[0]);
    uint32_t at;
    if (sqlite3_value_int(values[1]) && !(g.changeCount && FindChange(g, stamp, &at))) PushStamp(*s, stamp);
    g.after = stamp;
    g.sliceRows += 1;
    bool over = SliceRowLimit ? g.sliceRows >= SliceRowLimit
                              : g.sliceRows % kRowsBetweenClockLooks == 0 && ClockMs() >= g.sliceEnd;
    if (over) {
        g.sliceOver = true;
        sqlite3_result_error(context, "slice over", -1);
    }
}

void GatherFinal(sqlite3_context* context) { sqlite3_result_int(context, 1); }

// The gathering snapshots hear of every row this connection inserts or
// deletes (TEMP triggers, while any snapshot gathers), so that the rows they
// list stay those of the moment they were taken.
void RowChanged(sqlite3_context*, int, sqlite3_value** values);

bool AnyGathering();

void AnyGatheringValue(sqlite3_context* context, int, sqlite3_value**) { sqlite3_result_int(context, AnyGathering()); }

const char kChangeTriggersSql[] =
    "CREATE TEMP TRIGGER IF NOT EXISTS lmbv_history_insert AFTER INSERT ON main.trackrecord "
    "WHEN lmbv_history_gathering() BEGIN SELECT lmbv_history_changed(NEW.timestamp, 1); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS lmbv_history_delete AFTER DELETE ON main.trackrecord "
    "WHEN lmbv_history_gathering() BEGIN SELECT lmbv_history_changed(OLD.timestamp, -1); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS lmbv_history_update AFTER UPDATE ON main.trackrecord "
    "WHEN lmbv_history_gathering() BEGIN SELECT lmbv_history_changed(OLD.timestamp, -1); "
    "SELECT lmbv_history_changed(NEW.timestamp, 1); END;";

const char kDropChangeTriggersSql[] =
    "DROP TRIGGER IF EXISTS temp.lmbv_history_insert;"
    "DROP TRIGGER IF EXISTS temp.lmbv_history_delete;"
    "DROP TRIGGER IF EXISTS temp.lmbv_history_update;";

bool ListenForChanges(sqlite3* db) {
    int flags = SQLITE_UTF8 | SQLITE_DIRECTONLY;
    return sqlite3_create_function(db, "lmbv_gather_stamps", 2, flags, nullptr, nullptr, GatherRow, GatherFinal) ==
               SQLITE_OK &&
           sqlite3_create_function(db, "lmbv_history_changed", 2, SQLITE_UTF8, nullptr, RowChanged, nullptr,
                                   nullptr) == SQLITE_OK &&
           sqlite3_create_function(db, "lmbv_history_gathering", 0, SQLITE_UTF8, nullptr, AnyGatheringValue, nullptr,
                                   nullptr) == SQLITE_OK &&
           sqlite3_exec(db, kChangeTriggersSql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void InsertStampAt(HistorySnapshot& s, uint32_t at, int64_t stamp) {
    PushStamp(s, stamp);
    memmove(s.stamps + at + 1, s.stamps + at, (s.count - 1 - at) * sizeof(int64_t));
    s.stamps[at] = stamp;
}

uint32_t StampPosition(const HistorySnapshot& s, int64_t stamp) {
    uint32_t low = 0, high = s.count;
    while (low < high) {
        uint32_t mid = (low + high) / 2;
        if (s.stamps[mid] < stamp) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

// 1 when the statement's row for the stamp passes the filter, 0 when it
// does not, -1 when there is no such row.
int Passes(sqlite3_stmt* statement, int64_t stamp, int64_t after) {
    if (!statement) return -1;
    sqlite3_bind_int64(statement, 1, stamp);
    if (sqlite3_bind_parameter_count(statement) >= 2) sqlite3_bind_int64(statement, 2, after);
    int passes = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) != 0 : -1;
    sqlite3_reset(statement);
    return passes;
}

// Whether a row changed early was there at the start and passed the filter
// then: its first change was a deletion, and the copy the log holds passes.
// A deletion the log does not hold was rolled back: the table holds the row
// as it was.
bool PassedAtStart(HistorySnapshot& s, const EarlyChange& c) {
    Gather& g = *s.gather;
    if (c.change > 0) return false;
    int passed = Passes(g.removedPasses, c.timestamp, s.hold.after);
    if (passed < 0) passed = Passes(g.livePasses, c.timestamp, 0) > 0;
    return passed > 0;
}

// The rows changed early that the pass has now gone past: each is listed
// when it passed at the start.
void SettleEarlyChanges(HistorySnapshot& s) {
    Gather& g = *s.gather;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < g.changeCount; ++i) {
        const EarlyChange& c = g.changes[i];
        if (c.timestamp > g.after) {
            g.changes[kept++] = c;
            continue;
        }
        uint32_t at = StampPosition(s, c.timestamp);
        bool listed = at < s.count && s.stamps[at] == c.timestamp;
        if (PassedAtStart(s, c) && !listed) InsertStampAt(s, at, c.timestamp);
    }
    g.changeCount = kept;
}

// The pass up begins above the cutoff; what changed below it is no row of
// the snapshot.
void EndCountingDown(Gather& g, int64_t cutoff) {
    sqlite3_finalize(g.down);
    g.down = nullptr;
    g.after = cutoff == INT64_MIN ? INT64_MIN : cutoff - 1;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < g.changeCount; ++i) {
        if (g.changes[i].timestamp > g.after) g.changes[kept++] = g.changes[i];
    }
    g.changeCount = kept;
}

// Counts the rows the pass down goes past, down to 'to' (INT64_MIN: all):
// first those changed early (by their state at the start, newest first),
// then the row at 'to' itself unless it changed early. True once the limit
// is reached, with the cutoff set.
bool CountDownTo(HistorySnapshot& s, int64_t to, bool rowAtTo) {
    Gather& g = *s.gather;
    // Changed early: every change below downFrom came before the pass got there.
    uint32_t at;
    FindChange(g, g.downFrom, &at);
    bool toChanged = false;
    while (at > 0 && g.changes[at - 1].timestamp >= to) {
        const EarlyChange& c = g.changes[--at];
        if (c.timestamp == to) toChanged = true;
        if (PassedAtStart(s, c) && ++g.counted == g.limit) {
            EndCountingDown(g, c.timestamp);
            return true;
        }
    }
    g.downFrom = to;
    if (rowAtTo && !toChanged && ++g.counted == g.limit) {
        EndCountingDown(g, to);
        return true;
    }
    return false;
}

// One slice of the pass down. True once the cutoff is known (or the file
// cannot be read any more: then the rows counted so far are the limit's).
bool CountDownSlice(HistorySnapshot& s, double sliceEnd) {
    Gather& g = *s.gather;
    sqlite3_bind_int64(g.down, 1, g.downFrom);
    uint32_t rows = 0;
    int step;
    while ((step = sqlite3_step(g.down)) == SQLITE_ROW) {
        g.busyTries = 0;
        if (CountDownTo(s, sqlite3_column_int64(g.down, 0), true)) return true;
        ++rows;
        bool over = SliceRowLimit ? rows >= SliceRowLimit : rows % kRowsBetweenClockLooks == 0 && ClockMs() >= sliceEnd;
        if (over) {
            sqlite3_reset(g.down);
            return false;
        }
    }
    sqlite3_reset(g.down);
    bool locked = (step & 0xFF) == SQLITE_BUSY || (step & 0xFF) == SQLITE_LOCKED;
    if (step != SQLITE_DONE && locked && ++g.busyTries <= 400) return false;
    if (step == SQLITE_DONE) {
        // Fewer rows than the limit: every one of them.
        if (!CountDownTo(s, INT64_MIN, false)) EndCountingDown(g, INT64_MIN);
    } else {
        EndCountingDown(g, g.downFrom);
    }
    return true;
}

void EndGather(HistorySnapshot& s) {
    Gather* g = s.gather;
    if (!g) return;
    sqlite3_finalize(g->scan);
    sqlite3_finalize(g->removedPasses);
    sqlite3_finalize(g->livePasses);
    sqlite3_finalize(g->down);
    if (g->changes) DefaultAllocator.Free(g->changes);
    DefaultAllocator.Free(g);
    s.gather = nullptr;
    if (s.db && !AnyGathering()) sqlite3_exec(s.db, kDropChangeTriggersSql, nullptr, nullptr, nullptr);
}

// One slice of the pass. True when the pass is over: every row is found, or
// the file cannot be read any more (the rows found so far stay).
bool GatherSlice(HistorySnapshot& s, double budgetMs) {
    Gather& g = *s.gather;
    g.sliceEnd = ClockMs() + budgetMs;
    g.sliceRows = 0;
    g.sliceOver = false;
    if (g.down) {
        BeginMappedRead(s.db);
        bool counted = CountDownSlice(s, g.sliceEnd);
        EndMappedRead(s.db);
        // The first rows may still fit in this slice's time.
        if (!counted || SliceRowLimit || ClockMs() >= g.sliceEnd) return false;
    }
    sqlite3_bind_int64(g.scan, 1, g.after);
    sqlite3_bind_int64(g.scan, 2, g.ceiling);
    BeginMappedRead(s.db);
    Slicing = &s;
    int step = sqlite3_step(g.scan);
    Slicing = nullptr;
    sqlite3_reset(g.scan);
    EndMappedRead(s.db);
    bool done = step == SQLITE_ROW;
    if (!done && !g.sliceOver) {
        // Another program's lock: later. Anything else, or a lock that
        // stays: the rows found so far are what the snapshot lists.
        bool locked = (step & 0xFF) == SQLITE_BUSY || (step & 0xFF) == SQLITE_LOCKED;
        done = !locked || ++g.busyTries > 400;
    } else {
        g.busyTries = 0;
    }
    if (done) g.after = g.ceiling;
    SettleEarlyChanges(s);
    return done;
}

// A pass over the table that the whole snapshot may take a while for: the
// filter's conditions become a value of each row, so that the pass goes
// over every row once, in timestamp order, and can stop at any row.
bool StartGather(HistorySnapshot& s, const FilterCondition* items, uint32_t count, int limit) {
    LocalString clause;
    BuildWhereClause(items, count, clause);
    // " WHERE a AND b": the conditions without the keyword.
    const char* conditions = clause.length > 7 ? clause.data + 7 : "1";
    sqlite3_stmt* newest = nullptr;
    int64_t ceiling = 0;
    bool any = Prepare(s.db, "SELECT max(timestamp) FROM main.trackrecord", &newest) &&
               sqlite3_step(newest) == SQLITE_ROW && sqlite3_column_type(newest, 0) != SQLITE_NULL;
    if (any) ceiling = sqlite3_column_int64(newest, 0);
    sqlite3_finalize(newest);
    if (!any || !ListenForChanges(s.db)) return false;
    Gather* g = static_cast<Gather*>(DefaultAllocator.Allocate(sizeof(Gather)));
    ZeroFill(g, sizeof *g);
    g->after = INT64_MIN;
    g->ceiling = ceiling;
    s.gather = g;
    char* scan = sqlite3_mprintf(
        "SELECT lmbv_gather_stamps(timestamp, %s) FROM main.trackrecord WHERE timestamp > ?1 AND timestamp <= ?2",
        conditions);
    char* removed = sqlite3_mprintf("SELECT %s FROM temp.lmbv_changes WHERE change < 0 AND timestamp = ?1 AND "
                                    "seq > ?2 ORDER BY seq LIMIT 1",
                                    conditions);
    char* live = sqlite3_mprintf("SELECT %s FROM main.trackrecord WHERE timestamp = ?1", conditions);
    char* down = limit >= 1 ? sqlite3_mprintf("SELECT timestamp FROM main.trackrecord WHERE timestamp < ?1 AND (%s) "
                                              "ORDER BY timestamp DESC",
                                              conditions)
                            : nullptr;
    bool ok = scan && removed && live && Prepare(s.db, scan, &g->scan) &&
              Prepare(s.db, removed, &g->removedPasses) && Prepare(s.db, live, &g->livePasses) &&
              (limit < 1 || (down && Prepare(s.db, down, &g->down)));
    if (limit >= 1) {
        g->limit = static_cast<uint32_t>(limit);
        // From just above the newest row.
        g->downFrom = ceiling + 1;
    }
    sqlite3_free(scan);
    sqlite3_free(removed);
    sqlite3_free(live);
    sqlite3_free(down);
    if (!ok) EndGather(s);
    return ok;
}

// The rows are found again by their timestamps, the rowid of the table.
void BeginTakingByStamps(HistorySnapshot& s, sqlite3* db) {
    s.db = db;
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
                         bool byStamps, Store& store) {
    LocalArray<FilterCondition> filter;
    for (uint32_t i = 0; i < count; ++i) AddCondition(filter, items[i]);
    AddCondition(filter, IdCondition(P1Id, 0));
    for (int own = 0; own < kCharacterCount; ++own) {
        ConditionAt(filter, count).id = own;
        if (byStamps) {
            TakeStamps(s, filter.data, filter.count, perOwnLimit);
        } else {
            TakeWhole(s, filter.data, filter.count, perOwnLimit, store);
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
    EndGather(s);
    // A pass goes on over the rows kept in memory.
    if (s.pass) {
        sqlite3_finalize(s.pass->scan);
        s.pass->scan = nullptr;
    }
    FinishStatements(s);
    ReleaseChangeLog(&s.hold);
    s.db = nullptr;
}

// limit: as TakeHistorySnapshot's; perOwnLimit above 0 takes the newest
// that many of each own character instead. Without either, the rows are
// found in slices from the oldest on, the first slice here.
HistorySnapshot* Take(const FilterCondition* items, uint32_t count, int limit, int perOwnLimit, double budgetMs,
                      Store& store) {
    HistorySnapshot* s = static_cast<HistorySnapshot*>(DefaultAllocator.Allocate(sizeof(HistorySnapshot)));
    ZeroFill(s, sizeof *s);
    s->next = OpenSnapshots;
    OpenSnapshots = s;
    if (!store.db) return s;
    // One read of the file for all of it, and the numbering of removed rows
    // seen together with the rows.
    BeginMappedRead(store.db);
    bool bracketed = sqlite3_exec(store.db, "SAVEPOINT lmbv_history", nullptr, nullptr, nullptr) == SQLITE_OK;
    bool byStamps = TrackrecordIsOwnTable(store) && ChangeFeedReady(store);
    if (byStamps) BeginTakingByStamps(*s, store.db);
    if (perOwnLimit >= 1) {
        TakeNewestOfEachOwn(*s, items, count, perOwnLimit, byStamps, store);
    } else if (byStamps) {
        if (StartGather(*s, items, count, limit)) {
            if (GatherSlice(*s, budgetMs)) EndGather(*s);
        } else {
            TakeStamps(*s, items, count, limit);
        }
    } else {
        TakeWhole(*s, items, count, limit, store);
    }
    if (bracketed) sqlite3_exec(store.db, "RELEASE lmbv_history", nullptr, nullptr, nullptr);
    EndMappedRead(store.db);
    return s;
}

}  // namespace

HistorySnapshot* StartHistorySnapshot(const FilterCondition* items, uint32_t count, int limit, double budgetMs,
                                      Store& store) {
    return Take(items, count, limit, 0, budgetMs, store);
}

HistorySnapshot* TakeHistorySnapshot(const FilterCondition* items, uint32_t count, int limit, Store& store) {
    HistorySnapshot* s = Take(items, count, limit, 0, 1e12, store);
    FinishHistorySnapshot(s);
    return s;
}

HistorySnapshot* TakeRecentHistorySnapshot(const FilterCondition* items, uint32_t count, int perOwnLimit,
                                           Store& store) {
    HistorySnapshot* s = Take(items, count, 0, perOwnLimit, 1e12, store);
    FinishHistorySnapshot(s);
    return s;
}

HistorySnapshot* TakeHistorySnapshotOfStamps(const int64_t* stamps, uint32_t count, const Store& store) {
    if (!store.db || !TrackrecordIsOwnTable(store) || !ChangeFeedReady(store)) return nullptr;
    HistorySnapshot* s = static_cast<HistorySnapshot*>(DefaultAllocator.Allocate(sizeof(HistorySnapshot)));
    ZeroFill(s, sizeof *s);
    s->next = OpenSnapshots;
    OpenSnapshots = s;
    BeginTakingByStamps(*s, store.db);
    for (uint32_t i = 0; i < count; ++i) PushStamp(*s, stamps[i]);
    return s;
}

bool ContinueHistorySnapshot(HistorySnapshot* snapshot, double budgetMs) {
    HistorySnapshot& s = *snapshot;
    if (!s.gather) return true;
    if (GatherSlice(s, budgetMs)) EndGather(s);
    return !s.gather;
}

void FinishHistorySnapshot(HistorySnapshot* snapshot) {
    while (!ContinueHistorySnapshot(snapshot, 1e12)) {
    }
}

bool HistorySnapshotComplete(const HistorySnapshot* snapshot) { return !snapshot->gather; }

void SetHistorySliceRows(uint32_t rows) { SliceRowLimit = rows; }

void ReleaseHistorySnapshot(HistorySnapshot* snapshot) {
    if (!snapshot) return;
    for (HistorySnapshot** link = &OpenSnapshots; *link; link = &(*link)->next) {
        if (*link == snapshot) {
            *link = snapshot->next;
            break;
        }
    }
    Detach(*snapshot);
    // The pass belongs to whoever started it: it ends with nothing more to hand.
    if (snapshot->pass) snapshot->pass->snapshot = nullptr;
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

void DetachHistorySnapshots(const Store& store) {
    for (HistorySnapshot* s = OpenSnapshots; s; s = s->next) {
        if (s->db && s->db == store.db) {
            FinishHistorySnapshot(s);
            BeginMappedRead(s->db);
            KeepAll(*s);
            EndMappedRead(s->db);
            Detach(*s);
        }
    }
}

namespace {

bool AnyGathering() {
    for (HistorySnapshot* s = OpenSnapshots; s; s = s->next) {
        if (s->gather) return true;
    }
    return false;
}

void RowChanged(sqlite3_context*, int, sqlite3_value** values) {
    int64_t stamp = sqlite3_value_int64(values[0]);
    int change = sqlite3_value_int(values[1]);
    for (HistorySnapshot* s = OpenSnapshots; s; s = s->next) {
        Gather* g = s->gather;
        // A row the pass has gone past is listed as it was found then.
        if (!g || stamp <= g->after || stamp > g->ceiling) continue;
        uint32_t at;
        if (FindChange(*g, stamp, &at)) continue;
        if (g->changeCount == g->changeCapacity) {
            g->changeCapacity = g->changeCapacity ? g->changeCapacity * 2 : 16;
            g->changes = static_cast<EarlyChange*>(Grow(g->changes, g->changeCapacity * sizeof(EarlyChange)));
        }
        memmove(g->changes + at + 1, g->changes + at, (g->changeCount - at) * sizeof(EarlyChange));
        g->changes[at] = {stamp, change};
        g->changeCount += 1;
    }
}

}  // namespace

namespace {

HistoryColumnPass* Passing = nullptr;

const RemovedRow* FindRemoved(const HistoryColumnPass& p, int64_t stamp) {
    uint32_t low = 0, high = p.removedCount;
    while (low < high) {
        uint32_t mid = (low + high) / 2;
        if (p.removed[mid].timestamp < stamp) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low < p.removedCount && p.removed[low].timestamp == stamp ? &p.removed[low] : nullptr;
}

// Row p.next, of which the table gave 'live' (or nothing): the copy this
// connection deleted since comes first, as HistoryRowAt reads it.
void HandOver(HistoryColumnPass& p, sqlite3_value* live, int64_t stamp) {
    const RemovedRow* removed = p.removedCount ? FindRemoved(p, stamp) : nullptr;
    if (removed) {
        p.visit(p.next, &removed->record, p.context);
    } else if (live) {
        MatchRecord record;
        ZeroFill(&record, sizeof record);
        record.timestamp = stamp;
        HistoryFieldFromValue(live, p.column, record);
        p.visit(p.next, &record, p.context);
    } else {
        p.visit(p.next, nullptr, p.context);
    }
    p.next += 1;
}

bool SliceOver(HistoryColumnPass& p) {
    p.sliceRows += 1;
    return SliceRowLimit ? p.sliceRows >= SliceRowLimit
                         : p.sliceRows % kRowsBetweenClockLooks == 0 && ClockMs() >= p.sliceEnd;
}

// lmbv_column_values(timestamp, column): the table's rows in timestamp
// order, met with the snapshot's.
void ColumnValue(sqlite3_context* context, int, sqlite3_value** values) {
    HistoryColumnPass* p = Passing;
    if (!p) return;
    const HistorySnapshot& s = *p->snapshot;
    int64_t stamp = sqlite3_value_int64(values[0]);
    while (p->next < s.count && s.stamps[p->next] < stamp) HandOver(*p, nullptr, s.stamps[p->next]);
    if (p->next < s.count && s.stamps[p->next] == stamp) HandOver(*p, values[1], stamp);
    if (SliceOver(*p)) {
        p->sliceOver = true;
        sqlite3_result_error(context, "slice over", -1);
    }
}

void ColumnValuesFinal(sqlite3_context* context) { sqlite3_result_int(context, 1); }

const char* const kColumnNames[] = {"timestamp", "p1name", "p1id", "p1win", "p2name", "p2id", "p2win"};

void LoadRemoved(HistoryColumnPass& p) {
    HistorySnapshot& s = *p.snapshot;
    sqlite3_stmt* statement = nullptr;
    if (!Prepare(s.db,
                 "SELECT timestamp, p1name, p1id, p1win, p2name, p2id, p2win FROM temp.lmbv_changes "
                 "WHERE change < 0 AND seq > ? ORDER BY timestamp, seq",
                 &statement)) {
        return;
    }
    sqlite3_bind_int64(statement, 1, s.hold.after);
    uint32_t capacity = p.removedCount = 0;
    if (p.removed) DefaultAllocator.Free(p.removed);
    p.removed = nullptr;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        int64_t stamp = sqlite3_column_int64(statement, 0);
        if (p.removedCount && p.removed[p.removedCount - 1].timestamp == stamp) continue;
        if (p.removedCount == capacity) {
            capacity = capacity ? capacity * 2 : 16;
            p.removed = static_cast<RemovedRow*>(Grow(p.removed, capacity * sizeof(RemovedRow)));
        }
        RemovedRow& row = p.removed[p.removedCount++];
        row.timestamp = stamp;
        HistoryRecordFromStatement(statement, 0, row.record);
    }
    sqlite3_finalize(statement);
}

bool PassSliceFromFile(HistoryColumnPass& p) {
    HistorySnapshot& s = *p.snapshot;
    // What this connection deleted since the last slice is in the log now.
    LoadRemoved(p);
    sqlite3_bind_int64(p.scan, 1, s.stamps[p.next]);
    sqlite3_bind_int64(p.scan, 2, s.stamps[s.count - 1]);
    BeginMappedRead(s.db);
    Passing = &p;
    int step = sqlite3_step(p.scan);
    Passing = nullptr;
    sqlite3_reset(p.scan);
    EndMappedRead(s.db);
    bool failed = false;
    if (step != SQLITE_ROW && !p.sliceOver) {
        bool locked = (step & 0xFF) == SQLITE_BUSY || (step & 0xFF) == SQLITE_LOCKED;
        if (locked && ++p.busyTries <= 400) return false;
        failed = true;
    } else {
        p.busyTries = 0;
    }
    // Past the newest row the table gave (or after a read that failed), the
    // snapshot's rows are gone, or this connection deleted them.
    if (step == SQLITE_ROW || failed) {
        while (p.next < s.count) HandOver(p, nullptr, s.stamps[p.next]);
    }
    return p.next >= s.count;
}

bool PassSliceFromMemory(HistoryColumnPass& p) {
    HistorySnapshot& s = *p.snapshot;
    while (p.next < s.count) {
        MatchRecord record;
        bool known = Unpack(s, s.rows[p.next], record);
        p.visit(p.next, known ? &record : nullptr, p.context);
        p.next += 1;
        if (SliceOver(p)) break;
    }
    return p.next >= s.count;
}

}  // namespace

HistoryColumnPass* StartHistoryColumnPass(HistorySnapshot* snapshot, int column, HistoryValueVisitor visit,
                                          void* context) {
    FinishHistorySnapshot(snapshot);
    HistoryColumnPass* p = static_cast<HistoryColumnPass*>(DefaultAllocator.Allocate(sizeof(HistoryColumnPass)));
    ZeroFill(p, sizeof *p);
    p->snapshot = snapshot;
    p->column = column >= 1 && column <= 6 ? column : 1;
    p->visit = visit;
    p->context = context;
    HistorySnapshot& s = *snapshot;
    // One pass at a time: an older one hands nothing more.
    if (s.pass) {
        sqlite3_finalize(s.pass->scan);
        s.pass->scan = nullptr;
        s.pass->snapshot = nullptr;
    }
    s.pass = p;
    if (s.db && s.stamps && s.count) {
        char* sql = sqlite3_mprintf("SELECT lmbv_column_values(timestamp, %s) FROM main.trackrecord "
                                    "WHERE timestamp >= ?1 AND timestamp <= ?2",
                                    kColumnNames[p->column]);
        int flags = SQLITE_UTF8 | SQLITE_DIRECTONLY;
        bool ok = sql &&
                  sqlite3_create_function(s.db, "lmbv_column_values", 2, flags, nullptr, nullptr, ColumnValue,
                                          ColumnValuesFinal) == SQLITE_OK &&
                  Prepare(s.db, sql, &p->scan);
        sqlite3_free(sql);
        // Without its statement, the rows are read one by one.
        if (!ok) {
            for (; p->next < s.count; ++p->next) {
                MatchRecord record;
                bool known = HistoryRowAt(snapshot, p->next, record);
                visit(p->next, known ? &record : nullptr, context);
            }
        }
    }
    return p;
}

bool ContinueHistoryColumnPass(HistoryColumnPass* pass, double budgetMs) {
    HistoryColumnPass& p = *pass;
    if (!p.snapshot) return true;
    HistorySnapshot& s = *p.snapshot;
    if (p.next >= s.count) return true;
    p.sliceEnd = ClockMs() + budgetMs;
    p.sliceRows = 0;
    p.sliceOver = false;
    if (s.rows) return PassSliceFromMemory(p);
    if (p.scan && s.db) return PassSliceFromFile(p);
    // Neither: the rows cannot be read any more.
    while (p.next < s.count) {
        p.visit(p.next, nullptr, p.context);
        p.next += 1;
    }
    return true;
}

void EndHistoryColumnPass(HistoryColumnPass* pass) {
    if (!pass) return;
    if (pass->snapshot && pass->snapshot->pass == pass) pass->snapshot->pass = nullptr;
    sqlite3_finalize(pass->scan);
    if (pass->removed) DefaultAllocator.Free(pass->removed);
    DefaultAllocator.Free(pass);
}
