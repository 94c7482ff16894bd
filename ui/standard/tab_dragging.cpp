// The tab control of the standard window: a click selects a tab at once and
// gives the control the focus, and dragging a tab with the left button moves
// it to another position. The window saves the resulting order when it is
// destroyed. The arrow keys select tabs too: button tabs would otherwise only
// move their focus mark.
#include <windows.h>
#include <commctrl.h>

#include "base/base.h"

#include "res/resource.h"
#include "ui/standard/standard_window.h"

namespace {

const int kTabsPerLine = 8;

int TabAt(HWND tabs, LPARAM point) {
    TCHITTESTINFO hit;
    hit.pt.x = static_cast<short>(LOWORD(point));
    hit.pt.y = static_cast<short>(HIWORD(point));
    hit.flags = 0;
    return static_cast<int>(SendMessageW(tabs, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

// TCM_SETCURSEL announces nothing, so the window is told as the control would.
void SelectTab(HWND tabs, int position) {
    TabCtrl_SetCurSel(tabs, position);
    NMHDR header;
    header.hwndFrom = tabs;
    header.idFrom = IDC_TABS;
    header.code = static_cast<UINT>(TCN_SELCHANGE);
    SendMessageW(GetParent(tabs), WM_NOTIFY, IDC_TABS, reinterpret_cast<LPARAM>(&header));
}

void MoveTab(HWND tabs, int from, int to) {
    wchar_t text[64];
    TCITEMW item;
    ZeroFill(&item, sizeof item);
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = text;
    item.cchTextMax = sizeof text / sizeof text[0];
    text[0] = L'\0';
    SendMessageW(tabs, TCM_GETITEMW, from, reinterpret_cast<LPARAM>(&item));
    item.pszText = text;
    TabCtrl_DeleteItem(tabs, from);
    SendMessageW(tabs, TCM_INSERTITEMW, to, reinterpret_cast<LPARAM>(&item));
}

void OnMouseMove(HWND tabs, TabDrag& drag, WPARAM keys, LPARAM point) {
    // Only the left button, without Shift, Ctrl or another button, drags.
    if (keys != MK_LBUTTON) return;
    int position = TabAt(tabs, point);
    if (!drag.active) {
        if (position < 0) return;
        drag.keptCursor = SetCursor(LoadCursorA(nullptr, IDC_HAND));
        drag.active = true;
        drag.source = position;
        SelectTab(tabs, position);
        SetCapture(tabs);
        return;
    }
    if (position < 0) {
        SetCursor(LoadCursorA(nullptr, IDC_NO));
        return;
    }
    SetCursor(LoadCursorA(nullptr, IDC_HAND));
    if (position != drag.source) {
        MoveTab(tabs, drag.source, position);
        drag.source = position;
    }
}

void OnButtonUp(TabDrag& drag) {
    if (!drag.active) return;
    ReleaseCapture();
    SetCursor(drag.keptCursor);
    drag.keptCursor = nullptr;
    drag.active = false;
}

// Left and right step one tab; up and down one line of eight, staying in
// the same column; Home and End go to the ends.
bool OnKeyDown(HWND tabs, WPARAM key) {
    int count = TabCtrl_GetItemCount(tabs);
    int current = TabCtrl_GetCurSel(tabs);
    if (count <= 0) return false;
    int target;
    switch (key) {
    case VK_LEFT: target = current - 1; break;
    case VK_RIGHT: target = current + 1; break;
    case VK_UP: target = current - kTabsPerLine; break;
    case VK_DOWN: target = current + kTabsPerLine; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = count - 1; break;
    default: return false;
    }
    if (target < 0 || target >= count) return true;
    if (target != current) SelectTab(tabs, target);
    return true;
}

// The tabs' state is their window's, fetched once per message.
LRESULT CALLBACK TabProc(HWND tabs, UINT message, WPARAM wParam, LPARAM lParam) {
    StandardWindowState* state = StandardWindowOf(GetParent(tabs));
    if (!state || !state->previousTabProc) return DefWindowProcW(tabs, message, wParam, lParam);
    WNDPROC previous = state->previousTabProc;
    switch (message) {
    case WM_LBUTTONDOWN: {
        int position = TabAt(tabs, lParam);
        if (position < 0) return CallWindowProcW(previous, tabs, message, wParam, lParam);
        SetFocus(tabs);
        SelectTab(tabs, position);
        return 0;
    }
    case WM_KEYDOWN:
        if (OnKeyDown(tabs, wParam)) return 0;
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(tabs, state->drag, wParam, lParam);
        return 0;
    case WM_LBUTTONUP:
        OnButtonUp(state->drag);
        CallWindowProcW(previous, tabs, message, wParam, lParam);
        return 0;
    }
    return CallWindowProcW(previous, tabs, message, wParam, lParam);
}

}  // namespace

void StepTab(HWND tabs, int step) {
    int count = TabCtrl_GetItemCount(tabs);
    if (count <= 0) return;
    int current = TabCtrl_GetCurSel(tabs);
    SelectTab(tabs, ((current + step) % count + count) % count);
}

void InstallTabDragging(HWND dialog, StandardWindowState& state) {
    HWND tabs = GetDlgItem(dialog, IDC_TABS);
    state.previousTabProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(tabs, GWLP_WNDPROC));
    SetWindowLongPtrW(tabs, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TabProc));
}

void RemoveTabDragging(HWND dialog, StandardWindowState& state) {
    if (!state.previousTabProc) return;
    SetWindowLongPtrW(GetDlgItem(dialog, IDC_TABS), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(state.previousTabProc));
    state.previousTabProc = nullptr;
    state.drag.active = false;
}
