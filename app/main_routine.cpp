#include "app/main_routine.h"

#include <commctrl.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "base/program_folder.h"
#include "base/program_instance.h"
#include "base/settings.h"
#include "app/main_window.h"
#include "base/settings_keys.h"
#include "res/resource.h"
#include "ui/common/dialog_keys.h"
#include "ui/shortcuts/shortcuts.h"

namespace {

const wchar_t kMainWindowClass[] = L"Brennart";
const char kInstanceMutexName[] = "Lumbreval";

bool RegisterMainWindowClass() {
    WNDCLASSW windowClass;
    ZeroFill(&windowClass, sizeof windowClass);
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = ProgramInstance();
    windowClass.lpszClassName = kMainWindowClass;
    return RegisterClassW(&windowClass) != 0;
}

void RunMessageLoop() {
    MSG message;
    // The wide forms throughout: the windows are Unicode windows, and a
    // character typed into one reaches it as itself, not through the
    // system's code page. GetMessageW answers -1 on failure; that ends the
    // loop as WM_QUIT does.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Shortcut keys go to the display window whichever window has the focus.
        if (TranslateAcceleratorW(CurrentDisplayWindow(), ShortcutAcceleratorTable(), &message)) continue;
        if (TranslateDialogKeys(&message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// %LOCALAPPDATA%\Lumbreval: where the program writes when its own folder
// cannot be written; empty when the system names no such folder.
void PerUserFolder(char* out, DWORD size) {
    wchar_t base[MAX_PATH];
    out[0] = '\0';
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, base))) return;
    // The user's name is part of the folder and may be written in any script.
    LocalString folder;
    if (!SjisOrShortPathOf(base, &folder)) return;
    folder.AppendPath("Lumbreval");
    lstrcpynA(out, folder.data, size);
}

// A user who starts the program again is looking for it: the running copy
// shows its window. This process was started by the user, so it may hand
// the foreground on; the running copy could not take it by itself.
void ShowRunningCopy() {
    HWND running = FindWindowW(kMainWindowClass, nullptr);
    if (!running) return;
    DWORD pid = 0;
    GetWindowThreadProcessId(running, &pid);
    AllowSetForegroundWindow(pid);
    PostMessageW(running, WM_COMMAND, IDM_SHOW, 0);
}

// The mutex is tested before the main window exists: a second instance must
// not open the database, add a tray icon or start a watcher, since it would
// leave without taking any of it down again; nor may it write a file.
int RunSingleInstance(ProgramSettings* settings) {
    OwnedHandle mutex(CreateMutexA(nullptr, FALSE, kInstanceMutexName));
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        ShowRunningCopy();
        return 0;
    }
    char perUser[kPathBufferSize];
    PerUserFolder(perUser, sizeof perUser);
    ChooseDataFolder(settings, perUser);
    OutputDebugStringA(settings->file.data);
    int result = -1;
    if (RegisterMainWindowClass() &&
        CreateWindowExW(0, kMainWindowClass, nullptr, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, nullptr, nullptr, ProgramInstance(), settings)) {
        RunMessageLoop();
        result = 0;
    }
    if (mutex.Valid()) ReleaseMutex(mutex.Get());
    return result;
}

}  // namespace

int MainRoutine() {
    // Outlives the main window, which hands it on to everything that reads
    // or writes a setting.
    ProgramSettings settings;
    // The program's text, paths included, is Shift_JIS on every system.
    LocalString folder;
    ProgramFileFolder(ProgramInstance(), &folder);
    SetProgramFolder(&settings, folder.data);

    // The dialogs hold tab, list-view, date, hot-key and up-down controls;
    // their classes must be registered before the first dialog is made.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES |
                                                          ICC_DATE_CLASSES | ICC_HOTKEY_CLASS | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
    return RunSingleInstance(&settings);
}
