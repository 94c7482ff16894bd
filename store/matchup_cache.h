// What the matrix queries derive from trackrecord, kept with the connection
// so a refresh need not read the whole table again: per filter, the sums of
// every matchup and the newest rows of every own character and of every
// matchup. Nothing of it is ever written into the user's file: it follows the
// change feed, which hands it the rows that came and went, or tells it to
// build again from the table.
#pragma once

#include <sqlite3.h>

#include "store/queries.h"
#include "store/record_filter.h"

// Prepares a connection that was just opened (after the change feed); a
// connection where that fails simply keeps reading the table.
void AttachMatchupCache(sqlite3* db);
// Forgets everything derived from the current connection; called before it is closed.
void DetachMatchupCache();

enum CacheAnswer {
    CacheFilled,  // the matrix holds the answer
    CacheFailed,  // the statements would fail (a row with an id outside the characters)
    CacheCannot,  // no answer from derived data: read the table
    CacheBuilding,  // the sums are being built a slice at a time: no answer yet
};

// Both clear and fill the matrix as the statements over the table would
// fill their working copy; the caller publishes it.
CacheAnswer CachedMatchups(const FilterCondition* items, uint32_t count, MatchupMatrix& matrix, const Store& store);
CacheAnswer CachedRecentMatchups(const FilterCondition* items, uint32_t count, int limit, MatchupMatrix& matrix,
                                 const Store& store);

// True when the last of the two above found its sums still being built
// (another program changed old rows, the file was just opened, a new filter
// on a large table): the matrix is not filled, and the change feed's build
// announces when it is done.
bool CountsStillBuilding();

// The sums of one filter over some of the rows, as workers count them on
// connections of their own (see store/worker_build); each part belongs to
// one thread until it is joined.
struct MatchupPart;
MatchupPart* NewMatchupPart();
void FreeMatchupPart(MatchupPart* part);
// values: timestamp, p1id, p2id, p1win, p2win of a row that passes the filter.
void CountIntoMatchupPart(MatchupPart* part, sqlite3_value** values);
// 'into' takes in the rows of 'from' (no row in both).
void JoinMatchupParts(MatchupPart* into, const MatchupPart* from);

// The sets still building are handed to workers: they wait for the
// workers' sums instead of being read a slice at a time. Gives their
// clauses (at most 'max'; the pointers hold until the next call here).
int HandSetsToWorkers(const char** clauses, int max);
// The workers' sums of a clause become its set, complete, with this
// connection's logged changes of (afterSeq, throughSeq] taken in on top (the
// workers read the file as it was at afterSeq). A set let go or built
// again meanwhile ignores them. Takes the part.
void InstallWorkerSums(const char* clause, MatchupPart* part, int64_t afterSeq, int64_t throughSeq);
// The workers gave up: the handed sets go on a slice at a time.
void TakeSetsBackFromWorkers();

// Bytes of memory the kept sums hold now.
uint32_t MatchupCacheBytes();
