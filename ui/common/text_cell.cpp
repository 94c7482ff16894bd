#include "ui/common/text_cell.h"

#include <uxtheme.h>
#include <windowsx.h>
#include <vssym32.h>

#include <new>

#include "base/base.h"
#include "base/program_instance.h"
#include "base/sjis_text.h"
#include "base/texts.h"
#include "ui/common/dialog_keys.h"
#include "ui/common/list_window.h"

const wchar_t kTextCellClass[] = L"LumbrevalTextCell";

namespace {

// Longer than any count or rate; a longer text is cut.
const int kTextCapacity = 64;

enum class CellKind { kEdit, kStatic };

struct TextCell {
    CellKind kind;
    wchar_t text[kTextCapacity];
    int length;
    HFONT font;
    UINT align;  // DT_LEFT, DT_CENTER or DT_RIGHT
    // The edit's formatting rectangle inside its client area, so the text
    // stands where the edit put it.
    RECT inset;
    // The visual style's edit frame, drawn over the client edge as the
    // common controls' edit draws it; null: the plain client edge.
    HTHEME theme;
    bool focused;
    // The whole text selected, as an edit selects it when Tab brings the
    // focus (EM_SETSEL 0, -1); a cell has no selection of a part.
    bool selected;
    // WM_SETREDRAW FALSE: texts are kept without asking for a paint.
    bool held;
};

ATOM CellClass;

TextCell* CellOf(HWND window) { return reinterpret_cast<TextCell*>(GetWindowLongPtrW(window, 0)); }

bool SameText(const TextCell& cell, const wchar_t* text) {
    int i = 0;
    for (; i < cell.length; ++i) {
        if (cell.text[i] != text[i]) return false;
    }
    return text[i] == L'\0';
}

void Store(TextCell& cell, const wchar_t* text) {
    int length = 0;
    while (text[length] && length < kTextCapacity - 1) {
        cell.text[length] = text[length];
        ++length;
    }
    cell.text[length] = L'\0';
    cell.length = length;
}

LRESULT SetText(HWND window, TextCell& cell, const wchar_t* text) {
    if (!text) text = L"";
    if (SameText(cell, text)) return TRUE;
    Store(cell, text);
    // Drawn at the next paint rather than now; a held cell is drawn by
    // whoever held it.
    if (!cell.held) InvalidateRect(window, nullptr, FALSE);
    return TRUE;
}

LRESULT GetText(const TextCell& cell, WPARAM capacity, wchar_t* out) {
    if (!out || capacity == 0) return 0;
    int length = cell.length < static_cast<int>(capacity) - 1 ? cell.length : static_cast<int>(capacity) - 1;
    for (int i = 0; i < length; ++i) out[i] = cell.text[i];
    out[length] = L'\0';
    return length;
}

// An editable edit asks for WM_CTLCOLOREDIT, a read-only or disabled one and
// a static for WM_CTLCOLORSTATIC; the dialog's answer gives the brush and
// sets the text colours in the DC.
HBRUSH ColoursOf(HWND window, const TextCell& cell, HDC dc) {
    bool editable = cell.kind == CellKind::kEdit && !(GetWindowLongW(window, GWL_STYLE) & ES_READONLY) &&
                    IsWindowEnabled(window);
    UINT message = editable ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC;
    HWND parent = GetParent(window);
    HBRUSH brush = parent ? reinterpret_cast<HBRUSH>(SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc),
                                                                  reinterpret_cast<LPARAM>(window)))
                          : nullptr;
    if (brush) return brush;
    return reinterpret_cast<HBRUSH>(DefWindowProcW(window, message, reinterpret_cast<WPARAM>(dc),
                                                   reinterpret_cast<LPARAM>(window)));
}

