// The daily copies: complete and sound while matches are written during the
// copy, by this program or by another; kept by their dates; and a copy that
// cannot be made leaves the database as it was.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "store/database_backup.h"
#include "store/local_time.h"
#include "store/tests/store_fixture.h"
#include "store/trackrecord_db.h"
#include "tests/support/test_store.h"

using testing_support::TestStore;
using testing_support::FileExists;
using testing_support::FixtureRow;
using testing_support::ReadFileBytes;
using testing_support::ScalarElsewhere;
using testing_support::Ticks;
using testing_support::WriteFileBytes;
using testing_support::WriteFixtureDatabase;

namespace {

// Only the three date fields are set; the weekday and the time stay zero. Consecutive dates are
// expected to give consecutive numbers, because the rotation cases below write dates as kMonday +
// 3 or kMonday - 8.
int32_t Day(WORD year, WORD month, WORD day) {
    SYSTEMTIME t = {};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    return DayNumber(t);
}

// The rows lie one minute apart, 600000000 ticks of 100 ns, so no two share a timestamp. Even
// 20000 of them end in the middle of January 2025, well before the matches the tests add on 1
// June.
std::vector<FixtureRow> History(int n) {
    std::vector<FixtureRow> rows;
    for (int i = 0; i < n; ++i) {
        rows.push_back({Ticks(2025, 1, 1) + static_cast<int64_t>(i) * 600000000LL, "me with a long name", i % 15, i % 3,
                        "opponent " + std::to_string(i % 300), (i * 7) % 15, 2 - i % 3});
    }
    return rows;
}

// Reads the file through a connection of its own. A sound file gives the single row "ok"; several
// findings are joined into one string, and a file that cannot be opened gives an empty one, so
// comparing with "ok" fails in both cases.
std::string IntegrityOf(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open_v2(testing_support::Utf8Path(path).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK) {
            while (sqlite3_step(s) == SQLITE_ROW) result += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        }
        // The statement has to go before the connection: sqlite3_close refuses while one is left,
        // and the file would stay open.
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return result;
}

class BackupTest : public StoreTest {
protected:
    // A failed assertion can leave a test with a copy under way, so it is dropped before the base
    // fixture's own teardown runs.
    void TearDown() override {
        AbortBackup();
        StoreTest::TearDown();
    }
    std::string CopyPath(const char* day) { return dir_.File("Backup\\record-" + std::string(day) + ".db"); }
};

// Who writes while the copy is made: this connection's matches, or another program.
enum Writer { OwnMatches, AnotherProgram };

TEST_F(BackupTest, TheCopyIsSoundAndHoldsEveryRowWrittenWhileItWasMade) {
    for (Writer writer : {OwnMatches, AnotherProgram}) {
        SCOPED_TRACE(writer == OwnMatches ? "own matches" : "another program");
        // The second round uses the same path again, and the old database can only be deleted once
        // this program no longer holds it open.
        CloseTrackrecord(TestStore());
        DeleteFileA(path_.c_str());
        ASSERT_TRUE(WriteFixtureDatabase(path_, History(20000)));
        ASSERT_TRUE(Switch(path_));
        ASSERT_TRUE(StartBackup(Day(2025, 6, 1), TestStore()));
        EXPECT_FALSE(FileExists(CopyPath("20250601"))) << "the copy took its name before it was complete";
        int steps = 0, written = 0;
        BackupState state;
        while ((state = StepBackup(4, TestStore())) == BackupCopying || state == BackupFlushing) {
            if (state == BackupFlushing) continue;
            ++steps;
            // A write follows every second copying step, up to 40 of them. The cap is what lets
            // the loop end for the other program, whose writes set the copy back to its start.
            if (steps % 2 != 0 || written >= 40) continue;
            int64_t t = Ticks(2025, 6, 1, 12) + written * 10000;
            if (writer == OwnMatches) {
                ASSERT_TRUE(Insert(MakeRecord(t, "me", 1, 2, "late", 2, 0)));
            } else {
                ASSERT_TRUE(ExecElsewhere(path_, "INSERT INTO trackrecord VALUES (" + std::to_string(t) +
                                                     ", 'me', 1, 2, 'late', 2, 0)"));
            }
            ++written;
        }
        ASSERT_EQ(state, BackupFinished) << LastBackupError();
        EXPECT_GT(steps, 20);
        // Another program's write makes the copy start again, so it ends
        // only after the last one; this connection's writes reach it as made.
        EXPECT_GE(written, 10);
        std::string copy = CopyPath("20250601");
        EXPECT_EQ(std::string(LastBackupPath()), copy);
        EXPECT_FALSE(FileExists(copy + ".part"));
        EXPECT_EQ(IntegrityOf(copy), "ok");
        EXPECT_EQ(ScalarElsewhere(copy, "SELECT count(*) FROM trackrecord"), 20000 + written);
        // Equal counts could hide wrong contents, so values are summed as well. The remainder
        // keeps the sum within 64 bits: 20000 raw timestamps of about 1.3e17 would reach 2.6e21,
        // and SQLite's sum fails on integer overflow.
        EXPECT_EQ(ScalarElsewhere(copy, "SELECT sum(timestamp % 1000003 + p1id * 7 + p2win) FROM trackrecord"),
                  ScalarElsewhere(path_, "SELECT sum(timestamp % 1000003 + p1id * 7 + p2win) FROM trackrecord"));
        EXPECT_EQ(StepBackup(4, TestStore()), BackupIdle);
        // The next round expects no file of this name when its copy starts.
        DeleteFileA(copy.c_str());
    }
}

TEST_F(BackupTest, ACopyThatCannotBeMadeLeavesTheDatabaseAsItWasAndNoPartBehind) {
    ASSERT_TRUE(WriteFixtureDatabase(path_, History(100)));
    ASSERT_TRUE(Switch(path_));
    // A file where the folder should be: nothing can be written there.
    ASSERT_TRUE(WriteFileBytes(dir_.File("Backup"), "in the way"));
    std::string before = ReadFileBytes(path_);
    EXPECT_FALSE(StartBackup(Day(2025, 6, 1), TestStore()));
    EXPECT_NE(LastBackupError(), 0);
    EXPECT_FALSE(BackupInProgress());
    EXPECT_EQ(StepBackup(100, TestStore()), BackupIdle);
    EXPECT_EQ(ReadFileBytes(path_), before);
    // The database goes on taking matches.
    EXPECT_TRUE(Insert(MakeRecord(Ticks(2025, 6, 1, 12), "me", 1, 2, "x", 2, 0)));
}

TEST_F(BackupTest, ASwitchOfDatabaseDropsTheCopyUnderWay) {
    ASSERT_TRUE(WriteFixtureDatabase(path_, History(5000)));
    ASSERT_TRUE(Switch(path_));
    ASSERT_TRUE(StartBackup(Day(2025, 6, 1), TestStore()));
    // The copy must still be unfinished here, or the switch would have nothing to drop; 5000 rows
    // see to that.
    ASSERT_EQ(StepBackup(2, TestStore()), BackupCopying);
    ASSERT_TRUE(Switch(dir_.File("other.db")));
    EXPECT_FALSE(BackupInProgress());
    EXPECT_EQ(StepBackup(100, TestStore()), BackupIdle);
    EXPECT_FALSE(FileExists(CopyPath("20250601") + ".part"));
    EXPECT_FALSE(FileExists(CopyPath("20250601")));
}

struct RotationCase {
    const char* name;
    std::vector<int32_t> days;  // of the copies there, newest first
    // keepDaily counts copies, not calendar days; keepWeekly counts the weeks, among the copies
    // left over, whose newest one stays.
    int keepDaily, keepWeekly;
    std::vector<int32_t> kept;
};

// GoogleTest finds this by argument type and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const RotationCase& c, std::ostream* os) { *os << c.name; }

// 2025-06-02 is a Monday.
const int32_t kMonday = Day(2025, 6, 2);

std::vector<int32_t> Run(int32_t from, int count, int step = 1) {
    std::vector<int32_t> days;
    for (int i = 0; i < count; ++i) days.push_back(from - i * step);
    return days;
}

// kMonday has to stand above this table, as values computed at start-up are set in order of
// definition. In the case with gaps, days +20 and +9 are the two daily copies; of the rest, +8 is
// the newest of its week and +0 of the week before, which uses up both weekly places, so -3 goes.
const RotationCase kRotationCases[] = {
    {"fewer than a week", Run(kMonday + 3, 5), 7, 4, Run(kMonday + 3, 5)},
    {"every day for five weeks",
     Run(kMonday + 6, 35),
     7,
     4,
     // The week of the newest seven, then the newest (Sunday) copy of each of four weeks before.
     {kMonday + 6, kMonday + 5, kMonday + 4, kMonday + 3, kMonday + 2, kMonday + 1, kMonday, kMonday - 1,
      kMonday - 8, kMonday - 15, kMonday - 22}},
    {"days with gaps", {kMonday + 20, kMonday + 9, kMonday + 8, kMonday, kMonday - 3}, 2, 2,
     {kMonday + 20, kMonday + 9, kMonday + 8, kMonday}},
    {"no weekly copies", Run(kMonday, 10), 3, 0, Run(kMonday, 3)},
};

class RotationTest : public BackupTest, public ::testing::WithParamInterface<RotationCase> {};

TEST_P(RotationTest, KeepsTheNewestDailyAndTheNewestOfEachWeekByTheDatesOfTheCopies) {
    const RotationCase& c = GetParam();
    CreateDirectoryA(dir_.File("Backup").c_str(), nullptr);
    // The files are all written within moments of each other, so only the dates in their names can
    // tell their age.
    for (int32_t day : c.days) {
        SYSTEMTIME d = DayOfNumber(day);
        char name[64];
        snprintf(name, sizeof name, "Backup\\record-%04d%02d%02d.db", d.wYear, d.wMonth, d.wDay);
        ASSERT_TRUE(WriteFileBytes(dir_.File(name), "copy"));
    }
    // Files that are not copies of this database are never touched.
    ASSERT_TRUE(WriteFileBytes(dir_.File("Backup\\other-20200101.db"), "x"));
    ASSERT_TRUE(WriteFileBytes(dir_.File("Backup\\record-2020010.db"), "x"));
    // The return value is the number of copies deleted: 35 - 11 = 24 for the five weeks of daily
    // copies.
    EXPECT_EQ(RotateBackups(path_.c_str(), c.keepDaily, c.keepWeekly), c.days.size() - c.kept.size());
    LocalArray<BackupCopy> copies;
    ListBackups(path_.c_str(), copies);
    std::vector<int32_t> left;
    for (uint32_t i = 0; i < copies.count; ++i) left.push_back(copies.data[i].day);
    EXPECT_EQ(left, c.kept);
    EXPECT_TRUE(FileExists(dir_.File("Backup\\other-20200101.db")));
    EXPECT_TRUE(FileExists(dir_.File("Backup\\record-2020010.db")));
}

INSTANTIATE_TEST_SUITE_P(Dates, RotationTest, ::testing::ValuesIn(kRotationCases));

TEST_F(BackupTest, ACopyIsDueOnADayWithoutOneAndNotAfterTheClockWasSetBack) {
    const int32_t today = Day(2025, 6, 10);
    EXPECT_TRUE(BackupDueOn(path_.c_str(), today)) << "no copy at all";
    CreateDirectoryA(dir_.File("Backup").c_str(), nullptr);
    const struct {
        const char* copy;
        bool due;
    } cases[] = {
        {"20250609", true},   // yesterday's
        {"20250610", false},  // today's
        {"20250612", false},  // a later day's: the clock was set back
    };
    for (const auto& c : cases) {
        std::string path = CopyPath(c.copy);
        ASSERT_TRUE(WriteFileBytes(path, "copy"));
        // What counts is whether a copy dated today or later exists: one of the 9th leaves the
        // 10th due, one of the 12th does not.
        EXPECT_EQ(BackupDueOn(path_.c_str(), today), c.due) << c.copy;
        DeleteFileA(path.c_str());
    }
}

}  // namespace
