#include "ui/qib/clipboard_text.h"

#include "base/base.h"
#include "res/resource.h"
#include "ui/common/list_window.h"
#include "ui/qib/rate_list.h"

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
    int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < columnCount; ++c) {
            // The list holds UTF-16 made from Shift_JIS bytes; the fields are
            // padded by those bytes, as they always were.
            char cell[64];
            ReadCellBytes(list, row, c, cell, sizeof cell);
            AppendPadded(text, cell, columns[c]);
        }
        text.Append("\r\n");
    }
    SetClipboardText(text.data, text.length);
}

// Both forms, so that a reader asking for Unicode text gets the characters
// themselves, not the system code page's reading of the bytes.
bool SetClipboardText(const char* text, uint32_t length) { return PutClipboardText(text, length); }
