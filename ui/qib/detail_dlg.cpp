/*
 * Shows the matches that pass a filter as one row per opposing character, with win and loss counts
 * and a recent rate, and lets the user correct the counts. OpenDetailWindow hands a heap-allocated
 * filter to WM_INITDIALOG, which hangs it on the window; refreshing, the trend window and the
 * language switch read it from there until WM_DESTROY frees it. Double-clicks and the row menu
 * both end in Correct, while undo and redo from either menu go through WM_SYSCOMMAND.
 */
#include "ui/qib/detail_dlg.h"

#include "base/data_change.h"
#include "base/match_record.h"
#include "base/program_instance.h"
#include "base/texts.h"
#include "base/window_messages.h"
#include "res/resource.h"
#include "store/local_time.h"
#include "store/matchup_cache.h"
#include "store/matchup_sums.h"
#include "store/period.h"
#include "store/queries.h"
#include "store/record_journal.h"
#include "ui/common/data_windows.h"
#include "ui/common/dialog_keys.h"
#include "ui/common/dialog_reply.h"
#include "ui/common/list_view.h"
#include "ui/common/list_window.h"
#include "ui/common/shown_text.h"
#include "ui/common/system_menu.h"
#include "ui/common/user_changes.h"
#include "ui/common/window_dpi.h"
#include "ui/qib/clipboard_text.h"
#include "ui/qib/rate_list.h"
#include "ui/trend/trend_window.h"

