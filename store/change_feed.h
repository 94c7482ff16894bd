// The one watcher of trackrecord for everything derived from it. It owns the
// TEMP change log of the connection and the TEMP triggers that fill it, and
// the check of PRAGMA data_version, and tells every follower (the kept
// matchup sums, the opponent sums, and whatever keeps rows later) what
// changed: rows that came and rows that went, always as rows of the log, or
// "forget what you keep" when the file changed in a way the log cannot say.
//
// Rows another program only appended after the newest row known here (a
// second copy of this program, another recorder) are copied into the log as
// if this connection had inserted them, so followers take them in without
// reading the table again. Anything else another program did (a row deleted,
// changed, or added among the old ones) makes every follower forget: found
// at once on a small table, and on a large one by a check of the old rows
// that runs a stretch at a time.
//
// Nothing is ever written into the user's file: the log, its index and the
// triggers are TEMP objects of the connection.
#pragma once

#include <sqlite3.h>
#include <stdint.h>

#include "store/store.h"

// The log, for followers' own statements:
//   temp.lmbv_changes(seq, change, timestamp, p1name, p1id, p1win, p2name, p2id, p2win)
// change is 1 for a row that came and -1 for one that went (an update is
// both); its columns have trackrecord's types, so a filter's clause compares
// a logged row exactly as it compares the row in the table.
extern const char kChangeLogTable[];

struct ChangeFollower {
    // Take in the log rows with afterSeq < seq <= throughSeq, in seq order.
    // False when it could not: it then forgets what it keeps by itself.
    bool (*take)(void* context, sqlite3* db, int64_t afterSeq, int64_t throughSeq);
    // What it keeps may no longer match the file: drop it; it is built
    // again from the table the next time it is read.
    void (*forget)(void* context);
    void* context;
    // For a follower that builds what it keeps a slice at a time (both or
    // neither): whether a build of it is under way, and one slice of it,
    // inside a feed read (false when it could not: it then stops building).
    // Both are asked about the connection the feed watches.
    bool (*building)(void* context, sqlite3* db);
    bool (*buildSlice)(void* context, sqlite3* db);
};

// Followers live as long as the program; at most a handful.
void FollowChanges(const ChangeFollower* follower);

// Gives a connection that was just opened its log and triggers and reads
// the file once for the baseline the outside-write check compares with.
// False when that fails: derived data is then never trusted on it.
bool AttachChangeFeed(sqlite3* db);
// Before the connection closes: every follower forgets, every statement of
// the feed is finalized.
void DetachChangeFeed();

// True when the feed watches this store's connection.
bool ChangeFeedReady(const Store& store);
// True when the next read of derived data starts to build everything again
// from the whole table (another program changed old rows, or this program
// wrote more than the log keeps): on a small table that read builds it
// whole; on a large one the build goes on a slice at a time after it.
bool ChangeFeedBuildsAgain(const Store& store);

// A read of derived data: brings every follower up to the file as it is
// now, inside a savepoint that holds the file still until EndFeedRead, so
// a follower built from the table in between sees the very rows the feed
// saw. False (and nothing to end) when derived data cannot be trusted now:
// no feed on the current connection, a write of this connection not yet
// committed, the file unreadable.
bool BeginFeedRead(const Store& store);
void EndFeedRead();

// A follower that reads the whole table inside a feed read may take the
// feed's own pass along: when BaselineRider gives an expression, it goes
// into the follower's SELECT over main.trackrecord (every row, no WHERE),
// and the step is bracketed by the two calls. Spares the open a second pass.
const char* BaselineRider();
void BeginBaselineRide();
void EndBaselineRide(bool stepped);

