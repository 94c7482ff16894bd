#include "ui/qib/opponent_profile_dlg.h"

#include <commctrl.h>
#include <new>

#include "base/base.h"
#include "base/match_record.h"
#include "base/program_instance.h"
#include "base/sjis_text.h"
#include "base/texts.h"
#include "base/window_messages.h"
#include "res/resource.h"
#include "store/opponent_sums.h"
#include "ui/common/dialog_reply.h"
#include "ui/common/list_sort.h"
#include "ui/common/list_view.h"
#include "ui/common/window_dpi.h"
#include "ui/common/list_window.h"
#include "ui/common/shown_text.h"
#include "ui/common/system_menu.h"
#include "ui/qib/opponent_page.h"
#include "ui/qib/opponent_rows.h"

namespace {

const char kSection[] = "OpponentProfileDlg.Display";
const char kStateProperty[] = "lmbvOpp";

const SystemMenuItem kMenuItems[] = {
    {kTextQibMenuRefresh, IDM_PROFILES_REFRESH, 0},
    {nullptr, 0, 0},
};

// Widths at 96 DPI. The name column holds a whole 16-character name; a
// narrower one shows the whole name in a tip over the cut one. The number
// columns leave room for the header's sort arrow beside its title, in
// either language ("Matches" is the widest).
const ListColumn kColumns[] = {
    {LVCFMT_LEFT, 160, kTextOppTableColumnName}, {LVCFMT_RIGHT, 84, kTextRateColumnMatches},
    {LVCFMT_RIGHT, 52, kTextRateColumnWins},     {LVCFMT_RIGHT, 52, kTextRateColumnLosses},
    {LVCFMT_RIGHT, 56, kTextRateColumnRate},
};
const int kColumnCount = sizeof kColumns / sizeof kColumns[0];

// SetUpList gives the columns at the list's DPI, as the template's controls scale.
void SetUpColumns(HWND list) { SetUpList(list, kColumns, kColumnCount); }

struct TableState {
    OpponentRows rows;
    RECT searchBox;  // the search line's controls as the template places them, in client pixels
    RECT countLabel;
    SIZE minimum;
};

TableState* StateOf(HWND dialog) { return static_cast<TableState*>(GetPropA(dialog, kStateProperty)); }
HWND List(HWND dialog) { return GetDlgItem(dialog, IDC_QIB_LIST); }

// The sums are shown as delivered: a name made mostly of negative
// corrections may show negative counts.
void AddRow(const MatchRecord& row, void* context) {
    AddOpponentRow(*static_cast<OpponentRows*>(context), row.p2name, row.p1win, row.p2win);
}

void ShowCount(HWND dialog, const OpponentRows& rows) {
    char text[1000];
    FormatText(text, Text(kTextOppTableCount), rows.shownCount, rows.count);
    SetItemShownText(dialog, IDC_OPPONENT_COUNT, text);
}

void ClearItemState(HWND list, int row, UINT mask) {
    LVITEMW item;
    ZeroFill(&item, sizeof item);
    item.stateMask = mask;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// The selection and focus belong to rows that may have moved, so they go.
// Clearing every row at once (index -1) walks all rows of an owner-data list
// (47 ms at 100,000 names under Wine, at every key), so a few selected rows
// are cleared one by one and the walk is left for a large selection.
void ClearSelection(HWND list) {
    int selected = static_cast<int>(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0));
    if (selected > 64) {
        ClearItemState(list, -1, LVIS_SELECTED | LVIS_FOCUSED);
        return;
    }
    // Finding the next selected row is a walk as well: none is asked for
    // when none is selected.
    for (int row = selected > 0 ? static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, -1, LVNI_SELECTED)) : -1;
         row >= 0 && selected > 0;
         row = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, row, LVNI_SELECTED)), --selected) {
        ClearItemState(list, row, LVIS_SELECTED);
    }
    int focused = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, -1, LVNI_FOCUSED));
    if (focused >= 0) ClearItemState(list, focused, LVIS_FOCUSED);
}

// Tells the list how many rows it has now; it asks for the texts it paints,
// from firstChanged on (the shown rows above it are the rows they were).
void ShowRows(HWND dialog, TableState& state, int firstChanged = 0) {
    HWND list = List(dialog);
    ClearSelection(list);
    SetListRowCount(list, static_cast<int>(state.rows.shownCount), firstChanged);
    ShowCount(dialog, state.rows);
}

// The rows on the list's page, so that a narrowing paints only the rows that
// now show another name: typing on often leaves the first ones as they were.
struct PageRows {
    uint32_t top;
    uint32_t count;
    uint32_t rows[256];
};

