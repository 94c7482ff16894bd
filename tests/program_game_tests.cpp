// The program beside the simulated game: a match played there appears in
// the display window, and 自動カウントしない drops the game's events.
#include <gtest/gtest.h>
#include <windows.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "tests/support/dialog_input.h"
#include "tests/support/fixture_database.h"
#include "tests/support/running_program.h"
#include "tests/support/sim_game.h"
#include "tests/support/test_support.h"
#include "store/pending_matches.h"
#include "store/trackrecord_db.h"
#include "tests/support/test_store.h"

#include <algorithm>

using testing_support::TestStore;
using testing_support::FileExists;
using testing_support::ItemText;
using testing_support::SimGame;
using testing_support::TempDir;
using testing_support::WaitFor;
using testing_support::WriteFileBytes;

namespace {

const UINT kGameEventMessage = 0x800A;
const int kTotalWonCell = 2030;
const int kTotalLostCell = 2031;
// 全体 tab, own view: the rows are own characters.
const int kReimuWonCell = 2000;
const int kMarisaWonCell = 2006;

}  // namespace

TEST(ProgramGameTest, PlayedMatchRefreshesTheWindowAndNoAutoCountOrARepeatedEndRecordsNothing) {
    TempDir dir;
    RunningProgram program(dir.path());
    std::string title = SimGame::UniqueTitle();
    ASSERT_TRUE(SimGame::PointProgramAt(dir.path(), title));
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

namespace {

// The texts of the visible balloon tooltips on the desktop: the shell's
// tray shows a balloon as one, whichever process asked for it.
BOOL CALLBACK CollectTooltipText(HWND window, LPARAM context) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    if (lstrcmpiA(name, "tooltips_class32") == 0 && IsWindowVisible(window)) {
        // GetWindowTextA would give another process's window its caption,
        // not the tooltip's text: the message is asked for directly.
        char text[512] = "";
        DWORD_PTR copied = 0;
        SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                            &copied);
        reinterpret_cast<std::vector<std::string>*>(context)->push_back(text);
    }
    return TRUE;
}

