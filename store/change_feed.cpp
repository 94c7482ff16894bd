#include "store/change_feed.h"

#include <string.h>

#include "base/base.h"
#include "store/mapped_read.h"
#include "store/outside_writes.h"
#include "store/row_count.h"
#include "store/statement.h"
#include "store/trackrecord_db.h"
#include "store/worker_build.h"
#include "store/matchup_cache.h"

const char kChangeLogTable[] = "temp.lmbv_changes";

// A read of the connection the feed is attached to (whichever store it belongs to).
static bool BeginAttachedRead();

namespace {

// This connection's changes not yet taken in; past this many, building
// again is cheaper than replaying them, and a bulk load costs no log.
const int64_t kMaxPendingChanges = 4096;
// More rows than this appended by another program are read by a build.
const int64_t kMaxAppendedRows = 4096;
const int kMaxFollowers = 8;
// The old rows are summed in stretches of about this many rows, so that
// another program's change among them can be looked for a stretch at a time
// (a few milliseconds each) between the window's messages. A table up to
// kOldRowsCheckedAtOnce rows is checked whole as the write is found.
const int64_t kStretchRows = 4096;
const int64_t kOldRowsCheckedAtOnce = 32768;
int64_t StretchRows = kStretchRows;
int64_t OldRowsCheckedAtOnce = kOldRowsCheckedAtOnce;
// A build from the table reads this many rows inside the read that starts
// it (a small table is built whole there, as the windows ask); the rest
// goes a slice at a time between messages. The kept sums read slices of
// this many rows.
const int64_t kBuiltAtOnce = 32768;
const int64_t kSliceRows = 4096;
int64_t BuiltAtOnce = kBuiltAtOnce;
int64_t SliceRows = kSliceRows;
// Workers for a build from the table; 0 builds it a slice at a time here.
int BuildWorkers = 0;
// Ranges per worker: a worker done early takes the next one, so uneven
// ranges (a gap of years in the keys) still keep every worker busy.
const int kRangesPerWorker = 4;
const int64_t* TestRangeFirsts = nullptr;
int TestRangeCount = 0;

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
    int64_t oldest;  // of the rows a pass read; INT64_MAX for none
    uint64_t print;
    int64_t leftOut;
};

// The rows of (previous stretch's last, last] and their print; the newest
// stretch is open (last INT64_MAX) and takes appended rows until it is full.
struct Stretch {
    int64_t last;
    int64_t rows;
    uint64_t print;
};

// The check of the old rows after another program appended: stretches are
// checked newest first (an undo or a deletion elsewhere most likely touched
// the newest rows), and a write found during a check asks for one more pass.
struct OldRowCheck {
    bool waiting;
    bool again;
    // The stretches of [low, next] are still to be checked in this pass,
    // from both ends in turn: an undo elsewhere changes the newest rows, a
    // clean-up of old history the oldest.
    uint32_t next;
    uint32_t low;
    bool fromOldest;
    // A write found during the pass: its newest stretches are checked
    // before the pass goes on, newest first from freshNext.
    uint32_t freshLeft;
    uint32_t freshNext;
};
// So many of the newest stretches are checked at once after each write.
const uint32_t kFreshStretches = 16;

// The baseline read from the table a stretch at a time, newest first, so
// that no read holds the window for a pass over a large table. The rows
// above 'through' are read; this connection's changes of those rows join
// the baseline as they are logged, changes below are read with their
// stretch. Another program's write during the build starts it again (and
// every follower's with it): what it did to rows already read could not be
// told from the baseline. The followers build once it is whole.
struct BaselineBuild {
    bool running;
    bool burstDone;  // the read that started it read its first rows
    int64_t through;
    FixedArray<Stretch> newestFirst;
};

