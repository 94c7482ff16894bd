#include "ui/browsers/history_window.h"

#include <commctrl.h>

#include "base/match_record.h"
#include "base/program_instance.h"
#include "base/window_messages.h"
#include "res/resource.h"
#include "store/history_snapshot.h"
#include "store/local_time.h"
#include "store/record_filter.h"
#include "ui/browsers/browsers.h"
#include "ui/browsers/history_filter_dialog.h"
#include "ui/browsers/history_list.h"
#include "ui/browsers/history_export.h"
#include "ui/browsers/history_order.h"
#include "ui/qib/opponent_page.h"
#include "ui/common/dialog_reply.h"
#include "ui/common/file_dialogs.h"
#include "ui/common/hidden_layout.h"
#include "ui/common/list_sort.h"
#include "ui/common/list_view.h"
#include "ui/common/window_dpi.h"
#include "ui/common/list_window.h"
#include "ui/common/shown_text.h"
#include "ui/common/system_menu.h"
#include "base/settings_keys.h"
#include <new>

namespace {

// The order of the conditions is fixed: names, characters, then days.
void BuildHistoryFilter(const HistoryFilterAnswer& answer, RecordFilter& filter) {
    if (answer.ownNameUsed) AddCondition(filter, NameCondition(P1Name, answer.ownName));
    if (answer.opponentNameUsed) AddCondition(filter, NameCondition(P2Name, answer.opponentName));
    if (answer.ownCharacterUsed) AddCondition(filter, IdCondition(P1Id, answer.ownCharacter));
    if (answer.opponentCharacterUsed) AddCondition(filter, IdCondition(P2Id, answer.opponentCharacter));
    if (answer.firstDayUsed) AddCondition(filter, TicksCondition(TimeFrom, answer.firstDay));
    if (answer.lastDayUsed) AddCondition(filter, TicksCondition(TimeTo, answer.lastDay));
}

const char kViewProperty[] = "lmbvHist";
const double kFirstRowsMs = 5;
const char kSection[] = "HistoryDlg.Display";

const SystemMenuItem kMenuItems[] = {
    {kTextHistorySaveCsv, IDM_HISTORY_SAVE_CSV, 0},
    {kTextHistoryCopyText, IDM_HISTORY_COPY_TEXT, 0},
    {TextRef(), 0, 0},
};

// What one history window shows: its snapshot and the order of its rows.
struct HistoryView {
    HistoryList rows;
    SIZE minimum;
};

HistoryView* ViewOf(HWND dialog) { return static_cast<HistoryView*>(GetPropA(dialog, kViewProperty)); }

// How a history window is opened: asking the user for its filter, with
// conditions given and newest first, or in place of another one (a change of
// language), taking over its rows and their order.
struct HistoryOpening {
    HWND statisticsWindow;
    const FilterCondition* items;  // null: ask
    uint32_t count;
    HWND replaced;                 // the window whose rows it takes, or null
    int perOwnLimit;               // with items: each own character's newest this many (0: all)
};

// The rows of a new window; false when there are none to show (the filter
// was cancelled).
bool TakeRows(const HistoryOpening& opening, HistoryList& rows) {
    InitHistoryOrder(rows.order);
    rows.snapshot = nullptr;
    if (opening.replaced) {
        HistoryView* old = ViewOf(opening.replaced);
        if (!old) return false;
        rows = old->rows;
        // The old window shows nothing from now on and frees nothing.
        old->rows.snapshot = nullptr;
        InitHistoryOrder(old->rows.order);
        ShowHistoryRows(GetDlgItem(opening.replaced, IDC_HISTORY_LIST));
        return true;
    }
    LocalArray<FilterCondition> filter;
    int limit = 0;
    if (!opening.items) {
        HistoryFilterAnswer answer;
        if (!AskHistoryFilter(opening.statisticsWindow, &answer)) return false;
        BuildHistoryFilter(answer, filter);
        limit = answer.maxCountUsed ? answer.maxCount : 0;
    } else {
        for (uint32_t i = 0; i < opening.count; ++i) AddCondition(filter, opening.items[i]);
    }
    // A failed query leaves what arrived before it; there is nothing to add.
    // The rows the user asked for come oldest first: the first screen is
    // found at once, the rest while the window answers. Newest first needs
    // every row before the first.
    rows.snapshot = opening.items ? TakeRecentHistorySnapshot(filter.data, filter.count, opening.perOwnLimit,
                                                              ProgramStore())
                                  : StartHistorySnapshot(filter.data, filter.count, limit, kFirstRowsMs, ProgramStore());
    if (opening.items) SortHistory(rows.order, rows.snapshot, {0, true});
    return true;
}

// The replaced window's column widths, which the user may have changed since
// they were kept.
void TakeColumnWidths(HWND list, HWND replaced) {
    HWND old = GetDlgItem(replaced, IDC_HISTORY_LIST);
    for (int column = 0;; ++column) {
        LVCOLUMNW info = {};
        info.mask = LVCF_WIDTH;
        if (!SendMessageW(old, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&info))) break;
        SendMessageW(list, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(info.cx, 0));
    }
}

