#include "app/language_switch.h"

#include "app/main_window.h"
#include "base/base.h"
#include "base/settings.h"
#include "base/settings_keys.h"
#include "base/window_messages.h"
#include "res/resource.h"

namespace {

// Set when lmv.ini gave no language: the start's choice is written with
// the other settings at the end.
bool StartLanguageToWrite;

const struct {
    UINT command;
    TextId text;
} kTrayItemTexts[] = {
    {IDM_SHOW, kTextTrayShow},
    {IDM_SHORTCUTS, kTextTrayShortcuts},
    {IDM_IMPORT_DATABASE, kTextTrayImportDatabase},
    {IDM_IMPORT_CSV, kTextTrayImportCsv},
    {IDM_RESTORE_BACKUP, kTextTrayRestoreBackup},
    {IDM_UNDO_IMPORT, kTextTrayUndoImport},
    {IDM_REDO_IMPORT, kTextTrayRedoImport},
    {IDM_NOAUTOCOUNT, kTextTrayNoAutoCount},
    {IDM_LIMITER, kTextTrayLimiter},
    {IDM_STARTUP, kTextTrayStartup},
    {IDM_MODE_STANDARD, kTextTrayModeStandard},
    {IDM_MODE_QSR, kTextTrayModeQsr},
    {IDM_MODE_QIB, kTextTrayModeQib},
    {IDM_QUIT, kTextTrayQuit},
};

void SetItemText(HMENU menu, UINT item, BOOL byPosition, const wchar_t* text) {
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = const_cast<wchar_t*>(text);
    SetMenuItemInfoW(menu, item, byPosition, &info);
}

// The position of the submenu that holds the command, or -1.
int SubmenuHolding(HMENU menu, UINT command) {
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        HMENU sub = GetSubMenu(menu, i);
        if (sub && GetMenuState(sub, command, MF_BYCOMMAND) != static_cast<UINT>(-1)) return i;
    }
    return -1;
}

UINT LanguageCommand(Language language) {
    return language == Language::English ? IDM_LANGUAGE_ENGLISH : IDM_LANGUAGE_JAPANESE;
}

// A window of the program waits in a modal loop: the window it belongs to
// is disabled meanwhile (a message box of the main window disables that).
bool IsDialogWindow(HWND window);

BOOL CALLBACK FindDisabled(HWND window, LPARAM found) {
    if (IsWindowEnabled(window) || !IsDialogWindow(window)) return TRUE;
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
}

bool DialogWaitsForAnswer(HWND mainWindow) {
    bool found = !IsWindowEnabled(mainWindow);
    EnumThreadWindows(GetCurrentThreadId(), FindDisabled, reinterpret_cast<LPARAM>(&found));
    return found;
}

// ---- making the windows again ----------------------------------------------

struct OpenWindow {
    HWND window;
    int depth;  // windows above it in its owner chain
};

struct Snapshot {
    HWND mainWindow;
    LocalArray<OpenWindow> windows;
};

bool IsDialogWindow(HWND window) {
    char name[16] = "";
    GetClassNameA(window, name, sizeof name);
    return lstrcmpA(name, "#32770") == 0;
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM context) {
    Snapshot* snapshot = reinterpret_cast<Snapshot*>(context);
    if (window == snapshot->mainWindow || !IsDialogWindow(window)) return TRUE;
    int depth = 0;
    for (HWND owner = GetWindow(window, GW_OWNER); owner; owner = GetWindow(owner, GW_OWNER)) ++depth;
    snapshot->windows.Push({window, depth});
    return TRUE;
}

