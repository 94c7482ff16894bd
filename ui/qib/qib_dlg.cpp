#include "ui/qib/qib_dlg.h"

#include <shlwapi.h>

#include "ui/common/file_dialogs.h"
#include "app/base/match_record.h"
#include "app/base/settings.h"
#include "app/base/settings_keys.h"
#include "app/base/window_messages.h"
#include "res/resource.h"
#include "store/queries.h"
#include "store/record_filter.h"
#include "store/record_journal.h"
#include "store/trackrecord_db.h"
#include "ui/browsers/browsers.h"
#include "ui/qib/clipboard_text.h"
#include "ui/qib/detail_dlg.h"
#include "ui/qib/matchup_sums.h"
#include "ui/qib/opponent_profile_dlg.h"
#include "ui/qib/rate_list.h"
#include "ui/shortcuts/shortcuts.h"

namespace {

// The window's periods, numbered as its period commands are.
enum { kPeriodAll = 0, kPeriodToday = 1, kPeriodYesterday = 2, kPeriodCustom = 3 };

const UINT kCmdOpenProfile = 0xB000;
const UINT kCmdPeriodFirst = 0xD000;  // 0xD000 + period
const UINT kCmdUndo = 0xC000;
const UINT kCmdRedo = 0xC001;
const UINT kCmdOpponentProfiles = 0xE000;
const UINT kCmdHistory = 0xE001;
const UINT kCmdCopyList = 0xE010;

const MenuItem kMenuItems[] = {
    {"プロファイルを読み込む", kCmdOpenProfile, 0},
    {nullptr, 0, 0},
    {"全ての対戦", kCmdPeriodFirst + kPeriodAll, MF_CHECKED},
    {"今日の対戦", kCmdPeriodFirst + kPeriodToday, 0},
    {"昨日の対戦", kCmdPeriodFirst + kPeriodYesterday, 0},
    {"カスタム対戦", kCmdPeriodFirst + kPeriodCustom, 0},
    {nullptr, 0, 0},
    {"元に戻す", kCmdUndo, 0},
    {"やり直し", kCmdRedo, 0},
    {nullptr, 0, 0},
    {"相手プロファイル表", kCmdOpponentProfiles, 0},
    {"過去対戦履歴表", kCmdHistory, 0},
    {nullptr, 0, 0},
    {"クリップボードに送る", kCmdCopyList, 0},
    {nullptr, 0, 0},
};

// Rows 0 to 14 are the own characters in id order; then a blank row, the
// total and the three rows of the most recent matches of every character.
const int kBlankRow = 15;
const int kTotalRow = 16;
const int kRecentRowFirst = 17;
const char* const kSummaryLabels[] = {nullptr, "総合", "過去30戦", "過去50戦", "過去100戦"};

// Only one Q-IB window exists at a time.
struct QibState {
    HMENU menu;
    int period;  // a QibPeriod
};
QibState Qib;

HWND List(HWND dialog) { return GetDlgItem(dialog, IDC_QIB_LIST); }


void SetCaption(HWND dialog) {
    char base[kPathBufferSize + 1];
    lstrcpynA(base, GetDatabasePath(), sizeof base);
    PathStripPathA(base);
    PathRemoveExtensionA(base);
    char caption[1000];
    SetWindowTextA(dialog, FormatText(caption, "Lumbreval Rev.1008 Test 勝手に改造Ver - %s", base));
}

// The period's conditions; a fresh reading of the clock for today and yesterday.
void AddQibPeriod(RecordFilter& filter) { AddPeriodConditions(static_cast<QibPeriod>(Qib.period), filter); }

void WriteSummaryRow(HWND list, int row, WinLoss total) { WriteCountCells(list, row, total.wins, total.losses); }

// Every query of one refresh, 1 + 18 x 15 statements, in the caller's
// transaction. Cells written before a failure keep their new texts.
bool QueryIntoList(HWND list) {
    LocalArray<FilterCondition> period;
    AddQibPeriod(period);
    if (!QueryMatchups(period.data, period.count)) return false;
    for (int own = 0; own < kCharacterCount; ++own) {
        WinLoss total = OwnCharacterTotal(own);
        WriteCountCells(list, own, total.wins, total.losses);
    }
    WriteSummaryRow(list, kTotalRow, MatrixTotal());

    // The own character goes first, in the one slot changed between the queries.
    LocalArray<FilterCondition> recent;
    AddCondition(recent, IdCondition(P1Id, 0));
    AddQibPeriod(recent);
    for (int own = 0; own < kCharacterCount; ++own) {
        ConditionAt(recent, 0).id = own;
        if (!QueryRecentMatchups(recent.data, recent.count, 30)) return false;
        WinLoss total = OwnCharacterTotal(own);
        WriteRecentRateCell(list, own, total.wins, total.losses);
    }

    // The three summary rows ignore the period.
    const int limits[] = {30, 50, 100};
    for (int i = 0; i < 3; ++i) {
        if (!QueryRecentMatchups(nullptr, 0, limits[i])) return false;
        WriteSummaryRow(list, kRecentRowFirst + i, MatrixTotal());
    }
    return true;
}

void Refresh(HWND dialog) {
    SetCaption(dialog);
    BeginTransaction();
    bool ok = QueryIntoList(List(dialog));
    EndTransaction(!ok);
    if (!ok) MessageBoxA(dialog, "戦績表示の更新に失敗しました", nullptr, MB_ICONERROR | MB_OK);
}

// A file that cannot be opened leaves the previous path and connection current.
void LoadProfile(HWND dialog, const char* path) {
    LocalString previous(GetDatabasePath());
    SetDatabasePath(path);
    if (OpenTrackrecord()) {
        ClearJournal();
        Refresh(dialog);
        return;
    }
    SetDatabasePath(previous.data);
    ShowProfileMappingError(dialog);
}

void OpenProfile(HWND dialog) {
    char path[kPathBufferSize] = "";
    if (ChooseDatabaseFile(dialog, path)) LoadProfile(dialog, path);
}

void UseShortcut(HWND dialog, int index) {
    ShortcutEntry entry;
    if (ShortcutAt(index, &entry)) LoadProfile(dialog, entry.path);
}

// Asks on every use, also when the custom period is already the current one.
void ChooseCustomPeriod(HWND dialog) {
    CustomPeriodCommands commands = {kCmdPeriodFirst + kPeriodCustom, kCmdPeriodFirst + kPeriodAll,
                                     kCmdPeriodFirst + kPeriodYesterday};
    int custom = kPeriodCustom;
    ApplyCustomPeriod(dialog, QibCustomFilter, commands, Qib.period, custom);
}

// The detail window takes a snapshot of the period: today stays the day it was opened.
void OpenMatchupDetail(HWND dialog) {
    int mark = static_cast<int>(SendMessageA(List(dialog), LVM_GETSELECTIONMARK, 0, 0));
    if (mark < 0 || mark >= kCharacterCount) return;
    RecordFilter* filter = static_cast<RecordFilter*>(HeapNew(sizeof(RecordFilter)));
    if (!filter) return;
    *filter = RecordFilter{&DefaultAllocator, nullptr, 0, 0};
    AddCondition(*filter, IdCondition(P1Id, mark));
    AddQibPeriod(*filter);
    OpenDetailWindow(dialog, filter);
}

// Undo and redo are enabled from the journal only when the caption is right-clicked.
void UpdateUndoItems() { EnableUndoItems(Qib.menu, kCmdUndo, kCmdRedo); }

void MoveToSavedPosition(HWND dialog) {
    int x = static_cast<int>(IniReadInt(SettingsPath, INI_QIB_DISPLAY, INI_X, kNoPosition));
    int y = static_cast<int>(IniReadInt(SettingsPath, INI_QIB_DISPLAY, INI_Y, kNoPosition));
    if (x == kNoPosition || y == kNoPosition) return;
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void SetUpRows(HWND list) {
    AppendCharacterRows(list);
    for (const char* label : kSummaryLabels) AppendListRow(list, label);
}

INT_PTR OnInitDialog(HWND dialog) {
    Qib.menu = GetSystemMenu(dialog, FALSE);
    if (!Qib.menu) return FALSE;
    MoveToSavedPosition(dialog);
    Qib.period = kPeriodAll;
    InsertMenuItems(Qib.menu, kMenuItems, sizeof kMenuItems / sizeof kMenuItems[0]);
    HWND list = List(dialog);
    SetUpList(list, kRateColumns, kRateColumnCount);
    SetUpRows(list);
    Refresh(dialog);
    return TRUE;
}

void CheckPeriod(int period) {
    for (int p = kPeriodAll; p <= kPeriodCustom; ++p) {
        CheckMenuItem(Qib.menu, kCmdPeriodFirst + p, MF_BYCOMMAND | (p == period ? MF_CHECKED : MF_UNCHECKED));
    }
}

void ChoosePeriod(HWND dialog, int period) {
    if (period == Qib.period) return;
    CheckPeriod(period);
    Qib.period = period;
    Refresh(dialog);
}

void OnSysCommand(HWND dialog, WPARAM command) {
    switch (command) {
    case SC_CLOSE:
        ShowWindow(dialog, SW_HIDE);
        break;
    case kCmdOpenProfile:
        OpenProfile(dialog);
        break;
    case kCmdPeriodFirst + kPeriodAll:
    case kCmdPeriodFirst + kPeriodToday:
    case kCmdPeriodFirst + kPeriodYesterday:
        ChoosePeriod(dialog, static_cast<int>(command - kCmdPeriodFirst));
        break;
    case kCmdPeriodFirst + kPeriodCustom:
        ChooseCustomPeriod(dialog);
        break;
    case kCmdUndo:
        UndoCorrection();
        Refresh(dialog);
        break;
    case kCmdRedo:
        RedoCorrection();
        Refresh(dialog);
        break;
    case kCmdOpponentProfiles:
        OpenOpponentProfileTable(dialog);
        break;
    case kCmdHistory:
        OpenHistoryWindow(dialog);
        break;
    case kCmdCopyList:
        CopyListAsText(dialog, kRateColumns, kRateColumnCount);
        break;
    default:
        break;
    }
}

INT_PTR OnNotify(HWND dialog, NMHDR* header) {
    if (header->idFrom == IDC_QIB_LIST && header->code == NM_DBLCLK) {
        OpenMatchupDetail(dialog);
        return ReplyToSender(dialog, 1);
    }
    return ReplyToSender(dialog, ListDrawResult(header));
}

INT_PTR OnCommand(HWND dialog, WORD id) {
    if (id >= kFirstShortcutCommand && id < kFirstShortcutCommand + kMaxShortcuts) {
        UseShortcut(dialog, id - kFirstShortcutCommand);
    }
    return ReplyToSender(dialog, 0);
}

void SavePosition(HWND dialog) {
    RECT frame;
    GetWindowRect(dialog, &frame);
    SettingsWriteInt(INI_QIB_DISPLAY, INI_X, frame.left);
    SettingsWriteInt(INI_QIB_DISPLAY, INI_Y, frame.top);
}

}  // namespace

INT_PTR CALLBACK QIBDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog);
    case WM_NOTIFY:
        return OnNotify(dialog, reinterpret_cast<NMHDR*>(lParam));
    case WM_COMMAND:
        return OnCommand(dialog, LOWORD(wParam));
    case WM_SYSCOMMAND:
        OnSysCommand(dialog, wParam);
        return FALSE;
    case WM_NCRBUTTONDOWN:
        if (wParam == HTCAPTION) UpdateUndoItems();
        return FALSE;
    case WMU_REFRESH:
        Refresh(dialog);
        return FALSE;
    case WM_DESTROY:
        SavePosition(dialog);
        return ReplyToSender(dialog, 0);
    default:
        return FALSE;
    }
}
