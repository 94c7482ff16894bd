#include "store/change_feed.h"

#include <string.h>

#include "base/base.h"
#include "store/mapped_read.h"
#include "store/outside_writes.h"
#include "store/row_count.h"
#include "store/statement.h"
#include "store/trackrecord_db.h"

const char kChangeLogTable[] = "temp.lmbv_changes";

namespace {

// This connection's changes not yet taken in; past this many, building
// again is cheaper than replaying them, and a bulk load costs no log.
const int64_t kMaxPendingChanges = 4096;
// More rows than this appended by another program are read by a build.
const int64_t kMaxAppendedRows = 4096;
const int kMaxFollowers = 8;

// AUTOINCREMENT keeps sequence numbers rising after the log is trimmed. The
// index finds a removed row for a history snapshot.
const char kAttachSql[] =
    "BEGIN;"
    "CREATE TEMP TABLE lmbv_changes(seq INTEGER PRIMARY KEY AUTOINCREMENT, change INTEGER NOT NULL, "
    "timestamp INTEGER, p1name STRING, p1id INTEGER, p1win INTEGER, p2name STRING, p2id INTEGER, p2win INTEGER);"
    "CREATE INDEX temp.lmbv_changes_time ON lmbv_changes(timestamp);"
    "CREATE TEMP TRIGGER lmbv_noted_insert AFTER INSERT ON main.trackrecord WHEN lmbv_listening(1) BEGIN "
    "INSERT INTO lmbv_changes(change, timestamp, p1name, p1id, p1win, p2name, p2id, p2win) "
    "VALUES (1, NEW.timestamp, NEW.p1name, NEW.p1id, NEW.p1win, NEW.p2name, NEW.p2id, NEW.p2win); END;"
    "CREATE TEMP TRIGGER lmbv_noted_delete AFTER DELETE ON main.trackrecord WHEN lmbv_listening(-1) BEGIN "
    "INSERT INTO lmbv_changes(change, timestamp, p1name, p1id, p1win, p2name, p2id, p2win) "
    "VALUES (-1, OLD.timestamp, OLD.p1name, OLD.p1id, OLD.p1win, OLD.p2name, OLD.p2id, OLD.p2win); END;"
    "CREATE TEMP TRIGGER lmbv_noted_update AFTER UPDATE ON main.trackrecord WHEN lmbv_listening(0) BEGIN "
    "INSERT INTO lmbv_changes(change, timestamp, p1name, p1id, p1win, p2name, p2id, p2win) "
    "VALUES (-1, OLD.timestamp, OLD.p1name, OLD.p1id, OLD.p1win, OLD.p2name, OLD.p2id, OLD.p2win); "
    "INSERT INTO lmbv_changes(change, timestamp, p1name, p1id, p1win, p2name, p2id, p2win) "
    "VALUES (1, NEW.timestamp, NEW.p1name, NEW.p1id, NEW.p1win, NEW.p2name, NEW.p2id, NEW.p2win); END;"
    "COMMIT;";

const char kDetachSql[] =
    "DROP TRIGGER IF EXISTS temp.lmbv_noted_insert;"
    "DROP TRIGGER IF EXISTS temp.lmbv_noted_update;"
    "DROP TRIGGER IF EXISTS temp.lmbv_noted_delete;"
    "DROP TABLE IF EXISTS temp.lmbv_changes;";

// What the feed knows of the whole table: how many rows, the newest
// timestamp, the sum of a hash of every row, and how many rows count
// nowhere. The hash sum changes with any row's any value, so "the old rows
// are as they were" is a comparison of two numbers after one pass.
struct Baseline {
    bool known;
    bool pending;  // not read yet: the first pass of this read gives it
    int64_t rows;
    int64_t newest;  // INT64_MIN for an empty table
    uint64_t print;
    int64_t leftOut;
};

struct FeedState {
    sqlite3* db;
    bool timestampIsKey;      // rows appended elsewhere can be found by their timestamps
    OutsideWriteMark version;  // the file as the followers last saw it
    int64_t appliedSeq;
    int64_t pendingLogged;    // logged since the last take
    bool overflowed;          // a change went unlogged: followers must forget
    bool inRead;
    Baseline baseline;
    ChangeLogHold* holds;
};
FeedState Feed;

// Every statement of the feed, prepared once per connection.
enum FeedStatement {
    ReadVersion,
    NewestSeq,
    NewestStamp,
    SumUpTo,
    LoggedRows,
    CountAfter,
    CopyAfter,
    Trim,
    OpenRead,
    CloseRead,
    kFeedStatements
};
const char* const kFeedSql[kFeedStatements] = {
    "PRAGMA data_version",
    "SELECT ifnull(max(seq), 0) FROM temp.lmbv_changes",
    "SELECT ifnull(max(timestamp), -9223372036854775807 - 1) FROM main.trackrecord",
    "SELECT lmbv_print(timestamp, p1name, p1id, p1win, p2name, p2id, p2win) FROM main.trackrecord "
    "WHERE timestamp <= ?",
    "SELECT timestamp, p1name, p1id, p1win, p2name, p2id, p2win, change FROM temp.lmbv_changes "
    "WHERE seq > ? AND seq <= ? ORDER BY seq",
    "SELECT count(*) FROM main.trackrecord WHERE timestamp > ?",
    "INSERT INTO temp.lmbv_changes(change, timestamp, p1name, p1id, p1win, p2name, p2id, p2win) "
    "SELECT 1, timestamp, p1name, p1id, p1win, p2name, p2id, p2win FROM main.trackrecord "
    "WHERE timestamp > ? ORDER BY timestamp",
    "DELETE FROM temp.lmbv_changes WHERE seq <= ? AND (change > 0 OR seq <= ?)",
    "SAVEPOINT lmbv_feed_read",
    "RELEASE lmbv_feed_read",
};
Statement FeedStatements[kFeedStatements];

sqlite3_stmt* Use(FeedStatement which) { return FeedStatements[which].On(Feed.db, kFeedSql[which]); }

// Steps a statement once; true when it ended as expected (a row, or done).
bool StepOnce(FeedStatement which, int expected, int64_t first = 0, int64_t second = 0, int64_t* value = nullptr) {
    StatementUse use(Use(which));
    if (!use) return false;
    int parameters = sqlite3_bind_parameter_count(use.get());
    if (parameters >= 1) sqlite3_bind_int64(use.get(), 1, first);
    if (parameters >= 2) sqlite3_bind_int64(use.get(), 2, second);
    if (sqlite3_step(use.get()) != expected) return false;
    if (value) *value = sqlite3_column_int64(use.get(), 0);
    return true;
}

bool ReadValue(FeedStatement which, int64_t bound, int64_t& value) {
    return StepOnce(which, SQLITE_ROW, bound, 0, &value);
}

const ChangeFollower* Followers[kMaxFollowers];
int FollowerCount;

uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v;
    h *= 0x100000001B3ull;
    return h ^ (h >> 29);
}

