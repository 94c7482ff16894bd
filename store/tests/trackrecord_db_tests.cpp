#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>

#include "base/settings.h"
#include "base/settings_keys.h"
#include "store/local_time.h"
#include "store/tests/store_fixture.h"
#include "store/trackrecord_db.h"
#include "tests/support/test_store.h"

using testing_support::TestStore;
using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

// Written out independently of the program's constant: existing files and
// other tools depend on every byte of it.
const char kExpectedSchema[] =
    "CREATE TABLE trackrecord(\ntimestamp\tINTEGER NOT NULL,\np1name     STRING,\np1id       INTEGER NOT "
    "NULL,\np1win      INTEGER NOT NULL,\np2name     STRING,\np2id       INTEGER NOT NULL,\np2win      "
    "INTEGER NOT NULL,\nPRIMARY KEY (timestamp)\n)";

const char kOtherClientSchema[] =
    "CREATE TABLE trackrecord(timestamp INTEGER PRIMARY KEY, p1name TEXT, p1id INTEGER, p1win INTEGER, "
    "p2name TEXT, p2id INTEGER, p2win INTEGER)";

int ReadPragmaValue(void* context, int columns, char** values, char**) {
    *static_cast<std::string*>(context) = columns > 0 && values[0] ? values[0] : "";
    return 0;
}

std::string Pragma(const char* sql) {
    std::string value;
    sqlite3_exec(TestStore().db, sql, ReadPragmaValue, &value, nullptr);
    return value;
}

}  // namespace

TEST_F(StoreTest, NewFileGetsTheExactSchemaAndATunedConnection) {
    EXPECT_TRUE(FileExists(path_));
    EXPECT_EQ(StoredTableSql(path_, "trackrecord"), kExpectedSchema);
    EXPECT_EQ(Pragma("PRAGMA cache_size"), "-32768");  // 32 MiB
    EXPECT_EQ(Pragma("PRAGMA temp_store"), "2");  // MEMORY
}

// An existing file as another client or the user may have left it.
struct ExistingFileCase {
    const char* name;
    bool (*make)(const std::string& path);
    bool opens;
    // The trackrecord schema the file holds after the attempt ("" for none).
    const char* schemaAfter;
    // Whether opening may change the file's bytes (only by adding the table).
    bool mayChange;
};

void PrintTo(const ExistingFileCase& c, std::ostream* os) { *os << c.name; }

class ExistingFileTest : public StoreTest, public ::testing::WithParamInterface<ExistingFileCase> {};

