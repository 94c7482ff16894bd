// The order a history window shows its snapshot's rows in: the snapshot's own
// (oldest first) until a header is clicked, then sorted by that column as
// every list of the program sorts (times by time, wins as numbers, names and
// character names in the locale's order), rows with equal keys keeping the
// order they had. A sort of many rows reads their column a slice at a time;
// the rows keep the order they had until the new one is ready.
#pragma once

#include <stdint.h>

#include "store/history_snapshot.h"
#include "ui/common/list_sort.h"

struct HistorySort;

struct HistoryOrder {
    uint32_t* rows;  // shown row -> snapshot row; null: the snapshot's own order
    uint32_t count;
    ListSort sort;
    HistorySort* pending;  // a sort being made, or null
};

void InitHistoryOrder(HistoryOrder& order);
void FreeHistoryOrder(HistoryOrder& order);
// Sorts the rows by the column (0 time ... 6 the 2P wins) at once.
void SortHistory(HistoryOrder& order, HistorySnapshot* snapshot, ListSort sort);
// Begins the same sort (in place of one being made); the order changes when
// ContinueHistorySort finishes it.
void StartHistorySort(HistoryOrder& order, HistorySnapshot* snapshot, ListSort sort);
// Works on the sort being made for about budgetMs; true when none is left
// (the new order is in place).
bool ContinueHistorySort(HistoryOrder& order, double budgetMs);
// The order being made, or the one shown.
ListSort WantedHistorySort(const HistoryOrder& order);
// The snapshot's row shown at 'shown'.
uint32_t SnapshotRowOf(const HistoryOrder& order, uint32_t shown);