INT_PTR OnInitDialog(HWND dialog, const HistoryOpening& opening) {
    void* block = HeapNew(sizeof(HistoryView));
    if (!block) {
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    }
    HistoryView* view = new (block) HistoryView();
    if (!TakeRows(opening, view->rows)) {
        view->~HistoryView();
        HeapDelete(view);
        // Never shown and never used again: let it go once creation is over.
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    }
    HWND list = GetDlgItem(dialog, IDC_HISTORY_LIST);
    SetPropA(dialog, kViewProperty, view);
    SetShownText(dialog, kTextHistoryCaption);
    InsertSystemMenuItems(GetSystemMenu(dialog, FALSE), kMenuItems, sizeof kMenuItems / sizeof kMenuItems[0]);
    AttachHistoryList(list, &view->rows);
    // The smallest frame keeps a few rows of the first columns: half the
    // template's size, which scales with the DPI as the template does.
    RECT frame;
    GetWindowRect(dialog, &frame);
    view->minimum = {(frame.right - frame.left) / 2, (frame.bottom - frame.top) / 2};
    RestoreListFrame(dialog, list, kSection, view->minimum);
    if (opening.replaced) TakeColumnWidths(list, opening.replaced);
    RECT client;
    GetClientRect(dialog, &client);
    SetWindowPos(list, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    LayOutListWhileHidden(list);
    // A window made in place of another is placed and shown by the one who asked.
    if (!opening.replaced) ShowWindow(dialog, SW_SHOW);
    return TRUE;
}

// The right-clicked row's opponent gets a page of their own.
void OnRowMenu(HWND dialog, HistoryView& view, const NMITEMACTIVATE& click) {
    if (!view.rows.snapshot || click.iItem < 0 ||
        static_cast<uint32_t>(click.iItem) >= HistoryRowCount(view.rows.snapshot)) {
        return;
    }
    MatchRecord record;
    if (!HistoryRowAt(view.rows.snapshot, SnapshotRowOf(view.rows.order, click.iItem), record)) return;
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    AppendMenuW(menu, MF_STRING, IDM_HISTORY_OPPONENT_PAGE, WideText(kTextHistoryOpponentPage));
    POINT at = click.ptAction;
    ClientToScreen(click.hdr.hwndFrom, &at);
    UINT chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, dialog, nullptr);
    DestroyMenu(menu);
    if (chosen == IDM_HISTORY_OPPONENT_PAGE) {
        HWND owner = GetWindow(dialog, GW_OWNER);
        OpenOpponentPage(owner ? owner : dialog, record.p2name);
    }
}

void SaveCsv(HWND dialog, HistoryView& view) {
    char path[kPathBufferSize] = "";
    // The file dialog's filter: its label, then the pattern, each ending in a
    // zero, and one more zero after the last.
    char filter[256];
    int label = lstrlenA(lstrcpynA(filter, Text(kTextHistoryCsvFiles), 200));
    CopyMemory(filter + label + 1, "*.csv\0", 7);
    if (!AskFileName(dialog, true, filter, "csv", OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR, path)) {
        return;
    }
    if (!SaveHistoryCsv(view.rows.snapshot, view.rows.order, path)) {
        ShowMessage(dialog, kTextHistoryCsvNotSaved, MB_ICONERROR);
    }
}

void CopyText(HWND dialog, HistoryView& view) {
    if (!CopyHistoryCsv(view.rows.snapshot, view.rows.order)) {
        ShowMessage(dialog, kTextHistoryNotCopied, MB_ICONERROR);
    }
}