TEST_P(ExistingFileTest, IsUsedUnchangedGivenTheTableOrRefusedKeepingThePreviousDatabase) {
    const ExistingFileCase& c = GetParam();
    ASSERT_TRUE(Insert(MakeRecord(10000, "me", 0, 2, "you", 1, 0)));
    std::string other = dir_.File("other.db");
    ASSERT_TRUE(c.make(other));
    std::string before = ReadFileBytes(other);

    EXPECT_EQ(Switch(other), c.opens);
    if (!c.mayChange) {
        EXPECT_EQ(ReadFileBytes(other), before);
    }
    EXPECT_EQ(StoredTableSql(other, "trackrecord"), c.schemaAfter);

    // The next match lands in whichever file is current and is not lost.
    ASSERT_TRUE(Insert(MakeRecord(20000, "me", 0, 0, "you", 1, 2)));
    std::string current = c.opens ? other : path_;
    std::vector<int64_t> stamps = StoredTimestamps(current);
    ASSERT_FALSE(stamps.empty());
    EXPECT_EQ(stamps.back(), 20000);
    if (!c.opens) {
        EXPECT_EQ(ReadFileBytes(other), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExistingFileTest,
    ::testing::Values(
        ExistingFileCase{"OtherClientsTrackrecord",
                         [](const std::string& p) {
                             return ExecElsewhere(p, std::string(kOtherClientSchema) +
                                                         ";INSERT INTO trackrecord VALUES(5, 'a', 1, 2, 'b', 3, 0);");
                         },
                         true, kOtherClientSchema, false},
        ExistingFileCase{"EmptyFile", [](const std::string& p) { return WriteFileBytes(p, ""); }, true,
                         kExpectedSchema, true},
        ExistingFileCase{"NotADatabase",
                         [](const std::string& p) { return WriteFileBytes(p, std::string(3000, 'x')); }, false, "",
                         false},
        ExistingFileCase{"TinyNotADatabase", [](const std::string& p) { return WriteFileBytes(p, "db"); }, false,
                         "", false},
        ExistingFileCase{"OtherTablesOnly",
                         [](const std::string& p) {
                             return ExecElsewhere(p, "CREATE TABLE matches(t INTEGER);INSERT INTO matches VALUES(1);");
                         },
                         false, "", false},
        // Every insert names all seven columns: such a table would take no match.
        ExistingFileCase{"TrackrecordWithoutP2win",
                         [](const std::string& p) {
                             return ExecElsewhere(p, "CREATE TABLE trackrecord(timestamp INTEGER PRIMARY KEY, p1name, "
                                                     "p1id, p1win, p2name, p2id)");
                         },
                         false, "CREATE TABLE trackrecord(timestamp INTEGER PRIMARY KEY, p1name, p1id, p1win, "
                                "p2name, p2id)",
                         false},
        ExistingFileCase{"Folder",
                         [](const std::string& p) { return CreateDirectoryA(p.c_str(), nullptr) != FALSE; }, false,
                         "", false}),
    [](const ::testing::TestParamInfo<ExistingFileCase>& info) { return std::string(info.param.name); });

TEST_F(StoreTest, ShiftJisPathIsUsedForFilesAndItsUtf8FormForSqlite) {
    // 表 and ソ end in the byte 0x5C, the backslash, in code page 932.
    std::string folder = dir_.File("表ソ");
    ASSERT_TRUE(testing_support::MakeFolder(folder));
    std::string path = folder + "\\戦績.db";
    ASSERT_TRUE(Switch(path));
    EXPECT_STREQ(GetDatabasePath(TestStore()), path.c_str());
    // The file SQLite was given is the UTF-8 form of the path.
    const std::string utf8 = dir_.path() + u8"\\表ソ\\戦績.db";
    EXPECT_EQ(std::string(sqlite3_db_filename(TestStore().db, "main")), utf8);
    EXPECT_TRUE(FileExists(path));
    ASSERT_TRUE(Insert(MakeRecord(10000, "", 0, 2, "", 1, 0)));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(utf8.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM trackrecord", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), 1);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// A database in a folder whose name has no form in code page 1252 opens,
// takes a match and is kept in lmv.ini as the same Shift_JIS bytes on an
// English Windows as on a Japanese one, so the next start opens it again.
TEST_F(StoreTest, ADatabaseInAJapaneseFolderOpensIsWrittenAndIsKeptInTheSettings) {
    const std::string folder = dir_.File("対戦記録");
    ASSERT_TRUE(testing_support::MakeFolder(folder));
    ASSERT_TRUE(testing_support::MakeFolder(folder + "\\表ソ"));
    const std::string path = folder + "\\表ソ\\x.db";
    ASSERT_TRUE(Switch(path));
    ASSERT_TRUE(Insert(MakeRecord(20000, "\x81\x60\x87\x40", 0, 2, "\xFB\xFC\xB1", 1, 0)));
    EXPECT_EQ(StoredTimestamps(path), std::vector<int64_t>{20000});

    ProgramSettings settings;
    settings.file.Assign(dir_.File("lmv.ini").c_str());
    settings.programFolder.Assign(dir_.File("program").c_str());
    SettingsWritePath(settings, "General", "Profile", GetDatabasePath(TestStore()));
    EXPECT_EQ(ReadFileBytes(dir_.File("lmv.ini")), "[General]\r\nProfile=" + path + "\r\n");
    char read[kPathBufferSize];
    SettingsReadPath(settings, "General", "Profile", read, sizeof read);
    EXPECT_EQ(std::string(read), path);
    CloseTrackrecord(TestStore());
    ASSERT_TRUE(Switch(read));
    EXPECT_EQ(StoredTimestamps(read), std::vector<int64_t>{20000});
}

TEST_F(StoreTest, EmptyPathIsRefusedAndThePreviousDatabaseStaysCurrent) {
    EXPECT_FALSE(SetDatabasePath("", TestStore()));
    EXPECT_FALSE(OpenTrackrecord(TestStore()));
    SetDatabasePath(path_.c_str(), TestStore());
    ASSERT_TRUE(Insert(MakeRecord(10000, "", 0, 2, "", 1, 0)));
    EXPECT_EQ(StoredTimestamps(path_), std::vector<int64_t>{10000});
}

TEST_F(StoreTest, WithoutAConnectionEveryOperationFails) {
    CloseTrackrecord(TestStore());
    EXPECT_EQ(TestStore().db, nullptr);
    CloseTrackrecord(TestStore());
    BeginTransaction(TestStore());
    EXPECT_FALSE(InsertRecord(MakeRecord(10000, "", 0, 2, "", 1, 0), TestStore()));
    EXPECT_FALSE(DeleteRecord(10000, TestStore()));
    EXPECT_EQ(EndTransaction(false, TestStore()), SQLITE_OK);
    EXPECT_EQ(EndTransaction(true, TestStore()), SQLITE_OK);
    EXPECT_TRUE(StoredTimestamps(path_).empty());
}

TEST_F(StoreTest, RollbackDropsAndCommitKeepsTheWork) {
    BeginTransaction(TestStore());
    ASSERT_TRUE(InsertRecord(MakeRecord(10000, "", 0, 2, "", 1, 0), TestStore()));
    EXPECT_EQ(EndTransaction(true, TestStore()), SQLITE_OK);
    BeginTransaction(TestStore());
    ASSERT_TRUE(InsertRecord(MakeRecord(20000, "", 0, 2, "", 1, 0), TestStore()));
    EXPECT_EQ(EndTransaction(false, TestStore()), SQLITE_OK);
    EXPECT_EQ(StoredTimestamps(path_), std::vector<int64_t>{20000});
    // Ending with no transaction open is reported, not hidden.
    EXPECT_NE(EndTransaction(false, TestStore()), SQLITE_OK);
}

TEST_F(StoreTest, InsertStoresEveryFieldWithNamesAsTheirShiftJisBytes) {
    const char* names[] = {
        "",
        "Alice",
        "表示ソフト",                        // trail bytes 0x5C
        "O'K \"quoted\"",
        "ｱｲｳｴｵ",                             // half-width katakana, single bytes above 0x7F
        "博麗霊夢博麗霊夢博麗霊夢博麗霊x",    // 31 bytes, the longest the game delivers
    };
    int64_t t = 10000;
    for (const char* name : names) {
        ASSERT_TRUE(Insert(MakeRecord(t, name, 3, 2, name, 14, 1))) << name;
        t += 10000;
    }
    std::vector<StoredRow> rows = ReadRowsElsewhere(path_);
    ASSERT_EQ(rows.size(), sizeof names / sizeof names[0]);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].timestamp, static_cast<int64_t>(10000 * (i + 1)));
        EXPECT_EQ(rows[i].p1name, names[i]);
        EXPECT_EQ(rows[i].p2name, names[i]);
        EXPECT_EQ(rows[i].p1type, "text");
        EXPECT_EQ(rows[i].p2type, "text");
        EXPECT_EQ(rows[i].p1id, 3);
        EXPECT_EQ(rows[i].p1win, 2);
        EXPECT_EQ(rows[i].p2id, 14);
        EXPECT_EQ(rows[i].p2win, 1);
    }
}

TEST_F(StoreTest, InsertWithATakenTimestampFailsAndKeepsTheFirstRow) {
    ASSERT_TRUE(Insert(MakeRecord(10000, "first", 0, 2, "", 1, 0)));
    EXPECT_FALSE(Insert(MakeRecord(10000, "second", 4, 0, "", 5, 2)));
    std::vector<StoredRow> rows = ReadRowsElsewhere(path_);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].p1name, "first");
}