uint64_t Finish(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The value as stored: its class and its bytes.
uint64_t HashValue(uint64_t h, sqlite3_value* value) {
    int type = sqlite3_value_type(value);
    if (type == SQLITE_INTEGER) return Mix(h, static_cast<uint64_t>(sqlite3_value_int64(value)) * 5 + 1);
    if (type == SQLITE_NULL) return Mix(h, 2);
    if (type == SQLITE_FLOAT) {
        double d = sqlite3_value_double(value);
        uint64_t bits;
        memcpy(&bits, &d, sizeof bits);
        return Mix(Mix(h, 3), bits);
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(
        type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(value)) : sqlite3_value_blob(value));
    int n = sqlite3_value_bytes(value);
    h = Mix(h, (static_cast<uint64_t>(n) << 8) | static_cast<uint64_t>(type));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        memcpy(&word, bytes + i, sizeof word);
        h = Mix(h, word);
    }
    uint64_t tail = 0;
    for (; i < n; ++i) tail = (tail << 8) | bytes[i];
    return Mix(h, tail);
}

// A value BETWEEN lo AND hi, as SQL compares a column with INTEGER
// affinity to two integers: text, blobs and NULL are never inside.
bool Within(sqlite3_value* value, int lo, int hi) {
    int type = sqlite3_value_type(value);
    if (type == SQLITE_INTEGER) {
        sqlite3_int64 v = sqlite3_value_int64(value);
        return v >= lo && v <= hi;
    }
    if (type == SQLITE_FLOAT) {
        double v = sqlite3_value_double(value);
        return v >= lo && v <= hi;
    }
    return false;
}