std::vector<std::string> BalloonTexts() {
    std::vector<std::string> texts;
    EnumWindows(CollectTooltipText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

bool BalloonSays(const std::string& part) {
    for (const std::string& text : BalloonTexts()) {
        if (text.find(part) != std::string::npos) return true;
    }
    return false;
}

// Rows of trackrecord as another program reads them, "" when it cannot.
int CountRows(const std::string& path) {
    sqlite3* db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM trackrecord", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW) {
            count = sqlite3_column_int(s, 0);
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return count;
}

// The rows of the players of the matches below, oldest first, as
// "p1name p1id:p1win p2name p2id:p2win".
std::vector<std::string> RowsOfPlayers(const std::string& path) {
    std::vector<std::string> rows;
    for (const testing_support::StoredRow& r : testing_support::ReadRowsElsewhere(path)) {
        if (r.p1name != "Zero" && r.p1name != "First" && r.p1name != "Second" && r.p1name != "Third") continue;
        rows.push_back(r.p1name + " " + std::to_string(r.p1id) + ":" + std::to_string(r.p1win) + " " + r.p2name + " " +
                       std::to_string(r.p2id) + ":" + std::to_string(r.p2win));
    }
    return rows;
}

}  // namespace

// Another program holds a write lock on the database while a match ends:
// the match waits in the queue beside the database, the tray says so, a
// quit and a new start in between lose nothing, and once the lock is gone
// the match is in the database exactly once.
TEST(ProgramGameTest, AMatchPlayedWhileAnotherProgramLocksTheDatabaseIsSavedAfterTheLockEnds) {
    TempDir dir;
    std::string title = SimGame::UniqueTitle();
    ASSERT_TRUE(SimGame::PointProgramAt(dir.path(), title));
    std::string database = dir.File("Default.db");
    std::string queue = database + ".pending";
    SimGame game;
    sqlite3* other = nullptr;
    {
        RunningProgram program(dir.path());
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(program.WaitForMainWindow());
        ASSERT_TRUE(game.Start("--title \"" + title + "\""));
        ASSERT_EQ(sqlite3_open_v2(database.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

        ASSERT_TRUE(game.Send("match lchar=0 rchar=2 lwins=2 rwins=0 comm=3"));
        EXPECT_TRUE(WaitFor([&] { return FileExists(queue); }, 10000)) << "the match was not queued";
        EXPECT_TRUE(WaitFor([&] { return BalloonSays("自動で再試行します"); }, 10000)) << "no balloon about the failure";
        EXPECT_EQ(ItemText(program.DisplayWindow(), kTotalWonCell), "0");
        // The next match starts, so the next start does not meet this end.
        ASSERT_TRUE(game.Send("set battle 1"));
        EXPECT_EQ(program.Quit(), 0u);
    }
    EXPECT_TRUE(FileExists(queue));
    {
        // Started again while the lock is still held: the match still waits.
        RunningProgram program(dir.path());
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(program.WaitForMainWindow());
        HWND display = program.DisplayWindow();
        EXPECT_TRUE(FileExists(queue));
        EXPECT_EQ(ItemText(display, kTotalWonCell), "0");

        ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        EXPECT_TRUE(WaitFor([&] { return ItemText(display, kTotalWonCell) == "1"; }, 15000));
        EXPECT_TRUE(WaitFor([&] { return BalloonSays("保存しました"); }, 10000)) << "no balloon about the save";
        EXPECT_FALSE(FileExists(queue));
        EXPECT_EQ(program.Quit(), 0u);
    }
    EXPECT_EQ(CountRows(database), 1);
    game.Quit();
}

// With the CSV log on and a file where its folder should be, a match is
// still recorded and shown, and the lost line is told by a balloon, since
// nobody is at a window when a match ends.
TEST(ProgramGameTest, ACsvLineThatCannotBeWrittenIsToldByABalloon) {
    TempDir dir;
    std::string title = SimGame::UniqueTitle();
    ASSERT_TRUE(SimGame::PointProgramAt(dir.path(), title));
    ASSERT_TRUE(WriteFileBytes(dir.File("lmv.ini"), "[Gxxxxo]\r\nShacho=Piyo\r\n"));
    ASSERT_TRUE(WriteFileBytes(dir.File("Log"), "not a folder"));
    SimGame game;
    RunningProgram program(dir.path());
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForMainWindow());
    ASSERT_TRUE(game.Start("--title \"" + title + "\""));
    ASSERT_TRUE(game.Send("match lchar=0 rchar=2 lwins=2 rwins=0 comm=3"));
    EXPECT_TRUE(WaitFor([&] { return ItemText(program.DisplayWindow(), kTotalWonCell) == "1"; }, 15000))
        << "the match was not recorded";
    EXPECT_TRUE(WaitFor([&] { return BalloonSays("CSV ファイルに書き込めませんでした"); }, 10000))
        << "no balloon about the lost line";
    EXPECT_EQ(CountRows(dir.File("Default.db")), 1);
    ASSERT_TRUE(game.Send("set battle 1"));
    EXPECT_EQ(program.Quit(), 0u);
    game.Quit();
}

// The game's values are read when the end of a match is handled: a refresh
// that kept the program busy past the end of the next match and into the
// one after would handle that end while the game already plays on, and the
// match would be lost. Each result shows 150 ms (the watcher reads the game
// every 100 ms); the second match ends 300 ms after the first, the third
// starts 400 ms after that.
TEST(ProgramGameTest, MatchesEnding300MsApartOnAMillionRowsAreEachRecordedOnce) {
    TempDir dir;
    const std::string db = dir.File("History.db");
    ASSERT_TRUE(testing_support::BuildHistory(db, 1000000));
    const std::string title = SimGame::UniqueTitle();
    ASSERT_TRUE(SimGame::PointProgramAt(dir.path(), title));
    ASSERT_TRUE(WriteFileBytes(dir.File("lmv.ini"), "[General]\r\nProfile=" + db + "\r\nMode=0\r\n"));
    RunningProgram program(dir.path());
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForMainWindow(120000));
    HWND display = program.DisplayWindow();
    ASSERT_TRUE(RunningProgram::WaitForCounts(display, kTotalWonCell));
    const int won = std::stoi(ItemText(display, kTotalWonCell));
    const int lost = std::stoi(ItemText(display, kTotalLostCell));

    SimGame game;
    ASSERT_TRUE(game.Start("--title \"" + title + "\""));
    // A first match shows that the program has found the game.
    ASSERT_TRUE(game.Send("match lchar=1 rchar=1 lwins=0 rwins=2 comm=3 play=250 lname=Zero rname=Dave"));
    ASSERT_TRUE(WaitFor([&] { return ItemText(display, kTotalLostCell) == std::to_string(lost + 1); }, 10000));
    ASSERT_TRUE(game.Send("match lchar=0 rchar=3 lwins=2 rwins=0 comm=3 play=250 lname=First rname=Alice"));
    Sleep(150);
    ASSERT_TRUE(game.Send("match lchar=5 rchar=7 lwins=1 rwins=2 comm=3 play=150 lname=Second rname=Bob"));
    Sleep(400);
    ASSERT_TRUE(game.Send("match lchar=8 rchar=9 lwins=2 rwins=1 comm=3 play=1500 lname=Third rname=Carol"));
    EXPECT_TRUE(WaitFor(
        [&] {
            return ItemText(display, kTotalWonCell) == std::to_string(won + 2) &&
                   ItemText(display, kTotalLostCell) == std::to_string(lost + 2);
        },
        10000));
    game.Quit();
    EXPECT_EQ(program.Quit(), 0u);
    const std::vector<std::string> expected = {"Zero 1:0 Dave 1:2", "First 0:2 Alice 3:0", "Second 5:1 Bob 7:2", "Third 8:2 Carol 9:1"};
    EXPECT_EQ(RowsOfPlayers(db), expected);
}

namespace {

// The database as another program holds it while the program starts.
struct HeldStart {
    const char* name;
    bool exclusiveLock;  // else: open, nobody else may write it (SQLite then opens it read-only)
    const char* message;
};

class HeldStartTest : public ::testing::TestWithParam<HeldStart> {};

}  // namespace

// The start's message about the file is up and nobody answers it: the
// watcher already runs, a match played meanwhile waits in the queue, and
// once the other program lets go of the file it is stored, without an
// answer and without a restart.
TEST_P(HeldStartTest, AMatchPlayedWhileTheStartsMessageIsUpIsStoredOnceTheFileIsFree) {
    const HeldStart& c = GetParam();
    TempDir dir;
    std::string title = SimGame::UniqueTitle();
    ASSERT_TRUE(SimGame::PointProgramAt(dir.path(), title));
    std::string database = dir.File("Default.db");
    {
        testing_support::FixtureDatabase fixture(database);
    }
    sqlite3* other = nullptr;
    HANDLE reader = INVALID_HANDLE_VALUE;
    if (c.exclusiveLock) {
        ASSERT_EQ(sqlite3_open_v2(database.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    } else {
        reader = CreateFileA(database.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    }
    RunningProgram program(dir.path());
    ASSERT_TRUE(program.Start());
    HWND box = program.WaitForOwnedBox();
    ASSERT_TRUE(box);
    EXPECT_NE(StaticTexts(box).find(c.message), std::string::npos) << StaticTexts(box);

    SimGame game;
    ASSERT_TRUE(game.Start("--title \"" + title + "\""));
    ASSERT_TRUE(game.Send("match lchar=4 rchar=6 lwins=2 rwins=1 comm=3 lname=During rname=Message"));
    EXPECT_TRUE(WaitFor([&] { return FileExists(database + ".pending"); }, 10000)) << "the match was not queued";
    ASSERT_TRUE(IsWindow(box)) << "the message went away on its own while the file was held";

    if (other) {
        ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
    }
    if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
    EXPECT_TRUE(WaitFor([&] { return CountRows(database) == 1; }, 15000));
    EXPECT_TRUE(WaitFor([&] { return !FileExists(database + ".pending"); }, 10000));
    // The read-only warning stays for the user to read; the lock's message
    // has nothing left to say.
    if (c.exclusiveLock) {
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(box); }, 10000)) << "the lock's message stayed";
    } else {
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
    ASSERT_TRUE(program.WaitForMainWindow());
    EXPECT_TRUE(WaitFor([&] { return ItemText(program.DisplayWindow(), kTotalWonCell) == "1"; }, 10000));
    EXPECT_EQ(program.Quit(), 0u);
    const std::vector<testing_support::StoredRow> rows = testing_support::ReadRowsElsewhere(database);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].p1name, "During");
    EXPECT_EQ(rows[0].p2id, 6);
    game.Quit();
}

