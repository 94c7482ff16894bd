// A history window's rows, in the order it shows them, as CSV: saved as a
// UTF-8 file with a BOM (CSVで保存…) or put on the clipboard as text
// (テキストでコピー).
#pragma once

#include "store/history_snapshot.h"
#include "ui/browsers/history_order.h"

// Writes the file whole or reports false (a file left half-written is
// removed, so no partial export looks like a finished one).
bool SaveHistoryCsv(HistorySnapshot* snapshot, const HistoryOrder& order, const char* path);
// False when the clipboard refused the text.
bool CopyHistoryCsv(HistorySnapshot* snapshot, const HistoryOrder& order);
