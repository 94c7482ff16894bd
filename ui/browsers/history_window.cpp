#include "ui/browsers/history_window.h"

#include <commctrl.h>

#include "base/match_record.h"
#include "base/program_instance.h"
#include "res/resource.h"
#include "store/history_snapshot.h"
#include "store/local_time.h"
#include "store/record_filter.h"
#include "ui/browsers/browsers.h"
#include "ui/browsers/history_filter_dialog.h"
#include "ui/browsers/history_export.h"
#include "ui/browsers/history_order.h"
#include "ui/qib/opponent_page.h"
#include "ui/common/dialog_reply.h"
#include "ui/common/file_dialogs.h"
#include "ui/common/list_sort.h"
#include "ui/common/list_view.h"
#include "ui/common/window_dpi.h"
#include "ui/common/list_window.h"
#include "ui/common/system_menu.h"
#include "base/settings_keys.h"
#include <new>

namespace {

const int kCharacterColumns[] = {2, 5};
const ListColumn kColumns[] = {
    {LVCFMT_LEFT, 130, "タイムスタンプ"},
    {LVCFMT_LEFT, 100, "1Pプロフ"},
    {LVCFMT_LEFT, 60, "1Pキャラ"},
    {LVCFMT_RIGHT, 40, "1P勝"},
    {LVCFMT_LEFT, 100, "2Pプロフ"},
    {LVCFMT_LEFT, 60, "2Pキャラ"},
    {LVCFMT_RIGHT, 40, "2P勝"},
};

// The order of the conditions is fixed: names, characters, then days.
void BuildHistoryFilter(const HistoryFilterAnswer& answer, RecordFilter& filter) {
    if (answer.ownNameUsed) AddCondition(filter, NameCondition(P1Name, answer.ownName));
    if (answer.opponentNameUsed) AddCondition(filter, NameCondition(P2Name, answer.opponentName));
    if (answer.ownCharacterUsed) AddCondition(filter, IdCondition(P1Id, answer.ownCharacter));
    if (answer.opponentCharacterUsed) AddCondition(filter, IdCondition(P2Id, answer.opponentCharacter));
    if (answer.firstDayUsed) AddCondition(filter, TicksCondition(TimeFrom, answer.firstDay));
    if (answer.lastDayUsed) AddCondition(filter, TicksCondition(TimeTo, answer.lastDay));
}

void FormatTimestamp(int64_t timestamp, char* text) {
    SYSTEMTIME time = LocalTimeOfTicks(timestamp);
    FormatText(text, "%d/%02d/%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
               time.wSecond);
}

// A file edited by other tools can hold ids the name table does not have;
// such a row shows its number instead.
void FormatCharacter(int32_t id, char* text) {
    if (id >= 0 && id < kCharacterCount) {
        lstrcpynA(text, kCharacterNames[id].shortName, 1000);
    } else {
        FormatText(text, "%d", id);
    }
}

const char kViewProperty[] = "lmbvHist";
const char kSection[] = "HistoryDlg.Display";

const SystemMenuItem kMenuItems[] = {
    {"CSVで保存…", IDM_HISTORY_SAVE_CSV, 0},
    {"テキストでコピー", IDM_HISTORY_COPY_TEXT, 0},
    {nullptr, 0, 0},
};

// What one history window shows: its snapshot and the order of its rows.
struct HistoryView {
    HistorySnapshot* snapshot;
    HistoryOrder order;
    SIZE minimum;
};

HistoryView* ViewOf(HWND dialog) { return static_cast<HistoryView*>(GetPropA(dialog, kViewProperty)); }

HistorySnapshot* SnapshotOf(HWND dialog) {
    HistoryView* view = ViewOf(dialog);
    return view ? view->snapshot : nullptr;
}

// The text of one cell of a shown row. A row another program deleted before
// the list read it shows only its time.
void FormatCell(HWND dialog, HistorySnapshot* snapshot, int shown, int column, char* text) {
    text[0] = '\0';
    HistoryView* view = ViewOf(dialog);
    if (shown < 0 || static_cast<uint32_t>(shown) >= HistoryRowCount(snapshot)) return;
    int row = static_cast<int>(view ? SnapshotRowOf(view->order, shown) : shown);
    if (column == 0) {
        FormatTimestamp(HistoryTimestampAt(snapshot, row), text);
        return;
    }
    MatchRecord record;
    if (!HistoryRowAt(snapshot, row, record)) return;
    switch (column) {
        case 1: lstrcpynA(text, record.p1name, 1000); break;
        case 2: FormatCharacter(record.p1id, text); break;
        case 3: FormatText(text, "%d", record.p1win); break;
        case 4: lstrcpynA(text, record.p2name, 1000); break;
        case 5: FormatCharacter(record.p2id, text); break;
        case 6: FormatText(text, "%d", record.p2win); break;
        default: break;
    }
}

// A row's data value: 1 for a match the own side won, p1win greater than
// p2win compared signed (a correction that adds a win or takes a loss away
// counts), else 0. It decides the row's colour.
LPARAM RowData(HistorySnapshot* snapshot, int row) {
    MatchRecord record;
    return HistoryRowAt(snapshot, row, record) && record.p1win > record.p2win ? 1 : 0;
}

// The list holds no rows of its own (LVS_OWNERDATA): it asks for each text
// it paints or is asked for, also by another process.
void OnGetDisplayInfo(HWND dialog, NMLVDISPINFOA* info) {
    HistorySnapshot* snapshot = SnapshotOf(dialog);
    if (!snapshot || !(info->item.mask & LVIF_TEXT) || !info->item.pszText || info->item.cchTextMax <= 0) return;
    char text[1000];
    FormatCell(dialog, snapshot, info->item.iItem, info->item.iSubItem, text);
    lstrcpynA(info->item.pszText, text, info->item.cchTextMax);
}

void OnGetDisplayInfoWide(HWND dialog, NMLVDISPINFOW* info) {
    HistorySnapshot* snapshot = SnapshotOf(dialog);
    if (!snapshot || !(info->item.mask & LVIF_TEXT) || !info->item.pszText || info->item.cchTextMax <= 0) return;
    char text[1000];
    FormatCell(dialog, snapshot, info->item.iItem, info->item.iSubItem, text);
    if (!MultiByteToWideChar(CP_ACP, 0, text, -1, info->item.pszText, info->item.cchTextMax)) {
        info->item.pszText[info->item.cchTextMax - 1] = L'\0';
    }
}

// Typing in the list jumps to the next row whose time text begins with what
// was typed, as in a list that holds its texts.
LRESULT FindRow(HWND dialog, HistorySnapshot* snapshot, const char* wanted, UINT flags, int from) {
    HistoryView* view = ViewOf(dialog);
    int count = static_cast<int>(HistoryRowCount(snapshot));
    if (count == 0 || !(flags & (LVFI_STRING | LVFI_PARTIAL))) return -1;
    int length = lstrlenA(wanted);
    bool partial = (flags & LVFI_PARTIAL) != 0;
    int start = from >= 0 && from < count ? from : 0;
    for (int n = 0; n < count; ++n) {
        int row = (start + n) % count;
        if (row < start && !(flags & LVFI_WRAP)) break;
        char text[1000];
        FormatTimestamp(HistoryTimestampAt(snapshot, view ? SnapshotRowOf(view->order, row) : row), text);
        if (CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, text, partial ? length : -1, wanted, length) ==
            CSTR_EQUAL) {
            return row;
        }
    }
    return -1;
}

