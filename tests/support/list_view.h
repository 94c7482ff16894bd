// Reading what a list view and a menu show, as a user sees them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace testing_support {

std::string CellText(HWND list, int row, int column);
int RowCount(HWND list);
// Columns 0..columns-1 of one row, joined by '|'.
std::string RowText(HWND list, int row, int columns);

struct ColumnInfo {
    int format;  // LVCFMT_LEFT, LVCFMT_RIGHT...
    int width;
    std::string title;
};
std::vector<ColumnInfo> Columns(HWND list);

struct MenuEntry {
    std::string text;  // empty for a separator
    UINT id;
    UINT state;  // MFS_CHECKED, MFS_GRAYED
};
// The first count items of a menu.
std::vector<MenuEntry> MenuEntries(HMENU menu, int count);
// MF_CHECKED and MF_GRAYED of the item with the id.
UINT MenuState(HMENU menu, UINT id);

}  // namespace testing_support
