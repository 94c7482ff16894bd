// The database file made immutable (a medium made read-only under the
// program, a file another program guards), at the start or between
// matches: every match played meanwhile waits in the queue, and once the
// file can be written again each is stored once, without a restart.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/fixture_database.h"
#include "tests/support/running_program.h"
#include "tests/support/sealed_folder.h"
#include "tests/support/sim_game.h"
#include "tests/support/test_support.h"

using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::SealedFile;
using testing_support::SimGame;
using testing_support::TempDir;
using testing_support::WaitFor;

namespace {

// The name becomes the end of the test's name, so it may hold only characters that Google Test
// accepts there. The flag decides whether the file is sealed before the program starts or after a
// first match is stored.
struct SealCase {
    const char* name;
    bool atStart;
};

// Lets Google Test print the case by name; without it a failure would show the struct's raw bytes.
void PrintTo(const SealCase& c, std::ostream* os) { *os << c.name; }

class SealedDatabaseTest : public ::testing::TestWithParam<SealCase> {};

// Counts line ends rather than lines, so a last line still being written does not count yet.
int QueuedLines(const std::string& queue) {
    std::string bytes = ReadFileBytes(queue);
    return static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
}

// Flattens each row to "name id:wins id:wins", for example "Before 0:2 1:0", so a single
// comparison covers content, order and number of rows. The second player's name is left out.
std::vector<std::string> Players(const std::string& db) {
    std::vector<std::string> players;
    for (const testing_support::StoredRow& r : testing_support::ReadRowsElsewhere(db)) {
        players.push_back(r.p1name + " " + std::to_string(r.p1id) + ":" + std::to_string(r.p1win) + " " +
                          std::to_string(r.p2id) + ":" + std::to_string(r.p2win));
    }
    return players;
}

}  // namespace

TEST_P(SealedDatabaseTest, EveryMatchWaitsInTheQueueAndIsStoredOnceTheFileCanBeWritten) {
    const SealCase& c = GetParam();
    TempDir dir;
    std::string title = SimGame::UniqueTitle();
    ASSERT_TRUE(SimGame::PointProgramAt(dir.path(), title));
    std::string db = dir.File("Default.db");
    {
        // The inner block closes the fixture's own hold on the file before it is sealed or the
        // program opens it.
        testing_support::FixtureDatabase fixture(db);
    }
    std::string queue = db + ".pending";
    SimGame game;
    ASSERT_TRUE(game.Start("--title \"" + title + "\""));
    RunningProgram program(dir.path());
    std::vector<std::string> expected;
    // A pointer, because the seal begins at one of two places and must end in mid-test. Declared
    // after the folder and the program, it is also released before them when a failed assertion
    // leaves the test early.
    std::unique_ptr<SealedFile> seal;
    if (c.atStart) {
        // Sealed before the start, so the program's first opening of the database already meets a
        // file it cannot write.
        seal.reset(new SealedFile(db));
        ASSERT_TRUE(seal->sealed());
    }
    ASSERT_TRUE(program.Start());
    HWND box = nullptr;
    if (c.atStart) {
        // The read-only warning stays up unanswered while the matches are played.
        box = program.WaitForOwnedBox();
        ASSERT_TRUE(box);
        EXPECT_NE(StaticTexts(box).find("書き込めません"), std::string::npos);
    } else {
        ASSERT_TRUE(program.WaitForMainWindow());
        // One match stored the ordinary way shows that recording works before the seal, so what
        // follows is owed to the seal alone.
        ASSERT_TRUE(game.Send("match lchar=0 rchar=1 lwins=2 rwins=0 comm=3 lname=Before rname=Seal"));
        ASSERT_TRUE(WaitFor([&] { return testing_support::ReadRowsElsewhere(db).size() == 1; }, 10000));
        expected.push_back("Before 0:2 1:0");
        seal.reset(new SealedFile(db));
        ASSERT_TRUE(seal->sealed());
    }
    // Back to back, each end waits in the queue before the next is played.
    for (int i = 0; i < 3; ++i) {
        std::string name = "Sealed" + std::to_string(i);
        // The left character changes with each match, which keeps the rows apart: i = 1 sends
        // lchar=3 and is expected as "Sealed1 3:2 5:1".
        ASSERT_TRUE(game.Send("match lchar=" + std::to_string(i + 2) + " rchar=5 lwins=2 rwins=1 comm=3 lname=" + name +
                              " rname=Rival"));
        // The count is cumulative, so this also shows that the earlier matches are still queued.
        EXPECT_TRUE(WaitFor([&] { return QueuedLines(queue) == i + 1; }, 10000)) << "match " << i << " not queued";
        expected.push_back(name + " " + std::to_string(i + 2) + ":2 5:1");
    }
    // Unseals the file while the program keeps running, so the queue has to be stored without a
    // restart. In the start case the warning is still open at this moment.
    seal.reset();
    // Three rows are expected when sealed at the start, four when a match was stored before.
    EXPECT_TRUE(WaitFor([&] { return testing_support::ReadRowsElsewhere(db).size() == expected.size(); }, 20000));
    EXPECT_TRUE(WaitFor([&] { return !FileExists(queue); }, 10000));
    // Answered only after the queue is gone, which proves that storing did not wait for the user.
    // The main window is awaited after this.
    if (box) PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(program.WaitForMainWindow());
    EXPECT_EQ(program.Quit(), 0u);
    // Read again after the exit: the wait above stops as soon as the number is right, so a match
    // stored a second time later would show only here.
    EXPECT_EQ(Players(db), expected);
    EXPECT_FALSE(FileExists(queue + ".bad"));
    game.Quit();
}

INSTANTIATE_TEST_SUITE_P(Seals, SealedDatabaseTest,
                         ::testing::Values(SealCase{"AtTheStart", true}, SealCase{"BetweenMatches", false}),
                         [](const ::testing::TestParamInfo<SealCase>& info) { return std::string(info.param.name); });
