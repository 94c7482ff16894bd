// The program's own records kept safe, through the real exe: another
// client's file taken in from the tray menu, undone and redone, with the
// window's counts following and that file left as it was; and the daily
// copy made at start, which reads the database and never writes it.
#include <gtest/gtest.h>
#include <windows.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/support/dialog_input.h"
#include "tests/support/fixture_database.h"
#include "tests/support/running_program.h"
#include "tests/support/test_support.h"

using namespace testing_support;

namespace {

// Test times are whole seconds counted from 15:00:00 on 1 June 2025, so At(2) is two seconds past
// it and rows built from different seconds never share a timestamp.
int64_t At(int second) { return Ticks(2025, 6, 1, 15, 0, 0) + second * kTicksPerSecond; }

// The fields run: timestamp, then name, character and wins of the first player, then the same
// three for the second. A is 2 wins to 1 and counts as won; B is 0 to 2 and counts as lost.
const FixtureRow A = {At(1), "me", 0, 2, "alice", 4, 1};
const FixtureRow B = {At(2), "me", 5, 0, "bob", 7, 2};
// Has B's timestamp but another opponent and score, so it cannot be taken for the same match and
// makes the conflict the import has to settle.
const FixtureRow BOther = {At(2), "me", 5, 2, "bea", 7, 0};
const FixtureRow C = {At(3), "me", 0, 2, "carol", 8, 0};
const FixtureRow D = {At(4), "me", 10, 1, "dave", 2, 2};

// Polls for up to 20 seconds for a visible dialog with exactly this caption. It returns null on
// timeout, so callers must check the handle before using it.
HWND WaitForCaption(const RunningProgram& program, const std::string& caption) {
    HWND found = nullptr;
    WaitFor(
        [&] {
            for (HWND w : program.Dialogs()) {
                if (IsWindowVisible(w) && WindowText(w) == caption) found = w;
            }
            return found != nullptr;
        },
        20000);
    return found;
}

// Joins both counters as "won/lost", so one comparison checks the two together and a failure
// prints both.
std::string Totals(HWND display) { return ItemText(display, IDC_TOTAL_WON) + "/" + ItemText(display, IDC_TOTAL_LOST); }

// Builds the path expected for today's copy from the local date; 1 June 2025 gives
// Backup\Trackrecord-20250601.db. The stem is fixed, so the database under test has to be called
// Trackrecord.db.
std::string TodaysCopy(const TempDir& dir) {
    SYSTEMTIME today;
    GetLocalTime(&today);
    char name[64];
    wsprintfA(name, "Backup\\Trackrecord-%04d%02d%02d.db", today.wYear, today.wMonth, today.wDay);
    return dir.File(name);
}

}  // namespace

