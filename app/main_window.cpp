#include "app/main_window.h"

#include <shlwapi.h>

#include "app/backup_schedule.h"
#include "app/language_switch.h"
#include "base/data_change.h"
#include "base/program_instance.h"
#include "base/settings.h"
#include "base/settings_keys.h"
#include "app/outside_write_watch.h"
#include "app/pending_notice.h"
#include "app/start_database.h"
#include "app/start_notices.h"
#include "app/startup_shortcut.h"
#include "base/window_messages.h"
#include "app/tray_icon.h"
#include "app/tray_status.h"
#include "app/trend_rows_warmup.h"
#include "game/game_events.h"
#include "game/game_reader.h"
#include "game/game_watcher.h"
#include "game/match_capture.h"
#include "res/resource.h"
#include "store/background_commit.h"
#include "store/change_feed.h"
#include "store/pending_matches.h"
#include "store/record_journal.h"
#include "store/trackrecord_db.h"
#include "store/worker_build.h"
#include "ui/common/data_windows.h"
#include "ui/common/database_messages.h"
#include "ui/common/file_dialogs.h"
#include "ui/common/program_parts.h"
#include "ui/common/shown_text.h"
#include "ui/common/window_settings.h"
#include "ui/qib/qib_dlg.h"
#include "ui/records/backup_list_dialog.h"
#include "ui/records/import_dialogs.h"
#include "ui/shortcuts/shortcuts.h"
#include "ui/standard/default_dlg.h"

