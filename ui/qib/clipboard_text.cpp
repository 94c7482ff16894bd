#include "ui/qib/clipboard_text.h"

#include "base/base.h"
#include "res/resource.h"

namespace {

// Lengths are bytes, so a Japanese character takes two places of the width.
// A text as wide as its field or wider is kept whole and shifts the rest of
// the line, so a long value is never cut.
void AppendPadded(OwnedString& line, const char* text, const ListColumn& column) {
    int width = column.width / 7;
    int length = lstrlenA(text);
    char spaces[64];
    int padding = length < width ? width - length : 0;
    if (padding > static_cast<int>(sizeof spaces) - 1) padding = sizeof spaces - 1;
    memset(spaces, ' ', padding);
    spaces[padding] = '\0';
    if (column.format == LVCFMT_LEFT) {
        line.Append(text).Append(spaces);
    } else {
        line.Append(spaces).Append(text);
    }
}

}  // namespace

void CopyListAsText(HWND window, const ListColumn* columns, int columnCount) {
    LocalString text;
    for (int c = 0; c < columnCount; ++c) AppendPadded(text, columns[c].title.Sjis(), columns[c]);
    text.Append("\r\n");
    HWND list = GetDlgItem(window, IDC_QIB_LIST);
    int rows = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < columnCount; ++c) {
            char cell[64] = "";
            LVITEMA item;
            ZeroFill(&item, sizeof item);
            item.iSubItem = c;
            item.pszText = cell;
            item.cchTextMax = sizeof cell;
            SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
            AppendPadded(text, cell, columns[c]);
        }
        text.Append("\r\n");
    }
    SetClipboardText(text.data, text.length);
}

bool SetClipboardText(const char* text, uint32_t length) {
    if (!OpenClipboard(nullptr)) return false;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, length + 1);
    char* bytes = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
    if (!bytes) {
        if (block) GlobalFree(block);
        CloseClipboard();
        return false;
    }
    memcpy(bytes, text, length + 1);
    GlobalUnlock(block);
    EmptyClipboard();
    // Once set, the block is the clipboard's; only a refused one is still ours.
    bool taken = SetClipboardData(CF_TEXT, block) != nullptr;
    if (!taken) GlobalFree(block);
    CloseClipboard();
    return taken;
}