void TakePageRows(HWND list, const OpponentRows& rows, PageRows& page) {
    int top = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
    // The row cut by the list's bottom edge is on the page as well.
    int perPage = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0)) + 1;
    page.top = top > 0 ? static_cast<uint32_t>(top) : 0;
    page.count = 0;
    while (page.count < sizeof page.rows / sizeof page.rows[0] && page.count < static_cast<uint32_t>(perPage) &&
           page.top + page.count < rows.shownCount) {
        page.rows[page.count] = rows.shown[page.top + page.count];
        page.count += 1;
    }
}

int FirstChangedRow(const PageRows& page, const OpponentRows& rows) {
    for (uint32_t i = 0; i < page.count; ++i) {
        uint32_t row = page.top + i;
        if (row >= rows.shownCount || rows.shown[row] != page.rows[i]) return static_cast<int>(row);
    }
    // Below the rows there were: rows there now, if any.
    return static_cast<int>(page.top + page.count);
}

// A failed query leaves what was delivered before it; nothing is shown.
void Fill(HWND dialog, TableState& state) {
    ClearOpponentRows(state.rows);
    QueryKeptOpponentProfiles(AddRow, &state.rows, ProgramStore());
    ArrangeOpponentRows(state.rows);
    ShowRows(dialog, state);
}

