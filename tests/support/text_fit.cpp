/*
 * Looks for controls whose text does not fit and for controls that overlap. FitProblems walks the
 * window's visible direct children, picks a check by window class, and lets it measure the text in
 * the control's own font against the client area or, for lists and tabs, the column or tab. The
 * checks append readable lines to one shared vector, and the overlap check then compares the
 * children in pairs. An empty result means that none of these checks found anything.
 */
#include "tests/support/text_fit.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>

#include "ui/common/text_cell.h"

namespace testing_support {

namespace {

std::string ClassOf(HWND window) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

// Identifies a control in a problem line by class, control ID and text, as in Button 1 "OK". Text
// beyond 63 bytes is cut, which affects the report and not the measuring.
std::string Name(HWND control) {
    char text[64] = "";
    GetWindowTextA(control, text, sizeof text);
    char line[200];
    snprintf(line, sizeof line, "%s %d \"%s\"", ClassOf(control).c_str(), GetDlgCtrlID(control), text);
    return line;
}

std::string Text(HWND control) {
    int length = GetWindowTextLengthA(control);
    // The extra byte is room for the terminator that GetWindowTextA writes; the resize takes it
    // off again.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowTextA(control, &text[0], length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

// The text as drawn: "&&" is one ampersand, a single one marks an access key.
std::string WithoutPrefix(const std::string& text) {
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') shown += '&';
            ++i;
            // An ampersand at the very end has nothing to mark and is dropped.
            if (i >= text.size()) break;
        }
        // Shift_JIS lead bytes carry their trail byte along.
        unsigned char c = static_cast<unsigned char>(text[i]);
        shown += text[i];
        // A trail byte may itself lie in the lead byte ranges. Read on its own it would pass for a
        // lead byte and pull the next character along unexamined, even an ampersand.
        if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < text.size()) shown += text[++i];
    }
    return shown;
}

// Turns a length given for 96 dpi into pixels at the window's resolution, rounded to the nearest:
// 13 becomes 16 at 120 dpi, from 16.25.
int Scale(HWND window, int length96) {
    HDC dc = GetDC(window);
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(window, dc);
    return MulDiv(length96, dpi, 96);
}

// A DC of the control with its font selected.
class ControlDc {
public:
    explicit ControlDc(HWND control) : control_(control), dc_(GetDC(control)) {
        HFONT font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
        // A control that was given no font answers WM_GETFONT with null and draws in the system
        // font, so that one is measured.
        kept_ = SelectObject(dc_, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    }
    ~ControlDc() {
        // The former font goes back in before the DC is released, so that the control's font is
        // not left selected.
        SelectObject(dc_, kept_);
        ReleaseDC(control_, dc_);
    }
    SIZE Extent(const std::string& text) const {
        SIZE size = {0, 0};
        GetTextExtentPoint32A(dc_, text.c_str(), static_cast<int>(text.size()), &size);
        return size;
    }
    int LineHeight() const {
        TEXTMETRICA metrics = {};
        GetTextMetricsA(dc_, &metrics);
        return metrics.tmHeight;
    }
    // The rectangle word-wrapped text takes in the given width.
    RECT Wrapped(const std::string& text, int width, UINT format) const {
        // DT_CALCRECT draws nothing and only adjusts the rectangle. With word breaking the bottom
        // grows to hold the lines, and the right edge moves out only when a single word is wider
        // than the given width. CheckStatic relies on both edges.
        RECT r = {0, 0, width, 0};
        DrawTextA(dc_, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | format);
        return r;
    }

private:
    HWND control_;
    HDC dc_;
    HGDIOBJ kept_;
};

// A client rectangle starts at 0,0, so callers read right and bottom as width and height.
RECT Client(HWND control) {
    RECT r;
    GetClientRect(control, &r);
    return r;
}

void Report(std::vector<std::string>& problems, HWND control, const char* what, int needed, int room) {
    char line[300];
    snprintf(line, sizeof line, "%s: %s needs %d px, has %d", Name(control).c_str(), what, needed, room);
    problems.push_back(line);
}

void CheckStatic(HWND control, std::vector<std::string>& problems) {
    LONG style = GetWindowLongA(control, GWL_STYLE);
    LONG kind = style & SS_TYPEMASK;
    // The other static kinds, such as icons, bitmaps and frames, are not measured as text.
    if (kind != SS_LEFT && kind != SS_CENTER && kind != SS_RIGHT && kind != SS_LEFTNOWORDWRAP) return;
    std::string text = Text(control);
    if (text.empty()) return;
    // With SS_NOPREFIX the control draws ampersands as they stand, so they must stay in the
    // measured text.
    if (!(style & SS_NOPREFIX)) text = WithoutPrefix(text);
    ControlDc dc(control);
    RECT room = Client(control);
    if (kind == SS_LEFTNOWORDWRAP) {
        SIZE size = dc.Extent(text);
        if (size.cx > room.right) Report(problems, control, "its line", size.cx, room.right);
        if (dc.LineHeight() > room.bottom) Report(problems, control, "a line's height", dc.LineHeight(), room.bottom);
        return;
    }
    // Access key marks were dealt with above; without DT_NOPREFIX DrawTextA would interpret
    // ampersands a second time.
    RECT wrapped = dc.Wrapped(text, room.right, DT_WORDBREAK | DT_NOPREFIX);
    if (wrapped.right > room.right) Report(problems, control, "its longest word", wrapped.right, room.right);
    if (wrapped.bottom > room.bottom) Report(problems, control, "its lines' height", wrapped.bottom, room.bottom);
}

void CheckButton(HWND control, std::vector<std::string>& problems) {
    LONG style = GetWindowLongA(control, GWL_STYLE);
    LONG kind = style & BS_TYPEMASK;
    std::string text = WithoutPrefix(Text(control));
    // An owner-drawn button is painted by its owner, so its window text says nothing about the
    // room it needs.
    if (text.empty() || kind == BS_OWNERDRAW) return;
    ControlDc dc(control);
    RECT room = Client(control);
    SIZE size = dc.Extent(text);
    int available = room.right;
    // At 96 dpi a client width of 100 leaves 83 px for the text of a check box or radio button, 84
    // for a group box and 92 for a push button.
    switch (kind) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE:
        // The box and the gap before the text.
        available -= Scale(control, 13) + Scale(control, 4);
        break;
    case BS_GROUPBOX:
        available -= Scale(control, 16);
        break;
    default:
        // The button's edges and the focus frame inside them.
        available -= Scale(control, 8);
        if (dc.LineHeight() > room.bottom - Scale(control, 2)) {
            Report(problems, control, "a line's height", dc.LineHeight(), room.bottom);
        }
        break;
    }
    if (size.cx > available) Report(problems, control, "its text", size.cx, available);
}

