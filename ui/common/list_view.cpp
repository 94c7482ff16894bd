#include "ui/common/list_view.h"

#include <shlwapi.h>
#include <string.h>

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

namespace {

// How a list's scroll bars are drawn: where each lies, its arrows and thumb,
// and their states.
struct BarsLook {
    SCROLLBARINFO bars[2];  // vertical, horizontal
};

BarsLook LookOfBars(HWND list) {
    BarsLook look;
    ZeroFill(&look, sizeof look);
    const LONG objects[2] = {OBJID_VSCROLL, OBJID_HSCROLL};
    for (int i = 0; i < 2; ++i) {
        look.bars[i].cbSize = sizeof look.bars[i];
        GetScrollBarInfo(list, objects[i], &look.bars[i]);
    }
    return look;
}

// The top of a row in the list's client, also for a row past the last one
// (where the rows end, or the header's bottom without rows).
int TopOfRow(HWND list, HWND header, int row, int count) {
    RECT rect;
    if (count > 0) {
        rect.left = LVIR_BOUNDS;
        int at = row < count ? row : count - 1;
        if (SendMessageW(list, LVM_GETITEMRECT, at, reinterpret_cast<LPARAM>(&rect))) {
            return row < count ? rect.top : rect.bottom;
        }
    }
    if (!header || !GetWindowRect(header, &rect)) return 0;
    MapWindowPoints(nullptr, list, reinterpret_cast<POINT*>(&rect), 2);
    return rect.bottom;
}

// What waits to be painted in a window's client, which holding its drawing drops.
HRGN TakeWaitingPaint(HWND window) {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (region && window && GetUpdateRgn(window, region, FALSE) <= NULLREGION) {
        DeleteObject(region);
        region = nullptr;
    }
    return region;
}

void GiveBackWaitingPaint(HWND window, HRGN region) {
    if (!region) return;
    RedrawWindow(window, nullptr, region, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    DeleteObject(region);
}

}  // namespace

// A new count makes the list set its scroll bars again, and each set draws
// the bar at once, before the rows are painted anyway: about 30 ms a count
// under Wine, at every key of a search. Drawing is held off for the call with
// the window's own redraw switch: the list's WM_SETREDRAW would set the bars
// again when drawing comes back. That switch also drops what waited to be
// painted (the header's sort arrow among it), which is given back. Painting
// the frame with its scroll bars costs about as much as the rows, so it is
// painted only when a bar now looks otherwise; nor are rows painted again
// that show what they showed.
void SetListRowCount(HWND list, int count, int firstChanged) {
    if (!(GetWindowLongW(list, GWL_STYLE) & WS_VISIBLE)) {
        SendMessageW(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), 0);
        return;
    }
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    HRGN listWaiting = TakeWaitingPaint(list);
    HRGN headerWaiting = TakeWaitingPaint(header);
    BarsLook before = LookOfBars(list);
    RECT clientBefore;
    GetClientRect(list, &clientBefore);
    int topBefore = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
    DefWindowProcW(list, WM_SETREDRAW, FALSE, 0);
    // Rows that stay where they were need no new paint; the list would
    // otherwise ask for all of them.
    SendMessageW(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), LVSICF_NOINVALIDATEALL);
    DefWindowProcW(list, WM_SETREDRAW, TRUE, 0);
    BarsLook after = LookOfBars(list);
    RECT clientAfter;
    GetClientRect(list, &clientAfter);
    int topAfter = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
    if (topAfter != topBefore || !EqualRect(&clientBefore, &clientAfter)) {
        if (listWaiting) DeleteObject(listWaiting);
        if (headerWaiting) DeleteObject(headerWaiting);
        RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
        return;
    }
    GiveBackWaitingPaint(list, listWaiting);
    GiveBackWaitingPaint(header, headerWaiting);
    // A bar whose thumb moved is drawn again alone, which costs about half
    // of the whole frame with its border and the other bar.
    const int bars[2] = {SB_VERT, SB_HORZ};
    for (int i = 0; i < 2; ++i) {
        if (memcmp(&before.bars[i], &after.bars[i], sizeof before.bars[i]) == 0) continue;
        SCROLLINFO info;
        ZeroFill(&info, sizeof info);
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        if (GetScrollInfo(list, bars[i], &info)) SetScrollInfo(list, bars[i], &info, TRUE);
    }
    // From the row above the first changed one: Wine draws a row's text past
    // its bottom (a descender), so the rows are drawn again in the order a
    // whole repaint draws them. That row may lie under the header, which is
    // then drawn again over it.
    int first = firstChanged > topAfter ? firstChanged : topAfter;
    RECT changed = clientAfter;
    changed.top = first > 0 ? TopOfRow(list, header, first - 1, count) : TopOfRow(list, header, 0, count);
    if (changed.top < clientAfter.top) changed.top = clientAfter.top;
    if (changed.top < changed.bottom) RedrawWindow(list, &changed, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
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