void Layout(HWND dialog, TableState& state, int width, int height) {
    int top = state.searchBox.bottom + (state.searchBox.top > 0 ? state.searchBox.top : 4);
    int countLeft = state.countLabel.left;
    SetWindowPos(GetDlgItem(dialog, IDC_OPPONENT_COUNT), nullptr, countLeft, state.countLabel.top,
                 width > countLeft ? width - countLeft : 0, state.countLabel.bottom - state.countLabel.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(List(dialog), nullptr, 0, top, width, height > top ? height - top : 0, SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT ChildRect(HWND dialog, int id) {
    RECT rect;
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

INT_PTR OnInitDialog(HWND dialog) {
    void* block = HeapNew(sizeof(TableState));
    if (!block) return FALSE;
    TableState* state = new (block) TableState();
    InitOpponentRows(state->rows);
    SetPropA(dialog, kStateProperty, state);
    ApplyDialogTexts(dialog, {{0, kTextOppTableCaption}, {IDC_OPPONENT_SEARCH_LABEL, kTextOppTableSearch}});
    InsertSystemMenuItems(GetSystemMenu(dialog, FALSE), kMenuItems, sizeof kMenuItems / sizeof kMenuItems[0]);
    HWND list = List(dialog);
    SetUpColumns(list);
    // The label tip shows a name cut by a narrow column whole.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_LABELTIP | LVS_EX_INFOTIP,
                 LVS_EX_LABELTIP | LVS_EX_INFOTIP);
    // The box counts characters, the search keeps bytes: two bytes a
    // character at most, so what is typed is always kept whole.
    SendDlgItemMessageW(dialog, IDE_OPPONENT_SEARCH, EM_LIMITTEXT, (sizeof state->rows.search - 1) / 2, 0);
    state->searchBox = ChildRect(dialog, IDE_OPPONENT_SEARCH);
    state->countLabel = ChildRect(dialog, IDC_OPPONENT_COUNT);
    // The smallest frame keeps the search line and a few rows: a third of the
    // template's size, which scales with the window's DPI as the template does.
    RECT frame;
    GetWindowRect(dialog, &frame);
    state->minimum = {(frame.right - frame.left) * 2 / 3, (frame.bottom - frame.top) / 2};
    RestoreListFrame(dialog, list, kSection, state->minimum);
    RECT client;
    GetClientRect(dialog, &client);
    Layout(dialog, *state, client.right, client.bottom);
    Fill(dialog, *state);
    ShowListSortArrow(list, state->rows.sort);
    return TRUE;
}

void OnDestroy(HWND dialog) {
    TableState* state = StateOf(dialog);
    SaveListFrame(dialog, List(dialog), kSection);
    RemovePropA(dialog, kStateProperty);
    if (!state) return;
    FreeOpponentRows(state->rows);
    state->~TableState();
    HeapDelete(state);
}

void OnSysCommand(HWND dialog, TableState& state, WPARAM command) {
    switch (command & 0xFFF0) {
    case SC_CLOSE:
        DestroyWindow(dialog);
        return;
    default:
        break;
    }
    if (command == IDM_PROFILES_REFRESH) Fill(dialog, state);
}

// Names are Shift_JIS, so a typed character without a Shift_JIS form is in
// none of them: the search then shows no name, as any search that matches
// nothing does, without a message at every key.
void OnSearchChange(HWND dialog, TableState& state) {
    PageRows page;
    TakePageRows(List(dialog), state.rows, page);
    LocalString text;
    if (ReadItemShownText(dialog, IDE_OPPONENT_SEARCH, &text)) {
        NarrowOpponentRows(state.rows, text.data ? text.data : "");
    } else {
        NarrowOpponentRowsToNone(state.rows);
    }
    ShowRows(dialog, state, FirstChangedRow(page, state.rows));
}

void OnColumnClick(HWND dialog, TableState& state, int column) {
    SortOpponentRows(state.rows, NextListSort(state.rows.sort, column));
    ShowListSortArrow(List(dialog), state.rows.sort);
    ShowRows(dialog, state);
}

bool CellText(const TableState& state, int row, int column, char* text, uint32_t size) {
    if (row < 0 || static_cast<uint32_t>(row) >= state.rows.shownCount) return false;
    FormatOpponentCell(state.rows, ShownOpponentRow(state.rows, row), column, text, size);
    return true;
}

// A cell as the list draws it: the name's Shift_JIS bytes (or the figures)
// turned into UTF-16 from code page 932, whatever the system's code page.
void CopyCell(const TableState& state, int row, int column, wchar_t* target, int capacity) {
    char text[1000] = "";
    CellText(state, row, column, text, sizeof text);
    Utf16Text wide(text);
    lstrcpynW(target, wide.Get(), capacity);
}

void OnGetDisplayInfo(const TableState& state, NMLVDISPINFOW* info) {
    if (!(info->item.mask & LVIF_TEXT) || !info->item.pszText || info->item.cchTextMax <= 0) return;
    CopyCell(state, info->item.iItem, info->item.iSubItem, info->item.pszText, info->item.cchTextMax);
}

// The tip over a cut name: the whole name.
void OnGetInfoTip(const TableState& state, NMLVGETINFOTIPW* tip) {
    if (tip->pszText && tip->cchTextMax > 0) CopyCell(state, tip->iItem, kOpponentName, tip->pszText, tip->cchTextMax);
}

// Typing in the list jumps to the next name that begins with what was typed,
// compared as characters (the typed ones and the name's, from code page 932).
LRESULT FindRow(const TableState& state, const wchar_t* wanted, UINT flags, int from) {
    int count = static_cast<int>(state.rows.shownCount);
    if (count == 0 || !(flags & (LVFI_STRING | LVFI_PARTIAL))) return -1;
    int length = lstrlenW(wanted);
    bool partial = (flags & LVFI_PARTIAL) != 0;
    int start = from >= 0 && from < count ? from : 0;
    for (int n = 0; n < count; ++n) {
        int row = (start + n) % count;
        if (row < start && !(flags & LVFI_WRAP)) break;
        Utf16Text name(OpponentRowName(state.rows, ShownOpponentRow(state.rows, row)));
        if (partial && name.Length() < length) continue;
        int compared = partial ? length : name.Length();
        if (CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, name.Get(), compared, wanted, length) == CSTR_EQUAL) {
            return row;
        }
    }
    return -1;
}

LRESULT OnFindItem(const TableState& state, NMLVFINDITEMW* find) {
    return find->lvfi.psz ? FindRow(state, find->lvfi.psz, find->lvfi.flags, find->iStart) : -1;
}

// The page of the shown row's name, owned by the table's owner so that it
// stays when the table is closed.
void OpenPageOfRow(HWND dialog, const TableState& state, int row) {
    if (row < 0 || static_cast<uint32_t>(row) >= state.rows.shownCount) return;
    HWND owner = GetWindow(dialog, GW_OWNER);
    OpenOpponentPage(owner ? owner : dialog, OpponentRowName(state.rows, ShownOpponentRow(state.rows, row)));
}

int FocusedRow(HWND list) {
    int row = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    if (row >= 0 && SendMessageW(list, LVM_GETITEMSTATE, row, LVIS_SELECTED)) return row;
    return static_cast<int>(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0));
}

INT_PTR OnNotify(HWND dialog, TableState& state, NMHDR* header) {
    if (header->idFrom != IDC_QIB_LIST) return DialogReply(dialog, 0);
    switch (header->code) {
    case NM_CUSTOMDRAW:
        return DialogReply(dialog, ShadeListRows(reinterpret_cast<NMLVCUSTOMDRAW*>(header)));
    // The table is a Unicode dialog, so its list asks in the wide forms.
    case LVN_GETDISPINFOW:
        OnGetDisplayInfo(state, reinterpret_cast<NMLVDISPINFOW*>(header));
        return DialogReply(dialog, 0);
    case LVN_GETINFOTIPW:
        OnGetInfoTip(state, reinterpret_cast<NMLVGETINFOTIPW*>(header));
        return DialogReply(dialog, 0);
    case LVN_ODFINDITEMW:
        return DialogReply(dialog, OnFindItem(state, reinterpret_cast<NMLVFINDITEMW*>(header)));
    case LVN_COLUMNCLICK:
        OnColumnClick(dialog, state, reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
        return DialogReply(dialog, 0);
    case LVN_KEYDOWN:
        OnListKeyDown(header->hwndFrom, reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey);
        return DialogReply(dialog, 0);
    case NM_DBLCLK:
        OpenPageOfRow(dialog, state, reinterpret_cast<NMITEMACTIVATE*>(header)->iItem);
        return DialogReply(dialog, 0);
    default:
        return DialogReply(dialog, 0);
    }
}

INT_PTR OnCommand(HWND dialog, TableState& state, WORD id, WORD code) {
    if (id == IDE_OPPONENT_SEARCH && code == EN_CHANGE) OnSearchChange(dialog, state);
    // Enter opens the page of the chosen name, from the list or, with a
    // single name left by the search, from the search box.
    if (id == IDOK) {
        HWND list = List(dialog);
        int row = FocusedRow(list);
        if (row < 0 && state.rows.shownCount == 1) row = 0;
        OpenPageOfRow(dialog, state, row);
    }
    // Esc closes the table as it closes every secondary window.
    if (id == IDCANCEL) DestroyWindow(dialog);
    return DialogReply(dialog, 0);
}

// The language switch: a table of the new language under the same owner,
// with the same search text and the same sort.
void Remake(HWND dialog, const TableState& state, HWND* made) {
    HWND table = OpenOpponentProfileTable(GetWindow(dialog, GW_OWNER));
    TableState* now = table ? StateOf(table) : nullptr;
    if (!now) return;
    if (now->rows.sort.column != state.rows.sort.column || now->rows.sort.descending != state.rows.sort.descending) {
        SortOpponentRows(now->rows, state.rows.sort);
        ShowListSortArrow(List(table), now->rows.sort);
        ShowRows(table, *now);
    }
    wchar_t search[200] = L"";
    GetDlgItemTextW(dialog, IDE_OPPONENT_SEARCH, search, 200);
    SetDlgItemTextW(table, IDE_OPPONENT_SEARCH, search);
    *made = table;
}

}  // namespace

INT_PTR CALLBACK OpponentProfileDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return OnInitDialog(dialog);
    TableState* state = StateOf(dialog);
    if (!state) return FALSE;
    switch (message) {
    case WM_NOTIFY:
        return OnNotify(dialog, *state, reinterpret_cast<NMHDR*>(lParam));
    case kDpiChangedMessage:
        // The system's own handling follows: it sizes the window and its controls.
        ListFollowsDpi(GetDlgItem(dialog, IDC_QIB_LIST), LOWORD(wParam));
        return FALSE;
    case WM_CONTEXTMENU:
        // The keyboard's (no position) sorts as a header click does.
        if (lParam == -1 && reinterpret_cast<HWND>(wParam) == GetDlgItem(dialog, IDC_QIB_LIST)) {
            ShowColumnClickMenu(reinterpret_cast<HWND>(wParam));
        }
        return DialogReply(dialog, 0);
    case WM_COMMAND:
        return OnCommand(dialog, *state, LOWORD(wParam), HIWORD(wParam));
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) Layout(dialog, *state, LOWORD(lParam), HIWORD(lParam));
        return DialogReply(dialog, 0);
    case WM_GETMINMAXINFO:
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {state->minimum.cx, state->minimum.cy};
        return DialogReply(dialog, 0);
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE || wParam == IDM_PROFILES_REFRESH) {
            OnSysCommand(dialog, *state, wParam);
            return DialogReply(dialog, 0);
        }
        return FALSE;
    case WMU_REMAKE:
        Remake(dialog, *state, reinterpret_cast<HWND*>(lParam));
        return DialogReply(dialog, 0);
    case WM_DESTROY:
        OnDestroy(dialog);
        return FALSE;
    default:
        return FALSE;
    }
}

HWND OpenOpponentProfileTable(HWND owner) {
    HWND table =
        CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(IDD_OPPONENT_TABLE), owner, OpponentProfileDlg, 0);
    if (table) ShowWindow(table, SW_SHOW);
    return table;
}