// The cell's client area at client, in the DC's coordinates.
void Draw(HWND window, const TextCell& cell, HDC dc, const RECT& client) {
    HGDIOBJ kept = cell.font ? SelectObject(dc, cell.font) : nullptr;
    HBRUSH brush = ColoursOf(window, cell, dc);
    if (!brush) brush = GetSysColorBrush(COLOR_3DFACE);
    FillRect(dc, &client, brush);
    if (!IsWindowEnabled(window)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    RECT room = {client.left + cell.inset.left, client.top + cell.inset.top, client.right - cell.inset.right,
                 client.bottom - cell.inset.bottom};
    UINT align = cell.align;
    // An edit too narrow for its text shows the text's start, as if aligned left.
    if (cell.kind == CellKind::kEdit && align != DT_LEFT) {
        SIZE size = {0, 0};
        GetTextExtentPoint32W(dc, cell.text, cell.length, &size);
        if (size.cx > room.right - room.left) align = DT_LEFT;
    }
    UINT format = align | DT_NOPREFIX | DT_SINGLELINE;
    // A focused edit shows its selection in the highlight colours, behind
    // the text alone; an edit without the focus hides it.
    if (cell.selected && cell.focused && cell.length > 0) {
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    DrawTextW(dc, cell.text, cell.length, &room, format);
    if (kept) SelectObject(dc, kept);
}

void Paint(HWND window, const TextCell& cell) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (!dc) return;
    RECT client;
    GetClientRect(window, &client);
    Draw(window, cell, dc, client);
    EndPaint(window, &paint);
}

// The caret an edit shows where its text ends, right-aligned or not.
void PlaceCaret(HWND window, const TextCell& cell) {
    HDC dc = GetDC(window);
    if (!dc) return;
    HGDIOBJ kept = cell.font ? SelectObject(dc, cell.font) : nullptr;
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    SIZE size = {0, 0};
    GetTextExtentPoint32W(dc, cell.text, cell.length, &size);
    if (kept) SelectObject(dc, kept);
    ReleaseDC(window, dc);
    RECT client;
    GetClientRect(window, &client);
    int x = client.left + cell.inset.left + size.cx;
    if (cell.align == DT_RIGHT) x = client.right - cell.inset.right;
    if (cell.align == DT_CENTER) x = (client.left + cell.inset.left + client.right - cell.inset.right + size.cx) / 2;
    CreateCaret(window, nullptr, 1, metrics.tmHeight);
    SetCaretPos(x, client.top + cell.inset.top);
    ::ShowCaret(window);
}

void OpenTheme(HWND window, TextCell& cell) {
    if (cell.theme) CloseThemeData(cell.theme);
    cell.theme = nullptr;
    if (cell.kind == CellKind::kEdit && (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)) {
        cell.theme = OpenThemeData(window, L"Edit");
    }
}

// The frame as the edit's state shows it, within the client edge; the rest
// of the non-client area is the system's.
void PaintFrame(HWND window, const TextCell& cell, HRGN region) {
    HRGN clip = region;
    if (cell.theme) {
        int state = ETS_NORMAL;
        if (!IsWindowEnabled(window)) {
            state = ETS_DISABLED;
        } else if (GetWindowLongW(window, GWL_STYLE) & ES_READONLY) {
            state = ETS_READONLY;
        } else if (cell.focused) {
            state = ETS_FOCUSED;
        }
        RECT r;
        GetWindowRect(window, &r);
        int edgeX = GetSystemMetrics(SM_CXEDGE), edgeY = GetSystemMetrics(SM_CYEDGE);
        clip = CreateRectRgn(r.left + edgeX, r.top + edgeY, r.right - edgeX, r.bottom - edgeY);
        if (region != reinterpret_cast<HRGN>(1)) CombineRgn(clip, clip, region, RGN_AND);
        OffsetRect(&r, -r.left, -r.top);
        HDC dc = GetDCEx(window, region, DCX_WINDOW | DCX_INTERSECTRGN);
        if (dc) {
            if (IsThemeBackgroundPartiallyTransparent(cell.theme, EP_EDITTEXT, state)) {
                DrawThemeParentBackground(window, dc, &r);
            }
            DrawThemeBackground(cell.theme, dc, EP_EDITTEXT, state, &r, nullptr);
            ReleaseDC(window, dc);
        }
    }
    DefWindowProcW(window, WM_NCPAINT, reinterpret_cast<WPARAM>(clip), 0);
    if (clip != region) DeleteObject(clip);
}

LRESULT SetReadOnly(HWND window, bool readOnly) {
    LONG style = GetWindowLongW(window, GWL_STYLE);
    LONG wanted = readOnly ? style | ES_READONLY : style & ~ES_READONLY;
    if (wanted != style) {
        SetWindowLongW(window, GWL_STYLE, wanted);
        // The frame shows the read-only state too.
        RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    }
    return TRUE;
}

void Select(HWND window, TextCell& cell, bool selected) {
    if (cell.selected == selected) return;
    cell.selected = selected;
    InvalidateRect(window, nullptr, FALSE);
}

// EM_SETSEL: any range of the text selects all of it, an empty one or a
// start of -1 none.
LRESULT SetSelection(HWND window, TextCell& cell, WPARAM start, LPARAM end) {
    int from = static_cast<int>(start), to = static_cast<int>(end);
    Select(window, cell, from != -1 && from != to && cell.length > 0);
    return 0;
}

// EM_GETSEL: the selection's start and end, the caret at the text's end when
// nothing is selected.
LRESULT GetSelection(const TextCell& cell, WPARAM start, LPARAM end) {
    DWORD from = cell.selected ? 0 : static_cast<DWORD>(cell.length);
    DWORD to = static_cast<DWORD>(cell.length);
    if (start) *reinterpret_cast<DWORD*>(start) = from;
    if (end) *reinterpret_cast<DWORD*>(end) = to;
    return MAKELONG(from, to);
}

// WM_COPY: the selection on the clipboard as Unicode and as Shift_JIS, as
// every list of the program copies; nothing selected copies nothing, as in
// an edit.
LRESULT Copy(const TextCell& cell) {
    if (!cell.selected || cell.length == 0) return 0;
    LocalString sjis;
    if (!SjisFromUtf16(cell.text, cell.length, &sjis)) return 0;
    PutClipboardTexts(sjis.data, sjis.length, cell.text, static_cast<uint32_t>(cell.length));
    return 0;
}

// The keys an edit copies and selects by.
bool OnKey(HWND window, TextCell& cell, WPARAM key) {
    bool control = GetKeyState(VK_CONTROL) < 0;
    if (!control || GetKeyState(VK_MENU) < 0) return false;
    if (key == 'C' || key == VK_INSERT) {
        Copy(cell);
        return true;
    }
    if (key == 'A') {
        Select(window, cell, cell.length > 0);
        return true;
    }
    return false;
}

enum CellMenuCommand : UINT { kMenuCopy = 1, kMenuSelectAll };

// An edit's own menu, with the items a read-only text can do; at the mouse,
// or at the cell for the keyboard (a position of -1, -1).
void ShowMenu(HWND window, TextCell& cell, LPARAM position) {
    if (GetFocus() != window) SetFocus(window);
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    AppendMenuW(menu, MF_STRING | (cell.selected && cell.length > 0 ? MF_ENABLED : MF_GRAYED), kMenuCopy,
                WideText(kTextCellCopy));
    AppendMenuW(menu, MF_STRING | (!cell.selected && cell.length > 0 ? MF_ENABLED : MF_GRAYED), kMenuSelectAll,
                WideText(kTextCellSelectAll));
    UINT chosen = 0;
    if (position == -1) {
        chosen = TrackMenuAtControl(menu, window, nullptr);
    } else {
        chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_NONOTIFY |
                                                            TPM_RIGHTBUTTON,
                                                  GET_X_LPARAM(position), GET_Y_LPARAM(position), 0, window, nullptr));
    }
    DestroyMenu(menu);
    // The cell may be gone once the menu's loop has ended.
    if (!IsWindow(window)) return;
    if (chosen == kMenuCopy) Copy(cell);
    if (chosen == kMenuSelectAll) Select(window, cell, true);
}

