#include "ui/common/list_window.h"

#include "base/base.h"
#include "base/sjis_text.h"
#include "base/settings.h"
#include "base/settings_keys.h"
#include "ui/common/list_view.h"
#include "ui/common/wide_text.h"
#include "ui/common/window_dpi.h"
#include "ui/common/window_position.h"
#include "ui/common/window_settings.h"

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
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    return header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

void AppendCell(GrowingWideText& text, HWND list, int row, int column) {
    wchar_t cell[1024];
    int length = ReadCellText(list, row, column, cell, sizeof cell / sizeof cell[0]);
    if (length < 0) length = 0;
    // A tab or line break inside a cell would shift the pasted columns.
    for (int i = 0; i < length; ++i) {
        if (cell[i] == L'\t' || cell[i] == L'\r' || cell[i] == L'\n') cell[i] = L' ';
    }
    text.Append(cell, static_cast<uint32_t>(length));
}

void ColumnKey(char* key, int column) { FormatText(key, "Column%d", column); }

}  // namespace

bool PutClipboardText(const char* text, uint32_t length) {
    Utf16Text wide(text, static_cast<int>(length));
    return PutClipboardTexts(text, length, wide.Get(), static_cast<uint32_t>(wide.Length()));
}

bool PutClipboardTexts(const char* sjis, uint32_t sjisLength, const wchar_t* wide, uint32_t wideLength) {
    HGLOBAL unicode = BlockOf(wide, (wideLength + 1) * sizeof(wchar_t));
    HGLOBAL narrow = BlockOf(sjis, sjisLength + 1);
    if (!unicode || !narrow || !OpenClipboard(nullptr)) {
        if (unicode) GlobalFree(unicode);
        if (narrow) GlobalFree(narrow);
        return false;
    }
    EmptyClipboard();
    // Both forms, so that a program reading either gets the text unchanged,
    // whatever code page it runs with.
    bool ok = Offer(CF_UNICODETEXT, unicode);
    ok = Offer(CF_TEXT, narrow) && ok;
    CloseClipboard();
    return ok;
}

bool CopySelectedRows(HWND list) {
    GrowingWideText text;
    int columns = ColumnCount(list);
    bool any = false;
    for (int row = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, -1, LVNI_SELECTED)); row >= 0;
         row = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, row, LVNI_SELECTED))) {
        for (int column = 0; column < columns; ++column) {
            if (column > 0) text.Append(L"\t");
            AppendCell(text, list, row, column);
        }
        text.Append(L"\r\n");
        any = true;
    }
    if (!any) return false;
    // The cells came from Shift_JIS texts, so each has its Shift_JIS form; a
    // character that somehow has none becomes the code page's default in the
    // CF_TEXT form alone, while CF_UNICODETEXT keeps it.
    int bytes = WideCharToMultiByte(932, 0, text.Text(), static_cast<int>(text.length), nullptr, 0, nullptr, nullptr);
    if (bytes < 0) bytes = 0;
    char* narrow = static_cast<char*>(DefaultAllocator.Allocate(static_cast<uint32_t>(bytes) + 1));
    if (bytes > 0) {
        WideCharToMultiByte(932, 0, text.Text(), static_cast<int>(text.length), narrow, bytes, nullptr, nullptr);
    }
    narrow[bytes] = '\0';
    bool ok = PutClipboardTexts(narrow, static_cast<uint32_t>(bytes), text.Text(), text.length);
    DefaultAllocator.Free(narrow);
    return ok;
}

void SelectAllRows(HWND list) {
    LVITEMW item;
    ZeroFill(&item, sizeof item);
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    // Index -1 is every row, also of an owner-data list.
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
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

void RestoreListFrame(HWND window, HWND list, const char* section, SIZE minimum,
                      const ProgramSettings* settings) {
    MoveToSavedPosition(window, section, settings);
    int w = static_cast<int>(WindowSettingInt(settings, section, INI_WIDTH, kNoPosition));
    int h = static_cast<int>(WindowSettingInt(settings, section, INI_HEIGHT, kNoPosition));
    // Sizes saved at another DPI keep the layout they had.
    int dpi = static_cast<int>(WindowDpi(window));
    int savedDpi = static_cast<int>(WindowSettingInt(settings, section, INI_DPI, 96));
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
        int width = static_cast<int>(WindowSettingInt(settings, section, key, kNoPosition));
        // A column dragged to nothing is kept so; a hand-made huge one is not.
        if (width != kNoPosition && width >= 0 && width <= 4000) {
            SendMessageW(list, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(MulDiv(width, dpi, savedDpi), 0));
        }
    }
}

void SaveListFrame(HWND window, HWND list, const char* section, const ProgramSettings* settings) {
    // A window closed while minimised or maximised keeps its normal frame.
    WINDOWPLACEMENT placement;
    ZeroFill(&placement, sizeof placement);
    placement.length = sizeof placement;
    RECT frame;
    GetWindowRect(window, &frame);
    if ((IsZoomed(window) || IsIconic(window)) && GetWindowPlacement(window, &placement)) {
        frame = placement.rcNormalPosition;
    }
    WriteWindowSettingInt(settings, section, INI_X, frame.left);
    WriteWindowSettingInt(settings, section, INI_Y, frame.top);
    WriteWindowSettingInt(settings, section, INI_WIDTH, frame.right - frame.left);
    WriteWindowSettingInt(settings, section, INI_HEIGHT, frame.bottom - frame.top);
    WriteWindowSettingInt(settings, section, INI_DPI, static_cast<int>(WindowDpi(window)));
    int columns = ColumnCount(list);
    for (int column = 0; column < columns; ++column) {
        char key[1000];
        ColumnKey(key, column);
        WriteWindowSettingInt(settings, section, key, static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0)));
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
