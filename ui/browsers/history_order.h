// The order a history window shows its snapshot's rows in: the snapshot's own
// (oldest first) until a header is clicked, then sorted by that column as
// every list of the program sorts (times by time, wins as numbers, names and
// character names in the locale's order), rows with equal keys keeping the
// order they had.
#pragma once

#include <stdint.h>

#include "store/history_snapshot.h"
#include "ui/common/list_sort.h"

struct HistoryOrder {
    uint32_t* rows;  // shown row -> snapshot row; null: the snapshot's own order
    uint32_t count;
    ListSort sort;
};

void InitHistoryOrder(HistoryOrder& order);
void FreeHistoryOrder(HistoryOrder& order);
// Sorts the rows by the column (0 time ... 6 the 2P wins): the rows are read
// once each for their keys.
void SortHistory(HistoryOrder& order, HistorySnapshot* snapshot, ListSort sort);
// The snapshot's row shown at 'shown'.
uint32_t SnapshotRowOf(const HistoryOrder& order, uint32_t shown);
