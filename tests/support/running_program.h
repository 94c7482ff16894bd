// Lumbreval.exe run as the user runs it: a copy in a folder of the test's
// own (so that lmv.ini and Default.db land there), started, driven through
// its windows with messages, and ended through its tray menu command.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

class RunningProgram {
public:
    // Copies the program into the folder; nothing is started yet.
    explicit RunningProgram(const std::string& folder);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool Start();
    // Waits for the main window (class Brennart) of this process.
    HWND WaitForMainWindow(DWORD timeoutMs = 60000);
    // Waits for the process to end; its exit code, or STILL_ACTIVE.
    DWORD WaitForExit(DWORD timeoutMs = 30000);
    // Tray command 40004, then the exit code.
    DWORD Quit();
    bool Running() const;

    // Top-level windows of the process of one class ("#32768": its menus).
    std::vector<HWND> Windows(const char* className) const;
    // Top-level dialog windows of the process (display windows, boxes).
    std::vector<HWND> Dialogs() const { return Windows("#32770"); }
    // The one dialog not owned by another window: the display window.
    HWND DisplayWindow() const;
    // Waits until a display window shows counts (its cells hold the numbers
    // of the id given, its caption has no "集計中…"): on a large file the
    // window comes before its counts, which are built a slice at a time.
    static bool WaitForCounts(HWND display, int cellId, DWORD timeoutMs = 60000);
    // Waits for a visible dialog box with an owner (a message box or a file dialog).
    HWND WaitForOwnedBox(DWORD timeoutMs = 30000) const;

    std::string Ini() const { return folder_ + "\\lmv.ini"; }
    const std::string& folder() const { return folder_; }
    HWND main() const { return main_; }
    DWORD pid() const { return pid_; }

private:
    std::string folder_;
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
    HWND main_ = nullptr;
};

// All static texts of a box, joined.
std::string StaticTexts(HWND box);
// Waits for a visible dialog box owned by the given window (a file dialog's question).
HWND WaitForBoxOwnedBy(HWND owner, DWORD timeoutMs = 10000);
std::string ReadIni(const std::string& ini, const char* section, const char* key);
