#include "ui/qib/qib_dlg.h"

#include <shlwapi.h>

#include "app/match_record.h"
#include "app/settings.h"
#include "app/settings_keys.h"
#include "app/window_messages.h"
#include "res/resource.h"
#include "store/database_path.h"
#include "ui/qib/rate_list.h"

namespace {

// The window's periods, numbered as its period commands are.
enum QibPeriod { kPeriodAll = 0, kPeriodToday = 1, kPeriodYesterday = 2, kPeriodCustom = 3 };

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
    int period;
};
QibState Qib;

HWND List(HWND dialog) { return GetDlgItem(dialog, IDC_QIB_LIST); }

// A result that must reach the sender goes through DWLP_MSGRESULT.
INT_PTR Handled(HWND dialog, LRESULT result) {
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, result);
    return TRUE;
}

void SetCaption(HWND dialog) {
    char base[kPathBufferSize + 1];
    lstrcpynA(base, DatabasePathAnsi.data ? DatabasePathAnsi.data : "", sizeof base);
    PathStripPathA(base);
    PathRemoveExtensionA(base);
    char caption[1000];
    SetWindowTextA(dialog, FormatText(caption, "Lumbreval Rev.1008 Test 勝手に改造Ver - %s", base));
}

void Refresh(HWND dialog) { SetCaption(dialog); }

void MoveToSavedPosition(HWND dialog) {
    int x = static_cast<int>(IniReadInt(SettingsPath, INI_QIB_DISPLAY, INI_X, kNoPosition));
    int y = static_cast<int>(IniReadInt(SettingsPath, INI_QIB_DISPLAY, INI_Y, kNoPosition));
    if (x == kNoPosition || y == kNoPosition) return;
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void SetUpRows(HWND list) {
    for (int c = 0; c < kCharacterCount; ++c) AppendListRow(list, kCharacterNames[c].shortName);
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
    case kCmdPeriodFirst + kPeriodAll:
    case kCmdPeriodFirst + kPeriodToday:
    case kCmdPeriodFirst + kPeriodYesterday:
        ChoosePeriod(dialog, static_cast<int>(command - kCmdPeriodFirst));
        break;
    default:
        break;
    }
}

INT_PTR OnNotify(HWND dialog, NMHDR* header) {
    LRESULT result = 0;
    if (header->idFrom == IDC_QIB_LIST && header->code == NM_CUSTOMDRAW) {
        result = ShadeListRows(reinterpret_cast<NMLVCUSTOMDRAW*>(header));
    }
    return Handled(dialog, result);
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
        return Handled(dialog, 0);
    case WM_SYSCOMMAND:
        OnSysCommand(dialog, wParam);
        return FALSE;
    case WMU_REFRESH:
        Refresh(dialog);
        return FALSE;
    case WM_DESTROY:
        SavePosition(dialog);
        return Handled(dialog, 0);
    default:
        return FALSE;
    }
}
