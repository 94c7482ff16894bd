// The trend window of the real program beside the simulated game: every
// match played there adds its point to an open trend window.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "res/resource.h"
#include "tests/support/dialog_input.h"
#include "tests/support/running_program.h"
#include "tests/support/sim_game.h"
#include "tests/support/test_support.h"

using testing_support::SimGame;
using testing_support::TempDir;
using testing_support::WaitFor;
using testing_support::WriteFileBytes;
using testing_support::ItemText;

namespace {

// The program's trend window owned by the display window, or null.
HWND TrendWindowOf(const RunningProgram& program, HWND display) {
    for (HWND window : program.Dialogs()) {
        if (GetWindow(window, GW_OWNER) == display && GetDlgItem(window, IDC_TREND_PLOT)) return window;
    }
    return nullptr;
}

}  // namespace

TEST(ProgramTrendTest, PlayedMatchesAddTheirPoints) {
    TempDir dir;
    RunningProgram program(dir.path());
    std::string title = SimGame::UniqueTitle();
    ASSERT_TRUE(SimGame::PointProgramAt(dir.path(), title));
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForMainWindow());
    HWND display = program.DisplayWindow();
    PostMessageA(display, WM_SYSCOMMAND, IDM_TREND, 0);
    HWND trend = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (trend = TrendWindowOf(program, display)) != nullptr; }, 20000));
    // Found as soon as it exists, the window may still be filling its texts.
    EXPECT_TRUE(WaitFor([&] { return ItemText(trend, IDC_TREND_FIGURES).rfind("対戦数 0　", 0) == 0; }, 10000))
        << ItemText(trend, IDC_TREND_FIGURES);

    SimGame game;
    ASSERT_TRUE(game.Start("--title \"" + title + "\""));
    ASSERT_TRUE(game.Send("match lchar=0 rchar=2 lwins=2 rwins=1 comm=3 lname=Me rname=Rival"));
    EXPECT_TRUE(WaitFor([&] { return ItemText(trend, IDC_TREND_FIGURES).rfind("対戦数 1　勝 1　敗 0", 0) == 0; }, 10000))
        << ItemText(trend, IDC_TREND_FIGURES);
    ASSERT_TRUE(game.Send("match lchar=0 rchar=2 lwins=0 rwins=2 comm=3 lname=Me rname=Rival"));
    EXPECT_TRUE(WaitFor([&] { return ItemText(trend, IDC_TREND_FIGURES).rfind("対戦数 2　勝 1　敗 1", 0) == 0; }, 10000))
        << ItemText(trend, IDC_TREND_FIGURES);
    EXPECT_EQ(program.Quit(), 0u);
    game.Quit();
}