// Columns p1id, p1win, p2id, p2win of the seven in stored order.
bool Counts(sqlite3_value** row) {
    return Within(row[2], 0, kCountedIdMax) && Within(row[5], 0, kCountedIdMax) &&
           Within(row[3], kCountedRoundsMin, kCountedRoundsMax) && Within(row[6], kCountedRoundsMin, kCountedRoundsMax);
}

// The seven columns of a row.
uint64_t RowPrint(sqlite3_value** values) {
    uint64_t h = 0x84222325CBF29CE4ull;
    for (int i = 0; i < 7; ++i) h = HashValue(h, values[i]);
    return Finish(h);
}

// The baseline the running pass fills; set only around that pass.
Baseline* Summing = nullptr;

void PrintStep(sqlite3_context*, int, sqlite3_value** values) {
    if (!Summing) return;
    Summing->rows += 1;
    Summing->print += RowPrint(values);
    if (!Counts(values)) Summing->leftOut += 1;
    int64_t stamp = sqlite3_value_int64(values[0]);
    if (stamp > Summing->newest) Summing->newest = stamp;
}

void PrintFinal(sqlite3_context* context) { sqlite3_result_int(context, 0); }

void Listening(sqlite3_context* context, int, sqlite3_value** values) {
    // Removals stay logged while a history snapshot may ask for them.
    if (sqlite3_value_int(values[0]) < 0 && Feed.holds) {
        Feed.pendingLogged += 1;
        sqlite3_result_int(context, 1);
        return;
    }
    if (Feed.overflowed || Feed.pendingLogged >= kMaxPendingChanges) {
        Feed.overflowed = true;
        sqlite3_result_int(context, 0);
        return;
    }
    Feed.pendingLogged += 1;
    sqlite3_result_int(context, 1);
}

// One pass over the rows up to 'through' (all of them for INT64_MAX).
bool SumRows(int64_t through, Baseline& out) {
    ZeroFill(&out, sizeof out);
    out.newest = INT64_MIN;
    sqlite3_stmt* s = Use(SumUpTo);
    if (!s) return false;
    sqlite3_bind_int64(s, 1, through);
    BeginMappedRead(Feed.db);
    Summing = &out;
    bool ok = sqlite3_step(s) == SQLITE_ROW;
    Summing = nullptr;
    // A statement still on mapped pages keeps the map: SQLite would not drop it.
    sqlite3_reset(s);
    EndMappedRead(Feed.db);
    out.known = ok;
    return ok;
}

// The log rows of (after, through] join the baseline.
bool TakeIntoBaseline(int64_t after, int64_t through) {
    StatementUse use(Use(LoggedRows));
    sqlite3_stmt* s = use.get();
    if (!s) return false;
    sqlite3_bind_int64(s, 1, after);
    sqlite3_bind_int64(s, 2, through);
    Baseline& b = Feed.baseline;
    bool newestGone = false;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        sqlite3_value* values[7];
        for (int i = 0; i < 7; ++i) values[i] = sqlite3_column_value(s, i);
        int sign = sqlite3_column_int(s, 7) > 0 ? 1 : -1;
        int64_t stamp = sqlite3_column_int64(s, 0);
        uint64_t print = RowPrint(values);
        b.rows += sign;
        b.print += sign > 0 ? print : 0 - print;
        if (!Counts(values)) b.leftOut += sign;
        if (sign > 0 && stamp > b.newest) b.newest = stamp;
        if (sign < 0 && stamp == b.newest) newestGone = true;
    }
    if (rc != SQLITE_DONE) return false;
    if (newestGone && !ReadValue(NewestStamp, 0, b.newest)) return false;
    return true;
}