TEST(ProgramRecordsTest, AnImportFromTheTrayMenuIsUndoneAndRedoneAndTheOtherFileStaysAsItWas) {
    TempDir dir;
    RunningProgram program(dir.path());
    std::string here = dir.File("Trackrecord.db"), there = dir.File("Laptop.db");
    ASSERT_TRUE(WriteFixtureDatabase(here, {A, B}));
    ASSERT_TRUE(WriteFixtureDatabase(there, {A, BOther, C, D}));
    // Taken before the program starts and compared after it has quit, so a write to the other file
    // at any point in between shows.
    const std::string thereBytes = ReadFileBytes(there);
    ASSERT_TRUE(WriteFileBytes(program.Ini(), "[General]\r\nProfile=" + here + "\r\nMode=0\r\n"));
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForMainWindow());
    HWND display = program.DisplayWindow();
    // The starting count has to be on screen first; otherwise a later "1/1" could not be told from
    // a window that never followed the import.
    ASSERT_TRUE(WaitFor([&] { return Totals(display) == "1/1"; }, 10000)) << Totals(display);

    // Posted, not sent: the command opens a dialog, and a sent message would hold the test until
    // that dialog closed.
    PostMessageA(program.main(), WM_COMMAND, IDM_IMPORT_DATABASE, 0);
    HWND chooser = program.WaitForOwnedBox();
    ASSERT_TRUE(chooser);
    AnswerFileDialog(chooser, there);
    HWND preview = WaitForCaption(program, "取り込みの確認");
    ASSERT_TRUE(preview);
    Click(preview, IDX_IMPORT_CONFLICTS);
    PostOk(preview);
    ASSERT_TRUE(WaitUntilClosed(preview));

    // A is in both files and appears once. BOther cannot share At(2) with B, so it is expected
    // 10000 ticks later, between B and C.
    const std::vector<int64_t> imported = {At(1), At(2), At(2) + 10000, At(3), At(4)};
    EXPECT_TRUE(WaitFor([&] { return StoredTimestamps(here) == imported; }, 10000));
    // A, BOther and C are won, B and D lost, hence 3/2.
    EXPECT_TRUE(WaitFor([&] { return Totals(display) == "3/2"; }, 10000)) << Totals(display);

    PostMessageA(program.main(), WM_COMMAND, IDM_UNDO_IMPORT, 0);
    // Undo has to remove BOther, C and D and leave A, which the other file also held.
    EXPECT_TRUE(WaitFor([&] { return StoredTimestamps(here) == std::vector<int64_t>{At(1), At(2)}; }, 10000));
    EXPECT_TRUE(WaitFor([&] { return Totals(display) == "1/1"; }, 10000)) << Totals(display);

    PostMessageA(program.main(), WM_COMMAND, IDM_REDO_IMPORT, 0);
    // Redo has to give the same timestamps as the first import, the shifted one included.
    EXPECT_TRUE(WaitFor([&] { return StoredTimestamps(here) == imported; }, 10000));
    EXPECT_TRUE(WaitFor([&] { return Totals(display) == "3/2"; }, 10000)) << Totals(display);

    EXPECT_EQ(program.Quit(), 0u);
    EXPECT_EQ(ReadFileBytes(there), thereBytes);
}

TEST(ProgramRecordsTest, AStartOnADayWithoutACopyMakesASoundOneBesideTheDatabase) {
    TempDir dir;
    std::string here = dir.File("Trackrecord.db");
    std::vector<FixtureRow> rows;
    // Rows lie one second apart, so 3000 distinct timestamps result. The remainders vary the rest:
    // row 8 has characters 8 and 11, opponent "rival 8" and a score of 2 to 2.
    for (int i = 0; i < 3000; ++i) rows.push_back({At(i), "me", i % 15, 2, "rival " + std::to_string(i % 40), (i * 7) % 15, i % 3});
    ASSERT_TRUE(WriteFixtureDatabase(here, rows));
    const std::string hereBytes = ReadFileBytes(here);
    std::string copy = TodaysCopy(dir);
    RunningProgram program(dir.path());
    ASSERT_TRUE(WriteFileBytes(program.Ini(), "[General]\r\nProfile=" + here + "\r\nMode=0\r\n"));
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForMainWindow());
    ASSERT_TRUE(WaitFor([&] { return FileExists(copy); }, 20000));
    EXPECT_EQ(program.Quit(), 0u);
    // Looked at after the exit, when no copying can still be under way.
    EXPECT_FALSE(FileExists(copy + ".part"));
    EXPECT_EQ(ScalarElsewhere(copy, "SELECT count(*) FROM trackrecord"), 3000);
    // SQLite's integrity check yields the single row "ok" for a sound file and rows describing the
    // problems otherwise, so the count is 1 or 0.
    EXPECT_EQ(ScalarElsewhere(copy, "SELECT count(*) FROM pragma_integrity_check WHERE integrity_check = 'ok'"), 1);
    // Comparing bytes is stricter than comparing rows: it would also catch a change confined to
    // the file's header.
    EXPECT_EQ(ReadFileBytes(here), hereBytes) << "the copy changed the database";
}
