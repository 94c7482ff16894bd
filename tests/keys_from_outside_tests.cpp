// The running program's windows by keys that come from outside, through its
// own message loop: Tab from control to control of the statistics window,
// and Esc hiding it. The focus is read as another program reads it.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "res/resource.h"
#include "tests/support/keyboard.h"
#include "tests/support/running_program.h"
#include "tests/support/test_support.h"

using testing_support::FocusOf;
using testing_support::TempDir;
using testing_support::WaitFor;

namespace {

const UINT kTrayIconMessage = 0x8001;

void PostKey(HWND window, UINT key) {
    LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(key, 0)) << 16;
    PostMessageA(window, WM_KEYDOWN, key, 1 | scan);
    PostMessageA(window, WM_KEYUP, key, 1 | scan | 0xC0000000u);
}

// The id of the control that has the focus once it has left the given one.
int FocusAfterKey(DWORD thread, UINT key) {
    HWND before = FocusOf(thread);
    PostKey(before, key);
    HWND after = before;
    WaitFor([&] { return (after = FocusOf(thread)) != before; }, 5000);
    return after == before ? -1 : GetDlgCtrlID(after);
}

}  // namespace

TEST(KeysFromOutside, TabWalksTheStatisticsWindowAndEscHidesIt) {
    TempDir dir;
    RunningProgram program(dir.path());
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForMainWindow());
    HWND display = program.DisplayWindow();
    ASSERT_TRUE(display);
    PostMessageA(program.main(), kTrayIconMessage, 0, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(display) != FALSE; }, 10000));
    DWORD thread = GetWindowThreadProcessId(display, nullptr);

    // A click on the first tab gives the tabs the focus.
    HWND tabs = GetDlgItem(display, IDC_TABS);
    // Inside the first tab, whatever its size; its rectangle would need a buffer in the program.
    LPARAM point = MAKELPARAM(8, 8);
    PostMessageA(tabs, WM_LBUTTONDOWN, MK_LBUTTON, point);
    PostMessageA(tabs, WM_LBUTTONUP, 0, point);
    ASSERT_TRUE(WaitFor([&] { return FocusOf(thread) == tabs; }, 10000));

    const int expected[] = {IDC_FIRST_CELL, IDC_FIRST_CELL + 1, IDC_FIRST_CELL + 2, IDC_FIRST_CELL + 3};
    for (int id : expected) EXPECT_EQ(FocusAfterKey(thread, VK_TAB), id);

    PostKey(FocusOf(thread), VK_ESCAPE);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(display); }, 10000));
    EXPECT_TRUE(IsWindow(display));
    EXPECT_EQ(program.Quit(), 0u);
}