void SetOwner(HWND window, HWND owner) {
    SetWindowLongPtrW(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
}

// The live windows of the snapshot that the window owns.
void OwnedBy(const Snapshot& snapshot, HWND owner, LocalArray<HWND>* owned) {
    for (uint32_t i = 0; i < snapshot.windows.count; ++i) {
        HWND window = snapshot.windows.data[i].window;
        if (IsWindow(window) && GetWindow(window, GW_OWNER) == owner) owned->Push(window);
    }
}

void HandOver(const LocalArray<HWND>& windows, HWND owner) {
    for (uint32_t i = 0; i < windows.count; ++i) {
        if (IsWindow(windows.data[i])) SetOwner(windows.data[i], owner);
    }
}

// Where a window stood and how it was shown, to give its successor.
struct Place {
    WINDOWPLACEMENT placement;
    bool visible;
};

Place PlaceOf(HWND window) {
    Place place;
    place.placement.length = sizeof place.placement;
    GetWindowPlacement(window, &place.placement);
    place.visible = IsWindowVisible(window) != FALSE;
    return place;
}

// The new window takes the old one's rectangle and show state without being
// activated; the window the user was in gets the foreground at the end.
void PutInPlace(HWND window, Place place) {
    WINDOWPLACEMENT placement = place.placement;
    if (!place.visible) {
        placement.showCmd = SW_HIDE;
    } else if (placement.showCmd == SW_SHOWMINIMIZED) {
        placement.showCmd = SW_SHOWMINNOACTIVE;
    } else if (placement.showCmd != SW_SHOWMAXIMIZED) {
        placement.showCmd = SW_SHOWNOACTIVATE;
    }
    SetWindowPlacement(window, &placement);
}

// The window's successor, made by its own kind; the display window, when its
// kind does not make one itself, is made again by the main window as at a
// mode switch (which destroys the old one first).
HWND MakeAgain(HWND window) {
    HWND made = nullptr;
    bool display = window == CurrentDisplayWindow();
    SendMessageW(window, WMU_REMAKE, 0, reinterpret_cast<LPARAM>(&made));
    // A kind that finds an open window like the one asked for hands that
    // back: it is no successor.
    if (made == window) made = nullptr;
    if (!display) return made;
    if (made) {
        AdoptDisplayWindow(made);
        return made;
    }
    return RemakeDisplayWindow();
}

// Owners before the windows they own, so that each window is made again
// under its owner's successor; a window whose kind cannot be made again
// stays as it is, under its owner's successor.
bool RemakeOpenWindows(HWND mainWindow) {
    Snapshot snapshot;
    snapshot.mainWindow = mainWindow;
    EnumThreadWindows(GetCurrentThreadId(), CollectWindow, reinterpret_cast<LPARAM>(&snapshot));
    HWND foreground = GetForegroundWindow();
    HWND foregroundNow = nullptr;
    bool displayMade = true;
    int deepest = 0;
    for (uint32_t i = 0; i < snapshot.windows.count; ++i) {
        if (snapshot.windows.data[i].depth > deepest) deepest = snapshot.windows.data[i].depth;
    }
    for (int depth = 0; depth <= deepest; ++depth) {
        for (uint32_t i = 0; i < snapshot.windows.count; ++i) {
            if (snapshot.windows.data[i].depth != depth) continue;
            HWND old = snapshot.windows.data[i].window;
            if (!IsWindow(old)) continue;
            bool display = old == CurrentDisplayWindow();
            Place place = PlaceOf(old);
            // Its windows wait under the main window while it is made again,
            // so that they do not go down with it.
            LocalArray<HWND> owned;
            OwnedBy(snapshot, old, &owned);
            HandOver(owned, mainWindow);
            HWND made = MakeAgain(old);
            if (display && !made) displayMade = false;
            if (made) PutInPlace(made, place);
            HandOver(owned, made ? made : IsWindow(old) ? old : mainWindow);
            if (made && IsWindow(old)) DestroyWindow(old);
            if (made && old == foreground) foregroundNow = made;
        }
    }
    if (foregroundNow) SetForegroundWindow(foregroundNow);
    return displayMade;
}

}  // namespace

void TakeStartLanguage(const ProgramSettings& settings) {
    char key[8];
    SettingsReadString(settings, INI_GENERAL, INI_LANGUAGE, "", key, sizeof key);
    Language language;
    StartLanguageToWrite = !LanguageFromKey(key, &language);
    if (StartLanguageToWrite) language = LanguageOfWindowsUser();
    SetLanguage(language);
}

void KeepStartLanguage(const ProgramSettings& settings) {
    if (!StartLanguageToWrite) return;
    SettingsWriteString(settings, INI_GENERAL, INI_LANGUAGE, LanguageKey(CurrentLanguage()));
    StartLanguageToWrite = false;
}

void ApplyTrayMenuTexts(HMENU trayMenu) {
    if (!trayMenu) return;
    for (const auto& item : kTrayItemTexts) SetItemText(trayMenu, item.command, FALSE, WideText(item.text));
    int mode = SubmenuHolding(trayMenu, IDM_MODE_STANDARD);
    if (mode >= 0) SetItemText(trayMenu, mode, TRUE, WideText(kTextTrayMode));
    CheckMenuRadioItem(trayMenu, IDM_LANGUAGE_JAPANESE, IDM_LANGUAGE_ENGLISH, LanguageCommand(CurrentLanguage()),
                       MF_BYCOMMAND);
}

void EnableLanguageItems(HMENU trayMenu, HWND mainWindow) {
    UINT state = DialogWaitsForAnswer(mainWindow) ? MF_GRAYED : MF_ENABLED;
    EnableMenuItem(trayMenu, IDM_LANGUAGE_JAPANESE, MF_BYCOMMAND | state);
    EnableMenuItem(trayMenu, IDM_LANGUAGE_ENGLISH, MF_BYCOMMAND | state);
}

bool SwitchLanguage(HWND mainWindow, const ProgramSettings& settings, Language language) {
    if (language == CurrentLanguage() || DialogWaitsForAnswer(mainWindow)) return false;
    SetLanguage(language);
    SettingsWriteString(settings, INI_GENERAL, INI_LANGUAGE, LanguageKey(language));
    StartLanguageToWrite = false;
    ApplyTrayMenuTexts(TrayMenuHandle());
    // Without a display window the program has nothing to show: it ends, as
    // at a mode switch that fails.
    if (!RemakeOpenWindows(mainWindow)) DestroyWindow(mainWindow);
    return true;
}
