// The report-view lists of the program's windows: their column tables, their
// cells and the shading of their rows.
#pragma once

#include <windows.h>
#include <commctrl.h>

struct ListColumn {
    int format;  // LVCFMT_LEFT or LVCFMT_RIGHT
    int width;   // pixels
    const char* title;
};

// Grid lines and full-row selection (all other extended styles cleared), then the columns.
void SetUpList(HWND list, const ListColumn* columns, int count);
// Appends a row whose column 0 holds the text (null: no text); the row's
// number is the place it was appended at (0, 1, 2 ...), kept through sorts.
void AppendListRow(HWND list, const char* text);
// Where the row appended as number shows now, -1 when none; and the number
// of the row shown at row (-1 for none).
int ListRowOfNumber(HWND list, int number);
int ListRowNumber(HWND list, int row);
void SetCellText(HWND list, int row, int column, const char* text);

// NM_CUSTOMDRAW of a list whose shaded rows get a pale green text background
// and the others white; shaded decides for each row. Returns the draw result
// for DWLP_MSGRESULT.
LRESULT ShadeRows(NMLVCUSTOMDRAW* draw, bool (*shaded)(const NMCUSTOMDRAW& row));
// ShadeRows with the even rows shaded.
LRESULT ShadeListRows(NMLVCUSTOMDRAW* draw);