LRESULT OnFindItem(HWND dialog, NMLVFINDITEMA* find) {
    HistorySnapshot* snapshot = SnapshotOf(dialog);
    if (!snapshot || !find->lvfi.psz) return -1;
    return FindRow(dialog, snapshot, find->lvfi.psz, find->lvfi.flags, find->iStart);
}

// Wine asks an ANSI parent in the wide form too.
LRESULT OnFindItemWide(HWND dialog, NMLVFINDITEMW* find) {
    HistorySnapshot* snapshot = SnapshotOf(dialog);
    char wanted[1000];
    if (!snapshot || !find->lvfi.psz ||
        !WideCharToMultiByte(CP_ACP, 0, find->lvfi.psz, -1, wanted, sizeof wanted, nullptr, nullptr)) {
        return -1;
    }
    return FindRow(dialog, snapshot, wanted, find->lvfi.flags, find->iStart);
}

// How a history window is opened: asking the user for its filter, or with
// conditions given and newest first.
struct HistoryOpening {
    HWND statisticsWindow;
    const FilterCondition* items;  // null: ask
    uint32_t count;
};

INT_PTR OnInitDialog(HWND dialog, const HistoryOpening& opening) {
    LocalArray<FilterCondition> filter;
    int limit = 0;
    if (!opening.items) {
        HistoryFilterAnswer answer;
        if (!AskHistoryFilter(opening.statisticsWindow, &answer)) {
            // Never shown and never used again: let it go once creation is over.
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            return TRUE;
        }
        BuildHistoryFilter(answer, filter);
        limit = answer.maxCountUsed ? answer.maxCount : 0;
    } else {
        for (uint32_t i = 0; i < opening.count; ++i) AddCondition(filter, opening.items[i]);
    }
    HWND list = GetDlgItem(dialog, IDC_HISTORY_LIST);
    SetUpList(list, kColumns, sizeof kColumns / sizeof kColumns[0]);
    // The character columns hold every short name whole ("パチュリー" is the widest).
    for (int column : kCharacterColumns) {
        for (const CharacterName& name : kCharacterNames) WidenColumnToHold(list, column, name.shortName);
    }
    // A failed query leaves what arrived before it; there is nothing to add.
    HistorySnapshot* snapshot = TakeHistorySnapshot(filter.data, filter.count, limit);
    void* block = HeapNew(sizeof(HistoryView));
    if (!block) {
        ReleaseHistorySnapshot(snapshot);
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    }
    HistoryView* view = new (block) HistoryView();
    view->snapshot = snapshot;
    InitHistoryOrder(view->order);
    SetPropA(dialog, kViewProperty, view);
    InsertSystemMenuItems(GetSystemMenu(dialog, FALSE), kMenuItems, sizeof kMenuItems / sizeof kMenuItems[0]);
    SendMessageA(list, LVM_SETITEMCOUNT, HistoryRowCount(snapshot), 0);
    // The smallest frame keeps a few rows of the first columns: half the
    // template's size, which scales with the DPI as the template does.
    RECT frame;
    GetWindowRect(dialog, &frame);
    view->minimum = {(frame.right - frame.left) / 2, (frame.bottom - frame.top) / 2};
    RestoreListFrame(dialog, list, kSection, view->minimum);
    RECT client;
    GetClientRect(dialog, &client);
    SetWindowPos(list, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    if (opening.items) {
        SortHistory(view->order, snapshot, {0, true});
        ShowListSortArrow(list, view->order.sort);
    }
    ShowWindow(dialog, SW_SHOW);
    return TRUE;
}

// The right-clicked row's opponent gets a page of their own.
void OnRowMenu(HWND dialog, HistoryView& view, const NMITEMACTIVATE& click) {
    if (click.iItem < 0 || static_cast<uint32_t>(click.iItem) >= HistoryRowCount(view.snapshot)) return;
    MatchRecord record;
    if (!HistoryRowAt(view.snapshot, SnapshotRowOf(view.order, click.iItem), record)) return;
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    AppendMenuA(menu, MF_STRING, IDM_HISTORY_OPPONENT_PAGE, "この相手のページ");
    POINT at = click.ptAction;
    ClientToScreen(click.hdr.hwndFrom, &at);
    UINT chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, dialog, nullptr);
    DestroyMenu(menu);
    if (chosen == IDM_HISTORY_OPPONENT_PAGE) {
        HWND owner = GetWindow(dialog, GW_OWNER);
        OpenOpponentPage(owner ? owner : dialog, record.p2name);
    }
}

