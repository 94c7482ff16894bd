#include "ui/qib/detail_dlg.h"

#include "app/base/program_instance.h"
#include "app/base/match_record.h"
#include "app/base/window_messages.h"
#include "res/resource.h"
#include "store/local_time.h"
#include "store/queries.h"
#include "store/record_journal.h"
#include "ui/qib/clipboard_text.h"
#include "ui/qib/matchup_sums.h"
#include "ui/qib/rate_list.h"

namespace {

const UINT kCmdRefresh = 0xDEAD;
const UINT kCmdUndo = 0xBEEF;
const UINT kCmdRedo = 0xBEAF;
const UINT kCmdCopyList = 0xFF00;

const MenuItem kMenuItems[] = {
    {"最新の情報に更新", kCmdRefresh, 0},
    {nullptr, 0, 0},
    {"元に戻す", kCmdUndo, 0},
    {"やり直し", kCmdRedo, 0},
    {nullptr, 0, 0},
    {"クリップボードに送る", kCmdCopyList, 0},
    {nullptr, 0, 0},
};

// Each window keeps its filter and its own character on itself, so that any
// number of them can live side by side.
const char kFilterProperty[] = "lmbvFlt";
const char kOwnCharacterProperty[] = "lmbvP1ID";

const int kWinsColumn = 2;
const int kLossesColumn = 3;

HWND List(HWND dialog) { return GetDlgItem(dialog, IDC_QIB_LIST); }

RecordFilter* WindowFilter(HWND dialog) { return static_cast<RecordFilter*>(GetPropA(dialog, kFilterProperty)); }

void AppendDate(OwnedString& caption, int64_t ticks, const char* format) {
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(ticks);
    time.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
    SYSTEMTIME date;
    ZeroFill(&date, sizeof date);
    FileTimeToSystemTime(&time, &date);
    char piece[1000];
    caption.Append(FormatText(piece, format, date.wYear, date.wMonth, date.wDay));
}

// One piece per condition, in the filter's order; fixed for the window's life.
void SetCaption(HWND dialog, const RecordFilter& filter) {
    LocalString caption("詳細 - ");
    char piece[1000];
    for (uint32_t i = 0; i < filter.count; ++i) {
        const FilterCondition& condition = filter.data[i];
        switch (condition.kind) {
        case P1Id:
            caption.Append(FormatText(piece, "1P(%s) ", kCharacterNames[condition.id].shortName));
            break;
        case P2Name:
            caption.Append(FormatText(piece, "2P[%s] ", condition.name));
            break;
        case TimeFrom:
            AppendDate(caption, condition.ticks, "%d/%02d/%02dから");
            break;
        case TimeTo:
            AppendDate(caption, condition.ticks, "%d/%02d/%02dまで");
            break;
        default:
            break;
        }
    }
    SetWindowTextA(dialog, caption.data);
}

bool QueryIntoList(HWND list, const RecordFilter& filter) {
    if (!QueryMatchups(filter.data, filter.count)) return false;
    for (int opponent = 0; opponent < kCharacterCount; ++opponent) {
        WinLoss total = OpponentTotal(opponent);
        WriteCountCells(list, opponent, total.wins, total.losses);
    }
    // The opponent goes first, in the one slot changed between the queries.
    LocalArray<FilterCondition> recent;
    AddCondition(recent, IdCondition(P2Id, 0));
    AppendFilter(recent, filter);
    for (int opponent = 0; opponent < kCharacterCount; ++opponent) {
        ConditionAt(recent, 0).id = opponent;
        if (!QueryRecentMatchups(recent.data, recent.count, 30)) return false;
        WinLoss total = OpponentTotal(opponent);
        WriteRecentRateCell(list, opponent, total.wins, total.losses);
    }
    return true;
}

void Refresh(HWND dialog) {
    BeginTransaction();
    RecordFilter* filter = WindowFilter(dialog);
    bool ok = filter && QueryIntoList(List(dialog), *filter);
    EndTransaction(!ok);
    if (!ok) MessageBoxA(dialog, "戦績表示の更新に失敗しました", nullptr, MB_ICONERROR | MB_OK);
}

void RefreshWithOwner(HWND dialog) {
    Refresh(dialog);
    PostMessageA(GetParent(dialog), WMU_REFRESH, 0, 0);
}

// A left double-click on a win or loss cell adds one (+2 rounds), a right
// one takes one away (-2); the row is the opponent.
void AddCorrection(HWND dialog, int delta) {
    HWND list = List(dialog);
    LVHITTESTINFO hit;
    ZeroFill(&hit, sizeof hit);
    GetCursorPos(&hit.pt);
    ScreenToClient(list, &hit.pt);
    SendMessageA(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    if (hit.iItem < 0 || hit.iItem >= kCharacterCount) return;
    if (hit.iSubItem != kWinsColumn && hit.iSubItem != kLossesColumn) return;
    MatchRecord record;
    ZeroFill(&record, sizeof record);
    record.timestamp = CurrentLocalTicks();
    record.p1id = static_cast<int32_t>(reinterpret_cast<INT_PTR>(GetPropA(dialog, kOwnCharacterProperty)));
    record.p1win = hit.iSubItem == kWinsColumn ? delta : 0;
    record.p2id = hit.iItem;
    record.p2win = hit.iSubItem == kLossesColumn ? delta : 0;
    BeginTransaction();
    if (!EndWrite(InsertRecord(record))) return;
    PushCorrection(record);
    RefreshWithOwner(dialog);
}

INT_PTR OnInitDialog(HWND dialog, RecordFilter* filter) {
    for (uint32_t i = 0; i < filter->count; ++i) {
        if (filter->data[i].kind == P1Id) {
            SetPropA(dialog, kOwnCharacterProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(filter->data[i].id)));
            break;
        }
    }
    SetPropA(dialog, kFilterProperty, filter);
    HMENU menu = GetSystemMenu(dialog, FALSE);
    if (!menu) return FALSE;
    SetCaption(dialog, *filter);
    InsertMenuItems(menu, kMenuItems, sizeof kMenuItems / sizeof kMenuItems[0]);
    HWND list = List(dialog);
    SetUpList(list, kRateColumns, kRateColumnCount);
    AppendCharacterRows(list);
    Refresh(dialog);
    return TRUE;
}

void OnSysCommand(HWND dialog, WPARAM command) {
    switch (command) {
    case SC_CLOSE:
        DestroyWindow(dialog);
        break;
    case kCmdRefresh:
        Refresh(dialog);
        break;
    case kCmdUndo:
        UndoCorrection();
        RefreshWithOwner(dialog);
        break;
    case kCmdRedo:
        RedoCorrection();
        RefreshWithOwner(dialog);
        break;
    case kCmdCopyList:
        CopyListAsText(dialog, kRateColumns, kRateColumnCount);
        break;
    default:
        break;
    }
}

INT_PTR OnNotify(HWND dialog, NMHDR* header) {
    if (header->idFrom == IDC_QIB_LIST && (header->code == NM_DBLCLK || header->code == NM_RDBLCLK)) {
        AddCorrection(dialog, header->code == NM_DBLCLK ? 2 : -2);
        return ReplyToSender(dialog, 1);
    }
    return ReplyToSender(dialog, ListDrawResult(header));
}

// Undo and redo are enabled from the journal only when the caption is right-clicked.
void UpdateUndoItems(HWND dialog) { EnableUndoItems(GetSystemMenu(dialog, FALSE), kCmdUndo, kCmdRedo); }

void OnDestroy(HWND dialog) {
    RecordFilter* filter = WindowFilter(dialog);
    if (filter) {
        filter->Clear();
        HeapDelete(filter);
    }
    RemovePropA(dialog, kFilterProperty);
    RemovePropA(dialog, kOwnCharacterProperty);
}

}  // namespace

INT_PTR CALLBACK DetailDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog, reinterpret_cast<RecordFilter*>(lParam));
    case WM_NOTIFY:
        return OnNotify(dialog, reinterpret_cast<NMHDR*>(lParam));
    case WM_COMMAND:
        return ReplyToSender(dialog, 0);
    case WM_SYSCOMMAND:
        OnSysCommand(dialog, wParam);
        return FALSE;
    case WM_NCRBUTTONDOWN:
        if (wParam == HTCAPTION) UpdateUndoItems(dialog);
        return FALSE;
    case WM_DESTROY:
        OnDestroy(dialog);
        return ReplyToSender(dialog, 0);
    default:
        return FALSE;
    }
}

HWND OpenDetailWindow(HWND owner, RecordFilter* filter) {
    HWND detail = CreateDialogParamA(ProgramInstance(), MAKEINTRESOURCEA(IDD_QIB_LIST), owner, DetailDlg,
                                     reinterpret_cast<LPARAM>(filter));
    if (detail) ShowWindow(detail, SW_SHOW);
    return detail;
}