// A build handed to workers: the baseline and the sets of these clauses
// are the file as it was when this connection's log reached fromSeq; the
// log is kept from there on, and taken in on top when they are done.
struct WorkerHandOff {
    bool handed;
    // Every worker began its read with nothing written since the hand-off.
    bool confirmed;
    int64_t fromSeq;
    int64_t version;  // the data version and the log's newest seq at the hand-off
    int64_t newestSeq;
    // The workers could not read during the build of this number (plus
    // one): it goes on a slice at a time.
    uint32_t refusedAt;
    int clauseCount;
    char clauses[kMaxWorkerClauses][kWorkerClauseSize];
};
WorkerHandOff Hand;

struct FeedState {
    sqlite3* db;
    bool timestampIsKey;      // rows appended elsewhere can be found by their timestamps
    OutsideWriteMark version;  // the file as the followers last saw it
    int64_t appliedSeq;
    int64_t pendingLogged;    // logged since the last take
    bool overflowed;          // a change went unlogged: followers must forget
    bool inRead;
    Baseline baseline;
    uint32_t rebuilds;  // times every follower was told to forget
    FixedArray<Stretch> stretches;  // of the baseline; empty when not known
    OldRowCheck check;
    BaselineBuild build;
    ChangeLogHold* holds;
};
FeedState Feed;

