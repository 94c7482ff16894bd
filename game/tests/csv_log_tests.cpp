#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/file_path.h"
#include "base/settings.h"
#include "game/csv_log.h"
#include "store/local_time.h"
#include "store/trackrecord_db.h"
#include "tests/support/fixture_database.h"
#include "tests/support/test_support.h"
#include "tests/support/test_store.h"

using testing_support::TestStore;

namespace {

using testing_support::MakeRecord;
using testing_support::ReadFileBytes;
using testing_support::TempDir;

SYSTEMTIME At(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
    SYSTEMTIME t = {};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    t.wMilliseconds = 999;
    return t;
}

// An RFC 4180 reader, as a spreadsheet or any CSV library reads the log.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(field);
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            row.push_back(field);
            field.clear();
            rows.push_back(row);
            row.clear();
            ++i;
        } else {
            field += c;
        }
    }
    return rows;
}

// The log goes under the program's folder, named after the current database file.
class CsvLog : public ::testing::Test {
protected:
    void SetUp() override {
        program_ = folder_.path();
        UseDatabase(folder_.File("Default.db"));
    }
    bool Append(const MatchRecord& record, const SYSTEMTIME& now) {
        return AppendCsvLogAt(program_.c_str(), GetDatabasePath(TestStore()), record, now);
    }
    void UseDatabase(const std::string& path) { SetDatabasePath(path.c_str(), TestStore()); }
    std::string LogFile(const std::string& base, const std::string& day) {
        return folder_.File("Log\\" + base + "\\" + day + ".csv");
    }

    TempDir folder_;
    std::string program_;
};

TEST_F(CsvLog, OneLineInTheFileOfTheDay) {
    Append(MakeRecord(1, "Alice", 3, 2, "Bob", 7, 0), At(2009, 3, 5, 9, 5, 7));
    EXPECT_EQ(ReadFileBytes(LogFile("Default", "20090305")), "\"09:05:07\",\"Alice\",3,2,\"Bob\",7,0\r\n");
    // The next match goes at the end; what was there stays.
    Append(MakeRecord(2, "\x97\xEC\x96\xB2", 0, 1, "", 14, 2), At(2009, 3, 5, 23, 59, 59));
    EXPECT_EQ(ReadFileBytes(LogFile("Default", "20090305")),
              "\"09:05:07\",\"Alice\",3,2,\"Bob\",7,0\r\n"
              "\"23:59:59\",\"\x97\xEC\x96\xB2\",0,1,\"\",14,2\r\n");
}

TEST_F(CsvLog, NamesWithQuotesAndCommasKeepTheirColumns) {
    const struct {
        const char* name;
        const char* written;
    } kCases[] = {
        {"Al\"ice", "\"Al\"\"ice\""},
        {"a,b", "\"a,b\""},
        {"\"", "\"\"\"\""},
        {"x\",\"7", "\"x\"\",\"\"7\""},
        // Shift_JIS with the trail byte 0x5C ("ソ", "表") is written unchanged.
        {"\x83\x5C\x95\x5C", "\"\x83\x5C\x95\x5C\""},
    };
    int minute = 0;
    std::string expected;
    for (const auto& c : kCases) {
        Append(MakeRecord(1, c.name, 1, 2, c.name, 2, 1), At(2010, 1, 2, 3, minute++, 5));
        std::string text = ReadFileBytes(LogFile("Default", "20100102"));
        std::vector<std::vector<std::string>> rows = ParseCsv(text);
        ASSERT_EQ(rows.size(), static_cast<size_t>(minute)) << c.name;
        const std::vector<std::string>& row = rows.back();
        ASSERT_EQ(row.size(), 7u) << c.name;
        EXPECT_EQ(row[1], c.name);
        EXPECT_EQ(row[2], "1");
        EXPECT_EQ(row[4], c.name);
        EXPECT_EQ(row[5], "2");
        EXPECT_EQ(row[6], "1");
        char time[16];
        snprintf(time, sizeof time, "\"03:%02d:05\"", minute - 1);
        expected += std::string(time) + "," + c.written + ",1,2," + c.written + ",2,1\r\n";
        EXPECT_EQ(text, expected);
    }
}

TEST_F(CsvLog, TheDayAndTheTimeComeFromOneClockReading) {
    // Recorded a moment before midnight, written just after it: the line
    // goes to the new day's file with the new day's time.
    MatchRecord late = MakeRecord(0, "a", 1, 2, "b", 2, 0);
    late.timestamp = LocalTicks(At(2011, 12, 31, 23, 59, 59));
    Append(late, At(2012, 1, 1, 0, 0, 0));
    EXPECT_FALSE(testing_support::FileExists(LogFile("Default", "20111231")));
    EXPECT_EQ(ReadFileBytes(LogFile("Default", "20120101")), "\"00:00:00\",\"a\",1,2,\"b\",2,0\r\n");
}

