// Every counted row of the current file, reduced to what a trend needs and
// kept in memory with the connection, oldest first, so that a trend window
// over millions of matches copies rows instead of reading the whole table.
//
// It is one of the change feed's followers: rows this program or another
// one appends join it, rows this program removes or changes are taken out
// and put in again, and whatever the feed cannot say (another program
// changed old rows, another file) makes it be read again. The read of the
// table goes a slice at a time, a few milliseconds each, between the
// windows' messages: a row changed behind the slices is taken from the
// feed, one ahead of them is read by a later slice.
#pragma once

#include "store/record_filter.h"
#include "store/trend_rows.h"

enum KeptTrendStep {
    KeptTrendRowsReady,    // complete and current with the file
    KeptTrendRowsReading,  // more of the table to read: call again
    KeptTrendRowsLater,    // the file cannot be read now (a write open, a lock)
    KeptTrendRowsNone,     // not kept for this file (not the program's own
                           // table, no change feed, a row it cannot hold)
};
// Brings the kept rows up to the file as it is now (through a read of the
// change feed) and reads on for about budgetMs; 0 reads nothing new.
KeptTrendStep KeepTrendRows(double budgetMs, const Store& store);

// Whether the rows a filter selects can be taken from the kept rows: ids
// and times only. A name is compared as SQL compares a value of the column
// (a name that looks like a number is stored as one), so name filters are
// left to the statements.
bool KeptRowsServe(const FilterCondition* items, uint32_t count);

// The kept rows as the last KeepTrendRows that gave Ready left them. The
// generation changes with every change but rows appended at the end, so a
// reader that copies in slices knows whether the indexes it holds still
// name the same rows.
uint32_t KeptTrendRowCount();
uint64_t KeptTrendGeneration();
// The indexes [*from, *to) of the kept rows inside the filter's times.
void KeptTrendRange(const FilterCondition* items, uint32_t count, uint32_t* from, uint32_t* to);
// The index of the first kept row newer than 'after'.
uint32_t FirstKeptTrendRowAfter(int64_t after);
// Appends to rows the kept rows of [from, to) that pass the filter
// (KeptRowsServe), oldest first; with 'indexes', each copied row's index
// among the kept rows is appended there.
void CopyKeptTrendRows(const FilterCondition* items, uint32_t count, uint32_t from, uint32_t to,
                       TrendRowArray& rows, GrowingArray<uint32_t>* indexes = nullptr);
// Kept row 'index' (of the rows as the last Ready left them); false when
// there is no such row or the filter leaves it out.
bool KeptTrendRowAt(const FilterCondition* items, uint32_t count, uint32_t index, TrendRow* row);
// Replaces rows with each own character's perOwnLimit newest rows that pass
// the filter, oldest first: the selection QueryTrendRows makes with a limit.
void CopyNewestKeptTrendRows(const FilterCondition* items, uint32_t count, int perOwnLimit, TrendRowArray& rows);

// Drops the kept rows and their memory; the next KeepTrendRows reads again.
void ForgetKeptTrendRows();
// The fewest rows a slice reads before it looks at the time, for tests; 0
// restores the program's own (4,096, so a short history is read at once).
void SetKeptTrendSliceRows(uint32_t least);
