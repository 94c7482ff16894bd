// The rows a match history window lists, taken when it opens and never
// refreshed: the timestamps of the rows that pass its filter (the newest
// 'limit' of them when limit is 1 or more), oldest first, each row read when
// the list shows it. Rows this program deletes later (an undone correction)
// stay in the change feed's log while the snapshot holds it, and a snapshot reads every row it still needs
// before its connection closes, so it keeps showing what it took. A table
// another tool made with another text is read whole, by QueryHistory.
#pragma once

#include "base/match_record.h"
#include "store/record_filter.h"

struct HistorySnapshot;

// Never null. Without a connection, or when the statement fails at once, it
// holds no rows; a statement that fails on the way keeps the rows it read
// before the failure.
HistorySnapshot* TakeHistorySnapshot(const FilterCondition* items, uint32_t count, int limit);
// The rows a last-N period counts: for each own character, its newest
// 'perOwnLimit' rows among those passing the filter (a row of an own
// character outside 0..14 is in none), all of them oldest first. Below 1 it
// is TakeHistorySnapshot without a limit.
HistorySnapshot* TakeRecentHistorySnapshot(const FilterCondition* items, uint32_t count, int perOwnLimit);
// The rows of the given timestamps (oldest first, rows of the current table
// read just before by this connection). Null without a connection, or on a
// table another tool made, whose rows the timestamps may not find.
HistorySnapshot* TakeHistorySnapshotOfStamps(const int64_t* stamps, uint32_t count);
void ReleaseHistorySnapshot(HistorySnapshot* snapshot);

uint32_t HistoryRowCount(const HistorySnapshot* snapshot);
int64_t HistoryTimestampAt(const HistorySnapshot* snapshot, uint32_t index);
// Row 'index', 0 the oldest. False for an index beyond the rows, and for a
// row another program deleted before it was read: record then holds only
// its timestamp.
bool HistoryRowAt(HistorySnapshot* snapshot, uint32_t index, MatchRecord& record);

// Called just before the current connection closes: every snapshot taken on
// it reads the rows it has not kept yet.
void DetachHistorySnapshots();