TEST_F(CsvLog, EachDatabaseHasItsOwnDirectory) {
    const struct {
        std::string database;
        const char* directory;
    } kCases[] = {
        {folder_.File("Default.db"), "Default"},
        {folder_.File("sub\\Second.sqlite"), "Second"},
        {folder_.File("NoExtension"), "NoExtension"},
        {folder_.File("two.dots.db"), "two.dots"},
        // 表 and ソ end in the byte of the backslash: the name is cut at real separators only.
        {folder_.File("対戦記録\\表ソ.db"), "表ソ"},
        {folder_.File("表\\ソ"), "ソ"},
    };
    for (const auto& c : kCases) {
        UseDatabase(c.database);
        Append(MakeRecord(1, "p", 1, 2, "q", 2, 1), At(2009, 3, 5, 1, 2, 3));
        EXPECT_EQ(ReadFileBytes(LogFile(c.directory, "20090305")), "\"01:02:03\",\"p\",1,2,\"q\",2,1\r\n")
            << c.database;
    }
}

// A program in a folder whose name has no form in code page 1252 logs
// there on any Windows, with the names' bytes as the game gave them.
TEST_F(CsvLog, ALogBesideAProgramInAFolderNamedInJapanese) {
    const std::string program = folder_.File("対戦記録");
    ASSERT_TRUE(testing_support::MakeFolder(program));
    program_ = program;
    UseDatabase(program + "\\表ソ.db");
    // 〜 (81 60), ① (87 40), 髙 (FB FC), half-width ｱ (B1) and 表 (95 5C).
    const char* name = "\x81\x60\x87\x40\xFB\xFC\xB1\x95\x5C";
    ASSERT_TRUE(Append(MakeRecord(1, name, 1, 2, "q", 2, 1), At(2009, 3, 5, 1, 2, 3)));
    EXPECT_EQ(ReadFileBytes(program + "\\Log\\表ソ\\20090305.csv"),
              std::string("\"01:02:03\",\"") + name + "\",1,2,\"q\",2,1\r\n");
}

// A database with a long name puts its log deeper than MAX_PATH characters;
// the line is written there all the same.
TEST_F(CsvLog, ALogDeeperThanMaxPathIsWritten) {
    std::string base(240, 'n');
    UseDatabase(folder_.File(base + ".db"));
    std::string file = LogFile(base, "20090305");
    ASSERT_GT(file.size(), static_cast<size_t>(MAX_PATH));
    EXPECT_TRUE(Append(MakeRecord(1, "p", 1, 2, "q", 2, 1), At(2009, 3, 5, 1, 2, 3)));
    FilePath path;
    ASSERT_TRUE(path.Assign(file.c_str()));
    HANDLE read = CreateFileW(path.Get(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(read, INVALID_HANDLE_VALUE) << "no log file";
    char text[128] = "";
    DWORD got = 0;
    ReadFile(read, text, sizeof text, &got, nullptr);
    CloseHandle(read);
    EXPECT_EQ(std::string(text, got), "\"01:02:03\",\"p\",1,2,\"q\",2,1\r\n");
    // The folders go with the test's own, which removes them by their short names.
    FilePath folder;
    ASSERT_TRUE(folder.Assign(file.c_str()));
    DeleteFileW(folder.Get());
    ASSERT_TRUE(folder.Assign(folder_.File("Log\\" + base).c_str()));
    RemoveDirectoryW(folder.Get());
}

TEST_F(CsvLog, ALineThatCannotBeWrittenIsReportedAndChangesNothing) {
    MatchRecord r = MakeRecord(1, "p", 1, 2, "q", 2, 1);
    // The day's file held open by another program without sharing.
    ASSERT_TRUE(CreateDirectoryA(folder_.File("Log").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(folder_.File("Log\\Default").c_str(), nullptr));
    HANDLE held = CreateFileA(LogFile("Default", "20090305").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(Append(r, At(2009, 3, 5, 1, 2, 3)));
    CloseHandle(held);
    EXPECT_EQ(ReadFileBytes(LogFile("Default", "20090305")), "");
    // A file where the database's directory should be.
    UseDatabase(folder_.File("Blocked.db"));
    ASSERT_TRUE(testing_support::WriteFileBytes(folder_.File("Log\\Blocked"), "x"));
    EXPECT_FALSE(Append(r, At(2009, 3, 5, 1, 2, 3)));
    EXPECT_EQ(ReadFileBytes(folder_.File("Log\\Blocked")), "x");
    // Once the file is free again, lines are written.
    UseDatabase(folder_.File("Default.db"));
    EXPECT_TRUE(Append(r, At(2009, 3, 5, 1, 2, 4)));
    EXPECT_EQ(ReadFileBytes(LogFile("Default", "20090305")), "\"01:02:04\",\"p\",1,2,\"q\",2,1\r\n");
}

}  // namespace
