// The rate lists of the Q-IB window and of the matchup detail windows: their
// columns, their character rows and their count and rate cells.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <stdint.h>

#include "ui/common/list_sort.h"
#include "ui/common/list_view.h"

// Name, matches, wins, losses, rate and the rate of the 30 newest matches:
// the columns of the Q-IB window and of the detail windows alike.
const int kRateColumnCount = 6;
extern const ListColumn kRateColumns[kRateColumnCount];

// One row per character, in id order, labelled with the short names.
void AppendCharacterRows(HWND list);

// Columns 1 to 4 of the row appended as number (a character id, or the Q-IB
// window's summary rows after them), wherever a sort has moved it: matches,
// wins, losses and "n%". Both writers touch only the cells whose text changes.
void WriteCountCells(HWND list, int number, int wins, int losses);
// Column 5: "(n%)".
void WriteRecentRateCell(HWND list, int number, int wins, int losses);

// A header click's sort: names in the locale's order, counts as numbers,
// rates by their percent; rows numbered fixedFrom or more stay at the bottom.
void SortRateList(HWND list, ListSort sort, int fixedFrom);

// The refresh's failure message with the error icon, owned by the window
// whose refresh failed.
void ShowRefreshFailure(HWND window);

// A cell's text as Shift_JIS bytes (whole characters, at most size - 1
// bytes): the lists hold UTF-16, made from those bytes. False, and text
// empty, for a character without a Shift_JIS form.
bool ReadCellBytes(HWND list, int row, int column, char* text, uint32_t size);

// NM_CUSTOMDRAW from list 5003: ShadeListRows; any other notification: 0.
LRESULT ListDrawResult(NMHDR* header);