INSTANTIATE_TEST_SUITE_P(Holds, HeldStartTest,
                         ::testing::Values(HeldStart{"ExclusiveLock", true, "他のプログラムが使用中"},
                                           HeldStart{"OpenForReadingOnly", false, "書き込めません"}),
                         [](const ::testing::TestParamInfo<HeldStart>& info) {
                             return std::string(info.param.name);
                         });

// The program ends (a quit, or a crash) while the game still shows the
// result it recorded, and starts again: that screen is not recorded a second
// time, and the next match is.
TEST(ProgramGameTest, AStartDuringAResultAlreadyRecordedRecordsNothingNew) {
    for (bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "quit");
        TempDir dir;
        std::string title = SimGame::UniqueTitle();
        ASSERT_TRUE(SimGame::PointProgramAt(dir.path(), title));
        std::string database = dir.File("Default.db");
        SimGame game;
        ASSERT_TRUE(game.Start("--title \"" + title + "\""));
        {
            RunningProgram program(dir.path());
            ASSERT_TRUE(program.Start());
            ASSERT_TRUE(program.WaitForMainWindow());
            ASSERT_TRUE(game.Send("match lchar=0 rchar=2 lwins=2 rwins=0 comm=3 lname=First rname=Alice"));
            ASSERT_TRUE(WaitFor([&] { return CountRows(database) == 1; }, 10000));
            if (killed) {
                // What the program keeps of that end is written once the match is stored.
                ASSERT_TRUE(WaitFor(
                    [&] {
                        std::string end = ReadIni(program.Ini(), "LastMatchEnd", "End");
                        return !end.empty() && end != "<absent>";
                    },
                    10000));
                HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, program.pid());
                ASSERT_NE(process, nullptr);
                TerminateProcess(process, 9);
                WaitForSingleObject(process, 10000);
                CloseHandle(process);
            } else {
                EXPECT_EQ(program.Quit(), 0u);
            }
        }
        RunningProgram program(dir.path());
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(program.WaitForMainWindow());
        // The next match shows that the program has looked at the game:
        // the first screen would have been recorded before it.
        ASSERT_TRUE(game.Send("match lchar=5 rchar=7 lwins=1 rwins=2 comm=3 lname=Second rname=Bob"));
        EXPECT_TRUE(WaitFor([&] { return CountRows(database) == 2; }, 10000));
        EXPECT_EQ(program.Quit(), 0u);
        const std::vector<std::string> expected = {"First 0:2 Alice 2:0", "Second 5:1 Bob 7:2"};
        EXPECT_EQ(RowsOfPlayers(database), expected);
        game.Quit();
    }
}