namespace {

// The program's settings, given at the creation; null before it and after the end.
const ProgramSettings* Settings;
int DisplayMode;
HWND DisplayWindow;
// The loaded menu resource, destroyed with the window; TrayMenu is its first submenu.
OwnedMenu TrayMenuResource;
HMENU TrayMenu;
// "自動カウントしない": game events are dropped while on; off at every start, never stored.
bool NoAutoCount;
// The watcher's last link event: the game's window found and its process open.
bool GameAttached;
// After a match, the work that can wait for the windows (the other timers'
// ids are their modules'). Well after the cells are shown, so that a look
// at them (another program's included) is answered first: the tray's line
// alone asks another process and takes several milliseconds. The result
// screen is remembered at once after its row is stored, not here: the
// shorter that gap, the less a crash can count a screen twice.
const UINT_PTR kAfterMatchTimer = 5;
const UINT kAfterMatchDelayMs = 100;

UINT TaskbarCreatedMessage;
// Set once the creation sequence has read every setting. A refused start
// writes nothing, so that settings it never read are not overwritten with
// defaults.
bool SettingsRead;

struct DisplayKind {
    int dialogId;
    DLGPROC procedure;
};
const DisplayKind kDisplayKinds[] = {
    {IDD_STANDARD, DefaultDlg},
    {IDD_QSR, DefaultDlg},
    {IDD_QIB_LIST, QIBDlg},
};
const int kDisplayKindCount = sizeof kDisplayKinds / sizeof kDisplayKinds[0];

void SetMenuCheck(UINT command, bool checked) {
    CheckMenuItem(TrayMenu, command, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

// The program's store, taken at creation: the database the program records
// into, which the main window opens, closes and hands to the display window.
Store* MainStore;
// What the display window and every window it opens are handed: the store and the settings.
ProgramParts Parts;

// Whether lmv.ini named the start database (else it is Default.db).
bool StartDatabaseConfigured;

// The configured database, or Default.db beside the program. Named before
// anything is opened, so that a match ending while the start is still
// asking the user something waits in that database's queue.
void NameStartDatabase() {
    char profile[kPathBufferSize];
    StartDatabaseConfigured = StartDatabasePath(*Settings, profile);
    SetDatabasePath(profile, *MainStore);
}

// Set while the start shows that another program keeps the database
// locked: the retry timer tries the file again, and takes the message away
// once it opens, so that the start goes on without anybody's answer.
bool StartOpenRetrying;

BOOL CALLBACK FindStartMessage(HWND candidate, LPARAM context) {
    HWND* owner = reinterpret_cast<HWND*>(context);
    char name[16] = "";
    GetClassNameA(candidate, name, sizeof name);
    if (GetWindow(candidate, GW_OWNER) != *owner || lstrcmpA(name, "#32770") != 0) return TRUE;
    *owner = candidate;
    return FALSE;
}

void RetryStartOpen(HWND window) {
    if (!StartOpenRetrying || MainStore->db) return;
    // Inside a message loop of the start: no waiting for the lock here.
    DWORD previous = SetBusyWait(0, *MainStore);
    bool opened = OpenTrackrecord(*MainStore);
    SetBusyWait(previous, *MainStore);
    if (!opened) return;
    HWND box = window;
    EnumThreadWindows(GetCurrentThreadId(), FindStartMessage, reinterpret_cast<LPARAM>(&box));
    if (box != window) PostMessageA(box, WM_COMMAND, IDOK, 0);
}

// Opens the named database; while it cannot be opened the user is told
// which file and why, and may choose another file or give up. The watcher
// already runs: matches ending meanwhile wait in the queue.
bool OpenStartDatabase(HWND window) {
    char profile[kPathBufferSize];
    lstrcpynA(profile, GetDatabasePath(*MainStore), sizeof profile);
    // A configured file that is missing is never made anew: after a move it
    // would hide the user's records behind an empty database.
    bool mayCreate = !StartDatabaseConfigured;
    for (;;) {
        bool missing = !DatabaseFileExists(profile);
        OpenFailure failure = OpenRefused;
        if (!missing || mayCreate) {
            failure = OpenTrackrecord(*MainStore).failure;
            if (failure == OpenSucceeded) break;
        }
        StartOpenRetrying = !missing && failure == OpenBusy;
        SchedulePendingRetry(window, StartOpenRetrying);
        char beside[kPathBufferSize];
        bool takeBeside = false;
        if (missing && !mayCreate && FileBesideProgram(*Settings, profile, beside)) {
            takeBeside = OfferFileBesideProgram(window, profile, beside);
        } else {
            ShowDatabaseProblem(window, profile,
                                missing && !mayCreate ? ProblemNotFound : ProblemAfterFailedOpen(profile, failure));
        }
        StartOpenRetrying = false;
        // The lock went while the message showed.
        if (MainStore->db) break;
        if (takeBeside) {
            lstrcpynA(profile, beside, sizeof profile);
        } else {
            // The dialog starts in the program's folder with the file's name,
            // where a moved folder's database most likely is.
            char name[kPathBufferSize];
            lstrcpynA(name, FileNamePart(profile), sizeof name);
            lstrcpynA(profile, name, sizeof profile);
            if (!ChooseDatabaseFile(window, profile, Settings->programFolder.data)) return false;
            // The dialog asked before a new file is made.
            mayCreate = true;
        }
        SetDatabasePath(profile, *MainStore);
    }
    WarnIfDatabaseReadOnly(window, *MainStore);
    return true;
}

void SetDisplayWindow(HWND window) { DisplayWindow = window; }

bool LoadTrayMenu() {
    TrayMenuResource.Reset(LoadMenuW(ProgramInstance(), MAKEINTRESOURCEW(IDR_TRAYMENU)));
    if (!TrayMenuResource.Get()) return false;
    TrayMenu = GetSubMenu(TrayMenuResource.Get(), 0);
    if (!TrayMenu) return false;
    ApplyTrayMenuTexts(TrayMenu);
    // Shown bold: the item a double click at the icon chooses.
    SetMenuDefaultItem(TrayMenu, IDM_SHOW, FALSE);
    return true;
}

// A Mode the program has no window for ends the start: the user is told
// which setting to mend, instead of a program that ends without a word.
bool ReadDisplayMode(HWND window, int* mode) {
    *mode = static_cast<int>(SettingsReadInt(*Settings, INI_GENERAL, INI_MODE, 0));
    if (*mode >= 0 && *mode < kDisplayKindCount) return true;
    char text[1000];
    ShowMessage(window, FormatText(text, Text(kTextBadMode), *mode), nullptr, MB_ICONERROR);
    return false;
}

// On the store's commit worker.
void PostQueueCommitDone(void* window) {
    PostMessageW(static_cast<HWND>(window), WMU_QUEUECOMMITDONE, 0, 0);
}

LRESULT OnCreate(HWND window, const MainWindowOpening* opening) {
    if (!opening || !opening->settings || !opening->store) return -1;
    Settings = opening->settings;
    MainStore = opening->store;
    Parts = {MainStore, Settings};
    // Before anything the user could see.
    TakeStartLanguage(*Settings);
    int mode;
    if (!ReadDisplayMode(window, &mode)) return -1;
    bool firstStart = IsFirstStart(*Settings);
    // Recording starts before anything can ask the user a question: every
    // message of the start runs a message loop, in which the watcher's
    // events and the queue's retries are handled as at any other time.
    // Queues that cannot lie beside their database go where the program writes.
    SetPendingFallbackFolder(Settings->dataFolder.data);
    NameStartDatabase();
    // Every writer's announcement of a change comes here and goes on to the open windows.
    SetDataChangeListener(window);
    SetCommitDoneNotice(*MainStore, PostQueueCommitDone, window);
    TaskbarCreatedMessage = RegisterWindowMessageA("TaskbarCreated");
    if (!AddTrayIcon(window)) return -1;
    SetTrayGameState(false, false);
    if (!LoadTrayMenu()) return -1;
    SetLimiterOn(SettingsReadInt(*Settings, INI_GENERAL, INI_TCGLIMIT, 0) != 0);
    if (LimiterIsOn()) SetMenuCheck(IDM_LIMITER, true);
    char shacho[kShachoBufferSize];
    SettingsReadString(*Settings, INI_CSV_SECTION, INI_CSV_KEY, "", shacho, sizeof shacho);
    SetCsvLogOn(lstrcmpiA(shacho, "Piyo") == 0);
    if (!StartGameWatcher(window, LoadSwrAddressProfile(Settings->programFolder.data))) return -1;
    SchedulePendingRetry(window);

    // A build from the whole table (the first one of a large file) is read
    // by workers, so the counts come in about a pass over the file.
    SetBuildWorkers(BuildWorkersForThisMachine());
    if (!OpenStartDatabase(window)) return -1;
    UpdatePendingNotice(*MainStore);
    RefreshTrayDayRecord(*MainStore);
    SetMenuCheck(IDM_MODE_STANDARD + mode, true);
    if (!CreateDisplayWindow(mode)) return -1;
    StartOutsideWriteWatch(window);
    StartTrendRowsWarmup(window);

    LoadShortcutSettings(*Settings);
    SettingsRead = true;
    StartBackupIfDue(window, *Settings, *MainStore);
    PostStartNotices(window, firstStart);
    return 0;
}

// Takes down what exists; every step may find its part never set up or
// already gone, so this serves a refused creation as well as the end.
void TakeDown(HWND window) {
    if (DisplayWindow) {
        DestroyWindow(DisplayWindow);
        SetDisplayWindow(nullptr);
    }
    if (SettingsRead) {
        SettingsWritePath(*Settings, INI_GENERAL, INI_PROFILE, GetDatabasePath(*MainStore));
        SettingsWriteInt(*Settings, INI_GENERAL, INI_TCGLIMIT, LimiterIsOn() ? 1 : 0);
        SettingsWriteInt(*Settings, INI_GENERAL, INI_MODE, DisplayMode);
        SaveShortcutSettings(*Settings);
        KeepStartLanguage(*Settings);
        SettingsRead = false;
    }
    StopPendingRetry(window);
    StopOutsideWriteWatch(window);
    StopTrendRowsWarmup(window);
    RemoveTrayIcon();
    TrayMenu = nullptr;
    TrayMenuResource.Reset();
    StopGameWatcher();
    // An end whose message was still on its way is stored (or queued) now.
    if (Settings) TakeWaitingMatchEnds(*Settings, *MainStore);
    SetDataChangeListener(nullptr);
    DestroyShortcutTable();
    // Closing waits for a chunk's commit still in flight and settles it,
    // so what it wrote is taken from the queue before the program ends.
    if (MainStore) {
        CloseTrackrecord(*MainStore);
        SetCommitDoneNotice(*MainStore, nullptr, nullptr);
    }
    Settings = nullptr;
}

// Not every platform destroys a window whose creation was refused with a
// WM_DESTROY, so a refused creation takes itself down at once.
LRESULT OnCreateOrTakeDown(HWND window, const CREATESTRUCTW* creation) {
    LRESULT result = OnCreate(window, static_cast<const MainWindowOpening*>(creation->lpCreateParams));
    if (result == -1) TakeDown(window);
    return result;
}

void SwitchDisplayMode(HWND window, int mode) {
    for (int m = 0; m < kDisplayKindCount; ++m) SetMenuCheck(IDM_MODE_STANDARD + m, m == mode);
    if (mode == DisplayMode) return;
    // The old window writes its position and arrangement as it goes.
    if (DisplayWindow) DestroyWindow(DisplayWindow);
    SetDisplayWindow(nullptr);
    if (!CreateDisplayWindow(mode)) DestroyWindow(window);
}

// The state is the Startup folder's: read again each time, so that a
// shortcut the user removed by hand, or one to another copy, shows as off.
void ToggleStartWithWindows(HWND window) {
    bool on = !StartsWithWindows();
    if (!SetStartWithWindows(on)) {
        ShowMessage(window, on ? kTextStartupNotMade : kTextStartupNotRemoved, MB_ICONERROR);
    }
    SetMenuCheck(IDM_STARTUP, StartsWithWindows());
}

// The tip's lines again, in the language now current.
void TellTrayState() {
    SetTrayGameState(GameAttached, NoAutoCount);
    RefreshTrayDayRecord(*MainStore);
    UpdatePendingNotice(*MainStore);
}

// An import (and its undo) puts rows anywhere in the history: every window
// that shows data reads it again.
void RefreshAfterImport(bool written) {
    if (written) AnnounceDataChange(kRowsRewritten);
}

void OnCommand(HWND window, WORD command) {
    switch (command) {
    case IDM_IMPORT_DATABASE:
        RefreshAfterImport(ImportFromDatabaseFile(window, *MainStore));
        break;
    case IDM_IMPORT_CSV:
        RefreshAfterImport(ImportFromCsvLogs(window, Settings->programFolder.data, *MainStore));
        break;
    case IDM_RESTORE_BACKUP:
        RefreshAfterImport(RestoreFromBackup(window, *MainStore));
        break;
    case IDM_UNDO_IMPORT:
        RefreshAfterImport(UndoImport(window, *MainStore));
        break;
    case IDM_REDO_IMPORT:
        RefreshAfterImport(RedoImport(window, *MainStore));
        break;
    case IDM_SHOW:
        ShowDisplayWindow();
        break;
    case IDM_QUIT:
        DestroyWindow(window);
        break;
    case IDM_NOAUTOCOUNT:
        NoAutoCount = !NoAutoCount;
        SetMatchCounting(!NoAutoCount);
        SetMenuCheck(IDM_NOAUTOCOUNT, NoAutoCount);
        SetTrayGameState(GameAttached, NoAutoCount);
        break;
    case IDM_LIMITER:
        SetLimiterOn(!LimiterIsOn());
        SetMenuCheck(IDM_LIMITER, LimiterIsOn());
        break;
    case IDM_SHORTCUTS:
        OpenShortcutEditor(window);
        break;
    case IDM_STARTUP:
        ToggleStartWithWindows(window);
        break;
    case IDM_MODE_STANDARD:
    case IDM_MODE_QSR:
    case IDM_MODE_QIB:
        SwitchDisplayMode(window, command - IDM_MODE_STANDARD);
        break;
    case IDM_LANGUAGE_JAPANESE:
    case IDM_LANGUAGE_ENGLISH:
        if (SwitchLanguage(window, *Settings, command == IDM_LANGUAGE_ENGLISH ? Language::English : Language::Japanese)) {
            TellTrayState();
        }
        break;
    }
}

void OnTrayIcon(HWND window, UINT mouseMessage) {
    if (mouseMessage == WM_RBUTTONDOWN) {
        POINT cursor;
        GetCursorPos(&cursor);
        // Without the foreground the menu would not close when the user clicks elsewhere.
        SetForegroundWindow(window);
        // Only the journal's next step can be taken back or put back.
        EnableMenuItem(TrayMenu, IDM_UNDO_IMPORT, MF_BYCOMMAND | (UndoIsImport() ? MF_ENABLED : MF_GRAYED));
        EnableMenuItem(TrayMenu, IDM_REDO_IMPORT, MF_BYCOMMAND | (RedoIsImport() ? MF_ENABLED : MF_GRAYED));
        EnableLanguageItems(TrayMenu, window);
        TrackPopupMenu(TrayMenu, 0, cursor.x, cursor.y, 0, window, nullptr);
        SendMessageW(window, WM_NULL, 0, 0);
    } else if (mouseMessage == WM_LBUTTONDBLCLK) {
        UINT item = GetMenuDefaultItem(TrayMenu, FALSE, 0);
        if (item != static_cast<UINT>(-1)) OnCommand(window, static_cast<WORD>(item));
    }
}

void OnGameEvent(HWND window, WPARAM wParam, LPARAM lParam) {
    // The switch silences the game entirely, the icon included; only the
    // result screens are still followed (and not recorded), so none is
    // recorded late.
    if (LOWORD(wParam) == 0 && !NoAutoCount) {
        UpdateTrayIcon(HIWORD(wParam));
        if (HIWORD(wParam) <= 1) GameAttached = HIWORD(wParam) == 1;
        SetTrayGameState(GameAttached, NoAutoCount);
    } else if (LOWORD(wParam) == 1) {
        // Nobody is at a window when a match ends: a lost log line is told by a balloon.
        if (OnGameValueEvent(*Settings, *MainStore, HIWORD(wParam), static_cast<int>(lParam)) > 0) {
            ShowTrayBalloon(kTextBalloonCsvTitle, kTextBalloonCsv, true);
        }
        // Only the end of a match writes; the other values change often.
        // What follows a match waits until the windows have shown it.
        if (HIWORD(wParam) == BattleMode) SetTimer(window, kAfterMatchTimer, kAfterMatchDelayMs, nullptr);
    }
}

void AfterMatch(HWND window) {
    KillTimer(window, kAfterMatchTimer);
    UpdatePendingNotice(*MainStore);
    SchedulePendingRetry(window);
    StartBackupIfDue(window, *Settings, *MainStore);
    RefreshTrayDayRecord(*MainStore);
}

void OnTimer(HWND window, UINT_PTR timer) {
    // While a chunk of the queue commits on the store's worker, whatever
    // reads or writes the connection would wait for it: the periodic work
    // skips its turn (it comes again), and the retry goes on when the chunk
    // is settled.
    if (CommitInFlight(*MainStore) && timer != kPendingRetryTimer) return;
    if (timer == kBackupTimer) OnBackupTimer(window, *Settings, *MainStore);
    if (timer == kOutsideWriteTimer) {
        LookForOutsideWrite(*MainStore);
        return;
    }
    if (timer == kAfterMatchTimer) {
        AfterMatch(window);
        return;
    }
    if (timer == kTrendRowsTimer) {
        OnTrendRowsTimer(window, *MainStore);
        return;
    }
    if (timer != kPendingRetryTimer || CommitInFlight(*MainStore)) return;
    RetryStartOpen(window);
    if (RetryPendingOnTimer(*MainStore)) AnnounceDataChange(kRowsAdded);
    if (CommitInFlight(*MainStore)) return;
    SchedulePendingRetry(window, StartOpenRetrying && !MainStore->db);
    // The record follows midnight, corrections and a switch of database
    // without each of them telling the tray.
    RefreshTrayDayRecord(*MainStore);
}

void OnQueueCommitDone(HWND window) {
    if (::OnQueueCommitDone(*MainStore)) AnnounceDataChange(kRowsAdded);
    // The next chunk of a large queue goes at once when nothing else waits
    // for the thread (its own retry timer aside, whose tick then skips);
    // otherwise that tick takes it.
    if (PendingSliceLeft() && HIWORD(GetQueueStatus(QS_INPUT | QS_PAINT | QS_POSTMESSAGE | QS_SENDMESSAGE | QS_HOTKEY)) == 0) {
        OnTimer(window, kPendingRetryTimer);
        return;
    }
    SchedulePendingRetry(window, StartOpenRetrying && !MainStore->db);
    RefreshTrayDayRecord(*MainStore);
}

}  // namespace

bool CreateDisplayWindow(int mode) {
    DisplayMode = mode;
    if (mode < 0 || mode >= kDisplayKindCount) return false;
    const DisplayKind& kind = kDisplayKinds[mode];
    SetDisplayWindow(
        CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(kind.dialogId), nullptr, kind.procedure,
                           reinterpret_cast<LPARAM>(&Parts)));
    if (!DisplayWindow) return false;
    SetDisplayIcons(DisplayWindow);
    return true;
}

void SetDisplayIcons(HWND display) {
    // The caption's and the task switcher's icon, each at the size the system draws it.
    static const struct {
        WPARAM which;
        int metric;
    } kIcons[] = {{ICON_SMALL, SM_CXSMICON}, {ICON_BIG, SM_CXICON}};
    for (const auto& kind : kIcons) {
        int size = GetSystemMetrics(kind.metric);
        HANDLE icon = LoadImageW(ProgramInstance(), MAKEINTRESOURCEW(IDI_PROGRAM), IMAGE_ICON, size, size, LR_SHARED);
        SendMessageW(display, WM_SETICON, kind.which, reinterpret_cast<LPARAM>(icon));
    }
}

HWND RemakeDisplayWindow() {
    // The window of a kind that exists once goes before the new one is made;
    // it writes its place as it goes, and the new one reads it.
    if (DisplayWindow) DestroyWindow(DisplayWindow);
    SetDisplayWindow(nullptr);
    return CreateDisplayWindow(DisplayMode) ? DisplayWindow : nullptr;
}

void AdoptDisplayWindow(HWND made) {
    SetDisplayWindow(made);
    SetDisplayIcons(made);
}

int CurrentDisplayMode() { return DisplayMode; }

HWND CurrentDisplayWindow() { return DisplayWindow; }

HMENU TrayMenuHandle() { return TrayMenu; }

void ShowDisplayWindow() {
    ShowWindow(DisplayWindow, SW_SHOW);
    SetForegroundWindow(DisplayWindow);
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return OnCreateOrTakeDown(window, reinterpret_cast<const CREATESTRUCTW*>(lParam));
    case WM_DESTROY:
        TakeDown(window);
        PostQuitMessage(0);
        return 0;
    case WM_COMMAND:
        OnCommand(window, LOWORD(wParam));
        return 0;
    case WMU_TRAYICON:
        OnTrayIcon(window, static_cast<UINT>(lParam));
        return 1;
    case WMU_GAMEEVENT:
        OnGameEvent(window, wParam, lParam);
        return 0;
    case WM_TIMER:
        OnTimer(window, wParam);
        return 0;
    case WM_INITMENUPOPUP:
        if (reinterpret_cast<HMENU>(wParam) == TrayMenu) SetMenuCheck(IDM_STARTUP, StartsWithWindows());
        return 0;
    case WMU_STARTNOTICES:
        ShowStartNotices(window, *Settings, wParam);
        return 0;
    case WMU_DATACHANGE:
        DeliverDataChanges();
        return 0;
    case WMU_QUEUECOMMITDONE:
        OnQueueCommitDone(window);
        return 0;
    }
    if (TaskbarCreatedMessage != 0 && message == TaskbarCreatedMessage) {
        RestoreTrayIcon();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
