// The statistics window of the Standard and Q-SR modes (dialogs 101 and 102):
// 16 tabs, 15 rows of won/lost cells with their rates, and a total row; its
// commands live in its own system menu.
#include "ui/standard/default_dlg.h"

#include <commctrl.h>
#include <commdlg.h>
#include <new>
#include <shlwapi.h>

#include "base/data_change.h"
#include "base/match_record.h"
#include "base/settings.h"
#include "base/settings_keys.h"
#include "base/texts.h"
#include "base/window_messages.h"
#include "res/resource.h"
#include "store/html_export.h"
#include "store/record_journal.h"
#include "ui/browsers/browsers.h"
#include "ui/common/data_windows.h"
#include "ui/common/database_switch.h"
#include "ui/common/dialog_keys.h"
#include "ui/common/dialog_reply.h"
#include "ui/common/file_dialogs.h"
#include "ui/common/file_filter.h"
#include "ui/common/shown_text.h"
#include "ui/common/system_menu.h"
#include "ui/common/text_cell.h"
#include "ui/common/user_changes.h"
#include "ui/common/window_dpi.h"
#include "ui/common/window_position.h"
#include "ui/common/window_settings.h"
#include "ui/qib/opponent_profile_dlg.h"
#include "ui/shortcuts/shortcuts.h"
#include "ui/standard/row_labels.h"
#include "ui/standard/standard_window.h"
#include "ui/trend/trend_window.h"

