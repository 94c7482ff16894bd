#include "ui/common/list_view.h"

#include "base/base.h"

namespace {

const COLORREF kShadedRowColour = RGB(208, 220, 208);
const COLORREF kPlainRowColour = RGB(255, 255, 255);

bool EvenRow(const NMCUSTOMDRAW& row) { return row.dwItemSpec % 2 == 0; }

}  // namespace

void SetUpList(HWND list, const ListColumn* columns, int count) {
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    for (int i = 0; i < count; ++i) {
        LVCOLUMNA column;
        ZeroFill(&column, sizeof column);
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        column.fmt = columns[i].format;
        column.cx = columns[i].width;
        column.pszText = const_cast<char*>(columns[i].title);
        SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
    }
}

void AppendListRow(HWND list, const char* text) {
    LVITEMA item;
    ZeroFill(&item, sizeof item);
    item.iItem = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    // The row keeps the number it was appended as, so that it is found again
    // after a sort has moved it.
    item.mask = LVIF_PARAM;
    item.lParam = item.iItem;
    if (text) {
        item.mask |= LVIF_TEXT;
        item.pszText = const_cast<char*>(text);
    }
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

int ListRowOfNumber(HWND list, int number) {
    LVFINDINFOA find;
    ZeroFill(&find, sizeof find);
    find.flags = LVFI_PARAM;
    find.lParam = number;
    return static_cast<int>(SendMessageA(list, LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
}

int ListRowNumber(HWND list, int row) {
    if (row < 0) return -1;
    LVITEMA item;
    ZeroFill(&item, sizeof item);
    item.mask = LVIF_PARAM;
    item.iItem = row;
    return SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) ? static_cast<int>(item.lParam) : -1;
}

void SetCellText(HWND list, int row, int column, const char* text) {
    LVITEMA item;
    ZeroFill(&item, sizeof item);
    item.iSubItem = column;
    item.pszText = const_cast<char*>(text);
    SendMessageA(list, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
}

LRESULT ShadeRows(NMLVCUSTOMDRAW* draw, bool (*shaded)(const NMCUSTOMDRAW& row)) {
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
        draw->clrTextBk = shaded(draw->nmcd) ? kShadedRowColour : kPlainRowColour;
        return CDRF_NOTIFYSUBITEMDRAW;
    default:
        return CDRF_DODEFAULT;
    }
}

LRESULT ShadeListRows(NMLVCUSTOMDRAW* draw) { return ShadeRows(draw, EvenRow); }