void OnColumnClick(HWND dialog, HistoryView& view, int column) {
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    SortHistory(view.order, view.snapshot, NextListSort(view.order.sort, column));
    SetCursor(previous);
    HWND list = GetDlgItem(dialog, IDC_HISTORY_LIST);
    ShowListSortArrow(list, view.order.sort);
    InvalidateRect(list, nullptr, FALSE);
}

void SaveCsv(HWND dialog, HistoryView& view) {
    char path[kPathBufferSize] = "";
    if (!AskFileName(dialog, true, "CSVファイル (*.csv)\0*.csv\0", "csv", OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR, path)) {
        return;
    }
    if (!SaveHistoryCsv(view.snapshot, view.order, path)) {
        MessageBoxA(dialog, "CSVファイルを保存できませんでした。", nullptr, MB_ICONERROR);
    }
}

void CopyText(HWND dialog, HistoryView& view) {
    if (!CopyHistoryCsv(view.snapshot, view.order)) {
        MessageBoxA(dialog, "クリップボードにコピーできませんでした。", nullptr, MB_ICONERROR);
    }
}

INT_PTR OnSysCommand(HWND dialog, WPARAM command) {
    HistoryView* view = ViewOf(dialog);
    if (!view) return FALSE;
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

// Asked of the snapshot by the row's index: an owner-data list keeps no data
// values and never asks for them.
bool WonRow(const NMCUSTOMDRAW& row) {
    HWND dialog = GetParent(row.hdr.hwndFrom);
    HistoryView* view = ViewOf(dialog);
    if (!view) return false;
    uint32_t shown = static_cast<uint32_t>(row.dwItemSpec);
    if (shown >= HistoryRowCount(view->snapshot)) return false;
    return RowData(view->snapshot, static_cast<int>(SnapshotRowOf(view->order, shown))) != 0;
}

INT_PTR OnNotify(HWND dialog, NMHDR* header) {
    if (header->idFrom != IDC_HISTORY_LIST) return DialogReply(dialog, 0);
    switch (header->code) {
    case NM_CUSTOMDRAW:
        return DialogReply(dialog, ShadeRows(reinterpret_cast<NMLVCUSTOMDRAW*>(header), WonRow));
    case LVN_GETDISPINFOA:
        OnGetDisplayInfo(dialog, reinterpret_cast<NMLVDISPINFOA*>(header));
        return DialogReply(dialog, 0);
    case LVN_GETDISPINFOW:
        OnGetDisplayInfoWide(dialog, reinterpret_cast<NMLVDISPINFOW*>(header));
        return DialogReply(dialog, 0);
    case LVN_ODFINDITEMA:
        return DialogReply(dialog, OnFindItem(dialog, reinterpret_cast<NMLVFINDITEMA*>(header)));
    case LVN_ODFINDITEMW:
        return DialogReply(dialog, OnFindItemWide(dialog, reinterpret_cast<NMLVFINDITEMW*>(header)));
    case LVN_COLUMNCLICK:
        if (HistoryView* view = ViewOf(dialog)) {
            OnColumnClick(dialog, *view, reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
        }
        return DialogReply(dialog, 0);
    case LVN_KEYDOWN:
        OnListKeyDown(header->hwndFrom, reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey);
        return DialogReply(dialog, 0);
    case NM_RCLICK:
        if (HistoryView* view = ViewOf(dialog)) OnRowMenu(dialog, *view, *reinterpret_cast<NMITEMACTIVATE*>(header));
        return DialogReply(dialog, 0);
    default:
        return DialogReply(dialog, 0);
    }
}

void OnDestroy(HWND dialog) {
    HistoryView* view = ViewOf(dialog);
    RemovePropA(dialog, kViewProperty);
    if (!view) return;
    // Only a window that was shown keeps its frame.
    SaveListFrame(dialog, GetDlgItem(dialog, IDC_HISTORY_LIST), kSection);
    ReleaseHistorySnapshot(view->snapshot);
    FreeHistoryOrder(view->order);
    view->~HistoryView();
    HeapDelete(view);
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
    case WM_DESTROY:
        OnDestroy(dialog);
        return FALSE;
    default:
        return FALSE;
    }
}

bool OpenHistoryWindow(HWND statisticsWindow) {
    HistoryOpening opening = {statisticsWindow, nullptr, 0};
    return CreateDialogParamA(ProgramInstance(), MAKEINTRESOURCEA(IDD_HISTORY), statisticsWindow, HistoryWindow,
                              reinterpret_cast<LPARAM>(&opening)) != nullptr;
}

bool OpenFilteredHistoryWindow(HWND owner, const FilterCondition* items, uint32_t count) {
    static const FilterCondition kNone = {};
    HistoryOpening opening = {owner, count ? items : &kNone, count};
    return CreateDialogParamA(ProgramInstance(), MAKEINTRESOURCEA(IDD_HISTORY), owner, HistoryWindow,
                              reinterpret_cast<LPARAM>(&opening)) != nullptr;
}
