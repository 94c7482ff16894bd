// The files the program writes do not depend on the system's code page nor
// on the interface language: the same actions, played once in the Japanese
// locale with the Japanese interface and once in en_US (code page 1252) with
// the English one, leave the same lmv.ini (but for the language key), the
// same rows in the database and the same CSV log, byte for byte, but for
// what no two runs share: the times of capture, the game process's identity
// and the windows' pixel sizes, which follow the system's dialog font.
//
// One run is one CTest entry per locale (a Wine process takes its code page
// from the Unix locale it starts in, and a child inherits its parent's):
// each plays the actions and keeps what it found under LUMB_LANGUAGE_RUNS in
// a folder named for its locale; a third entry, run after both, compares.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdlib.h>

#include <sstream>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/support/fixture_database.h"
#include "tests/support/running_program.h"
#include "tests/support/sim_game.h"
#include "tests/support/test_support.h"

using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::SimGame;
using testing_support::StoredRow;
using testing_support::TempDir;
using testing_support::WaitFor;
using testing_support::WriteFileBytes;

namespace {

std::string Locale() {
    const char* locale = getenv("LUMB_LOCALE");
    return locale && locale[0] ? locale : "ja_JP.UTF-8";
}

// Where the runs keep what they found; empty when CTest gave no place.
std::string RunsFolder() {
    const char* runs = getenv("LUMB_LANGUAGE_RUNS");
    return runs && runs[0] ? testing_support::WindowsPathOf(runs) : "";
}

std::string RunFolder(const std::string& locale) { return RunsFolder() + "\\" + locale; }

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out.empty() ? "-" : out;
}

// Every stored row without its time, oldest first, the names as the hex of
// their bytes, with what SQLite holds them as; then the schema as stored.
std::string RowsWithoutTimes(const std::string& database) {
    std::ostringstream out;
    std::vector<StoredRow> rows;
    if (!testing_support::ReadRowsElsewhere(database, &rows)) return "unreadable";
    for (const StoredRow& r : rows) {
        out << Hex(r.p1name) << ' ' << r.p1type << ' ' << r.p1id << ' ' << r.p1win << ' ' << Hex(r.p2name) << ' '
            << r.p2type << ' ' << r.p2id << ' ' << r.p2win << "\n";
    }
    out << testing_support::StoredTableSql(database, "trackrecord") << "\n";
    out << testing_support::ScalarElsewhere(database, "SELECT count(*) FROM sqlite_master") << " schema entries\n";
    return out.str();
}

// The log's lines with their first field, the time of capture, left out.
std::string LogWithoutTimes(const std::string& bytes) {
    std::string out;
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        size_t comma = line.find(',');
        out += (comma == std::string::npos ? line : "T" + line.substr(comma)) + "\r\n";
        at = end + 2;
    }
    return out;
}

// lmv.ini but for what no two runs can share: the language key itself, the
// game process's id and start time that open the last result's record, and
// the windows' places and sizes in pixels, which follow the dialog font of
// the system's locale (a Japanese and an English Windows draw the same
// template at other sizes). Every key stays, so that a key written in one
// run and not in the other still shows.
std::string IniForComparison(const std::string& ini) {
    const size_t kProcessDigits = 2 * (sizeof(DWORD) + sizeof(uint64_t));
    std::string out, section;
    std::istringstream in(ini);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] == '[') section = line;
        size_t equals = line.find('=');
        std::string key = equals == std::string::npos ? "" : line.substr(0, equals);
        if (section == "[General]\r" && key == "Language") continue;
        bool geometry = section.size() > 10 && section.compare(section.size() - 10, 10, ".Display]\r") == 0;
        if (geometry && equals != std::string::npos) {
            line = key + "=*";
        } else if (section == "[LastMatchEnd]\r" && key == "End" && line.size() > equals + kProcessDigits) {
            line.replace(equals + 1, kProcessDigits, "*");
        }
        out += line + "\n";
    }
    return out;
}

int LogLines(const std::string& file) {
    std::string bytes = ReadFileBytes(file);
    int lines = 0;
    for (size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    return lines;
}

std::string Today() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[16];
    wsprintfA(text, "%04d%02d%02d", now.wYear, now.wMonth, now.wDay);
    return text;
}

// Names with characters only Shift_JIS has, and 0x5C trail bytes:
// 〜①, 髙ｱ (half-width), 表ソ, and a plain one.
const char* const kNames[] = {"\x81\x60\x87\x40", "\xFB\xFC\xB1", "\x95\x5C\x83\x5C", "Alice"};

// What the files are compared by.
const char* const kKept[] = {"lmv.ini", "rows.txt", "log.csv"};

}  // namespace