namespace {

const SystemMenuItem kMenuItems[] = {
    {kTextQibMenuRefresh, IDM_DETAIL_REFRESH, 0},
    {kTextMenuTrend, IDM_DETAIL_TREND, 0},
    {nullptr, 0, 0},
    {kTextMenuUndo, IDM_DETAIL_UNDO, 0},
    {kTextMenuRedo, IDM_DETAIL_REDO, 0},
    {nullptr, 0, 0},
    {kTextMenuCopyList, IDM_DETAIL_COPY_LIST, 0},
    {nullptr, 0, 0},
};

// Each window keeps its filter and its own character on itself, so that any
// number of them can live side by side.
const char kFilterProperty[] = "lmbvFlt";
const char kOwnCharacterProperty[] = "lmbvP1ID";
// The header's sort of this window, (column + 1) * 2 + descending; none: 0.
const char kSortProperty[] = "lmbvSort";
// Every detail window opens at the frame the last one closed with.
const char kSection[] = "DetailDlg.Display";

const int kWinsColumn = 2;
const int kLossesColumn = 3;

HWND List(HWND dialog) { return GetDlgItem(dialog, IDC_QIB_LIST); }

// Undoes the packing done on a header click: 7 gives column 2, descending. A window without the
// property reads 0, which gives column -1, meaning no sort.
ListSort SortOf(HWND dialog) {
    INT_PTR kept = reinterpret_cast<INT_PTR>(GetPropA(dialog, kSortProperty));
    return {static_cast<int>(kept / 2) - 1, (kept & 1) != 0};
}

RecordFilter* WindowFilter(HWND dialog) { return static_cast<RecordFilter*>(GetPropA(dialog, kFilterProperty)); }

// Ticks become a local calendar date; the time of day is dropped, so the caption names only the
// day of a limit.
void AppendDate(OwnedString& caption, int64_t ticks, TextId format) {
    SYSTEMTIME date = LocalTimeOfTicks(ticks);
    char piece[1000];
    caption.Append(FormatText(piece, Text(format), date.wYear, date.wMonth, date.wDay));
}

// One piece per condition, in the filter's order; fixed for the window's life.
// Built as Shift_JIS, as the opponent's name is, and shown converted.
void SetCaption(HWND dialog, const RecordFilter& filter) {
    LocalString caption(Text(kTextDetailCaption));
    char piece[1000];
    for (uint32_t i = 0; i < filter.count; ++i) {
        const FilterCondition& condition = filter.data[i];
        switch (condition.kind) {
        case P1Id:
            caption.Append(FormatText(piece, Text(kTextDetailOwnPiece), CharacterShortName(condition.id)));
            break;
        case P2Name:
            caption.Append(FormatText(piece, Text(kTextDetailOpponentPiece), condition.name));
            break;
        case TimeFrom:
            AppendDate(caption, condition.ticks, kTextDetailFromPiece);
            break;
        case TimeTo:
            AppendDate(caption, condition.ticks, kTextDetailToPiece);
            break;
        // Other kinds of condition still filter the counts but add nothing to the caption.
        default:
            break;
        }
    }
    SetShownText(dialog, caption.data);
}

// Totals for all opponents come from one query, but the recent rates take one query per opponent,
// because the limit on recent matches has to apply to each opponent separately. On a failure it
// stops at once, and rows already written keep their new values.
bool QueryIntoList(HWND list, const RecordFilter& filter) {
    MatchupMatrix matrix;
    if (!QueryMatchupMatrix(filter, matrix, ProgramStore())) return false;
    for (int opponent = 0; opponent < kCharacterCount; ++opponent) {
        WinLoss total = OpponentTotal(matrix, opponent);
        WriteCountCells(list, opponent, total.wins, total.losses);
    }
    // The opponent goes first, in the one slot changed between the queries.
    LocalArray<FilterCondition> recent;
    // The id 0 is a placeholder that the loop overwrites before each query. The window's own
    // conditions follow it and stay the same throughout.
    AddCondition(recent, IdCondition(P2Id, 0));
    AppendFilter(recent, filter);
    for (int opponent = 0; opponent < kCharacterCount; ++opponent) {
        ConditionAt(recent, 0).id = opponent;
        if (!QueryRecentMatchupMatrix(recent.data, recent.count, RecentMatchCount(Period::Last30), matrix, ProgramStore())) return false;
        WinLoss total = OpponentTotal(matrix, opponent);
        WriteRecentRateCell(list, opponent, total.wins, total.losses);
    }
    return true;
}

// One transaction spans the totals query and the queries per opponent, so the columns of a refresh
// belong together. A window without a filter counts as a failure, and the transaction is ended
// accordingly.
void Refresh(HWND dialog) {
    BeginTransaction(ProgramStore());
    RecordFilter* filter = WindowFilter(dialog);
    bool ok = filter && QueryIntoList(List(dialog), *filter);
    EndTransaction(!ok, ProgramStore());
    // Counts still being built come with the change feed's word when done.
    if (!ok && !CountsStillBuilding()) ShowRefreshFailure(dialog);
}


// The delta is in rounds and goes to one side only: a loss taken away passes 0 for wins and -2 for
// losses. Row numbers outside the character range are dropped here, so callers may pass on
// whatever the list gave them.
void Correct(HWND dialog, int opponent, bool wins, int delta) {
    if (opponent < 0 || opponent >= kCharacterCount) return;
    int32_t own = static_cast<int32_t>(reinterpret_cast<INT_PTR>(GetPropA(dialog, kOwnCharacterProperty)));
    CorrectCount(dialog, own, opponent, wins ? delta : 0, wins ? 0 : delta, ProgramStore());
}

// A left double-click on a win or loss cell adds one (+2 rounds), a right
// one takes one away (-2); the row is the opponent.
void AddCorrection(HWND dialog, int delta) {
    HWND list = List(dialog);
    LVHITTESTINFO hit;
    ZeroFill(&hit, sizeof hit);
    GetCursorPos(&hit.pt);
    ScreenToClient(list, &hit.pt);
    // The hit test wants client coordinates, hence the conversion above. The subitem form is used
    // because the column decides between a win and a loss.
    SendMessageW(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    if (hit.iSubItem != kWinsColumn && hit.iSubItem != kLossesColumn) return;
    // The row's number is the opponent, wherever a sort has put the row.
    Correct(dialog, ListRowNumber(list, hit.iItem), hit.iSubItem == kWinsColumn, delta);
}

// Values start at 1 because 0 marks a separator in kRowMenu, and the switch in ShowRowMenu does
// nothing for 0.
enum RowCommand : UINT { kAddWin = 1, kTakeWin, kAddLoss, kTakeLoss, kUndo, kRedo };

// A command 0 is a separator.
struct RowMenuItem {
    TextId text;
    UINT command;
};
// The separator's kTextCount is only a filler: command 0 takes the branch that looks up no text.
const RowMenuItem kRowMenu[] = {
    {kTextDetailAddWin, kAddWin},     {kTextDetailTakeWin, kTakeWin}, {kTextDetailAddLoss, kAddLoss},
    {kTextDetailTakeLoss, kTakeLoss}, {kTextCount, 0},                {kTextDetailUndo, kUndo},
    {kTextDetailRedo, kRedo},
};

// The keyboard's way to the double-click corrections: the focused row's
// menu (Enter, Shift+F10 or the menu key) names the cell a click would.
void ShowRowMenu(HWND dialog) {
    HWND list = List(dialog);
    // Starting from -1 searches the whole list; the answer is -1 when no row has the focus.
    int row = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    // The opponent is settled before the menu opens, so the correction goes to that character even
    // if the rows change places while the menu is up.
    int opponent = ListRowNumber(list, row);
    if (opponent < 0 || opponent >= kCharacterCount) return;
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    for (const RowMenuItem& item : kRowMenu) {
        if (item.command) {
            AppendMenuW(menu, MF_STRING, item.command, WideText(item.text));
        } else {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        }
    }
    EnableUndoItems(menu, kUndo, kRedo);
    RECT rowArea;
    // LVM_GETITEMRECT reads from left which part of the row is wanted, so it must be set before
    // the call. If the call fails, the menu is placed without a row rectangle.
    rowArea.left = LVIR_BOUNDS;
    bool placed = SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rowArea)) != 0;
    UINT chosen = TrackMenuAtControl(menu, list, placed ? &rowArea : nullptr);
    DestroyMenu(menu);
    switch (chosen) {
    case kAddWin: Correct(dialog, opponent, true, 2); break;
    case kTakeWin: Correct(dialog, opponent, true, -2); break;
    case kAddLoss: Correct(dialog, opponent, false, 2); break;
    case kTakeLoss: Correct(dialog, opponent, false, -2); break;
    // Sent as the system menu's command, so both menus share the handling in OnSysCommand.
    case kUndo: SendMessageW(dialog, WM_SYSCOMMAND, IDM_DETAIL_UNDO, 0); break;
    case kRedo: SendMessageW(dialog, WM_SYSCOMMAND, IDM_DETAIL_REDO, 0); break;
    }
}

