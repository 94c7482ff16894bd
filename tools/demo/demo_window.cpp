// demo-window.exe: the demonstration's hand on the tray icon. Run inside the
// same Wine desktop as Lumbreval.exe, it waits for the program's main window
// (class Brennart) instead of guessing when the icon is there, asks it to
// show its statistics window (the tray command 対戦表を表示する), and once
// the program has ended (終了する) ends the simulated game too: the Wine
// desktop then holds no program and closes, which ends tools/run.sh.
// Exit code 0 after the program ended, 1 when it never appeared.
#include <windows.h>
#include <stdio.h>

int main() {
    const DWORD deadline = GetTickCount() + 120000;
    HWND program = nullptr;
    while (!(program = FindWindowA("Brennart", nullptr))) {
        if (static_cast<LONG>(GetTickCount() - deadline) > 0) {
            fprintf(stderr, "demo-window: Lumbreval did not start\n");
            return 1;
        }
        Sleep(100);
    }
    DWORD pid = 0;
    GetWindowThreadProcessId(program, &pid);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    // A sent message returns once the creation is over and the loop runs.
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(program, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &answer);
    AllowSetForegroundWindow(pid);
    PostMessageA(program, WM_COMMAND, 40003, 0);
    if (process) {
        WaitForSingleObject(process, INFINITE);
        CloseHandle(process);
    } else {
        while (IsWindow(program)) Sleep(200);
    }
    // The demonstration's game (window class th105_106) goes with the program.
    HWND game = FindWindowA("th105_106", nullptr);
    DWORD gamePid = 0;
    if (game) GetWindowThreadProcessId(game, &gamePid);
    HANDLE gameProcess = gamePid ? OpenProcess(PROCESS_TERMINATE, FALSE, gamePid) : nullptr;
    if (gameProcess) {
        TerminateProcess(gameProcess, 0);
        CloseHandle(gameProcess);
    }
    return 0;
}