namespace {

const int kTabCount = 16;

const PeriodCommand kPeriodCommands[] = {
    {Period::All, IDM_PERIOD_ALL},
    {Period::Last30, IDM_PERIOD_LAST30},
    {Period::Last50, IDM_PERIOD_LAST50},
    {Period::Last100, IDM_PERIOD_LAST100},
    {Period::Today, IDM_PERIOD_TODAY},
    {Period::Yesterday, IDM_PERIOD_YESTERDAY},
    {Period::Custom, IDM_PERIOD_CUSTOM},
};
const PeriodMenu kPeriodMenu = {kPeriodCommands, sizeof kPeriodCommands / sizeof kPeriodCommands[0]};

const SystemMenuItem kSystemMenuItems[] = {
    {kTextMenuOpenProfile, IDM_OPEN_PROFILE, 0},
    {nullptr, 0, 0},
    {kTextMenuUndo, IDM_UNDO, 0},
    {kTextMenuRedo, IDM_REDO, 0},
    {nullptr, 0, 0},
    {kTextMenuOwnDirection, IDM_DIR_OWN, 0},
    {kTextMenuOpponentDirection, IDM_DIR_OPPONENT, 0},
    {nullptr, 0, 0},
    {nullptr, kPeriodItems, 0},
    {kTextMenuTrend, IDM_TREND, 0},
    {nullptr, 0, 0},
    {kTextMenuOpponentTable, IDM_OPPONENT_TABLE, 0},
    {kTextMenuHistory, IDM_HISTORY, 0},
    {nullptr, 0, 0},
    {kTextMenuExportHtml, IDM_EXPORT_HTML, 0},
    {nullptr, 0, 0},
    {kTextMenuCopyImage, IDM_COPY_IMAGE, 0},
    {kTextMenuSaveImage, IDM_SAVE_IMAGE, 0},
    {nullptr, 0, 0},
};

// What the next window takes over when this one is made again for a change
// of language: the main window destroys this one and makes the next at
// once, which then shows the same period, direction and tab.
struct CarriedState {
    bool held;
    Period period;
    RecordFilter customFilter;
    bool ownDirection;
    int tabPosition;
};
CarriedState Carried = {false, Period::All, {&DefaultAllocator, nullptr, 0, 0}, true, 0};

void CarryState(HWND dialog, const StandardWindowState& state) {
    Carried.customFilter.Clear();
    AppendFilter(Carried.customFilter, state.customFilter);
    Carried.period = state.period;
    Carried.ownDirection = state.ownDirection;
    Carried.tabPosition = TabCtrl_GetCurSel(GetDlgItem(dialog, IDC_TABS));
    Carried.held = true;
}

// Called once the new window has its menu and tabs; the carried state is
// used once, by the window made right after.
void TakeCarriedState(HWND tabs, StandardWindowState& state) {
    if (!Carried.held) return;
    Carried.held = false;
    state.period = Carried.period;
    AppendFilter(state.customFilter, Carried.customFilter);
    Carried.customFilter.Clear();
    state.ownDirection = Carried.ownDirection;
    CheckPeriodItem(state.systemMenu, kPeriodMenu, state.period);
    if (Carried.tabPosition > 0 && Carried.tabPosition < TabCtrl_GetItemCount(tabs)) {
        TabCtrl_SetCurSel(tabs, Carried.tabPosition);
    }
}

void CheckSystemItem(HMENU menu, UINT id, bool checked) {
    CheckMenuItem(menu, id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

int TabValueAt(HWND tabs, int position) {
    TCITEMW item;
    ZeroFill(&item, sizeof item);
    item.mask = TCIF_PARAM;
    if (!SendMessageW(tabs, TCM_GETITEMW, position, reinterpret_cast<LPARAM>(&item))) return 0;
    return static_cast<int>(item.lParam);
}

// Eight tabs to a line, so the sixteen make two lines within the control's
// height, which the template gives in dialog units; each tab at least as wide
// and high as its text needs in the control's font.
void SizeTabs(HWND tabs) {
    RECT area;
    GetClientRect(tabs, &area);
    TabCtrl_AdjustRect(tabs, FALSE, &area);
    int width = (area.right - area.left) / 8 * 9 / 10;
    int widest = TextWidthIn(tabs, WideText(kTextTabAll));
    for (int c = 0; c < kCharacterCount; ++c) {
        int text = TextWidthIn(tabs, WideText(static_cast<TextId>(kCharacterShort0 + c)));
        if (text > widest) widest = text;
    }
    int needed = widest + ScaleToWindow(tabs, 8);
    if (needed > width) width = needed;
    RECT whole;
    GetClientRect(tabs, &whole);
    int height = (whole.bottom - ScaleToWindow(tabs, 7)) / 2;
    int tall = TextHeightIn(tabs) + ScaleToWindow(tabs, 4);
    if (height < tall) height = tall;
    TabCtrl_SetItemSize(tabs, width, height);
}

// Tab n shows the saved value of key n: 0 (or less) for 全体, 1..15 for the
// character with id value - 1; larger values are taken as 15.
void BuildTabs(HWND tabs) {
    TCITEMW item;
    ZeroFill(&item, sizeof item);
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = const_cast<wchar_t*>(L"");
    for (int n = 0; n < kTabCount; ++n) SendMessageW(tabs, TCM_INSERTITEMW, n, reinterpret_cast<LPARAM>(&item));
    for (int n = 0; n < kTabCount; ++n) {
        char key[16];
        wnsprintfA(key, sizeof key, "%d", n);
        int v = static_cast<int>(WindowSettingInt(INI_TAB_ARRANGEMENT, key, n));
        if (v < 1) {
            item.pszText = const_cast<wchar_t*>(WideText(kTextTabAll));
            item.lParam = 0;
        } else {
            if (v > kCharacterCount) v = kCharacterCount;
            item.pszText = const_cast<wchar_t*>(WideText(static_cast<TextId>(kCharacterShort0 + v - 1)));
            item.lParam = v;
        }
        SendMessageW(tabs, TCM_SETITEMW, n, reinterpret_cast<LPARAM>(&item));
    }
    TabCtrl_SetCurSel(tabs, 0);
    SizeTabs(tabs);
}

// The "勝" and "敗" beside every pair of cells share one id each.
BOOL CALLBACK ShowMark(HWND control, LPARAM) {
    int id = GetDlgCtrlID(control);
    if (id == IDC_WON_MARK) SetShownText(control, kTextWonMark);
    if (id == IDC_LOST_MARK) SetShownText(control, kTextLostMark);
    return TRUE;
}

void ShowMarks(HWND dialog) { EnumChildWindows(dialog, ShowMark, 0); }

// The count cells and the rates, which every refresh rewrites, become text
// cells: the template's edits and statics cost a paint and more for each
// text, so a period choice spent most of its time writing them.
void MakeTextCells(HWND dialog) {
    for (int id = IDC_FIRST_CELL; id <= IDC_TOTAL_LOST; ++id) ReplaceWithTextCell(dialog, id);
    for (int id = IDC_FIRST_RATE; id <= IDC_TOTAL_RATE; ++id) ReplaceWithTextCell(dialog, id);
}

// The captions the template starts with (the opponent labels), in the
// current language, so that a window whose first refresh fails shows them
// too rather than the template's own texts.
void ShowFirstCaptions(HWND dialog, CaptionFonts& fonts) {
    for (int row = 0; row < kRowLabelCount; ++row) {
        HWND caption = GetDlgItem(dialog, IDC_FIRST_CAPTION + row);
        SetShownText(caption, RowLabel(false, row));
        FitRowCaption(fonts, caption, RowLabel(false, row));
    }
}

void ShowDirection(HMENU menu, bool own) {
    CheckSystemItem(menu, IDM_DIR_OWN, own);
    CheckSystemItem(menu, IDM_DIR_OPPONENT, !own);
}

// The state is made here and lives until WM_NCDESTROY, also when the window
// has no system menu and stops short of everything else.
// A window made without a store (a test's) counts from the program's.
StandardWindowState* AttachState(HWND dialog, LPARAM creation) {
    void* block = HeapNew(sizeof(StandardWindowState));
    if (!block) return nullptr;
    // Zeros too for the matrix: until a refresh succeeds the cells show no
    // counts, and neither does an export.
    ZeroFill(block, sizeof(StandardWindowState));
    StandardWindowState* state = new (block) StandardWindowState();
    state->period = Period::All;
    state->ownDirection = true;
    state->customFilter = RecordFilter{&DefaultAllocator, nullptr, 0, 0};
    state->store = creation ? reinterpret_cast<Store*>(creation) : &ProgramStore();
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
    return state;
}

// The window is gone; its state goes once no handler of it runs any more.
void DetachState(HWND dialog, StandardWindowState& state) {
    SetWindowLongPtrW(dialog, DWLP_USER, 0);
    state.life.ended = true;
}

void FreeState(StandardWindowState* state) {
    state->customFilter.Clear();
    state->~StandardWindowState();
    HeapDelete(state);
}

void FindControls(HWND dialog, StandardControls& controls) {
    for (int row = 0; row < kRowLabelCount; ++row) {
        bool total = row == kCharacterCount;
        controls.won[row] = GetDlgItem(dialog, total ? IDC_TOTAL_WON : IDC_FIRST_CELL + 2 * row);
        controls.lost[row] = GetDlgItem(dialog, total ? IDC_TOTAL_LOST : IDC_FIRST_CELL + 2 * row + 1);
        controls.rates[row] = GetDlgItem(dialog, IDC_FIRST_RATE + row);
        controls.captions[row] = GetDlgItem(dialog, IDC_FIRST_CAPTION + row);
    }
}

BOOL OnInitDialog(HWND dialog, LPARAM creation) {
    BuildRowLabels();
    ShowMarks(dialog);
    MakeTextCells(dialog);
    StandardWindowState* state = AttachState(dialog, creation);
    if (!state) return FALSE;
    FindControls(dialog, state->controls);
    state->systemMenu = GetSystemMenu(dialog, FALSE);
    if (!state->systemMenu) return FALSE;
    InsertSystemMenuItems(state->systemMenu, kSystemMenuItems, sizeof kSystemMenuItems / sizeof kSystemMenuItems[0],
                          &kPeriodMenu, state->period);
    HWND tabs = GetDlgItem(dialog, IDC_TABS);
    BuildTabs(tabs);
    InstallTabDragging(dialog, *state);
    InstallCountCells(dialog);
    MakeCaptionFonts(dialog, state->fonts);
    ShowFirstCaptions(dialog, state->fonts);
    state->ownDirection = WindowSettingInt(INI_DEFAULT_TRACKRECORD, INI_DIRLEFT, 1) != 0;
    TakeCarriedState(tabs, *state);
    state->tabValue = TabValueAt(tabs, TabCtrl_GetCurSel(tabs));
    ShowDirection(state->systemMenu, state->ownDirection);
    MoveToSavedPosition(dialog, INI_DEFAULT_DISPLAY);
    JoinDataWindows(dialog);
    return RefreshStandardWindow(dialog, *state) ? TRUE : FALSE;
}

void OnDestroy(HWND dialog, StandardWindowState& state) {
    LeaveDataWindows(dialog);
    RemoveTabDragging(dialog, state);
    RemoveCountCells(dialog);
    RemoveCaptionFonts(state.fonts);
    HWND tabs = GetDlgItem(dialog, IDC_TABS);
    int count = TabCtrl_GetItemCount(tabs);
    for (int n = 0; n < count; ++n) {
        char key[16];
        wnsprintfA(key, sizeof key, "%d", n);
        WriteWindowSettingInt(INI_TAB_ARRANGEMENT, key, TabValueAt(tabs, n));
    }
    SavePosition(dialog, INI_DEFAULT_DISPLAY);
    state.tabValue = 0;
}

bool OnNotify(HWND dialog, StandardWindowState& state, const NMHDR* header) {
    if (header->idFrom != IDC_TABS || header->code != static_cast<UINT>(TCN_SELCHANGE)) return false;
    HWND tabs = GetDlgItem(dialog, IDC_TABS);
    state.tabValue = TabValueAt(tabs, TabCtrl_GetCurSel(tabs));
    RefreshStandardWindow(dialog, state);
    return true;
}

// Undo and redo are enabled from the journal only when the caption is right-clicked.
void OnCaptionRightClick(const StandardWindowState& state) { EnableUndoItems(state.systemMenu, IDM_UNDO, IDM_REDO); }

void SelectDirection(HWND dialog, StandardWindowState& state, bool own) {
    if (state.ownDirection == own) return;
    ShowDirection(state.systemMenu, own);
    state.ownDirection = own;
    RefreshStandardWindow(dialog, state);
}

// The matrix this window's cells were written from, so the file shows what
// the window shows, whatever another window counted since.
void ExportHtml(HWND dialog, const StandardWindowState& state) {
    char path[kPathBufferSize] = "";
    char filter[256];
    MakeFileFilter(kTextHtmlFilter, "*.html", filter, sizeof filter);
    if (AskFileName(dialog, true, filter, "html", OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR, path)) {
        if (!ExportMatrixHtml(path, state.matrix)) ShowMessage(dialog, kTextHtmlNotSaved, MB_ICONERROR);
    }
}

// wParam is compared whole: these ids are the window's own, not SC_ values.
void OnSysCommand(HWND dialog, StandardWindowState& state, WPARAM command) {
    Period period;
    if (PeriodOfCommand(kPeriodMenu, static_cast<UINT>(command), &period)) {
        ChoosePeriod(dialog, kPeriodMenu, period, state.period, state.customFilter);
        return;
    }
    switch (command) {
    case SC_CLOSE:
        // Closing only hides; the default processing then ends in an IDCANCEL we ignore.
        ShowWindow(dialog, SW_HIDE);
        break;
    case IDM_EXPORT_HTML:
        ExportHtml(dialog, state);
        break;
    case IDM_COPY_IMAGE:
    case IDM_SAVE_IMAGE:
        ShareStandardPicture(dialog, state, command == IDM_SAVE_IMAGE);
        break;
    case IDM_OPEN_PROFILE:
        ChooseAndSwitchDatabase(dialog, *state.store);
        break;
    case IDM_DIR_OWN:
        SelectDirection(dialog, state, true);
        break;
    case IDM_DIR_OPPONENT:
        SelectDirection(dialog, state, false);
        break;
    // Every window refreshes, this one too, whether or not anything was undone.
    case IDM_UNDO:
        UndoLastChange(dialog, *state.store);
        break;
    case IDM_REDO:
        RedoLastChange(dialog, *state.store);
        break;
    case IDM_TREND:
        OpenPeriodTrend(dialog, state.period, state.customFilter, TabOwnCharacter(state.tabValue, state.ownDirection),
                        TabOpponentCharacter(state.tabValue, state.ownDirection));
        break;
    case IDM_OPPONENT_TABLE:
        OpenOpponentProfileTable(dialog);
        break;
    case IDM_HISTORY:
        OpenHistoryWindow(dialog);
        break;
    }
}

void OnCommand(HWND dialog, StandardWindowState& state, WORD id) { SwitchToShortcutDatabase(dialog, id, *state.store); }

// Esc hides the window as its close box does. Ctrl+Tab and Ctrl+Shift+Tab
// step through the character tabs wherever the focus is, as in any window
// with pages.
bool OnKeyPreview(HWND dialog, const MSG* message) {
    if (IsEscapeKey(message)) {
        ShowWindow(dialog, SW_HIDE);
        return true;
    }
    if (message->message != WM_KEYDOWN || message->wParam != VK_TAB) return false;
    if (GetKeyState(VK_CONTROL) >= 0) return false;
    StepTab(GetDlgItem(dialog, IDC_TABS), GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
    return true;
}

INT_PTR OnMessage(HWND dialog, StandardWindowState& state, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        OnDestroy(dialog, state);
        return DialogReply(dialog, 0);
    case WM_NCDESTROY:
        DetachState(dialog, state);
        return FALSE;
    case WM_NOTIFY:
        return DialogReply(dialog, OnNotify(dialog, state, reinterpret_cast<const NMHDR*>(lParam)) ? 1 : 0);
    case WM_NCRBUTTONDOWN:
        if (wParam == HTCAPTION) OnCaptionRightClick(state);
        return FALSE;
    case WM_SYSCOMMAND:
        OnSysCommand(dialog, state, wParam);
        return FALSE;
    case WM_COMMAND:
        OnCommand(dialog, state, LOWORD(wParam));
        return DialogReply(dialog, 0);
    case kDpiChangedMessage:
        PostMessageW(dialog, WMU_AFTERDPICHANGE, 0, 0);
        return FALSE;
    case WMU_AFTERDPICHANGE:
        // The tabs and the captions' fonts from the new dialog font.
        SizeTabs(GetDlgItem(dialog, IDC_TABS));
        MakeCaptionFonts(dialog, state.fonts);
        RefreshStandardWindow(dialog, state);
        return FALSE;
    case WMU_KEYPREVIEW:
        return DialogReply(dialog, OnKeyPreview(dialog, reinterpret_cast<const MSG*>(lParam)) ? 1 : 0);
    case WMU_REFRESH:
        RefreshStandardWindow(dialog, state);
        return FALSE;
    case WMU_REMAKE:
        // The main window makes the display window again; this one leaves
        // what it shows for the next to take.
        CarryState(dialog, state);
        return FALSE;
    }
    return FALSE;
}

}  // namespace

// In the dialog's user slot, read in this process: a window property is
// asked of the wineserver (about 50 µs), and the state is fetched for every
// message, a cell's colours at each paint among them.
StandardWindowState* StandardWindowOf(HWND dialog) {
    return dialog ? reinterpret_cast<StandardWindowState*>(GetWindowLongPtrW(dialog, DWLP_USER)) : nullptr;
}

// The state is fetched once per message and handed to the handlers.
INT_PTR CALLBACK DefaultDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return OnInitDialog(dialog, lParam);
    StandardWindowState* state = StandardWindowOf(dialog);
    if (!state) return FALSE;
    EnterHandler(state->life);
    INT_PTR answer = OnMessage(dialog, *state, message, wParam, lParam);
    if (LeaveHandler(state->life)) FreeState(state);
    return answer;
}