INT_PTR OnInitDialog(HWND dialog, RecordFilter* filter) {
    // Corrections are booked under the first P1Id condition; any later one plays no part in them.
    for (uint32_t i = 0; i < filter->count; ++i) {
        if (filter->data[i].kind == P1Id) {
            SetPropA(dialog, kOwnCharacterProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(filter->data[i].id)));
            break;
        }
    }
    // From here on the window owns the filter and OnDestroy frees it. Refresh at the end of this
    // function already reads it through the property.
    SetPropA(dialog, kFilterProperty, filter);
    HMENU menu = GetSystemMenu(dialog, FALSE);
    if (!menu) return FALSE;
    SetCaption(dialog, *filter);
    InsertSystemMenuItems(menu, kMenuItems, sizeof kMenuItems / sizeof kMenuItems[0]);
    HWND list = List(dialog);
    // Columns and character rows must exist before Refresh, which only writes into cells. The
    // saved frame is restored before the list is stretched to fill the window.
    SetUpList(list, kRateColumns, kRateColumnCount);
    AppendCharacterRows(list);
    RestoreListFrame(dialog, list, kSection, SIZE{0, 0});
    FillWithList(dialog, list);
    // Paired with LeaveDataWindows in OnDestroy.
    JoinDataWindows(dialog);
    Refresh(dialog);
    return TRUE;
}