void CheckEdit(HWND control, std::vector<std::string>& problems) {
    std::string text = Text(control);
    if (text.empty()) return;
    ControlDc dc(control);
    RECT room = Client(control);
    DWORD margins = static_cast<DWORD>(SendMessageA(control, EM_GETMARGINS, 0, 0));
    // EM_GETMARGINS packs the left margin in the low word and the right one in the high word: a
    // width of 100 with margins of 3 and 3 leaves 94.
    int available = room.right - LOWORD(margins) - HIWORD(margins);
    SIZE size = dc.Extent(text);
    if (size.cx > available) Report(problems, control, "its text", size.cx, available);
    if (dc.LineHeight() > room.bottom) Report(problems, control, "a line's height", dc.LineHeight(), room.bottom);
}

void CheckCombo(HWND control, std::vector<std::string>& problems) {
    int count = static_cast<int>(SendMessageA(control, CB_GETCOUNT, 0, 0));
    ControlDc dc(control);
    RECT room = Client(control);
    // The drop-down arrow is taken to be as wide as a vertical scroll bar. The items are measured
    // rather than the current selection, since a user may choose any of them.
    int available = room.right - GetSystemMetrics(SM_CXVSCROLL) - Scale(control, 4);
    for (int i = 0; i < count; ++i) {
        char text[256] = "";
        // CB_GETLBTEXT takes no buffer size, so the length is asked first. An item of 255 bytes
        // just fits with its terminator; longer ones are skipped.
        if (SendMessageA(control, CB_GETLBTEXTLEN, i, 0) >= static_cast<LRESULT>(sizeof text)) continue;
        SendMessageA(control, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        SIZE size = dc.Extent(text);
        if (size.cx > available) Report(problems, control, (std::string("item ") + text).c_str(), size.cx, available);
    }
}

// The message carries the row in wParam and the column in iSubItem. At most 511 bytes of the cell
// come back.
std::string CellText(HWND list, int row, int column) {
    char text[512] = "";
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
    return text;
}

void CheckList(HWND list, const FitOptions& options, std::vector<std::string>& problems) {
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    // Without a header there are no columns to go through, so nothing is reported for the list.
    int columns = header ? static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
    // Caps the work on long lists: rows past options.listRows are not measured.
    int rows = std::min(options.listRows, static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)));
    // The margins a report cell leaves around its text, and the header's.
    int cellPadding = Scale(list, 12);
    int headerPadding = Scale(list, 12);
    ControlDc headerDc(header);
    for (int c = 0; c < columns; ++c) {
        int width = static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, c, 0));
        char title[128] = "";
        HDITEMA item = {};
        item.mask = HDI_TEXT;
        item.pszText = title;
        item.cchTextMax = sizeof title;
        SendMessageA(header, HDM_GETITEMA, c, reinterpret_cast<LPARAM>(&item));
        int needed = headerDc.Extent(title).cx + headerPadding;
        char what[200];
        snprintf(what, sizeof what, "column %d's header \"%s\"", c, title);
        if (needed > width) Report(problems, list, what, needed, width);
        // Columns allowed to end in an ellipsis skip the cell check only; their headers have
        // already been checked and must fit in full.
        if (std::find(options.ellipsisColumns.begin(), options.ellipsisColumns.end(), c) !=
            options.ellipsisColumns.end()) {
            continue;
        }
        int widest = 0;
        std::string widestText;
        for (int r = 0; r < rows; ++r) {
            std::string text = CellText(list, r, c);
            // This measures in the list's own font and returns the bare text width, which is why
            // the padding is added before the comparison below.
            int w = static_cast<int>(SendMessageA(list, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(text.c_str())));
            if (w > widest) {
                widest = w;
                widestText = text;
            }
        }
        snprintf(what, sizeof what, "column %d's cell \"%s\"", c, widestText.c_str());
        // Only the widest cell is reported, so a column gives at most one line for its cells. At
        // 96 dpi a widest text of 90 px needs a column of 102. A column of empty cells reports
        // nothing.
        if (widest > 0 && widest + cellPadding > width) Report(problems, list, what, widest + cellPadding, width);
    }
}