// The actions: a first start with the CSV log on, three matches with those
// names, the window moved, a mode switched there and back, then quit.
TEST(SameActionsTest, LeaveTheirFilesForTheComparison) {
    if (RunsFolder().empty()) GTEST_SKIP() << "run by CTest, which names the folder for the runs";
    const std::string language = Locale().rfind("ja_JP", 0) == 0 ? "ja" : "en";
    TempDir dir;
    const std::string title = SimGame::UniqueTitle();
    ASSERT_TRUE(SimGame::PointProgramAt(dir.path(), title));
    ASSERT_TRUE(WriteFileBytes(dir.File("lmv.ini"), "[General]\r\nLanguage=" + language + "\r\n[Gxxxxo]\r\nShacho=Piyo\r\n"));
    const std::string database = dir.File("Default.db");
    const std::string log = dir.File("Log\\Default\\" + Today() + ".csv");
    {
        RunningProgram program(dir.path());
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(program.WaitForMainWindow());
        SendMessageA(program.main(), WM_COMMAND, IDM_SHOW, 0);
        SetWindowPos(program.DisplayWindow(), nullptr, 50, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SimGame game;
        ASSERT_TRUE(game.Start("--title \"" + title + "\""));
        const std::string n0 = SimGame::Escape(kNames[0]), n1 = SimGame::Escape(kNames[1]),
                          n2 = SimGame::Escape(kNames[2]), n3 = SimGame::Escape(kNames[3]);
        const std::string matches[] = {
            "match comm=4 peer=0x0A00000A lchar=0 rchar=3 lwins=2 rwins=1 lname=" + n0 + " rname=" + n1,
            "match comm=3 lchar=10 rchar=2 lwins=1 rwins=2 lname=" + n0 + " rname=" + n2,
            "match comm=5 peer=0x0B00000B lchar=5 rchar=14 lwins=0 rwins=2 lname=" + n3 + " rname=" + n0,
        };
        int played = 0;
        for (const std::string& match : matches) {
            ASSERT_TRUE(game.Send(match)) << match;
            ++played;
            ASSERT_TRUE(WaitFor(
                [&] {
                    return testing_support::ReadRowsElsewhere(database).size() == static_cast<size_t>(played) &&
                           LogLines(log) == played;
                },
                20000))
                << match;
        }
        ASSERT_TRUE(game.Quit());
        SendMessageA(program.main(), WM_COMMAND, IDM_MODE_QIB, 0);
        SendMessageA(program.main(), WM_COMMAND, IDM_MODE_STANDARD, 0);
        EXPECT_EQ(program.Quit(), 0u);
    }
    // The names stored as the game held them.
    std::vector<StoredRow> rows = testing_support::ReadRowsElsewhere(database);
    ASSERT_EQ(rows.size(), 3u);
    const std::string stored[][2] = {{kNames[0], kNames[1]}, {kNames[0], kNames[2]}, {kNames[0], kNames[3]}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Hex(rows[i].p1name), Hex(stored[i][0])) << "row " << i;
        EXPECT_EQ(Hex(rows[i].p2name), Hex(stored[i][1])) << "row " << i;
    }
    const std::string run = RunFolder(Locale());
    testing_support::RemoveTree(run);
    CreateDirectoryA(RunsFolder().c_str(), nullptr);
    ASSERT_TRUE(CreateDirectoryA(run.c_str(), nullptr)) << run;
    const std::string found[] = {IniForComparison(ReadFileBytes(dir.File("lmv.ini"))), RowsWithoutTimes(database),
                                 LogWithoutTimes(ReadFileBytes(log))};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(WriteFileBytes(run + "\\" + kKept[i], found[i])) << kKept[i];
    EXPECT_EQ(ReadIni(dir.File("lmv.ini"), "General", "Language"), language);
}

TEST(SameActionsTest, LeaveTheSameFilesInBothLocalesAndLanguages) {
    if (RunsFolder().empty()) GTEST_SKIP() << "run by CTest after the two runs";
    const std::string japanese = RunFolder("ja_JP.UTF-8"), english = RunFolder("en_US.UTF-8");
    for (const char* file : kKept) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(FileExists(japanese + "\\" + file)) << "the Japanese run left nothing";
        ASSERT_TRUE(FileExists(english + "\\" + file)) << "the English run left nothing";
        std::string a = ReadFileBytes(japanese + "\\" + file), b = ReadFileBytes(english + "\\" + file);
        EXPECT_FALSE(a.empty());
        EXPECT_EQ(a, b);
    }
    // The runs are read once: a later comparison must find new ones.
    testing_support::RemoveTree(japanese);
    testing_support::RemoveTree(english);
}