void OnSysCommand(HWND dialog, WPARAM command) {
    switch (command) {
    case SC_CLOSE:
        // The dialog is modeless, so it is ended by DestroyWindow and not EndDialog. WM_DESTROY
        // frees the filter during this call, so nothing after it may use the filter.
        DestroyWindow(dialog);
        break;
    case IDM_DETAIL_REFRESH:
        Refresh(dialog);
        break;
    // Every window refreshes, this one and its owner too, whether or not anything was undone.
    case IDM_DETAIL_UNDO:
        UndoLastChange(dialog, ProgramStore());
        break;
    case IDM_DETAIL_REDO:
        RedoLastChange(dialog, ProgramStore());
        break;
    case IDM_DETAIL_COPY_LIST:
        CopyListAsText(dialog, kRateColumns, kRateColumnCount);
        break;
    case IDM_DETAIL_TREND:
        if (WindowFilter(dialog)) OpenDetailTrend(dialog, *WindowFilter(dialog), List(dialog));
        break;
    default:
        break;
    }
}

INT_PTR OnNotify(HWND dialog, NMHDR* header) {
    if (header->idFrom == IDC_QIB_LIST && (header->code == NM_DBLCLK || header->code == NM_RDBLCLK)) {
        // A match counts as two rounds, so the left button adds 2 and the right one takes 2 away.
        AddCorrection(dialog, header->code == NM_DBLCLK ? 2 : -2);
        return DialogReply(dialog, 1);
    }
    if (header->idFrom == IDC_QIB_LIST && header->code == NM_RETURN) {
        ShowRowMenu(dialog);
        return DialogReply(dialog, 1);
    }
    if (header->idFrom == IDC_QIB_LIST && header->code == LVN_COLUMNCLICK) {
        ListSort sort = NextListSort(SortOf(dialog), reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
        // Adding 1 to the column keeps 0 free for no sort: column 0 is kept as 2 ascending or 3
        // descending. The next click on a header starts from this value.
        SetPropA(dialog, kSortProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>((sort.column + 1) * 2 + sort.descending)));
        SortRateList(header->hwndFrom, sort, kCharacterCount);
        return DialogReply(dialog, 0);
    }
    if (header->idFrom == IDC_QIB_LIST && header->code == LVN_KEYDOWN) {
        OnListKeyDown(header->hwndFrom, reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey);
        return DialogReply(dialog, 0);
    }
    // Whatever was not handled above gets the answer ListDrawResult works out.
    return DialogReply(dialog, ListDrawResult(header));
}

// Undo and redo are enabled from the journal only when the caption is right-clicked.
void UpdateUndoItems(HWND dialog) { EnableUndoItems(GetSystemMenu(dialog, FALSE), IDM_DETAIL_UNDO, IDM_DETAIL_REDO); }

// The dialog manager turns Enter into IDOK and Esc into IDCANCEL.
INT_PTR OnCommand(HWND dialog, WORD id) {
    // IDOK opens the menu only while the list itself has the focus.
    if (id == IDOK && GetFocus() == List(dialog)) {
        ShowRowMenu(dialog);
    } else if (id == IDCANCEL) {
        DestroyWindow(dialog);
    }
    return DialogReply(dialog, 0);
}

void OnDestroy(HWND dialog) {
    // Leaving comes first, before the filter that a refresh depends on is freed.
    LeaveDataWindows(dialog);
    RecordFilter* filter = WindowFilter(dialog);
    if (filter) {
        // Two allocations are released: Clear frees the conditions, HeapDelete the structure that
        // held them.
        filter->Clear();
        HeapDelete(filter);
    }
    // Windows expects a window's properties to be removed before it is gone. Removing one does not
    // free what it points to, so the filter is freed separately above.
    RemovePropA(dialog, kFilterProperty);
    RemovePropA(dialog, kOwnCharacterProperty);
    RemovePropA(dialog, kSortProperty);
}

