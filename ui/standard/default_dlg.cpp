// The statistics window of the Standard and Q-SR modes (dialogs 101 and 102):
// 16 tabs, 15 rows of won/lost cells with their rates, and a total row; its
// commands live in its own system menu.
#include "ui/standard/default_dlg.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlwapi.h>

#include "ui/common/file_dialogs.h"
#include "app/base/match_record.h"
#include "app/base/settings.h"
#include "app/base/settings_keys.h"
#include "app/base/window_messages.h"
#include "res/resource.h"
#include "store/html_export.h"
#include "store/record_journal.h"
#include "store/trackrecord_db.h"
#include "ui/browsers/browsers.h"
#include "ui/qib/opponent_profile_dlg.h"
#include "ui/shortcuts/shortcuts.h"
#include "ui/standard/row_labels.h"
#include "ui/standard/standard_window.h"

StandardWindowState StandardWindow;

namespace {

const int kTabCount = 16;

struct SystemMenuItem {
    UINT id;  // 0: separator
    const char* text;
    UINT state;
};

// Inserted by position above the standard items.
const SystemMenuItem kSystemMenuItems[] = {
    {IDM_OPEN_PROFILE, "プロファイルを読み込む", 0},
    {0, nullptr, 0},
    {IDM_UNDO, "元に戻す", 0},
    {IDM_REDO, "やり直し", 0},
    {0, nullptr, 0},
    {IDM_DIR_OWN, "自分別戦績", 0},
    {IDM_DIR_OPPONENT, "相手別戦績", 0},
    {0, nullptr, 0},
    {IDM_PERIOD_ALL, "全ての対戦", MF_CHECKED},
    {IDM_PERIOD_LAST30, "過去３０回の対戦", 0},
    {IDM_PERIOD_LAST50, "過去５０回の対戦", 0},
    {IDM_PERIOD_LAST100, "過去１００回の対戦", 0},
    {IDM_PERIOD_TODAY, "今日の対戦", 0},
    {IDM_PERIOD_YESTERDAY, "昨日の対戦", 0},
    {IDM_PERIOD_CUSTOM, "カスタム対戦", 0},
    {0, nullptr, 0},
    {IDM_OPPONENT_TABLE, "相手プロファイル表", 0},
    {IDM_HISTORY, "過去対戦履歴表", 0},
    {0, nullptr, 0},
    {IDM_EXPORT_HTML, "表をHTMLにして書き出す", 0},
    {0, nullptr, 0},
};

void BuildLabelSets() {
    for (int slot = 0; slot < kCharacterCount; ++slot) {
        const char* name = kCharacterNames[kSlotToCharacter[slot]].full;
        VsLabels[slot].Assign("vs ").Append(name);
        WithLabels[slot].Assign("with ").Append(name);
    }
    VsLabels[kCharacterCount].Assign("小計");
    WithLabels[kCharacterCount].Assign("合計");
}

void InsertSystemMenuItems(HMENU menu) {
    UINT position = 0;
    for (const SystemMenuItem& item : kSystemMenuItems) {
        if (item.id == 0) {
            InsertMenuA(menu, position, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        } else {
            InsertMenuA(menu, position, MF_BYPOSITION | MF_STRING | item.state, item.id, item.text);
        }
        ++position;
    }
}

void CheckSystemItem(UINT id, bool checked) {
    CheckMenuItem(StandardWindow.systemMenu, id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

int TabValueAt(HWND tabs, int position) {
    TCITEMA item;
    ZeroFill(&item, sizeof item);
    item.mask = TCIF_PARAM;
    if (!TabCtrl_GetItem(tabs, position, &item)) return 0;
    return static_cast<int>(item.lParam);
}

// Tab n shows the saved value of key n: 0 (or less) for 全体, 1..15 for the
// character with id value - 1; larger values are taken as 15.
void BuildTabs(HWND tabs) {
    TCITEMA item;
    ZeroFill(&item, sizeof item);
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = const_cast<char*>("");
    for (int n = 0; n < kTabCount; ++n) SendMessageA(tabs, TCM_INSERTITEMA, n, reinterpret_cast<LPARAM>(&item));
    for (int n = 0; n < kTabCount; ++n) {
        char key[16];
        wnsprintfA(key, sizeof key, "%d", n);
        int v = static_cast<int>(IniReadInt(SettingsPath, INI_TAB_ARRANGEMENT, key, n));
        if (v < 1) {
            item.pszText = const_cast<char*>("全体");
            item.lParam = 0;
        } else {
            if (v > kCharacterCount) v = kCharacterCount;
            item.pszText = const_cast<char*>(kCharacterNames[v - 1].shortName);
            item.lParam = v;
        }
        SendMessageA(tabs, TCM_SETITEMA, n, reinterpret_cast<LPARAM>(&item));
    }
    TabCtrl_SetCurSel(tabs, 0);
    // Eight tabs to a line, so the sixteen make two lines.
    RECT area;
    GetClientRect(tabs, &area);
    TabCtrl_AdjustRect(tabs, FALSE, &area);
    int width = (area.right - area.left) / 8 * 9 / 10;
    TabCtrl_SetItemSize(tabs, width, 20);
}

void ApplySavedPosition(HWND dialog) {
    int x = static_cast<int>(IniReadInt(SettingsPath, INI_DEFAULT_DISPLAY, INI_X, kNoPosition));
    int y = static_cast<int>(IniReadInt(SettingsPath, INI_DEFAULT_DISPLAY, INI_Y, kNoPosition));
    if (x != kNoPosition && y != kNoPosition) {
        SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void ShowDirection(bool own) {
    CheckSystemItem(IDM_DIR_OWN, own);
    CheckSystemItem(IDM_DIR_OPPONENT, !own);
}

BOOL OnInitDialog(HWND dialog) {
    BuildLabelSets();
    StandardWindow.systemMenu = GetSystemMenu(dialog, FALSE);
    if (!StandardWindow.systemMenu) return FALSE;
    InsertSystemMenuItems(StandardWindow.systemMenu);
    HWND tabs = GetDlgItem(dialog, IDC_TABS);
    BuildTabs(tabs);
    InstallTabDragging(dialog);
    InstallCountCells(dialog);
    StandardWindow.tabValue = TabValueAt(tabs, 0);
    StandardWindow.ownDirection = IniReadInt(SettingsPath, INI_DEFAULT_TRACKRECORD, INI_DIRLEFT, 1) != 0;
    ShowDirection(StandardWindow.ownDirection);
    ApplySavedPosition(dialog);
    StandardWindow.period = Period::All;
    return RefreshStandardWindow(dialog, StandardWindow.tabValue) ? TRUE : FALSE;
}

void OnDestroy(HWND dialog) {
    RemoveTabDragging(dialog);
    RemoveCountCells(dialog);
    HWND tabs = GetDlgItem(dialog, IDC_TABS);
    int count = TabCtrl_GetItemCount(tabs);
    for (int n = 0; n < count; ++n) {
        char key[16];
        wnsprintfA(key, sizeof key, "%d", n);
        SettingsWriteInt(INI_TAB_ARRANGEMENT, key, TabValueAt(tabs, n));
    }
    RECT frame;
    GetWindowRect(dialog, &frame);
    SettingsWriteInt(INI_DEFAULT_DISPLAY, INI_X, frame.left);
    SettingsWriteInt(INI_DEFAULT_DISPLAY, INI_Y, frame.top);
    StandardWindow.tabValue = 0;
}

bool OnNotify(HWND dialog, const NMHDR* header) {
    if (header->idFrom != IDC_TABS || header->code != static_cast<UINT>(TCN_SELCHANGE)) return false;
    HWND tabs = GetDlgItem(dialog, IDC_TABS);
    StandardWindow.tabValue = TabValueAt(tabs, TabCtrl_GetCurSel(tabs));
    RefreshStandardWindow(dialog, StandardWindow.tabValue);
    return true;
}

void OnCaptionRightClick() {
    EnableMenuItem(StandardWindow.systemMenu, IDM_UNDO, MF_BYCOMMAND | (CanUndo() ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(StandardWindow.systemMenu, IDM_REDO, MF_BYCOMMAND | (CanRedo() ? MF_ENABLED : MF_GRAYED));
}

void SelectDirection(HWND dialog, bool own) {
    if (StandardWindow.ownDirection == own) return;
    ShowDirection(own);
    StandardWindow.ownDirection = own;
    RefreshStandardWindow(dialog, StandardWindow.tabValue);
}

void OpenProfile(HWND dialog) {
    char path[kPathBufferSize] = "";
    if (ChooseDatabaseFile(dialog, path)) LoadStandardProfile(dialog, path);
}

// The matrix of the last successful refresh, so the file shows what the window shows.
void ExportHtml(HWND dialog) {
    char path[kPathBufferSize] = "";
    if (AskFileName(dialog, true, "HTMLファイル (*.html)\0*.html\0", "html", OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR,
                    path)) {
        ExportMatrixHtml(path);
    }
}

// wParam is compared whole: these ids are the window's own, not SC_ values.
void OnSysCommand(HWND dialog, WPARAM command) {
    switch (command) {
    case SC_CLOSE:
        // Closing only hides; the default processing then ends in an IDCANCEL we ignore.
        ShowWindow(dialog, SW_HIDE);
        break;
    case IDM_PERIOD_ALL:
    case IDM_PERIOD_LAST30:
    case IDM_PERIOD_LAST50:
    case IDM_PERIOD_LAST100:
    case IDM_PERIOD_TODAY:
    case IDM_PERIOD_YESTERDAY:
        if (StandardWindow.period != static_cast<Period>(command - IDM_PERIOD_ALL)) {
            SelectStandardPeriod(dialog, static_cast<Period>(command - IDM_PERIOD_ALL));
        }
        break;
    case IDM_PERIOD_CUSTOM:
        ApplyCustomPeriod(dialog, StandardCustomFilter, {IDM_PERIOD_CUSTOM, IDM_PERIOD_ALL, IDM_PERIOD_YESTERDAY},
                          StandardWindow.period, Period::Custom);
        break;
    case IDM_EXPORT_HTML:
        ExportHtml(dialog);
        break;
    case IDM_OPEN_PROFILE:
        OpenProfile(dialog);
        break;
    case IDM_DIR_OWN:
        SelectDirection(dialog, true);
        break;
    case IDM_DIR_OPPONENT:
        SelectDirection(dialog, false);
        break;
    case IDM_UNDO:
        UndoCorrection();
        RefreshStandardWindow(dialog, StandardWindow.tabValue);
        break;
    case IDM_REDO:
        RedoCorrection();
        RefreshStandardWindow(dialog, StandardWindow.tabValue);
        break;
    case IDM_OPPONENT_TABLE:
        OpenOpponentProfileTable(dialog);
        break;
    case IDM_HISTORY:
        OpenHistoryWindow(dialog);
        break;
    }
}

void OnCommand(HWND dialog, WORD id) {
    if (id < kFirstShortcutCommand || id >= kFirstShortcutCommand + kMaxShortcuts) return;
    ShortcutEntry entry;
    if (ShortcutAt(id - kFirstShortcutCommand, &entry)) LoadStandardProfile(dialog, entry.path);
}

void SetResult(HWND dialog, LONG_PTR result) { SetWindowLongPtrA(dialog, DWLP_MSGRESULT, result); }

}  // namespace

void SelectStandardPeriod(HWND dialog, Period period) {
    for (int p = 0; p < kStandardPeriodCount; ++p) {
        CheckSystemItem(IDM_PERIOD_ALL + p, p == static_cast<int>(period));
    }
    StandardWindow.period = period;
    RefreshStandardWindow(dialog, StandardWindow.tabValue);
}

void LoadStandardProfile(HWND dialog, const char* path) {
    LocalString previous(GetDatabasePath());
    SetDatabasePath(path);
    if (OpenTrackrecord()) {
        ClearJournal();
        RefreshStandardWindow(dialog, StandardWindow.tabValue);
    } else {
        // The previous connection is still open and stays in use.
        SetDatabasePath(previous.data);
        ShowProfileMappingError(dialog);
    }
}

INT_PTR CALLBACK DefaultDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog);
    case WM_DESTROY:
        OnDestroy(dialog);
        SetResult(dialog, 0);
        return TRUE;
    case WM_NOTIFY:
        SetResult(dialog, OnNotify(dialog, reinterpret_cast<const NMHDR*>(lParam)) ? 1 : 0);
        return TRUE;
    case WM_NCRBUTTONDOWN:
        if (wParam == HTCAPTION) OnCaptionRightClick();
        return FALSE;
    case WM_SYSCOMMAND:
        OnSysCommand(dialog, wParam);
        return FALSE;
    case WM_COMMAND:
        OnCommand(dialog, LOWORD(wParam));
        SetResult(dialog, 0);
        return TRUE;
    case WMU_REFRESH:
        RefreshStandardWindow(dialog, StandardWindow.tabValue);
        return FALSE;
    }
    return FALSE;
}
