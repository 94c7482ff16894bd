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
#include "store/store.h"

struct HistorySnapshot;

// Never null. Without a connection, or when the statement fails at once, it
// holds no rows; a statement that fails on the way keeps the rows it read
// before the failure.
HistorySnapshot* TakeHistorySnapshot(const FilterCondition* items, uint32_t count, int limit, Store& store);
// The rows a last-N period counts: for each own character, its newest
// 'perOwnLimit' rows among those passing the filter (a row of an own
// character outside 0..14 is in none), all of them oldest first. Below 1 it
// is TakeHistorySnapshot without a limit.
HistorySnapshot* TakeRecentHistorySnapshot(const FilterCondition* items, uint32_t count, int perOwnLimit,
                                           Store& store);
// The rows of the given timestamps (oldest first, rows of the current table
// read just before by this connection). Null without a connection, or on a
// table another tool made, whose rows the timestamps may not find.
HistorySnapshot* TakeHistorySnapshotOfStamps(const int64_t* stamps, uint32_t count, const Store& store);
// The same snapshot, of which only the oldest rows are found now: as many as
// a pass over the table finds in about budgetMs. On a table of the program's
// own the rest come with ContinueHistorySnapshot, from the oldest on, so the
// rows found so far are always the first rows of the whole snapshot (with a
// limit, the first rows come once a pass down from the newest row has
// counted the limit's rows, a slice at a time as well); rows this connection inserts or deletes meanwhile leave
// the snapshot as it was when it was started. (Another program's writes
// meanwhile show as far as the pass has not yet gone past them.)
HistorySnapshot* StartHistorySnapshot(const FilterCondition* items, uint32_t count, int limit, double budgetMs,
                                      Store& store);
// Finds more rows for about budgetMs; true once every row is found.
bool ContinueHistorySnapshot(HistorySnapshot* snapshot, double budgetMs);
void FinishHistorySnapshot(HistorySnapshot* snapshot);
bool HistorySnapshotComplete(const HistorySnapshot* snapshot);
// Tests: at most this many rows looked at per slice; 0 restores the time alone.
void SetHistorySliceRows(uint32_t rows);
void ReleaseHistorySnapshot(HistorySnapshot* snapshot);

uint32_t HistoryRowCount(const HistorySnapshot* snapshot);
int64_t HistoryTimestampAt(const HistorySnapshot* snapshot, uint32_t index);
// Row 'index', 0 the oldest. False for an index beyond the rows, and for a
// row another program deleted before it was read: record then holds only
// its timestamp.
bool HistoryRowAt(HistorySnapshot* snapshot, uint32_t index, MatchRecord& record);

// One column of every row of a snapshot, in the snapshot's order, read a
// slice at a time (the snapshot is first found whole). The visitor gets each
// row's index and a record holding its timestamp and that column (1 p1name
// ... 6 p2win), as HistoryRowAt would give them, or null for a row another
// program deleted before it was read. One pass per snapshot at a time.
typedef void (*HistoryValueVisitor)(uint32_t index, const MatchRecord* record, void* context);
struct HistoryColumnPass;
HistoryColumnPass* StartHistoryColumnPass(HistorySnapshot* snapshot, int column, HistoryValueVisitor visit,
                                          void* context);
// Hands rows on for about budgetMs; true once every row has been handed.
bool ContinueHistoryColumnPass(HistoryColumnPass* pass, double budgetMs);
void EndHistoryColumnPass(HistoryColumnPass* pass);

// Called just before the current connection closes: every snapshot taken on
// it reads the rows it has not kept yet.
void DetachHistorySnapshots(const Store& store);