// The language switch: a detail window of the same conditions under the
// same owner, sorted as this one.
void Remake(HWND dialog, HWND* made) {
    // The early returns leave *made as the caller set it, so it changes only when a new window
    // exists.
    const RecordFilter* filter = WindowFilter(dialog);
    if (!filter) return;
    // The new window needs a filter of its own, since each window frees the one it holds. HeapNew
    // is given only a size, so the structure is set to an empty array before conditions are added.
    RecordFilter* copy = static_cast<RecordFilter*>(HeapNew(sizeof(RecordFilter)));
    if (!copy) return;
    *copy = RecordFilter{&DefaultAllocator, nullptr, 0, 0};
    for (uint32_t i = 0; i < filter->count; ++i) AddCondition(*copy, filter->data[i]);
    HWND detail = OpenDetailWindow(GetWindow(dialog, GW_OWNER), copy);
    if (!detail) return;
    ListSort sort = SortOf(dialog);
    if (sort.column >= 0) {
        // The property is copied as well as the rows sorted, so that the next header click or
        // another language switch continues from the same order.
        SetPropA(detail, kSortProperty, GetPropA(dialog, kSortProperty));
        SortRateList(List(detail), sort, kCharacterCount);
    }
    *made = detail;
}

}  // namespace

// FALSE leaves a message to the dialog manager's default handling. That matters for WM_SYSCOMMAND,
// where moving, sizing and the other system commands still have to work.
INT_PTR CALLBACK DetailDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog, reinterpret_cast<RecordFilter*>(lParam));
    case WM_NOTIFY:
        return OnNotify(dialog, reinterpret_cast<NMHDR*>(lParam));
    case WM_COMMAND:
        return OnCommand(dialog, LOWORD(wParam));
    case WM_CONTEXTMENU:
        // Only the keyboard's (no position): a right click belongs to the double-click corrections.
        if (lParam == -1 && reinterpret_cast<HWND>(wParam) == List(dialog)) ShowRowMenu(dialog);
        return DialogReply(dialog, 0);
    case WM_SYSCOMMAND:
        OnSysCommand(dialog, wParam);
        return FALSE;
    case WM_NCRBUTTONDOWN:
        // The items are brought up to date on the button press, before default handling goes on to
        // open the menu.
        if (wParam == HTCAPTION) UpdateUndoItems(dialog);
        return FALSE;
    case kDpiChangedMessage:
        // The system's own handling follows: it sizes the window and its controls.
        ListFollowsDpi(List(dialog), LOWORD(wParam));
        return FALSE;
    case WM_SIZE:
        // A minimized window has no useful client area, so the list keeps its size until the
        // window is restored.
        if (wParam != SIZE_MINIMIZED) FillWithList(dialog, List(dialog));
        return DialogReply(dialog, 0);
    case WM_GETMINMAXINFO:
        LimitListFrame(dialog, reinterpret_cast<MINMAXINFO*>(lParam));
        return DialogReply(dialog, 0);
    case WMU_REFRESH:
        Refresh(dialog);
        return FALSE;
    case WMU_REMAKE:
        Remake(dialog, reinterpret_cast<HWND*>(lParam));
        return DialogReply(dialog, 0);
    case WM_DESTROY:
        OnDestroy(dialog);
        return DialogReply(dialog, 0);
    default:
        return FALSE;
    }
}

// The filter must come from HeapNew, as OnDestroy gives it to HeapDelete; the caller must not free
// it once the window has taken it over. WM_INITDIALOG runs inside CreateDialogParamW, so the list
// has been set up and queried before ShowWindow. The result is null when no window could be made.
HWND OpenDetailWindow(HWND owner, RecordFilter* filter) {
    HWND detail = CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(IDD_QIB_LIST), owner, DetailDlg,
                                     reinterpret_cast<LPARAM>(filter));
    if (detail) ShowWindow(detail, SW_SHOW);
    return detail;
}