INT_PTR OnSysCommand(HWND dialog, WPARAM command) {
    HistoryView* view = ViewOf(dialog);
    // A window whose rows went to its successor has nothing left to give.
    if (!view || !view->rows.snapshot) return FALSE;
    if (command == IDM_HISTORY_SAVE_CSV || command == IDM_HISTORY_COPY_TEXT) {
        FinishHistoryRows(GetDlgItem(dialog, IDC_HISTORY_LIST));
    }
    switch (command) {
    case IDM_HISTORY_SAVE_CSV:
        SaveCsv(dialog, *view);
        return DialogReply(dialog, 0);
    case IDM_HISTORY_COPY_TEXT:
        CopyText(dialog, *view);
        return DialogReply(dialog, 0);
    default:
        return FALSE;
    }
}

INT_PTR OnNotify(HWND dialog, NMHDR* header) {
    if (header->idFrom != IDC_HISTORY_LIST) return DialogReply(dialog, 0);
    if (header->code == NM_RCLICK) {
        if (HistoryView* view = ViewOf(dialog)) OnRowMenu(dialog, *view, *reinterpret_cast<NMITEMACTIVATE*>(header));
        return DialogReply(dialog, 0);
    }
    LRESULT result = 0;
    OnHistoryListNotify(header, &result);
    return DialogReply(dialog, result);
}

void OnDestroy(HWND dialog) {
    HistoryView* view = ViewOf(dialog);
    RemovePropA(dialog, kViewProperty);
    if (!view) return;
    // Only a window that was shown keeps its frame.
    HWND list = GetDlgItem(dialog, IDC_HISTORY_LIST);
    SaveListFrame(dialog, list, kSection);
    DetachHistoryList(list);
    ReleaseHistorySnapshot(view->rows.snapshot);
    FreeHistoryOrder(view->rows.order);
    view->~HistoryView();
    HeapDelete(view);
}

// A change of language: the same rows in the same order, in a window of the
// new language's texts.
INT_PTR OnRemake(HWND dialog, HWND* made) {
    HistoryOpening opening = {GetWindow(dialog, GW_OWNER), nullptr, 0, dialog, 0};
    *made = CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(IDD_HISTORY), opening.statisticsWindow,
                               HistoryWindow, reinterpret_cast<LPARAM>(&opening));
    return DialogReply(dialog, 0);
}

INT_PTR OnCommand(HWND dialog, int id) {
    if (id == IDOK || id == IDCANCEL) DestroyWindow(dialog);
    return DialogReply(dialog, 0);
}

}  // namespace

INT_PTR CALLBACK HistoryWindow(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog, *reinterpret_cast<const HistoryOpening*>(lParam));
    case WM_NOTIFY:
        return OnNotify(dialog, reinterpret_cast<NMHDR*>(lParam));
    case kDpiChangedMessage:
        // The system's own handling follows: it sizes the window and its controls.
        ListFollowsDpi(GetDlgItem(dialog, IDC_HISTORY_LIST), LOWORD(wParam));
        return FALSE;
    case WM_CONTEXTMENU:
        // The keyboard's (no position) sorts as a header click does.
        if (lParam == -1 && reinterpret_cast<HWND>(wParam) == GetDlgItem(dialog, IDC_HISTORY_LIST)) {
            ShowColumnClickMenu(reinterpret_cast<HWND>(wParam));
        }
        return DialogReply(dialog, 0);
    case WM_COMMAND:
        return OnCommand(dialog, LOWORD(wParam));
    case WM_SYSCOMMAND:
        return OnSysCommand(dialog, wParam);
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) {
            SetWindowPos(GetDlgItem(dialog, IDC_HISTORY_LIST), nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam),
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return DialogReply(dialog, 0);
    case WM_GETMINMAXINFO:
        if (HistoryView* view = ViewOf(dialog)) {
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {view->minimum.cx, view->minimum.cy};
        }
        return DialogReply(dialog, 0);
    case WMU_REMAKE:
        return OnRemake(dialog, reinterpret_cast<HWND*>(lParam));
    case WM_DESTROY:
        OnDestroy(dialog);
        return FALSE;
    default:
        return FALSE;
    }
}

bool OpenHistoryWindow(HWND statisticsWindow) {
    HistoryOpening opening = {statisticsWindow, nullptr, 0, nullptr, 0};
    return CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(IDD_HISTORY), statisticsWindow, HistoryWindow,
                              reinterpret_cast<LPARAM>(&opening)) != nullptr;
}

bool OpenFilteredHistoryWindow(HWND owner, const FilterCondition* items, uint32_t count, int perOwnLimit) {
    static const FilterCondition kNone = {};
    HistoryOpening opening = {owner, count ? items : &kNone, count, nullptr, perOwnLimit};
    return CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(IDD_HISTORY), owner, HistoryWindow,
                              reinterpret_cast<LPARAM>(&opening)) != nullptr;
}
