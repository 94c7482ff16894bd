#include "ui/common/list_window.h"

#include "base/base.h"
#include "base/growing_text.h"
#include "base/settings.h"
#include "base/settings_keys.h"
#include "ui/common/window_dpi.h"
#include "ui/common/window_position.h"

namespace {

HGLOBAL BlockOf(const void* bytes, uint32_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    void* target = block ? GlobalLock(block) : nullptr;
    if (!target) {
        if (block) GlobalFree(block);
        return nullptr;
    }
    memcpy(target, bytes, size);
    GlobalUnlock(block);
    return block;
}

// A clipboard that took the block owns it; one it refused leaves it to us.
bool Offer(UINT format, HGLOBAL block) {
    if (!block) return false;
    if (SetClipboardData(format, block)) return true;
    GlobalFree(block);
    return false;
}

int ColumnCount(HWND list) {
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    return header ? static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

void AppendCell(GrowingText& text, HWND list, int row, int column) {
    char cell[1024] = "";
    LVITEMA item;
    ZeroFill(&item, sizeof item);
    item.iSubItem = column;
    item.pszText = cell;
    item.cchTextMax = sizeof cell;
    SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
    // A tab or line break inside a cell would shift the pasted columns.
    for (char* c = cell; *c; ++c) {
        if (*c == '\t' || *c == '\r' || *c == '\n') *c = ' ';
    }
    text.Append(cell);
}

void ColumnKey(char* key, int column) { FormatText(key, "Column%d", column); }

}  // namespace

bool PutClipboardText(const char* text, uint32_t length) {
    int wideLength = MultiByteToWideChar(932, 0, text, static_cast<int>(length) + 1, nullptr, 0);
    HGLOBAL wide = nullptr;
    if (wideLength > 0) {
        wide = GlobalAlloc(GMEM_MOVEABLE, wideLength * sizeof(WCHAR));
        WCHAR* target = wide ? static_cast<WCHAR*>(GlobalLock(wide)) : nullptr;
        if (target) {
            MultiByteToWideChar(932, 0, text, static_cast<int>(length) + 1, target, wideLength);
            GlobalUnlock(wide);
        } else if (wide) {
            GlobalFree(wide);
            wide = nullptr;
        }
    }
    HGLOBAL narrow = BlockOf(text, length + 1);
    if (!wide || !narrow || !OpenClipboard(nullptr)) {
        if (wide) GlobalFree(wide);
        if (narrow) GlobalFree(narrow);
        return false;
    }
    EmptyClipboard();
    // Both forms, so that a program reading either gets the text unchanged,
    // whatever code page it runs with.
    bool ok = Offer(CF_UNICODETEXT, wide);
    ok = Offer(CF_TEXT, narrow) && ok;
    CloseClipboard();
    return ok;
}

bool CopySelectedRows(HWND list) {
    GrowingText text;
    int columns = ColumnCount(list);
    bool any = false;
    for (int row = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, -1, LVNI_SELECTED)); row >= 0;
         row = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, row, LVNI_SELECTED))) {
        for (int column = 0; column < columns; ++column) {
            if (column > 0) text.Append("\t");
            AppendCell(text, list, row, column);
        }
        text.Append("\r\n");
        any = true;
    }
    return any && PutClipboardText(text.Text(), text.length);
}

void SelectAllRows(HWND list) {
    LVITEMA item;
    ZeroFill(&item, sizeof item);
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    // Index -1 is every row, also of an owner-data list.
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
}

bool OnListKeyDown(HWND list, WORD key) {
    if (!(GetKeyState(VK_CONTROL) & 0x8000)) return false;
    if (key == 'C') {
        CopySelectedRows(list);
        return true;
    }
    if (key == 'A') {
        SelectAllRows(list);
        return true;
    }
    return false;
}

void RestoreListFrame(HWND window, HWND list, const char* section, SIZE minimum) {
    MoveToSavedPosition(window, section);
    int w = static_cast<int>(IniReadInt(SettingsPath, section, INI_WIDTH, kNoPosition));
    int h = static_cast<int>(IniReadInt(SettingsPath, section, INI_HEIGHT, kNoPosition));
    // Sizes saved at another DPI keep the layout they had.
    int dpi = static_cast<int>(WindowDpi(window));
    int savedDpi = static_cast<int>(IniReadInt(SettingsPath, section, INI_DPI, 96));
    if (savedDpi <= 0) savedDpi = dpi;
    if (w != kNoPosition && h != kNoPosition) {
        w = MulDiv(w, dpi, savedDpi);
        h = MulDiv(h, dpi, savedDpi);
        if (w < minimum.cx) w = minimum.cx;
        if (h < minimum.cy) h = minimum.cy;
        SetWindowPos(window, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    int columns = ColumnCount(list);
    for (int column = 0; column < columns; ++column) {
        char key[1000];
        ColumnKey(key, column);
        int width = static_cast<int>(IniReadInt(SettingsPath, section, key, kNoPosition));
        // A column dragged to nothing is kept so; a hand-made huge one is not.
        if (width != kNoPosition && width >= 0 && width <= 4000) {
            SendMessageA(list, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(MulDiv(width, dpi, savedDpi), 0));
        }
    }
}

void SaveListFrame(HWND window, HWND list, const char* section) {
    // A window closed while minimised or maximised keeps its normal frame.
    WINDOWPLACEMENT placement;
    ZeroFill(&placement, sizeof placement);
    placement.length = sizeof placement;
    RECT frame;
    GetWindowRect(window, &frame);
    if ((IsZoomed(window) || IsIconic(window)) && GetWindowPlacement(window, &placement)) {
        frame = placement.rcNormalPosition;
    }
    SettingsWriteInt(section, INI_X, frame.left);
    SettingsWriteInt(section, INI_Y, frame.top);
    SettingsWriteInt(section, INI_WIDTH, frame.right - frame.left);
    SettingsWriteInt(section, INI_HEIGHT, frame.bottom - frame.top);
    SettingsWriteInt(section, INI_DPI, static_cast<int>(WindowDpi(window)));
    int columns = ColumnCount(list);
    for (int column = 0; column < columns; ++column) {
        char key[1000];
        ColumnKey(key, column);
        SettingsWriteInt(section, key, static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, column, 0)));
    }
}

void FillWithList(HWND window, HWND list) {
    RECT client;
    GetClientRect(window, &client);
    SetWindowPos(list, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

void LimitListFrame(HWND window, MINMAXINFO* limits) {
    // A few rows of the first columns, in dialog units so that it scales with
    // the window's font and DPI as the template does.
    RECT least = {0, 0, 120, 80};
    MapDialogRect(window, &least);
    AdjustWindowRectEx(&least, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
    limits->ptMinTrackSize.x = least.right - least.left;
    limits->ptMinTrackSize.y = least.bottom - least.top;
}
