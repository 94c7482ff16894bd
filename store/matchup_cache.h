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

// Bytes of memory the kept sums hold now.
uint32_t MatchupCacheBytes();