// A queue beside the database holds lines with values the game never gives
// (a tampered or foreign file) among real matches: the real ones are
// stored, the others set aside in the ".bad" file, the window counts only
// the real ones, and the user is told how many lines went where.
TEST(ProgramGameTest, AQueueWithAbsurdLinesStoresTheRealMatchesAndSaysWhereTheOthersWent) {
    TempDir dir;
    std::string database = dir.File("Default.db");
    {
        testing_support::FixtureDatabase fixture(database);
    }
    const int64_t t = 128850000000000000LL;  // 2009
    const struct {
        int64_t timestamp;
        int p1id, p1win, p2id, p2win;
    } kLines[] = {
        {t + 10000, 0, 2, 3, 1},  {t + 20000, 99, 2, 3, 0}, {t + 30000, 1, 2, 4, 0},
        {t + 40000, 0, -5, 3, 2}, {0, 0, 2, 3, 0},          {2650467743990000000LL, 0, 2000000000, 3, 0},
    };
    SetDatabasePath(database.c_str(), TestStore());
    for (const auto& l : kLines) {
        MatchRecord r = {};
        r.timestamp = l.timestamp;
        r.p1id = l.p1id;
        r.p1win = l.p1win;
        r.p2id = l.p2id;
        r.p2win = l.p2win;
        ASSERT_TRUE(QueueMatch(r, TestStore()));
    }
    RunningProgram program(dir.path());
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForMainWindow());
    HWND display = program.DisplayWindow();
    EXPECT_TRUE(WaitFor([&] { return ItemText(display, kTotalWonCell) == "2"; }, 10000));
    EXPECT_TRUE(WaitFor([&] { return BalloonSays("4 行"); }, 10000)) << "no balloon about the lines set aside";
    EXPECT_TRUE(BalloonSays(database + ".pending.bad"));
    EXPECT_FALSE(FileExists(database + ".pending"));
    const std::string bad = testing_support::ReadFileBytes(database + ".pending.bad");
    EXPECT_EQ(std::count(bad.begin(), bad.end(), '\n'), 4);
    EXPECT_EQ(program.Quit(), 0u);
    EXPECT_EQ(CountRows(database), 2);
}