TEST_F(StoreTest, DeleteRemovesOnlyThatTimestampAndAMissingOneIsNoError) {
    for (int64_t t : {10000, 20000, 30000}) ASSERT_TRUE(Insert(MakeRecord(t, "", 0, 2, "", 1, 0)));
    EXPECT_TRUE(DeleteRecord(20000, TestStore()));
    EXPECT_TRUE(DeleteRecord(40000, TestStore()));
    EXPECT_EQ(StoredTimestamps(path_), (std::vector<int64_t>{10000, 30000}));
}

struct TickCase {
    SYSTEMTIME earlier;
    SYSTEMTIME later;
    int64_t difference;
};

class LocalTicksTest : public ::testing::TestWithParam<TickCase> {};

TEST_P(LocalTicksTest, CountsHundredsOfNanosecondsOnTheLocalClock) {
    const TickCase& c = GetParam();
    int64_t a = LocalTicks(c.earlier);
    int64_t b = LocalTicks(c.later);
    EXPECT_EQ(b - a, c.difference);
    EXPECT_EQ(a % 10000, 0);
}

// wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalTicksTest,
    ::testing::Values(TickCase{{2024, 3, 0, 30, 23, 59, 59, 999}, {2024, 3, 0, 31, 0, 0, 0, 0}, 10000},
                      // The night European clocks go forward still has 24 hours here.
                      TickCase{{2024, 3, 0, 31, 0, 0, 0, 0}, {2024, 4, 0, 1, 0, 0, 0, 0}, TicksPerDay},
                      TickCase{{2023, 12, 0, 31, 23, 59, 59, 999}, {2024, 1, 0, 1, 0, 0, 0, 0}, 10000},
                      TickCase{{2024, 2, 0, 28, 12, 0, 0, 0}, {2024, 3, 0, 1, 12, 0, 0, 0}, 2 * TicksPerDay}));