void ForgetAll() {
    for (int i = 0; i < FollowerCount; ++i) Followers[i]->forget(Followers[i]->context);
}

int64_t HoldFloor() {
    int64_t floor = INT64_MAX;
    for (ChangeLogHold* h = Feed.holds; h; h = h->next) {
        if (h->after < floor) floor = h->after;
    }
    return floor;
}

// Every follower has the rows through 'through'; a history snapshot may
// still ask for a removal after its hold.
void TrimLog(int64_t through) { StepOnce(Trim, SQLITE_DONE, through, HoldFloor()); }

// Another program wrote. When all it did was add rows after the newest one
// known here, those rows go into the log as this connection's own inserts
// would; true then. False: something else changed.
bool TakeAppendedRows() {
    if (!Feed.timestampIsKey || !Feed.baseline.known) return false;
    int64_t appended = 0;
    if (!ReadValue(CountAfter, Feed.baseline.newest, appended)) return false;
    if (appended > kMaxAppendedRows) return false;
    Baseline old;
    if (!SumRows(Feed.baseline.newest, old)) return false;
    if (old.rows != Feed.baseline.rows || old.print != Feed.baseline.print) return false;
    return appended == 0 || StepOnce(CopyAfter, SQLITE_DONE, Feed.baseline.newest);
}

// Everything derived goes; the baseline is read from the table as it is.
void Rebuild(int64_t newestSeq) {
    ForgetAll();
    SumRows(INT64_MAX, Feed.baseline);
    Feed.appliedSeq = newestSeq;
    Feed.overflowed = false;
    Feed.pendingLogged = 0;
    TrimLog(newestSeq);
}

// This connection's logged changes join the baseline and every follower.
bool TakeLoggedChanges() {
    int64_t newest = 0;
    if (!ReadValue(NewestSeq, 0, newest)) return false;
    bool pending = Feed.baseline.pending;
    if (Feed.overflowed || (!Feed.baseline.known && !pending)) {
        Rebuild(newest);
        return Feed.baseline.known;
    }
    if (newest <= Feed.appliedSeq) return true;
    // A baseline still to be read will see these rows in the table itself.
    if (!pending && !TakeIntoBaseline(Feed.appliedSeq, newest)) {
        Rebuild(newest);
        return Feed.baseline.known;
    }
    for (int i = 0; i < FollowerCount; ++i) {
        const ChangeFollower* f = Followers[i];
        if (!f->take(f->context, Feed.db, Feed.appliedSeq, newest)) f->forget(f->context);
    }
    Feed.appliedSeq = newest;
    Feed.pendingLogged = 0;
    TrimLog(newest);
    return true;
}

// This connection's own changes first, so the baseline the outside check
// compares with is the file as this connection left it.
bool Sync() {
    int64_t version = 0;
    if (!ReadValue(ReadVersion, 0, version)) return false;
    if (!TakeLoggedChanges()) return false;
    if (MarkCurrent(Feed.version, version)) return true;
    SetMark(Feed.version, version);
    if (Feed.baseline.pending || !TakeAppendedRows()) Feed.overflowed = true;
    return TakeLoggedChanges();
}

bool TimestampIsKey(sqlite3* db) {
    static const char* const kColumns[] = {"timestamp", "p1name", "p1id", "p1win", "p2name", "p2id", "p2win"};
    for (int i = 0; i < 7; ++i) {
        int key = 0;
        if (sqlite3_table_column_metadata(db, "main", "trackrecord", kColumns[i], nullptr, nullptr, nullptr, &key,
                                          nullptr) != SQLITE_OK) {
            return false;
        }
        if ((key != 0) != (i == 0)) return false;
    }
    return true;
}

}  // namespace

