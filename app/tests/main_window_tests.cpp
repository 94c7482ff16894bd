// The main window's creation and destruction in a process of their own.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "base/program_instance.h"
#include "base/settings.h"
#include "app/main_window.h"
#include "app/tests/main_window_under_test.h"
#include "res/resource.h"
#include "tests/support/test_support.h"
#include "tests/support/test_store.h"

using testing_support::ChildArgument;
using testing_support::ReadFileBytes;
using testing_support::RunChild;
using testing_support::TempDir;
using testing_support::TestStore;
using testing_support::WriteFileBytes;

namespace {

// Windows follows a creation refused with -1 by WM_DESTROY (Wine does not),
// so the destruction sequence meets whatever the creation had set up.
LRESULT CALLBACK DestroyAfterRefusal(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = MainWindowProc(window, message, wParam, lParam);
    if (message == WM_CREATE && result == -1) MainWindowProc(window, WM_DESTROY, 0, 0);
    return result;
}

}  // namespace

namespace {

// Answers the message box that a refused start shows, from a thread of its
// own, since the creation waits in it.
BOOL CALLBACK FindOwnBox(HWND window, LPARAM found) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char name[16] = "";
    GetClassNameA(window, name, sizeof name);
    if (pid != GetCurrentProcessId() || lstrcmpA(name, "#32770") != 0 || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

DWORD WINAPI AnswerRefusalBox(void*) {
    for (int tries = 0; tries < 3000; ++tries) {
        HWND box = nullptr;
        EnumWindows(FindOwnBox, reinterpret_cast<LPARAM>(&box));
        if (box) {
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            return 0;
        }
        Sleep(10);
    }
    return 1;
}

}  // namespace

LUMB_CHILD(CreateMainWindowIn) {
    ProgramSettings settings;
    SetProgramFolder(&settings, ChildArgument().c_str());
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DestroyAfterRefusal;
    windowClass.hInstance = ProgramInstance();
    windowClass.lpszClassName = "BrennartUnderTest";
    if (!RegisterClassA(&windowClass)) return 2;
    HANDLE answerer = CreateThread(nullptr, 0, AnswerRefusalBox, nullptr, 0, nullptr);
    MainWindowOpening opening = {&settings, &TestStore()};
    HWND window = CreateWindowExA(0, "BrennartUnderTest", nullptr, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, ProgramInstance(), &opening);
    WaitForSingleObject(answerer, INFINITE);
    DWORD noBox = 0;
    GetExitCodeThread(answerer, &noBox);
    CloseHandle(answerer);
    return window ? 1 : noBox ? 4 : 0;
}

TEST(MainWindowTest, RefusedCreationWritesNoSetting) {
    // Every key the destruction sequence writes, with values a default would change.
    for (const char* mode : {"3", "-2", "2147483647"}) {
        SCOPED_TRACE(mode);
        TempDir dir;
        std::string settings = std::string("[General]\r\nProfile=") + dir.File("Mine.db") + "\r\nMode=" + mode +
                               "\r\ntcgLimit=5\r\n[Shortcut]\r\nKey0=116\r\nPath0=C:\\x.db\r\n";
        ASSERT_TRUE(WriteFileBytes(dir.File("lmv.ini"), settings));
        EXPECT_EQ(RunChild("CreateMainWindowIn", dir.path()), 0u) << "creation is refused";
        EXPECT_EQ(ReadFileBytes(dir.File("lmv.ini")), settings);
    }
}

namespace {

// Bit n of the answer: the check mark of kMenuItems[n].
const UINT kMenuItems[] = {IDM_NOAUTOCOUNT, IDM_LIMITER, IDM_MODE_STANDARD, IDM_MODE_QSR, IDM_MODE_QIB};

int MenuChecks() {
    int bits = 0;
    for (int n = 0; n < 5; ++n) {
        if (GetMenuState(TrayMenuHandle(), kMenuItems[n], MF_BYCOMMAND) & MF_CHECKED) bits |= 1 << n;
    }
    return bits;
}

}  // namespace

// Runs the real main window in the child's folder, sends it the commands in
// the argument (comma-separated after the folder) and answers the check
// marks of the tray menu, plus 32 times the display mode.
LUMB_CHILD(MenuChecksAfterCommands) {
    std::string argument = ChildArgument();
    size_t bar = argument.find('|');
    std::string folder = argument.substr(0, bar);
    HWND window = MakeMainWindowIn(folder);
    if (!window) return -1;
    std::string commands = bar == std::string::npos ? "" : argument.substr(bar + 1);
    for (size_t at = 0; at < commands.size();) {
        size_t comma = commands.find(',', at);
        if (comma == std::string::npos) comma = commands.size();
        SendMessageA(window, WM_COMMAND, atoi(commands.substr(at, comma - at).c_str()), 0);
        at = comma + 1;
    }
    int answer = MenuChecks() + 32 * CurrentDisplayMode();
    DestroyWindow(window);
    return answer;
}

TEST(MainWindowTest, TrayMenuChecksFollowTheSwitchesAndTheMode) {
    struct {
        const char* settings;
        std::vector<UINT> commands;
        int checks;  // bits: 自動カウントしない, 連戦リミッタ, スタンダード, Q-SR, Q-IB
        int mode;
    } cases[] = {
        {"", {}, 0b00100, 0},
        {"[General]\r\nMode=1\r\ntcgLimit=9\r\n", {}, 0b01010, 1},
        {"[General]\r\nMode=1\r\n", {IDM_NOAUTOCOUNT, IDM_LIMITER}, 0b01011, 1},
        {"[General]\r\nMode=1\r\ntcgLimit=1\r\n", {IDM_NOAUTOCOUNT, IDM_LIMITER, IDM_NOAUTOCOUNT}, 0b01000, 1},
        {"", {IDM_MODE_QIB}, 0b10000, 2},
        {"", {IDM_MODE_QIB, IDM_MODE_QIB, IDM_MODE_QSR}, 0b01000, 1},
    };
    for (const auto& c : cases) {
        std::string commands;
        for (UINT command : c.commands) commands += (commands.empty() ? "" : ",") + std::to_string(command);
        SCOPED_TRACE(std::string(c.settings) + " / " + commands);
        TempDir dir;
        ASSERT_TRUE(WriteFileBytes(dir.File("lmv.ini"), c.settings));
        DWORD answer = RunChild("MenuChecksAfterCommands", dir.path() + "|" + commands);
        EXPECT_EQ(static_cast<int>(answer & 31), c.checks);
        EXPECT_EQ(static_cast<int>(answer >> 5), c.mode);
    }
}

// The tray menu is loaded with the window and destroyed with it, not left
// to the end of the process. Answers 1 when the menu existed while the window
// did and is gone after it.
LUMB_CHILD(TrayMenuGoesWithTheWindow) {
    HWND window = MakeMainWindowIn(ChildArgument());
    if (!window) return -1;
    HMENU menu = TrayMenuHandle();
    bool existed = menu && IsMenu(menu);
    DestroyWindow(window);
    return (existed ? 1 : 0) + (IsMenu(menu) ? 2 : 0);
}

TEST(MainWindowTest, TrayMenuIsDestroyedWithTheWindow) {
    TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File("lmv.ini"), ""));
    EXPECT_EQ(RunChild("TrayMenuGoesWithTheWindow", dir.path()), 1u);
}

// The bold item of the tray menu is what a double click at the icon does.
LUMB_CHILD(DoubleClickChoosesTheDefaultItem) {
    HWND window = MakeMainWindowIn(ChildArgument());
    if (!window) return 100;
    UINT item = GetMenuDefaultItem(TrayMenuHandle(), FALSE, 0);
    HWND display = CurrentDisplayWindow();
    bool hiddenBefore = !IsWindowVisible(display);
    SendMessageA(window, 0x8001, 0, WM_LBUTTONDBLCLK);
    bool shownAfter = IsWindowVisible(display) != FALSE;
    DestroyWindow(window);
    if (item != IDM_SHOW) return 1;
    if (!hiddenBefore) return 2;
    return shownAfter ? 0 : 3;
}

TEST(MainWindowTest, DoubleClickChoosesTheBoldItemOfTheTrayMenu) {
    TempDir dir;
    EXPECT_EQ(RunChild("DoubleClickChoosesTheDefaultItem", dir.path()), 0u);
}
