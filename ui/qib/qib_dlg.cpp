#include "ui/qib/qib_dlg.h"

#include <new>

#include "base/data_change.h"
#include "base/match_record.h"
#include "base/settings_keys.h"
#include "base/texts.h"
#include "base/window_messages.h"
#include "res/resource.h"
#include "store/matchup_sums.h"
#include "store/period.h"
#include "store/queries.h"
#include "store/record_filter.h"
#include "store/record_journal.h"
#include "store/trackrecord_db.h"
#include "ui/browsers/browsers.h"
#include "ui/common/data_windows.h"
#include "ui/common/counting_mark.h"
#include "ui/common/database_switch.h"
#include "ui/common/dialog_keys.h"
#include "ui/common/dialog_reply.h"
#include "ui/common/list_view.h"
#include "ui/common/system_menu.h"
#include "ui/common/user_changes.h"
#include "ui/common/window_dpi.h"
#include "ui/common/window_position.h"
#include "ui/common/window_state.h"
#include "ui/common/window_title.h"
#include "ui/qib/clipboard_text.h"
#include "ui/qib/detail_dlg.h"
#include "ui/qib/opponent_profile_dlg.h"
#include "ui/qib/rate_list.h"
#include "ui/shortcuts/shortcuts.h"
#include "ui/common/list_window.h"
#include "ui/common/table_picture.h"
#include "ui/trend/trend_window.h"

