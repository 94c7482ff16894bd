/*
 * Reads what a list view and a menu hold by sending ANSI control messages and menu calls, then
 * copies the answers into strings and structs. RowText is built from CellText, while Columns and
 * MenuEntries ask index by index. The list view must belong to this process, because the messages
 * carry pointers to local buffers.
 */
#include "tests/support/list_view.h"

#include <commctrl.h>

namespace testing_support {

std::string CellText(HWND list, int row, int column) {
    char buffer[256] = {};
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
    return buffer;
}

int RowCount(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

std::string RowText(HWND list, int row, int columns) {
    std::string text;
    for (int c = 0; c < columns; ++c) {
        if (c) text += '|';
        text += CellText(list, row, c);
    }
    return text;
}

std::vector<ColumnInfo> Columns(HWND list) {
    std::vector<ColumnInfo> columns;
    // No column count is asked for: indexes 0, 1, 2 and on are tried until LVM_GETCOLUMN fails, so
    // a list without columns gives an empty result.
    for (int i = 0;; ++i) {
        char title[64] = {};
        LVCOLUMNA column = {};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        column.pszText = title;
        column.cchTextMax = sizeof title;
        if (!SendMessageA(list, LVM_GETCOLUMNA, i, reinterpret_cast<LPARAM>(&column))) break;
        columns.push_back({column.fmt & LVCFMT_JUSTIFYMASK, column.cx, title});
    }
    return columns;
}

std::vector<MenuEntry> MenuEntries(HMENU menu, int count) {
    std::vector<MenuEntry> entries;
    for (int i = 0; i < count; ++i) {
        char text[128] = {};
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = sizeof text;
        // A count beyond the menu's end stops here: 5 asked of a three-item menu gives three
        // entries.
        if (!GetMenuItemInfoA(menu, i, TRUE, &info)) break;
        bool separator = (info.fType & MFT_SEPARATOR) != 0;
        entries.push_back({separator ? "" : text, separator ? 0 : info.wID,
                           separator ? 0 : info.fState & (MFS_CHECKED | MFS_GRAYED)});
    }
    return entries;
}

UINT MenuState(HMENU menu, UINT id) { return GetMenuState(menu, id, MF_BYCOMMAND) & (MF_CHECKED | MF_GRAYED); }

}  // namespace testing_support