LRESULT CALLBACK TextCellProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const CREATESTRUCTW* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        void* block = HeapNew(sizeof(TextCell));
        if (!block || !create->lpCreateParams) return FALSE;
        TextCell* cell = new (block) TextCell(*static_cast<const TextCell*>(create->lpCreateParams));
        SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(cell));
        OpenTheme(window, *cell);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    TextCell* cell = CellOf(window);
    if (!cell) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_NCDESTROY:
        SetWindowLongPtrW(window, 0, 0);
        if (cell->theme) CloseThemeData(cell->theme);
        cell->~TextCell();
        HeapDelete(cell);
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_SETTEXT:
        return SetText(window, *cell, reinterpret_cast<const wchar_t*>(lParam));
    case WM_GETTEXT:
        return GetText(*cell, wParam, reinterpret_cast<wchar_t*>(lParam));
    case WM_GETTEXTLENGTH:
        return cell->length;
    case WM_SETFONT:
        cell->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(cell->font);
    case WM_ERASEBKGND:
        return 1;  // the paint fills the whole cell
    case WM_PAINT:
        Paint(window, *cell);
        return 0;
    case WM_PRINTCLIENT: {
        RECT client;
        GetClientRect(window, &client);
        Draw(window, *cell, reinterpret_cast<HDC>(wParam), client);
        return 0;
    }
    case WM_SETREDRAW:
        // Kept here: the system's own handling would hide and show the window.
        cell->held = wParam == FALSE;
        return 0;
    case WM_ENABLE:
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    }
    if (cell->kind == CellKind::kStatic) {
        // A static without SS_NOTIFY is not there for the mouse.
        if (message == WM_NCHITTEST) return HTTRANSPARENT;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    switch (message) {
    case WM_GETDLGCODE:
        // As an edit: the arrows and typed characters stay in the cell
        // rather than moving the focus or choosing another control.
        // DLGC_HASSETSEL: the dialog manager selects the text when Tab
        // brings the focus, so that Ctrl+C copies it.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
    case WM_LBUTTONDOWN:
        // A click puts the caret in the text and drops the selection.
        Select(window, *cell, false);
        SetFocus(window);
        return 0;
    case WM_KEYDOWN:
        if (OnKey(window, *cell, wParam)) return 0;
        break;
    case WM_COPY:
        return Copy(*cell);
    case EM_SETSEL:
        return SetSelection(window, *cell, wParam, lParam);
    case EM_GETSEL:
        return GetSelection(*cell, wParam, lParam);
    case WM_CONTEXTMENU:
        ShowMenu(window, *cell, lParam);
        return 0;
    case WM_SETFOCUS:
        cell->focused = true;
        PlaceCaret(window, *cell);
        if (cell->selected) InvalidateRect(window, nullptr, FALSE);
        if (cell->theme) RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
        return 0;
    case WM_KILLFOCUS:
        cell->focused = false;
        DestroyCaret();
        if (cell->selected) InvalidateRect(window, nullptr, FALSE);
        if (cell->theme) RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
        return 0;
    case EM_SETREADONLY:
        return SetReadOnly(window, wParam != 0);
    case WM_NCPAINT:
        PaintFrame(window, *cell, reinterpret_cast<HRGN>(wParam));
        return 0;
    case WM_THEMECHANGED:
        OpenTheme(window, *cell);
        RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
        return 0;
    case EM_GETMARGINS:
        return MAKELONG(cell->inset.left, cell->inset.right);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterTextCell() {
    WNDCLASSW windowClass;
    ZeroFill(&windowClass, sizeof windowClass);
    if (CellClass) return true;
    // Double-clicks: the standard window's count cells correct on them.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = TextCellProc;
    windowClass.cbWndExtra = sizeof(TextCell*);
    windowClass.hInstance = ProgramInstance();
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = kTextCellClass;
    CellClass = RegisterClassW(&windowClass);
    return CellClass != 0;
}

UINT AlignmentOf(CellKind kind, LONG style) {
    if (kind == CellKind::kEdit) {
        if (style & ES_RIGHT) return DT_RIGHT;
        if (style & ES_CENTER) return DT_CENTER;
        return DT_LEFT;
    }
    switch (style & SS_TYPEMASK) {
    case SS_CENTER: return DT_CENTER;
    case SS_RIGHT: return DT_RIGHT;
    default: return DT_LEFT;
    }
}

}  // namespace

bool IsTextCell(HWND window) {
    return window && CellClass && static_cast<ATOM>(GetClassLongW(window, GCW_ATOM)) == CellClass;
}

void PaintTextCells(HWND window, const HWND* cells, int count) {
    if (count <= 0) return;
    // A hidden window paints them when it is shown; so does one whose DC
    // cannot be had.
    HDC dc = IsWindowVisible(window) ? GetDC(window) : nullptr;
    if (!dc) {
        for (int i = 0; i < count; ++i) InvalidateRect(cells[i], nullptr, FALSE);
        return;
    }
    // The caret is drawn over the text: kept off while the text changes under it.
    HWND focus = GetFocus();
    bool caretHidden = false;
    for (int i = 0; i < count && !caretHidden; ++i) caretHidden = cells[i] == focus && HideCaret(focus);
    for (int i = 0; i < count; ++i) {
        if (!IsWindowVisible(cells[i])) continue;
        POINT origin = {0, 0};
        MapWindowPoints(cells[i], window, &origin, 1);
        RECT client;
        GetClientRect(cells[i], &client);
        int saved = SaveDC(dc);
        IntersectClipRect(dc, origin.x, origin.y, origin.x + client.right, origin.y + client.bottom);
        SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
        SendMessageW(cells[i], WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        RestoreDC(dc, saved);
    }
    if (caretHidden) ::ShowCaret(focus);
    ReleaseDC(window, dc);
}

bool ReplaceWithTextCell(HWND dialog, int id) {
    HWND old = GetDlgItem(dialog, id);
    if (!old || !RegisterTextCell()) return false;
    wchar_t className[16] = L"";
    GetClassNameW(old, className, 16);
    TextCell cell;
    ZeroFill(&cell, sizeof cell);
    if (lstrcmpiW(className, L"Edit") == 0) {
        cell.kind = CellKind::kEdit;
    } else if (lstrcmpiW(className, L"Static") == 0) {
        cell.kind = CellKind::kStatic;
    } else {
        return false;
    }
    LONG style = GetWindowLongW(old, GWL_STYLE);
    LONG exStyle = GetWindowLongW(old, GWL_EXSTYLE);
    cell.length = GetWindowTextW(old, cell.text, kTextCapacity);
    cell.font = reinterpret_cast<HFONT>(SendMessageW(old, WM_GETFONT, 0, 0));
    cell.align = AlignmentOf(cell.kind, style);
    if (cell.kind == CellKind::kEdit) {
        RECT client, format;
        GetClientRect(old, &client);
        SendMessageW(old, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        cell.inset = {format.left - client.left, format.top - client.top, client.right - format.right, 0};
    }
    RECT place;
    GetWindowRect(old, &place);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    HWND made = CreateWindowExW(exStyle, kTextCellClass, nullptr, style, place.left, place.top,
                                place.right - place.left, place.bottom - place.top, dialog,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ProgramInstance(), &cell);
    if (!made) return false;
    // Right after the control it replaces, so the tab order stays.
    SetWindowPos(made, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    DestroyWindow(old);
    return true;
}