void FollowChanges(const ChangeFollower* follower) {
    for (int i = 0; i < FollowerCount; ++i) {
        if (Followers[i] == follower) return;
    }
    if (FollowerCount < kMaxFollowers) Followers[FollowerCount++] = follower;
}

bool AttachChangeFeed(sqlite3* db) {
    DetachChangeFeed();
    int flags = SQLITE_UTF8 | SQLITE_DIRECTONLY;
    if (sqlite3_create_function(db, "lmbv_listening", 1, SQLITE_UTF8, nullptr, Listening, nullptr, nullptr) !=
            SQLITE_OK ||
        sqlite3_create_function(db, "lmbv_print", 7, flags, nullptr, nullptr, PrintStep, PrintFinal) != SQLITE_OK) {
        return false;
    }
    if (sqlite3_exec(db, kAttachSql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    Feed.db = db;
    Feed.timestampIsKey = TimestampIsKey(db);
    // The baseline is read by the first feed read (the open's own build of
    // the opponent sums takes it along); another program's write before
    // that makes the read build everything, the baseline with it.
    int64_t version = 0;
    if (ReadValue(ReadVersion, 0, version)) SetMark(Feed.version, version);
    Feed.baseline.pending = true;
    return true;
}

void DetachChangeFeed() {
    ForgetAll();
    for (Statement& statement : FeedStatements) statement.Finalize();
    if (Feed.db) sqlite3_exec(Feed.db, kDetachSql, nullptr, nullptr, nullptr);
    ChangeLogHold* holds = Feed.holds;
    ZeroFill(&Feed, sizeof Feed);
    // A hold outlives the connection it was taken on; it asks for nothing more.
    Feed.holds = holds;
}

bool ChangeFeedReady() { return Feed.db && Feed.db == TrackrecordDb; }

bool BeginFeedRead() {
    if (!Feed.db || Feed.db != TrackrecordDb || Feed.inRead) return false;
    // A write of this connection not yet committed could still be rolled back.
    if (sqlite3_txn_state(Feed.db, "main") == SQLITE_TXN_WRITE) return false;
    if (!StepOnce(OpenRead, SQLITE_DONE)) return false;
    if (!Sync()) {
        StepOnce(CloseRead, SQLITE_DONE);
        return false;
    }
    Feed.inRead = true;
    return true;
}

void EndFeedRead() {
    if (!Feed.inRead) return;
    // No follower read the table in this read: the feed reads it itself.
    if (Feed.baseline.pending) SumRows(INT64_MAX, Feed.baseline);
    Feed.inRead = false;
    StepOnce(CloseRead, SQLITE_DONE);
}

const char* BaselineRider() {
    return Feed.inRead && Feed.baseline.pending ? "lmbv_print(timestamp, p1name, p1id, p1win, p2name, p2id, p2win)"
                                                : nullptr;
}

static Baseline Riding;

void BeginBaselineRide() {
    ZeroFill(&Riding, sizeof Riding);
    Riding.newest = INT64_MIN;
    Summing = &Riding;
}

void EndBaselineRide(bool stepped) {
    Summing = nullptr;
    if (!stepped || !Feed.baseline.pending) return;
    Riding.known = true;
    Feed.baseline = Riding;
}

int64_t LeftOutRowCount() { return Feed.db && Feed.baseline.known ? Feed.baseline.leftOut : -1; }

void HoldChangeLog(ChangeLogHold* hold) {
    hold->after = 0;
    if (Feed.db) ReadValue(NewestSeq, 0, hold->after);
    hold->next = Feed.holds;
    Feed.holds = hold;
}

void ReleaseChangeLog(ChangeLogHold* hold) {
    for (ChangeLogHold** link = &Feed.holds; *link; link = &(*link)->next) {
        if (*link == hold) {
            *link = hold->next;
            return;
        }
    }
}
