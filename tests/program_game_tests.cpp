// The program beside the simulated game: a match played there appears in
// the display window, and 自動カウントしない drops the game's events.
#include <gtest/gtest.h>
#include <windows.h>

#include "tests/support/sim_game.h"
#include "tests/support/dialog_input.h"
#include "tests/support/running_program.h"
#include "tests/support/test_support.h"

using testing_support::ItemText;
using testing_support::SimGame;
using testing_support::TempDir;
using testing_support::WaitFor;
using testing_support::WriteFileBytes;

namespace {

const UINT kGameEventMessage = 0x800A;
const int kTotalWonCell = 2030;
// 全体 tab, own view: the rows are own characters.
const int kReimuWonCell = 2000;
const int kMarisaWonCell = 2006;

}  // namespace

TEST(ProgramGameTest, PlayedMatchRefreshesTheWindowAndNoAutoCountOrARepeatedEndRecordsNothing) {
    TempDir dir;
    RunningProgram program(dir.path());
    std::string title = SimGame::UniqueTitle();
    ASSERT_TRUE(WriteFileBytes(dir.File("SwrAddr.ini"), "[SwrName]\r\nSWR_WINDOW_TEXT=" + title + "\r\n"));
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForMainWindow());
    HWND display = program.DisplayWindow();
    EXPECT_EQ(ItemText(display, kTotalWonCell), "0");

    SimGame game;
    ASSERT_TRUE(game.Start("--title \"" + title + "\""));
    const std::string won = "match lchar=0 rchar=2 lwins=2 rwins=0 comm=3";
    ASSERT_TRUE(game.Send(won));
    EXPECT_TRUE(WaitFor([&] { return ItemText(display, kTotalWonCell) == "1"; }, 10000));
    EXPECT_EQ(ItemText(display, kReimuWonCell), "1");

    // A match played while 自動カウントしない is on is not counted. Its end
    // may reach the program only after the switch is off again: by then the
    // game shows another scene, so a late end records nothing either.
    SendMessageA(program.main(), WM_COMMAND, 40006, 0);
    ASSERT_TRUE(game.Send("match lchar=1 rchar=2 lwins=2 rwins=0 comm=3"));
    ASSERT_TRUE(game.Send("set scene 5"));
    SendMessageA(program.main(), WM_COMMAND, 40006, 0);
    ASSERT_TRUE(game.Send("match lchar=1 rchar=2 lwins=2 rwins=1 comm=3"));
    EXPECT_TRUE(WaitFor([&] { return ItemText(display, kTotalWonCell) == "2"; }, 10000));

    // Another program announcing the end of the match on screen again
    // records nothing; a tray command posted behind shows when all were handled.
    const WPARAM battleModeChanged = MAKEWPARAM(1, 2);
    SendMessageA(display, WM_SYSCOMMAND, SC_CLOSE, 0);
    for (int i = 0; i < 5; ++i) PostMessageA(program.main(), kGameEventMessage, battleModeChanged, 4);
    PostMessageA(program.main(), WM_COMMAND, 40003, 0);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(display) != FALSE; }, 10000));
    EXPECT_EQ(ItemText(display, kTotalWonCell), "2");
    EXPECT_EQ(ItemText(display, kReimuWonCell), "1");
    EXPECT_EQ(ItemText(display, kMarisaWonCell), "1");
    EXPECT_EQ(program.Quit(), 0u);
    game.Quit();
}