namespace {

const PeriodCommand kPeriodCommands[] = {
    {Period::All, IDM_QIB_PERIOD_ALL},
    {Period::Today, IDM_QIB_PERIOD_TODAY},
    {Period::Yesterday, IDM_QIB_PERIOD_YESTERDAY},
    {Period::Custom, IDM_QIB_PERIOD_CUSTOM},
};
const PeriodMenu kPeriodMenu = {kPeriodCommands, sizeof kPeriodCommands / sizeof kPeriodCommands[0]};

const SystemMenuItem kMenuItems[] = {
    {kTextMenuOpenProfile, IDM_QIB_OPEN_PROFILE, 0},
    {nullptr, 0, 0},
    {nullptr, kPeriodItems, 0},
    {kTextMenuTrend, IDM_QIB_TREND, 0},
    {nullptr, 0, 0},
    {kTextMenuUndo, IDM_QIB_UNDO, 0},
    {kTextMenuRedo, IDM_QIB_REDO, 0},
    {nullptr, 0, 0},
    {kTextMenuOpponentTable, IDM_QIB_OPPONENT_TABLE, 0},
    {kTextMenuHistory, IDM_QIB_HISTORY, 0},
    {nullptr, 0, 0},
    {kTextMenuCopyList, IDM_QIB_COPY_LIST, 0},
    {nullptr, 0, 0},
    {kTextMenuCopyImage, IDM_QIB_COPY_IMAGE, 0},
    {kTextMenuSaveImage, IDM_QIB_SAVE_IMAGE, 0},
    {nullptr, 0, 0},
};

// Rows 0 to 14 are the own characters in id order; then a blank row, the
// total and the rows of the most recent matches of every character, which
// ignore the window's period.
const int kTotalRow = 16;
const int kRecentRowFirst = 17;

struct RecentRow {
    TextId label;
    Period period;
};
const RecentRow kRecentRows[] = {
    {kTextQibLast30Row, Period::Last30},
    {kTextQibLast50Row, Period::Last50},
    {kTextQibLast100Row, Period::Last100},
};

// What one Q-IB window keeps, held behind its handle from WM_INITDIALOG to
// WM_NCDESTROY.
struct QibState {
    // The store the window counts from, handed over at its creation.
    Store* store;
    HMENU menu;
    Period period;
    // Rebuilt on every confirmation of the custom period dialog.
    RecordFilter customFilter;
    ListSort sort;
    StateLife life;
};
// In the dialog's user slot, read in this process: a window property is
// asked of the wineserver (about 50 µs), and the state is fetched for every
// message, each row's custom draw among them.
QibState* StateOf(HWND dialog) { return reinterpret_cast<QibState*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

// A window made without a store (a test's) counts from the program's.
QibState* AttachState(HWND dialog, LPARAM creation) {
    void* block = HeapNew(sizeof(QibState));
    if (!block) return nullptr;
    ZeroFill(block, sizeof(QibState));
    QibState* state = new (block) QibState();
    state->period = Period::All;
    state->sort = {-1, false};
    state->customFilter = RecordFilter{&DefaultAllocator, nullptr, 0, 0};
    state->store = creation ? reinterpret_cast<Store*>(creation) : &ProgramStore();
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
    return state;
}

// The window is gone; its state goes once no handler of it runs any more.
void DetachState(HWND dialog, QibState& state) {
    SetWindowLongPtrW(dialog, DWLP_USER, 0);
    state.life.ended = true;
}

void FreeState(QibState* state) {
    state->customFilter.Clear();
    state->~QibState();
    HeapDelete(state);
}

// What a window made again at a change of language leaves for the next one
// (the main window destroys it and makes the Q-IB window anew): its period
// and custom conditions, taken once by the window made right after.
struct CarriedState {
    bool held;
    Period period;
    RecordFilter customFilter;
};
CarriedState Carried = {false, Period::All, {&DefaultAllocator, nullptr, 0, 0}};

void CarryState(const QibState& state) {
    Carried.customFilter.Clear();
    AppendFilter(Carried.customFilter, state.customFilter);
    Carried.period = state.period;
    Carried.held = true;
}

void TakeCarriedState(QibState& state) {
    if (!Carried.held) return;
    Carried.held = false;
    state.period = Carried.period;
    AppendFilter(state.customFilter, Carried.customFilter);
    Carried.customFilter.Clear();
}

HWND List(HWND dialog) { return GetDlgItem(dialog, IDC_QIB_LIST); }

// The period's conditions; a fresh reading of the clock for today and yesterday.
void AddQibPeriod(const QibState& state, RecordFilter& filter) {
    AddPeriodConditions(state.period, state.customFilter, filter);
}

void WriteSummaryRow(HWND list, int row, WinLoss total) { WriteCountCells(list, row, total.wins, total.losses); }

// Every query of one refresh, 1 + 18 x 15 statements, in the caller's
// transaction. Cells written before a failure keep their new texts.
bool QueryIntoList(HWND list, const QibState& state) {
    LocalArray<FilterCondition> period;
    AddQibPeriod(state, period);
    MatchupMatrix matrix;
    if (!QueryMatchupMatrix(period.data, period.count, matrix, *state.store)) return false;
    for (int own = 0; own < kCharacterCount; ++own) {
        WinLoss total = OwnCharacterTotal(matrix, own);
        WriteCountCells(list, own, total.wins, total.losses);
    }
    WriteSummaryRow(list, kTotalRow, MatrixTotal(matrix));

    // The own character goes first, in the one slot changed between the queries.
    LocalArray<FilterCondition> recent;
    AddCondition(recent, IdCondition(P1Id, 0));
    AddQibPeriod(state, recent);
    for (int own = 0; own < kCharacterCount; ++own) {
        ConditionAt(recent, 0).id = own;
        if (!QueryRecentMatchupMatrix(recent.data, recent.count, RecentMatchCount(Period::Last30), matrix,
                                      *state.store)) {
            return false;
        }
        WinLoss total = OwnCharacterTotal(matrix, own);
        WriteRecentRateCell(list, own, total.wins, total.losses);
    }

    int row = kRecentRowFirst;
    for (const RecentRow& recentRow : kRecentRows) {
        if (!QueryRecentMatchupMatrix(nullptr, 0, RecentMatchCount(recentRow.period), matrix, *state.store)) {
            return false;
        }
        WriteSummaryRow(list, row++, MatrixTotal(matrix));
    }
    return true;
}

void Refresh(HWND dialog, const QibState& state) {
    ShowProgramTitle(dialog);
    ShowCountingMarkIfBuilding(dialog);
    BeginTransaction(*state.store);
    bool ok = QueryIntoList(List(dialog), state);
    EndTransaction(!ok, *state.store);
    bool building = !ok && KeepCountsWhileBuilding(dialog);
    if (!building) ShowProgramTitle(dialog);
    // The changed cells only invalidated themselves: one paint of them now.
    UpdateWindow(List(dialog));
    if (!ok && !building) ShowRefreshFailure(dialog);
}

// The detail window takes a snapshot of the period: today stays the day it was opened.
void OpenMatchupDetail(HWND dialog, const QibState& state) {
    // The row's number is its character, wherever a sort has put it.
    int mark = ListRowNumber(List(dialog), static_cast<int>(SendMessageW(List(dialog), LVM_GETSELECTIONMARK, 0, 0)));
    if (mark < 0 || mark >= kCharacterCount) return;
    RecordFilter* filter = static_cast<RecordFilter*>(HeapNew(sizeof(RecordFilter)));
    if (!filter) return;
    *filter = RecordFilter{&DefaultAllocator, nullptr, 0, 0};
    AddCondition(*filter, IdCondition(P1Id, mark));
    AddQibPeriod(state, *filter);
    OpenDetailWindow(dialog, filter);
}

// Undo and redo are enabled from the journal only when the caption is right-clicked.
void UpdateUndoItems(const QibState& state) { EnableUndoItems(state.menu, IDM_QIB_UNDO, IDM_QIB_REDO); }

void SetUpRows(HWND list) {
    AppendCharacterRows(list);
    AppendListRow(list, nullptr);
    AppendListRow(list, Text(kTextQibTotalRow));
    for (const RecentRow& row : kRecentRows) AppendListRow(list, Text(row.label));
}

// The state is made first and lives until WM_NCDESTROY, also when the window
// has no system menu and stops short of everything else.
INT_PTR OnInitDialog(HWND dialog, LPARAM creation) {
    QibState* state = AttachState(dialog, creation);
    if (!state) return FALSE;
    state->menu = GetSystemMenu(dialog, FALSE);
    if (!state->menu) return FALSE;
    TakeCarriedState(*state);
    InsertSystemMenuItems(state->menu, kMenuItems, sizeof kMenuItems / sizeof kMenuItems[0], &kPeriodMenu,
                          state->period);
    HWND list = List(dialog);
    SetUpList(list, kRateColumns, kRateColumnCount);
    SetUpRows(list);
    RestoreListFrame(dialog, list, INI_QIB_DISPLAY, SIZE{0, 0});
    FillWithList(dialog, list);
    JoinDataWindows(dialog);
    Refresh(dialog, *state);
    return TRUE;
}

void OnSysCommand(HWND dialog, QibState& state, WPARAM command) {
    Period period;
    if (PeriodOfCommand(kPeriodMenu, static_cast<UINT>(command), &period)) {
        ChoosePeriod(dialog, kPeriodMenu, period, state.period, state.customFilter);
        return;
    }
    switch (command) {
    case SC_CLOSE:
        ShowWindow(dialog, SW_HIDE);
        break;
    case IDM_QIB_OPEN_PROFILE:
        ChooseAndSwitchDatabase(dialog, *state.store);
        break;
    // Every window refreshes, this one too, whether or not anything was undone.
    case IDM_QIB_UNDO:
        UndoLastChange(dialog, *state.store);
        break;
    case IDM_QIB_REDO:
        RedoLastChange(dialog, *state.store);
        break;
    case IDM_QIB_TREND:
        OpenPeriodTrend(dialog, state.period, state.customFilter, kTrendEveryCharacter, kTrendEveryCharacter);
        break;
    case IDM_QIB_OPPONENT_TABLE:
        OpenOpponentProfileTable(dialog);
        break;
    case IDM_QIB_HISTORY:
        OpenHistoryWindow(dialog);
        break;
    case IDM_QIB_COPY_LIST:
        CopyListAsText(dialog, kRateColumns, kRateColumnCount);
        break;
    case IDM_QIB_COPY_IMAGE:
        CopyListPicture(dialog, List(dialog), PeriodLabel(state.period), nullptr);
        break;
    case IDM_QIB_SAVE_IMAGE:
        SaveListPicture(dialog, List(dialog), PeriodLabel(state.period), nullptr);
        break;
    default:
        break;
    }
}

INT_PTR OnNotify(HWND dialog, QibState& state, NMHDR* header) {
    // Enter on a row opens it as a double-click does.
    if (header->idFrom == IDC_QIB_LIST && (header->code == NM_DBLCLK || header->code == NM_RETURN)) {
        OpenMatchupDetail(dialog, state);
        return DialogReply(dialog, 1);
    }
    if (header->idFrom == IDC_QIB_LIST && header->code == LVN_COLUMNCLICK) {
        state.sort = NextListSort(state.sort, reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
        SortRateList(header->hwndFrom, state.sort, kCharacterCount);
        return DialogReply(dialog, 0);
    }
    if (header->idFrom == IDC_QIB_LIST && header->code == LVN_KEYDOWN) {
        OnListKeyDown(header->hwndFrom, reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey);
        return DialogReply(dialog, 0);
    }
    return DialogReply(dialog, ListDrawResult(header));
}

INT_PTR OnCommand(HWND dialog, const QibState& state, WORD id) {
    // The dialog manager turns Enter into IDOK; IDCANCEL is ignored (Esc comes as a key, below).
    if (id == IDOK && GetFocus() == List(dialog)) {
        OpenMatchupDetail(dialog, state);
    } else {
        SwitchToShortcutDatabase(dialog, id, *state.store);
    }
    return DialogReply(dialog, 0);
}

void OnDestroy(HWND dialog) {
    LeaveDataWindows(dialog);
    SaveListFrame(dialog, List(dialog), INI_QIB_DISPLAY);
}

INT_PTR OnMessage(HWND dialog, QibState& state, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NOTIFY:
        return OnNotify(dialog, state, reinterpret_cast<NMHDR*>(lParam));
    case WM_COMMAND:
        return OnCommand(dialog, state, LOWORD(wParam));
    case WM_SYSCOMMAND:
        OnSysCommand(dialog, state, wParam);
        return FALSE;
    case WM_NCRBUTTONDOWN:
        if (wParam == HTCAPTION) UpdateUndoItems(state);
        return FALSE;
    case WMU_KEYPREVIEW:
        // Esc hides the window as its close box does.
        if (!IsEscapeKey(reinterpret_cast<const MSG*>(lParam))) return FALSE;
        ShowWindow(dialog, SW_HIDE);
        return DialogReply(dialog, 1);
    case kDpiChangedMessage:
        // The system's own handling follows: it sizes the window and its controls.
        ListFollowsDpi(List(dialog), LOWORD(wParam));
        return FALSE;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) FillWithList(dialog, List(dialog));
        return DialogReply(dialog, 0);
    case WM_GETMINMAXINFO:
        LimitListFrame(dialog, reinterpret_cast<MINMAXINFO*>(lParam));
        return DialogReply(dialog, 0);
    case WMU_REFRESH:
        Refresh(dialog, state);
        return FALSE;
    case WMU_REMAKE:
        // The main window makes the display window again; this one leaves
        // its period for the next to take.
        CarryState(state);
        return FALSE;
    case WM_DESTROY:
        OnDestroy(dialog);
        return DialogReply(dialog, 0);
    case WM_NCDESTROY:
        DetachState(dialog, state);
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace

// The state is fetched once per message and handed to the handlers.
INT_PTR CALLBACK QIBDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return OnInitDialog(dialog, lParam);
    QibState* state = StateOf(dialog);
    if (!state) return FALSE;
    EnterHandler(state->life);
    INT_PTR answer = OnMessage(dialog, *state, message, wParam, lParam);
    if (LeaveHandler(state->life)) FreeState(state);
    return answer;
}
