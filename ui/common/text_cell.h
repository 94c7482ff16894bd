// A one-line text control of the program's own, for windows whose refresh
// rewrites many small texts at once (the standard window's 32 count cells
// and 16 rates). Under Wine an edit control's WM_SETTEXT costs about 0.35 ms
// (its text buffer, its notifications, its own paint) and a static control
// paints itself inside WM_SETTEXT. A text cell keeps its text itself, so a
// WM_SETTEXT only stores it and marks the cell for the next paint, and it
// answers WM_GETTEXT from what it keeps, to this process and to any other.
// It draws for WM_PAINT and WM_PRINTCLIENT alike.
// It takes the place of an edit or static control of a dialog template and
// draws as that control did: the same place, tab order, styles, font,
// margins and colours (asked of the dialog as the control asked them).
#pragma once

#include <windows.h>

extern const wchar_t kTextCellClass[];

// The dialog's control id becomes a text cell with the control's place,
// size, styles, font and text; an edit's cell takes the edit's focus and
// keys (and EM_SETREADONLY), and copies as a read-only edit does: Tab into
// it selects its text (shown in the highlight colours while it has the
// focus), Ctrl+C or Ctrl+Insert copies the selection, Ctrl+A selects, and
// its context menu offers Copy and Select All. A static's cell lets the
// mouse through as the static did. False, and the control stays, when no
// cell could be made.
bool ReplaceWithTextCell(HWND dialog, int id);
bool IsTextCell(HWND window);

// For a window that writes many cells at once: a cell held with
// WM_SETREDRAW FALSE keeps a new text without asking for a paint, and
// PaintTextCells then draws the given cells in one pass through the
// window's own DC (WM_PRINTCLIENT to each), without a paint of each cell.
void PaintTextCells(HWND window, const HWND* cells, int count);