// Another program's write that appended rows is taken in at once. Whether
// it also changed or removed old rows takes a pass over them: on a small
// table that pass is made at once; on a large one it waits, and the caller
// runs it a stretch at a time (a few milliseconds each) between messages,
// with the appended rows already counted meanwhile.
bool OldRowCheckWaiting();
// For the look that finds another program's write: brings every follower up
// to the file now. True when what was found was rows appended after the
// newest (taken in) or nothing the feed can see yet (a change of old rows on
// a large table is found by the check later); false when everything derived
// had to be built again, or nothing is built yet: then windows that keep
// rows of their own must read them all again.
bool TakeOutsideAppends();
enum OldRowCheckStep {
    OldRowsAsKept,   // nothing (more) to check
    OldRowsToCheck,  // call again
    OldRowCheckLater,  // the file cannot be read now (a write open, a lock): later
    OldRowsChanged,  // another program changed old rows: everything derived
                     // is built again at the next read, the windows must read again
};
OldRowCheckStep CheckOldRowStretch();
// A build from the table (at the open, after another program changed old
// rows, or after more own writes than the log keeps) reads a few slices in
// the read that starts it, which builds a small table whole; on a large one
// the rest waits, and the caller runs it a slice at a time (a few
// milliseconds each) between messages. Until a follower's build is done it
// gives no answer: the windows keep what they show.
bool DerivedBuildWaiting();
// The part of it the windows wait for: a follower's build (the baseline's
// own goes on after, and only serves to find another program's changes).
bool DerivedAnswersWaiting();
enum DerivedBuildStep {
    DerivedBuilt,       // nothing (more) to build
    DerivedToBuild,     // call again
    DerivedBuildLater,  // the file cannot be read now: later
};
DerivedBuildStep BuildDerivedSlice();
// Rows a follower reads per slice, and rows read in the read that starts a
// build; SetDerivedBuildSizes(0, 0) restores the program's own (4,096 and 32,768).
int64_t DerivedSliceRows();
int64_t DerivedRowsBuiltAtOnce();
void SetDerivedBuildSizes(int64_t sliceRows, int64_t builtAtOnce);

// A build from the table on a large file goes to this many worker threads
// (read-only connections of their own, see store/worker_build) once the
// read that started it read its first rows; 0 (as at first) builds it a
// slice at a time on this thread. A worker that cannot read makes that
// build go on in slices.
void SetBuildWorkers(int workers);
// For tests: the ranges the workers read, each first key starting one
// (the first reaches down to the lowest key); count 0 restores the split
// by the keys' span.
void SetWorkerBuildRanges(const int64_t* firsts, int count);
// True while workers read for the build (the windows' answers wait).
bool WorkersBuilding();
// Once every worker holds its read, whether they read the file as it was
// at the hand-off (nobody, this connection included, wrote since): the
// build step asks this first; after a true answer this connection's
// writes are taken in on top of the workers' sums. A false answer with
// every worker reading calls them off (the next step hands over again).
bool ConfirmWorkersRead();
// True when the build under way is theirs or goes to them at the next
// step (the read that started it found more rows than it reads at once):
// a set asked for now need not read its first slices here.
bool BuildGoesToWorkers();
// The print of one row of the seven columns in stored order, the one the
// baseline sums.
uint64_t TrackrecordRowPrint(sqlite3_value** values);

// Stretch size and the largest table checked at once, for tests; 0 restores
// the program's own (4,096 and 32,768 rows). Stretches are made as the table
// is read whole, so a new size holds from the next such read (an open).
void SetOldRowCheckSizes(int64_t stretchRows, int64_t checkedAtOnce);

// How many more changes of this connection the log takes before derived
// data is read again; past that, every follower builds again from the
// whole table at that read. A writer of many rows in steps (the queue)
// keeps each step within it. 0 once past; very large without a feed.
int64_t ChangeLogRoom();

// Rows the feed found that no count includes: a character id outside the
// characters, rounds no match or correction has. -1 when not known.
int64_t LeftOutRowCount();

// A history snapshot keeps the rows this connection removes after it was
// taken: while a hold is registered, removals logged after 'after' stay in
// the log. Hold sets 'after' to the newest log row now.
struct ChangeLogHold {
    int64_t after;
    ChangeLogHold* next;
};
void HoldChangeLog(ChangeLogHold* hold);
void ReleaseChangeLog(ChangeLogHold* hold);
