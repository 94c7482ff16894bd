#include "ui/common/list_view.h"

#include <shlwapi.h>

#include "base/base.h"
#include "ui/common/dialog_keys.h"
#include "ui/common/window_dpi.h"

namespace {

const COLORREF kShadedRowColour = RGB(208, 220, 208);
const COLORREF kPlainRowColour = RGB(255, 255, 255);

// The room a header needs around its text: the margins on both sides and
// the divider, at 96 DPI.
const int kHeaderPadding = 14;
// What a report cell leaves around its text, at 96 DPI.
const int kCellPadding = 12;

// The DPI a list's columns were last sized for.
const char kListDpiProperty[] = "lmbvListDpi";

bool EvenRow(const NMCUSTOMDRAW& row) { return row.dwItemSpec % 2 == 0; }

}  // namespace

int ListColumnWidth(HWND list, const ListColumn& column, UINT dpi) {
    int width = ScaleToDpi(column.width, dpi);
    WideRef title(column.title);
    int header = TextWidthIn(list, title.Get()) + ScaleToDpi(kHeaderPadding, dpi);
    return header > width ? header : width;
}

void SetUpList(HWND list, const ListColumn* columns, int count) {
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    UINT dpi = WindowDpi(list);
    SetPropA(list, kListDpiProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(dpi)));
    for (int i = 0; i < count; ++i) {
        WideRef title(columns[i].title);
        LVCOLUMNW column;
        ZeroFill(&column, sizeof column);
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        column.fmt = columns[i].format;
        column.cx = ListColumnWidth(list, columns[i], dpi);
        column.pszText = const_cast<wchar_t*>(title.Get());
        SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
}

void ListFollowsDpi(HWND list, UINT dpi) {
    UINT old = static_cast<UINT>(reinterpret_cast<UINT_PTR>(GetPropA(list, kListDpiProperty)));
    if (!old || !dpi || old == dpi) return;
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    int count = header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
    for (int i = 0; i < count; ++i) {
        int width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, i, 0));
        SendMessageW(list, LVM_SETCOLUMNWIDTH, i, MulDiv(width, static_cast<int>(dpi), static_cast<int>(old)));
    }
    SetPropA(list, kListDpiProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(dpi)));
}

void ShowColumnClickMenu(HWND list) {
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    int count = header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
    if (count <= 0) return;
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    for (int i = 0; i < count && i < 9; ++i) {
        wchar_t title[128] = L"";
        HDITEMW item;
        ZeroFill(&item, sizeof item);
        item.mask = HDI_TEXT;
        item.pszText = title;
        item.cchTextMax = sizeof title / sizeof title[0];
        SendMessageW(header, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
        wchar_t text[192];
        wnsprintfW(text, sizeof text / sizeof text[0], WideText(kTextSortByColumn), title, i + 1);
        AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(i + 1), text);
    }
    RECT row;
    int focused = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    row.left = LVIR_BOUNDS;
    bool placed = focused >= 0 && SendMessageW(list, LVM_GETITEMRECT, focused, reinterpret_cast<LPARAM>(&row)) != 0;
    UINT chosen = TrackMenuAtControl(menu, list, placed ? &row : nullptr);
    DestroyMenu(menu);
    if (chosen == 0) return;
    NMLISTVIEW click;
    ZeroFill(&click, sizeof click);
    click.hdr.hwndFrom = list;
    click.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list));
    click.hdr.code = LVN_COLUMNCLICK;
    click.iItem = -1;
    click.iSubItem = static_cast<int>(chosen) - 1;
    SendMessageW(GetParent(list), WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
}

// A new count makes the list set its scroll bars again, and each set draws
// the bar at once, before the rows are painted anyway: about 30 ms a count
// under Wine, at every key of a search, where painting the whole list once
// more costs about 15. Drawing is held off for the
// call with the window's own redraw switch: the list's WM_SETREDRAW would set
// the bars again when drawing comes back. That switch also drops what waited
// to be painted, the header's sort arrow among it, so all of the list is
// painted again afterwards.
void SetListRowCount(HWND list, int count) {
    if (!(GetWindowLongW(list, GWL_STYLE) & WS_VISIBLE)) {
        SendMessageW(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), 0);
        return;
    }
    DefWindowProcW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), 0);
    DefWindowProcW(list, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

void WidenColumnToHold(HWND list, int column, const char* text) {
    Utf16Text wide(text);
    int needed = static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(wide.Get()))) +
                 ScaleToWindow(list, kCellPadding);
    if (needed > SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0)) {
        SendMessageW(list, LVM_SETCOLUMNWIDTH, column, needed);
    }
}

void AppendListRow(HWND list, const char* text) {
    Utf16Text wide(text);
    LVITEMW item;
    ZeroFill(&item, sizeof item);
    item.iItem = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    // The row keeps the number it was appended as, so that it is found again
    // after a sort has moved it.
    item.mask = LVIF_PARAM;
    item.lParam = item.iItem;
    if (text) {
        item.mask |= LVIF_TEXT;
        item.pszText = const_cast<wchar_t*>(wide.Get());
    }
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

int ListRowOfNumber(HWND list, int number) {
    LVFINDINFOW find;
    ZeroFill(&find, sizeof find);
    find.flags = LVFI_PARAM;
    find.lParam = number;
    return static_cast<int>(SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
}

int ListRowNumber(HWND list, int row) {
    if (row < 0) return -1;
    LVITEMW item;
    ZeroFill(&item, sizeof item);
    item.mask = LVIF_PARAM;
    item.iItem = row;
    return SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) ? static_cast<int>(item.lParam) : -1;
}

void SetCellText(HWND list, int row, int column, const char* text) {
    Utf16Text wide(text);
    LVITEMW item;
    ZeroFill(&item, sizeof item);
    item.iSubItem = column;
    item.pszText = const_cast<wchar_t*>(wide.Get());
    SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

int ReadCellText(HWND list, int row, int column, wchar_t* text, int capacity) {
    text[0] = L'\0';
    LVITEMW item;
    ZeroFill(&item, sizeof item);
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = capacity;
    return static_cast<int>(SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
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