void CheckTabs(HWND tabs, std::vector<std::string>& problems) {
    ControlDc dc(tabs);
    int count = TabCtrl_GetItemCount(tabs);
    for (int i = 0; i < count; ++i) {
        char text[64] = "";
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(tabs, TCM_GETITEMA, i, reinterpret_cast<LPARAM>(&item));
        RECT r;
        TabCtrl_GetItemRect(tabs, i, &r);
        SIZE size = dc.Extent(WithoutPrefix(text));
        char what[100];
        snprintf(what, sizeof what, "tab %d \"%s\"", i, text);
        // The text must leave 4 px, scaled, of the tab's width free.
        if (size.cx > r.right - r.left - Scale(tabs, 4)) Report(problems, tabs, what, size.cx, r.right - r.left);
        if (dc.LineHeight() > r.bottom - r.top) Report(problems, tabs, what, dc.LineHeight(), r.bottom - r.top);
        RECT client = Client(tabs);
        // Tabs that wrap onto further lines can run past the bottom of the control, where they are
        // cut off. Each tab that does so adds its own line.
        if (r.bottom > client.bottom) Report(problems, tabs, "its tab lines' height", r.bottom, client.bottom);
    }
}

std::vector<HWND> VisibleChildren(HWND window) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // IsWindowVisible also requires the parents to be visible, so the window must be shown
        // before FitProblems is called; otherwise there is nothing to check.
        if (IsWindowVisible(child)) children.push_back(child);
    }
    return children;
}

// Group boxes surround other controls, so CheckOverlaps leaves out pairs that contain one.
bool GroupBox(HWND control) {
    return ClassOf(control) == "Button" && (GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

bool Buddies(HWND upDown, HWND other) {
    return ClassOf(upDown) == UPDOWN_CLASSA &&
           reinterpret_cast<HWND>(SendMessageA(upDown, UDM_GETBUDDY, 0, 0)) == other;
}

void CheckOverlaps(HWND window, std::vector<std::string>& problems) {
    std::vector<HWND> children = VisibleChildren(window);
    for (size_t i = 0; i < children.size(); ++i) {
        // Starting past i takes each pair once and never compares a control with itself.
        for (size_t j = i + 1; j < children.size(); ++j) {
            if (GroupBox(children[i]) || GroupBox(children[j])) continue;
            // An up-down control joins its buddy's edge by design.
            if (Buddies(children[i], children[j]) || Buddies(children[j], children[i])) continue;
            RECT a, b, both;
            // Both rectangles are in screen coordinates. Controls that merely touch do not count:
            // one ending at 100 and another starting at 100 have an empty intersection.
            GetWindowRect(children[i], &a);
            GetWindowRect(children[j], &b);
            // A drop-down list's window is its closed box.
            if (IntersectRect(&both, &a, &b)) {
                problems.push_back(Name(children[i]) + " overlaps " + Name(children[j]));
            }
        }
    }
}

}  // namespace

std::vector<std::string> FitProblems(HWND window, const FitOptions& options) {
    std::vector<std::string> problems;
    for (HWND control : VisibleChildren(window)) {
        std::string kind = ClassOf(control);
        // Class names must match exactly. A child of a class not named here gets no text check but
        // still takes part in the overlap check.
        if (kind == "Static") CheckStatic(control, problems);
        else if (kind == "Button") CheckButton(control, problems);
        else if (kind == "Edit" || IsTextCell(control)) CheckEdit(control, problems);
        else if (kind == "ComboBox") CheckCombo(control, problems);
        else if (kind == WC_LISTVIEWA) CheckList(control, options, problems);
        else if (kind == WC_TABCONTROLA) CheckTabs(control, problems);
    }
    CheckOverlaps(window, problems);
    return problems;
}

}  // namespace testing_support