// Every statement of the feed, prepared once per connection.
enum FeedStatement {
    ReadVersion,
    NewestSeq,
    NewestStamp,
    OldestStamp,
    SumBetween,
    SumNewest,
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
    "SELECT ifnull(min(timestamp), 9223372036854775807) FROM main.trackrecord",
    "SELECT lmbv_print(timestamp, p1name, p1id, p1win, p2name, p2id, p2win) FROM main.trackrecord "
    "WHERE timestamp >= ? AND timestamp <= ?",
    "SELECT lmbv_print(timestamp, p1name, p1id, p1win, p2name, p2id, p2win) FROM (SELECT timestamp, p1name, p1id, "
    "p1win, p2name, p2id, p2win FROM main.trackrecord WHERE timestamp <= ? ORDER BY timestamp DESC LIMIT ?)",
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

// Columns p1id, p1win, p2id, p2win of the seven in stored order.
bool Counts(sqlite3_value** row) { return RowCounts(row[2], row[3], row[5], row[6]); }

// The seven columns of a row.
uint64_t RowPrint(sqlite3_value** values) {
    uint64_t h = 0x84222325CBF29CE4ull;
    for (int i = 0; i < 7; ++i) h = HashValue(h, values[i]);
    return Finish(h);
}

// The baseline the running pass fills; set only around that pass.
Baseline* Summing = nullptr;

// Stretches made by a pass over the whole table. A pass without a WHERE
// reads a table keyed by timestamp in timestamp order; rows that come in
// another order leave no stretches (and then no check by stretch).
struct StretchBuild {
    FixedArray<Stretch> stretches;
    bool inOrder;
};
StretchBuild* Stretching = nullptr;

void OpenStretch(FixedArray<Stretch>& stretches) { stretches.Push(Stretch{INT64_MAX, 0, 0}); }

void BeginStretches(StretchBuild& build) {
    ZeroFill(&build, sizeof build);
    build.stretches.allocator = &DefaultAllocator;
    build.inOrder = true;
    OpenStretch(build.stretches);
    Stretching = &build;
}

// The pass's stretches become the feed's (none when the rows came out of
// order); the build is left empty.
void KeepStretches(StretchBuild& build) {
    Feed.stretches.Clear();
    if (build.inOrder) {
        Feed.stretches = build.stretches;
    } else {
        build.stretches.Clear();
    }
    ZeroFill(&build, sizeof build);
}

void AddToStretch(Stretch& stretch, int sign, uint64_t print) {
    stretch.rows += sign;
    stretch.print += sign > 0 ? print : 0 - print;
}

void PrintStep(sqlite3_context*, int, sqlite3_value** values) {
    if (!Summing) return;
    uint64_t print = RowPrint(values);
    int64_t stamp = sqlite3_value_int64(values[0]);
    if (Stretching && Stretching->inOrder) {
        FixedArray<Stretch>& stretches = Stretching->stretches;
        Stretch& open = stretches.At(stretches.count - 1);
        if (Summing->rows > 0 && stamp <= Summing->newest) {
            Stretching->inOrder = false;
        } else if (open.rows >= StretchRows) {
            open.last = Summing->newest;
            OpenStretch(stretches);
        }
        AddToStretch(stretches.At(stretches.count - 1), 1, print);
    }
    Summing->rows += 1;
    Summing->print += print;
    if (!Counts(values)) Summing->leftOut += 1;
    if (stamp > Summing->newest) Summing->newest = stamp;
    if (stamp < Summing->oldest) Summing->oldest = stamp;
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

// One pass over the rows of [from, through], or (SumNewest) over the
// newest 'through' rows not above 'from'.
bool SumRows(int64_t from, int64_t through, Baseline& out, FeedStatement which = SumBetween) {
    ZeroFill(&out, sizeof out);
    out.newest = INT64_MIN;
    out.oldest = INT64_MAX;
    sqlite3_stmt* s = Use(which);
    if (!s) return false;
    sqlite3_bind_int64(s, 1, from);
    sqlite3_bind_int64(s, 2, through);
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

// The whole table into the feed's baseline and stretches.
bool ReadBaseline() {
    StretchBuild build;
    BeginStretches(build);
    bool ok = SumRows(INT64_MIN, INT64_MAX, Feed.baseline);
    Stretching = nullptr;
    if (!ok) build.stretches.Clear();
    KeepStretches(build);
    return ok;
}

// The stretch a row of this timestamp belongs to: the first whose last is
// not below it (the open one last of all).
uint32_t StretchOf(int64_t stamp) {
    uint32_t low = 0;
    uint32_t high = Feed.stretches.count - 1;
    while (low < high) {
        uint32_t middle = low + (high - low) / 2;
        if (Feed.stretches.data[middle].last >= stamp) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

// A logged row joins its stretch; an appended row that finds the open
// stretch full closes it at the newest row so far.
void TakeIntoStretch(int sign, int64_t stamp, uint64_t print) {
    FixedArray<Stretch>& stretches = Feed.stretches;
    if (stretches.count == 0) return;
    Stretch& open = stretches.At(stretches.count - 1);
    if (sign > 0 && stamp > Feed.baseline.newest && open.rows >= StretchRows) {
        open.last = Feed.baseline.newest;
        OpenStretch(stretches);
    }
    AddToStretch(stretches.At(StretchOf(stamp)), sign, print);
}

// During a build: the stretch read already that holds the row. The newest
// stretch (first) takes every row above the newest, however many.
void TakeIntoBuiltStretch(int sign, int64_t stamp, uint64_t print) {
    FixedArray<Stretch>& built = Feed.build.newestFirst;
    for (uint32_t i = 0; i < built.count; ++i) {
        int64_t from = i + 1 < built.count ? built.data[i + 1].last + 1 : Feed.build.through + 1;
        if (stamp >= from) {
            AddToStretch(built.data[i], sign, print);
            return;
        }
    }
}

// Whether the rows of one stretch are, in the file now, the rows the feed
// knows of; rows after the newest known one (appended and not taken yet)
// are no part of it.
bool StretchAsKept(uint32_t index, bool& asKept) {
    const Stretch& stretch = Feed.stretches.At(index);
    int64_t from = index == 0 ? INT64_MIN : Feed.stretches.At(index - 1).last + 1;
    int64_t through = stretch.last < Feed.baseline.newest ? stretch.last : Feed.baseline.newest;
    Baseline now;
    if (!SumRows(from, through, now)) return false;
    asKept = now.rows == stretch.rows && now.print == stretch.print;
    return true;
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
        // A row the build has not read yet is read as it is then.
        if (!Feed.build.running || stamp > Feed.build.through) {
            uint64_t print = RowPrint(values);
            if (Feed.build.running) {
                TakeIntoBuiltStretch(sign, stamp, print);
            } else {
                TakeIntoStretch(sign, stamp, print);
            }
            b.rows += sign;
            b.print += sign > 0 ? print : 0 - print;
            if (!Counts(values)) b.leftOut += sign;
        }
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
// Workers reading the file as it was keep the log after that.
void TrimLog(int64_t through) {
    if (Hand.handed && Hand.fromSeq < through) through = Hand.fromSeq;
    StepOnce(Trim, SQLITE_DONE, through, HoldFloor());
}

// Workers still reading for a build that is over: they stop, and their
// sets go back to being built here (or were forgotten with everything).
void CallWorkersOff() {
    if (!Hand.handed) return;
    StopWorkerBuild();
    TakeSetsBackFromWorkers();
    Hand.handed = false;
}

// Every stretch at once: true when the old rows are as kept.
bool AllStretchesAsKept() {
    for (uint32_t i = 0; i < Feed.stretches.count; ++i) {
        bool asKept = false;
        if (!StretchAsKept(i, asKept) || !asKept) return false;
    }
    return true;
}

void WantOldRowCheck() {
    OldRowCheck& check = Feed.check;
    if (check.waiting) {
        check.again = true;
        check.freshNext = Feed.stretches.count - 1;
        check.freshLeft = Feed.stretches.count < kFreshStretches ? Feed.stretches.count : kFreshStretches;
        return;
    }
    check.waiting = true;
    check.again = false;
    check.next = Feed.stretches.count - 1;
    check.low = 0;
    check.fromOldest = false;
}

// Another program wrote. The rows it added after the newest one known here
// go into the log as this connection's own inserts would, and true. Whether
// it also changed old rows is checked at once on a small table, and
// otherwise a stretch at a time by CheckOldRowStretch, with the appended
// rows already counted. False: something else changed.
bool TakeAppendedRows() {
    if (!Feed.timestampIsKey || !Feed.baseline.known || Feed.stretches.count == 0) return false;
    int64_t appended = 0;
    if (!ReadValue(CountAfter, Feed.baseline.newest, appended)) return false;
    if (appended > kMaxAppendedRows) return false;
    if (Feed.baseline.rows <= OldRowsCheckedAtOnce) {
        if (!AllStretchesAsKept()) return false;
    } else {
        WantOldRowCheck();
    }
    return appended == 0 || StepOnce(CopyAfter, SQLITE_DONE, Feed.baseline.newest);
}

// The next stretch of a build, the newest not read yet; the build ends
// with a stretch of fewer rows than asked for. False when it could not be
// read: the build stays where it was.
bool BuildNextStretch() {
    BaselineBuild& build = Feed.build;
    Baseline part;
    if (!SumRows(build.through, StretchRows, part, SumNewest)) return false;
    build.newestFirst.Push(Stretch{build.through, part.rows, part.print});
    Baseline& b = Feed.baseline;
    b.rows += part.rows;
    b.print += part.print;
    b.leftOut += part.leftOut;
    if (part.rows >= StretchRows && part.oldest > INT64_MIN) {
        build.through = part.oldest - 1;
        return true;
    }
    // The oldest stretch reaches down to the first possible timestamp, the
    // newest up to the last: the stretches go oldest first from now on.
    Feed.stretches.Clear();
    Feed.stretches.allocator = &DefaultAllocator;
    for (uint32_t i = build.newestFirst.count; i > 0; --i) Feed.stretches.Push(build.newestFirst.data[i - 1]);
    Feed.stretches.data[Feed.stretches.count - 1].last = INT64_MAX;
    build.newestFirst.Clear();
    build.running = false;
    b.known = true;
    return true;
}

void StartBaselineBuild() {
    BaselineBuild& build = Feed.build;
    build.newestFirst.Clear();
    build.newestFirst.allocator = &DefaultAllocator;
    build.running = true;
    build.burstDone = false;
    build.through = INT64_MAX;
    Feed.stretches.Clear();
    ZeroFill(&Feed.baseline, sizeof Feed.baseline);
    Feed.baseline.oldest = INT64_MAX;
    if (!ReadValue(NewestStamp, 0, Feed.baseline.newest)) Feed.baseline.newest = INT64_MIN;
}

// As many stretches as a read builds at once.
void BuildBurst() {
    BaselineBuild& build = Feed.build;
    if (!build.running || build.burstDone || Hand.handed) return;
    build.burstDone = true;
    for (int64_t read = 0; build.running && read < BuiltAtOnce; read += StretchRows) {
        if (!BuildNextStretch()) return;
    }
}

// Everything derived goes; the baseline is read from the table as it is:
// a stretch at a time where the timestamps order the rows, else in one pass.
void Rebuild(int64_t newestSeq) {
    CallWorkersOff();
    ForgetAll();
    Feed.rebuilds += 1;
    ZeroFill(&Feed.check, sizeof Feed.check);
    if (Feed.timestampIsKey) {
        StartBaselineBuild();
    } else {
        ReadBaseline();
    }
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
    bool running = Feed.build.running;
    if (Feed.overflowed || (!Feed.baseline.known && !pending && !running)) {
        Rebuild(newest);
        return Feed.baseline.known || Feed.build.running;
    }
    if (newest <= Feed.appliedSeq) return true;
    // A baseline still to be read will see these rows in the table itself.
    if (!pending && !TakeIntoBaseline(Feed.appliedSeq, newest)) {
        Rebuild(newest);
        return Feed.baseline.known || Feed.build.running;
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

// The build goes to workers once the read that started it read its first
// rows: the file as it is now, with the sets the windows asked for so far.
// True when they hold their reads of one state of the file (nobody wrote
// between this connection's last look and their start).
bool HandBuildToWorkers() {
    if (BuildWorkers <= 0 || Hand.handed || !Feed.build.running || !Feed.build.burstDone) return false;
    if (Hand.refusedAt == Feed.rebuilds + 1) return false;
    if (!BeginAttachedRead()) return false;
    int64_t oldest = 0;
    int64_t newest = 0;
    int64_t version = 0;
    int64_t seq = 0;
    bool go = Feed.build.running && ReadValue(OldestStamp, 0, oldest) && ReadValue(NewestStamp, 0, newest) &&
              ReadValue(ReadVersion, 0, version) && ReadValue(NewestSeq, 0, seq);
    int64_t fromSeq = Feed.appliedSeq;
    const char* clauses[kMaxWorkerClauses];
    Hand.clauseCount = go ? HandSetsToWorkers(clauses, kMaxWorkerClauses) : 0;
    for (int i = 0; i < Hand.clauseCount; ++i) lstrcpynA(Hand.clauses[i], clauses[i], kWorkerClauseSize);
    EndFeedRead();
    const char* path = sqlite3_db_filename(Feed.db, "main");
    if (!go || !path || !path[0]) {
        TakeSetsBackFromWorkers();
        // A database without a file (in memory, temporary) has nothing a
        // second connection could open: this build goes on in slices.
        if (go) Hand.refusedAt = Feed.rebuilds + 1;
        return false;
    }
    WorkerBuildRequest request;
    ZeroFill(&request, sizeof request);
    request.pathUtf8 = path;
    request.workers = BuildWorkers;
    request.oldest = oldest;
    request.newest = newest;
    request.rangesPerWorker = kRangesPerWorker;
    request.rangeFirsts = TestRangeFirsts;
    request.rangeCount = TestRangeCount;
    request.stretchRows = StretchRows;
    request.clauseCount = Hand.clauseCount;
    for (int i = 0; i < Hand.clauseCount; ++i) request.clauses[i] = Hand.clauses[i];
    if (!StartWorkerBuild(request)) {
        TakeSetsBackFromWorkers();
        Hand.refusedAt = Feed.rebuilds + 1;
        return false;
    }
    Hand.handed = true;
    Hand.confirmed = false;
    Hand.fromSeq = fromSeq;
    Hand.version = version;
    Hand.newestSeq = seq;
    return true;
}

// Once every worker holds its read: whether they read one state of the
// file, the one of the hand-off. A commit of another program before the
// last one began may be in some workers' reads and not in others'; one of
// this connection's would be counted twice (read, and taken in from the
// log). Either calls them off, and the next step hands the build over
// again. False while they are not all reading yet, or when called off.
bool ConfirmReads() {
    if (Hand.confirmed) return true;
    int begun = WorkerReadsBegun();
    if (begun == 0) return false;
    int64_t version = 0;
    int64_t seq = 0;
    if (begun > 0 && ReadValue(ReadVersion, 0, version) && version == Hand.version && ReadValue(NewestSeq, 0, seq) &&
        seq == Hand.newestSeq) {
        Hand.confirmed = true;
        return true;
    }
    CallWorkersOff();
    if (begun < 0) Hand.refusedAt = Feed.rebuilds + 1;
    return false;
}

// Inside a feed read, once the workers are done: their sums become the
// baseline and the sets, and this connection's changes logged since the
// hand-off are taken in on top, every row of the table being read now.
void InstallWorkerBuild() {
    WorkerBuildResult result;
    Hand.handed = false;
    if (!TakeWorkerBuild(result)) {
        TakeSetsBackFromWorkers();
        Hand.refusedAt = Feed.rebuilds + 1;
        return;
    }
    Baseline& b = Feed.baseline;
    ZeroFill(&b, sizeof b);
    b.known = true;
    b.rows = result.sums.rows;
    b.print = result.sums.print;
    b.leftOut = result.sums.leftOut;
    b.newest = result.sums.newest;
    b.oldest = result.sums.oldest;
    Feed.stretches.Clear();
    Feed.stretches.allocator = &DefaultAllocator;
    for (uint32_t i = 0; i < result.stretches.count; ++i) {
        const RowStretch& r = result.stretches.data[i];
        Feed.stretches.Push(Stretch{r.last, r.rows, r.print});
    }
    Feed.build.newestFirst.Clear();
    Feed.build.running = false;
    bool ok = TakeIntoBaseline(Hand.fromSeq, Feed.appliedSeq);
    for (int i = 0; i < result.partCount; ++i) {
        InstallWorkerSums(Hand.clauses[i], result.parts[i], Hand.fromSeq, Feed.appliedSeq);
        result.parts[i] = nullptr;
    }
    FreeWorkerBuildResult(result);
    if (!ok) Feed.overflowed = true;
    TrimLog(Feed.appliedSeq);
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
    Hand.refusedAt = 0;
    // Where the timestamps order the rows, the baseline is built a stretch
    // at a time from the first read on, so the open reads nothing whole;
    // otherwise the first feed read gives it (a follower's pass over the
    // whole table takes it along). Another program's write before the
    // first read makes that read build everything, the baseline with it.
    int64_t version = 0;
    if (ReadValue(ReadVersion, 0, version)) SetMark(Feed.version, version);
    Feed.stretches.allocator = &DefaultAllocator;
    if (Feed.timestampIsKey) {
        StartBaselineBuild();
    } else {
        Feed.baseline.pending = true;
    }
    return true;
}

void DetachChangeFeed() {
    CallWorkersOff();
    ForgetAll();
    Feed.stretches.Clear();
    Feed.build.newestFirst.Clear();
    for (Statement& statement : FeedStatements) statement.Finalize();
    if (Feed.db) sqlite3_exec(Feed.db, kDetachSql, nullptr, nullptr, nullptr);
    ChangeLogHold* holds = Feed.holds;
    ZeroFill(&Feed, sizeof Feed);
    // A hold outlives the connection it was taken on; it asks for nothing more.
    Feed.holds = holds;
}

bool ChangeFeedReady(const Store& store) { return Feed.db && Feed.db == store.db; }

bool ChangeFeedBuildsAgain(const Store& store) {
    // A build already under way has its followers say whether their answers wait.
    return ChangeFeedReady(store) && (Feed.overflowed || (!Feed.baseline.known && !Feed.baseline.pending && !Feed.build.running));
}

static bool BeginAttachedRead() {
    if (!Feed.db || Feed.inRead) return false;
    // A write of this connection not yet committed could still be rolled back.
    if (sqlite3_txn_state(Feed.db, "main") == SQLITE_TXN_WRITE) return false;
    if (!StepOnce(OpenRead, SQLITE_DONE)) return false;
    if (!Sync()) {
        StepOnce(CloseRead, SQLITE_DONE);
        return false;
    }
    BuildBurst();
    Feed.inRead = true;
    return true;
}

bool BeginFeedRead(const Store& store) { return Feed.db == store.db && BeginAttachedRead(); }

void EndFeedRead() {
    if (!Feed.inRead) return;
    // No follower read the table in this read: the feed reads it itself.
    if (Feed.baseline.pending) ReadBaseline();
    Feed.inRead = false;
    StepOnce(CloseRead, SQLITE_DONE);
}

const char* BaselineRider() {
    return Feed.inRead && Feed.baseline.pending ? "lmbv_print(timestamp, p1name, p1id, p1win, p2name, p2id, p2win)"
                                                : nullptr;
}

static Baseline Riding;
static StretchBuild RidingStretches;

void BeginBaselineRide() {
    ZeroFill(&Riding, sizeof Riding);
    Riding.newest = INT64_MIN;
    Summing = &Riding;
    BeginStretches(RidingStretches);
}

void EndBaselineRide(bool stepped) {
    Summing = nullptr;
    Stretching = nullptr;
    if (stepped && Feed.baseline.pending) {
        Riding.known = true;
        Feed.baseline = Riding;
        KeepStretches(RidingStretches);
    } else {
        RidingStretches.stretches.Clear();
    }
}

bool TakeOutsideAppends() {
    // Before the first read of the table nothing is kept that appends could join.
    // A build under way starts again at the next read, which finds the write.
    if (!Feed.db || Feed.baseline.pending || !Feed.baseline.known) return false;
    uint32_t rebuilds = Feed.rebuilds;
    if (!BeginAttachedRead()) return false;
    EndFeedRead();
    return Feed.rebuilds == rebuilds;
}

bool OldRowCheckWaiting() { return Feed.db && Feed.check.waiting; }

OldRowCheckStep CheckOldRowStretch() {
    if (!OldRowCheckWaiting()) return OldRowsAsKept;
    // Inside a feed read the stretch is compared with what the feed knows of
    // the very file it reads: this connection's own changes and anything
    // appended since are taken in first.
    if (!BeginAttachedRead()) return OldRowCheckLater;
    OldRowCheck& check = Feed.check;
    OldRowCheckStep step = OldRowsAsKept;
    bool asKept = false;
    if (check.waiting && check.freshLeft > 0 && check.freshNext < Feed.stretches.count) {
        // The newest rows first: an undo or a deletion in another copy of
        // the program is found in a few steps, not after the whole pass.
        if (!StretchAsKept(check.freshNext, asKept)) {
            step = OldRowCheckLater;
        } else if (!asKept) {
            Feed.overflowed = true;
            ZeroFill(&check, sizeof check);
            step = OldRowsChanged;
        } else {
            check.freshLeft = check.freshNext > 0 ? check.freshLeft - 1 : 0;
            check.freshNext -= check.freshNext > 0 ? 1 : 0;
            step = OldRowsToCheck;
        }
    } else if (!check.waiting) {
        // The read rebuilt everything: nothing old is left to doubt.
    } else if (check.next >= Feed.stretches.count) {
        check.next = Feed.stretches.count - 1;
        step = OldRowsToCheck;
    } else if (!StretchAsKept(check.fromOldest ? check.low : check.next, asKept)) {
        step = OldRowCheckLater;
    } else if (!asKept) {
        Feed.overflowed = true;
        ZeroFill(&check, sizeof check);
        step = OldRowsChanged;
    } else if (check.low < check.next) {
        if (check.fromOldest) {
            check.low += 1;
        } else {
            check.next -= 1;
        }
        check.fromOldest = !check.fromOldest;
        step = OldRowsToCheck;
    } else if (check.again) {
        check.again = false;
        check.next = Feed.stretches.count - 1;
        check.low = 0;
        check.fromOldest = false;
        step = OldRowsToCheck;
    } else {
        check.waiting = false;
    }
    EndFeedRead();
    return step;
}

bool DerivedAnswersWaiting() {
    if (!Feed.db) return false;
    if (Feed.overflowed) return true;
    for (int i = 0; i < FollowerCount; ++i) {
        const ChangeFollower* f = Followers[i];
        if (f->building && f->building(f->context, Feed.db)) return true;
    }
    return false;
}

bool DerivedBuildWaiting() { return Feed.db && (Feed.build.running || DerivedAnswersWaiting()); }

DerivedBuildStep BuildDerivedSlice() {
    if (!DerivedBuildWaiting()) return DerivedBuilt;
    // While workers read, this thread has nothing to build: it only looks
    // whether they are done.
    if (!Hand.handed && HandBuildToWorkers()) return DerivedBuildLater;
    if (Hand.handed && (!ConfirmReads() || !WorkerBuildFinished())) return DerivedBuildLater;
    if (!BeginAttachedRead()) return DerivedBuildLater;
    // The read may have found another program's write and called them off.
    if (Hand.handed) {
        InstallWorkerBuild();
        EndFeedRead();
        return DerivedBuildWaiting() ? DerivedToBuild : DerivedBuilt;
    }
    // The baseline first: until it is whole, another program's write starts
    // everything again, which costs only its own stretches then; once it
    // is, that program's appends are taken in at once while the followers
    // build (their sums read from its rows, so the check of the old rows
    // finds whatever else it changed).
    if (Feed.build.running) {
        BuildNextStretch();
    } else {
        bool built = false;
        for (int i = 0; i < FollowerCount && !built; ++i) {
            const ChangeFollower* f = Followers[i];
            if (f->building && f->building(f->context, Feed.db)) built = f->buildSlice(f->context, Feed.db);
        }
    }
    EndFeedRead();
    return DerivedBuildWaiting() ? DerivedToBuild : DerivedBuilt;
}

int64_t DerivedSliceRows() { return SliceRows; }
int64_t DerivedRowsBuiltAtOnce() { return BuiltAtOnce; }

void SetDerivedBuildSizes(int64_t sliceRows, int64_t builtAtOnce) {
    SliceRows = sliceRows > 0 ? sliceRows : kSliceRows;
    BuiltAtOnce = builtAtOnce > 0 ? builtAtOnce : kBuiltAtOnce;
}

void SetBuildWorkers(int workers) { BuildWorkers = workers > kMaxBuildWorkers ? kMaxBuildWorkers : workers; }

void SetWorkerBuildRanges(const int64_t* firsts, int count) {
    TestRangeFirsts = count > 0 ? firsts : nullptr;
    TestRangeCount = count > 0 ? count : 0;
}

bool WorkersBuilding() { return Hand.handed; }

bool ConfirmWorkersRead() { return Hand.handed && ConfirmReads(); }

bool BuildGoesToWorkers() {
    return Feed.db && (Hand.handed || (BuildWorkers > 0 && Feed.build.running && Feed.build.burstDone &&
                                       Hand.refusedAt != Feed.rebuilds + 1));
}

uint64_t TrackrecordRowPrint(sqlite3_value** values) { return RowPrint(values); }

void SetOldRowCheckSizes(int64_t stretchRows, int64_t checkedAtOnce) {
    StretchRows = stretchRows > 0 ? stretchRows : kStretchRows;
    OldRowsCheckedAtOnce = checkedAtOnce > 0 ? checkedAtOnce : kOldRowsCheckedAtOnce;
}

int64_t ChangeLogRoom() {
    if (!Feed.db) return INT64_MAX;
    if (Feed.overflowed || Feed.pendingLogged >= kMaxPendingChanges) return 0;
    return kMaxPendingChanges - Feed.pendingLogged;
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
