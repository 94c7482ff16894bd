// The report-view lists of the program's windows: their column tables, their
// cells and the shading of their rows.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "ui/common/shown_text.h"

// Texts of cells are Shift_JIS bytes; the lists hold them as UTF-16, so that
// they show alike whatever the system's code page.
struct ListColumn {
    int format;  // LVCFMT_LEFT or LVCFMT_RIGHT
    int width;   // pixels at 96 DPI; more where the title needs it
    TextRef title;
};

// Grid lines and full-row selection (all other extended styles cleared), then the columns.
void SetUpList(HWND list, const ListColumn* columns, int count);
// A column's width in the list at a DPI: its width scaled, or its title's
// width in the list's font with the header's margins, whichever is more.
int ListColumnWidth(HWND list, const ListColumn& column, UINT dpi);
// After a move to a screen of another scale: the columns keep their share of
// the list, from the DPI they were made or last scaled for to this one.
void ListFollowsDpi(HWND list, UINT dpi);
// The keyboard's way to a header click: a menu of the columns at the list's
// focused row (Shift+F10, the menu key), whose choice is told to the list's
// window as the click on that column's header (LVN_COLUMNCLICK).
void ShowColumnClickMenu(HWND list);
// Widens a column, where needed, to hold the text in a cell with its margins.
void WidenColumnToHold(HWND list, int column, const char* text);
// Tells an owner-data list how many rows it has now; at the next paint, in
// one go, it draws its rows from firstChanged on (the rows above it show what
// they showed), its scroll bars where they now look otherwise (all of it
// when its rows moved), and what waited to be painted before.
void SetListRowCount(HWND list, int count, int firstChanged = 0);
// Appends a row whose column 0 holds the text (null: no text); the row's
// number is the place it was appended at (0, 1, 2 ...), kept through sorts.
void AppendListRow(HWND list, const char* text);
// Where the row appended as number shows now, -1 when none; and the number
// of the row shown at row (-1 for none).
int ListRowOfNumber(HWND list, int number);
int ListRowNumber(HWND list, int row);
void SetCellText(HWND list, int row, int column, const char* text);
// A cell's text as the list shows it, cut to capacity units; its length.
int ReadCellText(HWND list, int row, int column, wchar_t* text, int capacity);

// NM_CUSTOMDRAW of a list whose shaded rows get a pale green text background
// and the others white; shaded decides for each row. Returns the draw result
// for DWLP_MSGRESULT.
LRESULT ShadeRows(NMLVCUSTOMDRAW* draw, bool (*shaded)(const NMCUSTOMDRAW& row));
// ShadeRows with the even rows shaded.
LRESULT ShadeListRows(NMLVCUSTOMDRAW* draw);
