// The list view shared by the Q-IB window, the matchup detail windows and the
// opponent-profile tables: its column tables, its cells and its row shading.
#pragma once

#include <windows.h>
#include <commctrl.h>

struct ListColumn {
    int format;  // LVCFMT_LEFT or LVCFMT_RIGHT
    int width;   // pixels
    const char* title;
};

// Name, matches, wins, losses, rate and the rate of the 30 newest matches:
// the columns of the Q-IB window and of the detail windows alike.
const int kRateColumnCount = 6;
extern const ListColumn kRateColumns[kRateColumnCount];

// One system-menu item inserted by position; a null text makes a separator.
struct MenuItem {
    const char* text;
    UINT id;
    UINT flags;
};
void InsertMenuItems(HMENU menu, const MenuItem* items, int count);
// Enables the undo and redo items as the correction journal allows, greys them otherwise.
void EnableUndoItems(HMENU menu, UINT undoCommand, UINT redoCommand);

// Grid lines and full-row selection (all other extended styles cleared), then the columns.
void SetUpList(HWND list, const ListColumn* columns, int count);
// Appends a row whose column 0 holds the text (null: no text).
void AppendListRow(HWND list, const char* text);
// One row per character, in id order, labelled with the short names.
void AppendCharacterRows(HWND list);
void SetCellText(HWND list, int row, int column, const char* text);

// MulDiv(wins, 100, total) with a total of 0 counted as 1.
int WinRate(int wins, int losses);
// Columns 1 to 4: matches, wins, losses and "n%".
void WriteCountCells(HWND list, int row, int wins, int losses);
// Column 5: "(n%)".
void WriteRecentRateCell(HWND list, int row, int wins, int losses);

// NM_CUSTOMDRAW of a list: even rows get a pale green text background, odd
// rows white. Returns the draw result for DWL_MSGRESULT.
LRESULT ShadeListRows(NMLVCUSTOMDRAW* draw);

// NM_CUSTOMDRAW from list 5003: ShadeListRows; any other notification: 0.
LRESULT ListDrawResult(NMHDR* header);
// Hands a result to the sender of the message (DWLP_MSGRESULT); returns TRUE.
INT_PTR ReplyToSender(HWND dialog, LRESULT result);
