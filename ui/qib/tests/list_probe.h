// Reading what a list view and a system menu show, for the window tests.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "res/resource.h"

namespace list_probe {

// The list copies the text into the buffer, cutting it at 255 bytes plus the terminator. The
// buffer starts zeroed, so a cell that yields nothing reads as an empty string.
inline std::string CellText(HWND list, int row, int column) {
    char buffer[256] = {};
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
    return buffer;
}

inline int RowCount(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

// Columns 0..last of one row, joined by '|'.
inline std::string RowText(HWND list, int row, int columns) {
    // The parameter is a count, not a last index: 6 reads columns 0 to 5, and 0 gives an empty
    // string.
    std::string text;
    for (int c = 0; c < columns; ++c) {
        if (c) text += '|';
        text += CellText(list, row, c);
    }
    return text;
}

struct ColumnInfo {
    int format;
    int width;
    std::string title;
};

inline std::vector<ColumnInfo> Columns(HWND list) {
    std::vector<ColumnInfo> columns;
    for (int i = 0;; ++i) {
        char title[64] = {};
        LVCOLUMNA column = {};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        column.pszText = title;
        column.cchTextMax = sizeof title;
        // The message returns FALSE past the last column, which is what ends the loop.
        if (!SendMessageA(list, LVM_GETCOLUMNA, i, reinterpret_cast<LPARAM>(&column))) break;
        // Only the alignment bits are kept, so a test can compare with LVCFMT_LEFT or LVCFMT_RIGHT
        // whatever other format flags the column has.
        columns.push_back({column.fmt & LVCFMT_JUSTIFYMASK, column.cx, title});
    }
    return columns;
}

struct MenuEntry {
    std::string text;  // empty for a separator
    UINT id;
    UINT state;        // MFS_CHECKED, MFS_GRAYED
};

// The first count items of a menu.
inline std::vector<MenuEntry> MenuEntries(HMENU menu, int count) {
    std::vector<MenuEntry> entries;
    for (int i = 0; i < count; ++i) {
        char text[128] = {};
        // Filled afresh for each item because GetMenuItemInfoA overwrites cch with the length of
        // the text it returned.
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = sizeof text;
        // TRUE makes i a position rather than a command id. A menu shorter than count ends the
        // loop early, so the result can hold fewer entries.
        if (!GetMenuItemInfoA(menu, i, TRUE, &info)) break;
        bool separator = (info.fType & MFT_SEPARATOR) != 0;
        entries.push_back({separator ? "" : text, separator ? 0 : info.wID,
                           separator ? 0 : info.fState & (MFS_CHECKED | MFS_GRAYED)});
    }
    return entries;
}

inline UINT MenuState(HMENU menu, UINT id) {
    // The id must be in the menu: for an unknown one GetMenuState returns all bits set, which this
    // mask turns into checked and grayed.
    return GetMenuState(menu, id, MF_BYCOMMAND) & (MF_CHECKED | MF_GRAYED);
}

// Runs the custom-draw notification the list would send for one stage and item.
inline LRESULT DrawResult(HWND dialog, DWORD stage, DWORD_PTR item, COLORREF* background) {
    NMLVCUSTOMDRAW draw = {};
    draw.nmcd.hdr.hwndFrom = GetDlgItem(dialog, IDC_QIB_LIST);
    draw.nmcd.hdr.idFrom = IDC_QIB_LIST;
    draw.nmcd.hdr.code = NM_CUSTOMDRAW;
    draw.nmcd.dwDrawStage = stage;
    draw.nmcd.dwItemSpec = item;
    // A marker colour: if the caller gets it back, the dialog left the background alone.
    draw.clrTextBk = 0x123456;
    SendMessageA(dialog, WM_NOTIFY, IDC_QIB_LIST, reinterpret_cast<LPARAM>(&draw));
    if (background) *background = draw.clrTextBk;
    // A dialog procedure leaves its answer to a notification in DWLP_MSGRESULT, so the result is
    // read there.
    return GetWindowLongPtrA(dialog, DWLP_MSGRESULT);
}

}  // namespace list_probe
