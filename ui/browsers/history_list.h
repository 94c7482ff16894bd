// The match history's owner-data list, shared by the history window and an
// opponent's page: its seven columns, the texts of a snapshot's rows in the
// order chosen by a header click, won rows in pale green, type-to-find on the
// time, Ctrl+C and Ctrl+A. The list keeps what it shows on itself, so any
// window can hold one (or several).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "store/history_snapshot.h"
#include "ui/browsers/history_order.h"

struct HistoryList {
    HistorySnapshot* snapshot;  // null: no rows
    HistoryOrder order;
};

// Columns and styles; the list then shows the rows of list->snapshot.
// history must outlive the list (or be detached by DetachHistoryList).
void AttachHistoryList(HWND list, HistoryList* history);
void DetachHistoryList(HWND list);
HistoryList* HistoryListOf(HWND list);
// After the snapshot or the order changed: the row count and a repaint. A
// snapshot still being found gets its other rows between the window's
// messages, each slice shown as it comes.
void ShowHistoryRows(HWND list);
// Finds the rest of the rows at once (for what needs all of them).
void FinishHistoryRows(HWND list);
// Takes the notification of the list when it is one of the list's own
// (drawing, texts, finding, sorting, keys): true, with *result set.
bool OnHistoryListNotify(NMHDR* header, LRESULT* result);