TEST(CurrentLocalTicksTest, ReadsTheLocalClockToTheMillisecond) {
    SYSTEMTIME before, after;
    GetLocalTime(&before);
    int64_t now = CurrentLocalTicks();
    GetLocalTime(&after);
    EXPECT_LE(LocalTicks(before), now);
    EXPECT_LE(now, LocalTicks(after));
    EXPECT_EQ(now % 10000, 0);
}

// A folder in the place of the rollback journal makes the CREATE TABLE fail
// after SQLite has opened (and so made) the file.
class CreateFailureTest : public StoreTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CreateFailureTest, RemovesOnlyAFileTheOpenMadeAndKeepsThePreviousDatabase) {
    bool existedEmpty = GetParam();
    std::string other = dir_.File("blocked.db");
    ASSERT_TRUE(CreateDirectoryA((other + "-journal").c_str(), nullptr));
    if (existedEmpty) ASSERT_TRUE(WriteFileBytes(other, ""));

    EXPECT_FALSE(Switch(other));
    EXPECT_EQ(FileExists(other), existedEmpty);
    SetDatabasePath(path_.c_str(), TestStore());
    ASSERT_TRUE(Insert(MakeRecord(10000, "", 0, 2, "", 1, 0)));
    EXPECT_EQ(StoredTimestamps(path_), std::vector<int64_t>{10000});
}

INSTANTIATE_TEST_SUITE_P(Cases, CreateFailureTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ExistingEmptyFile" : "NewFile");
                         });

namespace {

// A folder path of well over MAX_PATH characters, made one level at a time.
std::string LongFolder(const std::string& base) {
    std::string folder = base;
    for (int level = 0; folder.size() < 300; ++level) {
        folder += "\\" + std::string(40, static_cast<char>('a' + level));
        std::wstring wide(folder.begin(), folder.end());
        if (!CreateDirectoryW(wide.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return "";
    }
    return folder;
}

}  // namespace

// Whether a file is new comes from SQLite's own open, so a path too long for
// the ANSI file calls finds its file again at every later start.
TEST_F(StoreTest, APathLongerThanMaxPathFindsItsFileAtTheNextStart) {
    std::string folder = LongFolder(dir_.path());
    ASSERT_FALSE(folder.empty());
    std::string path = folder + "\\record.db";
    ASSERT_GT(path.size(), static_cast<size_t>(MAX_PATH));
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        CloseTrackrecord(TestStore());
        ASSERT_TRUE(Switch(path));
        ASSERT_TRUE(Insert(MakeRecord(10000 * (start + 1), "", 0, 2, "", 1, 0)));
    }
    CloseTrackrecord(TestStore());
    EXPECT_EQ(StoredTimestamps(path), (std::vector<int64_t>{10000, 20000, 30000}));
}
