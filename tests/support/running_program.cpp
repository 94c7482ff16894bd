/*
 * Runs a copied program as a separate process and finds its windows by process id and class name.
 * Start supplies the process handle and id that the window searches and exit waits depend on;
 * WaitForMainWindow then supplies the window to which the quit command is posted. The waits poll a
 * condition until it holds or the deadline passes, and the free functions at the end work on any
 * box or ini file without a RunningProgram.
 */
#include "tests/support/running_program.h"

#include "base/texts.h"
#include "tests/support/dialog_input.h"
#include "tests/support/wide_text.h"
#include "tests/support/sim_game.h"

#include <stdlib.h>

using testing_support::StartProcess;
using testing_support::WaitFor;

namespace {

// LUMB_EXE holds the Unix path.
std::string ProgramFile() {
    const char* unixPath = getenv("LUMB_EXE");
    return testing_support::WindowsPathOf(unixPath ? unixPath : "");
}

struct Search {
    DWORD pid;
    const char* className;
    std::vector<HWND> found;
};

BOOL CALLBACK Collect(HWND window, LPARAM p) {
    auto* search = reinterpret_cast<Search*>(p);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char cls[64];
    GetClassNameA(window, cls, sizeof cls);
    // The process id keeps out windows of the same class that belong to other programs, such as a
    // second copy run by a concurrent test.
    if (pid == search->pid && lstrcmpA(cls, search->className) == 0) search->found.push_back(window);
    return TRUE;
}

std::vector<HWND> WindowsOf(DWORD pid, const char* className) {
    Search search = {pid, className, {}};
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

RunningProgram::RunningProgram(const std::string& folder) : folder_(folder) {
    CopyFileA(ProgramFile().c_str(), (folder_ + "\\Lumbreval.exe").c_str(), FALSE);
}

// The program first gets the chance to end by its own command; after 10 seconds it is terminated,
// so that no process outlives the object.
RunningProgram::~RunningProgram() {
    if (process_) {
        if (Running()) {
            if (main_) PostMessageA(main_, WM_COMMAND, 40004, 0);
            if (WaitForSingleObject(process_, 10000) != WAIT_OBJECT_0) TerminateProcess(process_, 1);
        }
        CloseHandle(process_);
    }
}

bool RunningProgram::Start() {
    process_ = StartProcess("\"" + folder_ + "\\Lumbreval.exe\"", folder_);
    if (!process_) return false;
    pid_ = GetProcessId(process_);
    return true;
}

HWND RunningProgram::WaitForMainWindow(DWORD timeoutMs) {
    WaitFor(
        [&] {
            std::vector<HWND> mains = WindowsOf(pid_, "Brennart");
            main_ = mains.empty() ? nullptr : mains[0];
            // Creation is over once the display window exists beside it.
            return main_ != nullptr && DisplayWindow() != nullptr;
        },
        timeoutMs);
    // A sent message is answered once the creation is over and the loop runs.
    DWORD_PTR answer = 0;
    // A window that exists but does not answer within the timeout is reported as none. This wait
    // comes on top of the polling above, so the whole call can take about twice timeoutMs.
    if (main_ && !SendMessageTimeoutA(main_, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &answer)) main_ = nullptr;
    return main_;
}

DWORD RunningProgram::WaitForExit(DWORD timeoutMs) {
    // STILL_ACTIVE (259) stays the result when there is no process or the wait runs out.
    DWORD code = STILL_ACTIVE;
    if (process_ && WaitForSingleObject(process_, timeoutMs) == WAIT_OBJECT_0) GetExitCodeProcess(process_, &code);
    return code;
}

DWORD RunningProgram::Quit() {
    // Needs the main window from WaitForMainWindow: with a null handle the message would go to the
    // calling thread's own queue.
    PostMessageA(main_, WM_COMMAND, 40004, 0);
    return WaitForExit();
}

bool RunningProgram::Running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

std::vector<HWND> RunningProgram::Windows(const char* className) const { return WindowsOf(pid_, className); }

bool RunningProgram::WaitForCounts(HWND display, int cellId, DWORD timeoutMs) {
    return testing_support::WaitFor(
        [&] {
            std::string cell = testing_support::ItemText(display, cellId);
            // Digits only count as ready: "1204" passes, while an empty cell or "12%" keeps the
            // wait going.
            if (cell.empty() || cell.find_first_not_of("0123456789") != std::string::npos) return false;
            return testing_support::WideWindowText(display).find(WideText(kTextCounting)) == std::wstring::npos;
        },
        timeoutMs);
}

HWND RunningProgram::DisplayWindow() const {
    for (HWND w : Dialogs()) {
        if (!GetWindow(w, GW_OWNER)) return w;
    }
    return nullptr;
}

HWND RunningProgram::WaitForOwnedBox(DWORD timeoutMs) const {
    HWND box = nullptr;
    WaitFor(
        [&] {
            // Cleared on each round, so that a box seen earlier but closed since is not returned.
            // Where several match, the last one enumerated wins.
            box = nullptr;
            for (HWND w : Dialogs()) {
                if (GetWindow(w, GW_OWNER) && IsWindowVisible(w)) box = w;
            }
            return box != nullptr;
        },
        timeoutMs);
    return box;
}



static BOOL CALLBACK CollectStatic(HWND child, LPARAM out) {
    char cls[16];
    GetClassNameA(child, cls, sizeof cls);
    // EnumChildWindows also visits nested children, so texts of statics inside child windows are
    // joined too, with no separator between them.
    if (lstrcmpiA(cls, "Static") == 0) *reinterpret_cast<std::string*>(out) += testing_support::WindowText(child);
    return TRUE;
}

std::string StaticTexts(HWND box) {
    std::string texts;
    EnumChildWindows(box, CollectStatic, reinterpret_cast<LPARAM>(&texts));
    return texts;
}


// The process id is taken from the owner itself, and the owner must match exactly: a question
// raised by a file dialog is found, the file dialog itself is not.
HWND WaitForBoxOwnedBy(HWND owner, DWORD timeoutMs) {
    HWND box = nullptr;
    DWORD pid = 0;
    GetWindowThreadProcessId(owner, &pid);
    WaitFor(
        [&] {
            box = nullptr;
            for (HWND w : WindowsOf(pid, "#32770")) {
                if (GetWindow(w, GW_OWNER) == owner && IsWindowVisible(w)) box = w;
            }
            return box != nullptr;
        },
        timeoutMs);
    return box;
}

std::string ReadIni(const std::string& ini, const char* section, const char* key) {
    char text[1100];
    // The default "<absent>" tells a missing key from one that is present with an empty value.
    GetPrivateProfileStringA(section, key, "<absent>", text, sizeof text, ini.c_str());
    return text;
}
