// An opponent's page: opened from the opponent table, counted as the tables
// count against a statement of the test's own, in each period; the note kept
// beside the database through a restart and a switch, the database file
// untouched; and following a match another program adds.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "base/data_change.h"
#include "base/texts.h"
#include "store/local_time.h"
#include "store/opponent_matchups.h"
#include "store/player_notes.h"
#include "tests/support/list_view.h"
#include "tests/support/shell_stand_in.h"
#include "ui/common/database_switch.h"
#include "ui/qib/opponent_page.h"
#include "ui/qib/tests/qib_fixture.h"
#include "tests/support/test_store.h"

using namespace testing_support;
using qib_fixture::DayTicks;
using qib_fixture::Row;

namespace {

class OpponentPageTest : public qib_fixture::QibTest {
protected:
    // The page as a user opens it: the opponent table, the name typed into
    // its search box, the row of the name chosen, Enter.
    HWND OpenPage(const char* name) {
        std::vector<HWND> before = OwnedWindows(qib_, false);
        SysCommand(qib_, IDM_QIB_OPPONENT_TABLE);
        HWND table = NewOwnedWindow(qib_, before, false);
        if (!table) return nullptr;
        SetDlgItemTextA(table, IDE_OPPONENT_SEARCH, name);
        HWND list = GetDlgItem(table, IDC_QIB_LIST);
        for (int i = 0; i < RowCount(list); ++i) {
            if (CellText(list, i, 0) != name) continue;
            LVITEMA item = {};
            item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageA(list, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&item));
        }
        before = OwnedWindows(qib_, false);
        SendMessageA(table, WM_COMMAND, IDOK, 0);
        HWND page = NewOwnedWindow(qib_, before, false);
        DestroyWindow(table);
        return page;
    }
    static std::vector<std::string> Matrix(HWND page) {
        HWND list = GetDlgItem(page, IDC_PAGE_MATRIX);
        std::vector<std::string> rows;
        for (int i = 0; i < RowCount(list); ++i) rows.push_back(RowText(list, i, 6));
        return rows;
    }
    // Typing replaces the note's whole text, as a user's selection and keys do.
    static void TypeNote(HWND page, const char* text) {
        HWND edit = GetDlgItem(page, IDE_PAGE_NOTE);
        SendMessageA(edit, EM_SETSEL, 0, -1);
        SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
    }
    // The first column (time) of the page's history list, top to bottom.
    static std::vector<std::string> HistoryTimes(HWND page) {
        HWND list = GetDlgItem(page, IDC_PAGE_HISTORY_LIST);
        std::vector<std::string> times;
        for (int i = 0; i < RowCount(list); ++i) times.push_back(CellText(list, i, 0));
        return times;
    }
    static std::string Item(HWND page, int id) {
        char text[1000] = "";
        GetDlgItemTextA(page, id, text, sizeof text);
        return text;
    }
};

// The cells against the name as the test counts them: each pair summed, a
// sum below zero taken as zero, pairs without wins or losses left out, most
// matches first and equal ones in id order.
std::vector<std::string> ExpectedMatrix(const std::string& path, const std::string& name, const std::string& where,
                                        std::string* totals) {
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    EXPECT_EQ(sqlite3_open_v2(Utf8Path(path).c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::string sql = "SELECT p1id, p2id, w, l FROM (SELECT p1id, p2id, max(sum(p1win/2), 0) AS w, "
                      "max(sum(p2win/2), 0) AS l FROM trackrecord WHERE p2name = ?1 " + where +
                      " GROUP BY p1id, p2id) WHERE w + l > 0 ORDER BY w + l DESC, p1id, p2id";
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK);
    sqlite3_bind_text(statement, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    int wins = 0, losses = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        int own = sqlite3_column_int(statement, 0), their = sqlite3_column_int(statement, 1);
        int w = sqlite3_column_int(statement, 2), l = sqlite3_column_int(statement, 3);
        wins += w;
        losses += l;
        int rate = MulDiv(w, 100, w + l);
        rows.push_back(std::string(CharacterShortName(own)) + "|" + CharacterShortName(their) + "|" +
                       std::to_string(w + l) + "|" + std::to_string(w) + "|" + std::to_string(l) + "|" +
                       std::to_string(rate) + "%");
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    char rate[32] = "--.--%";
    if (wins + losses > 0) {
        int v = MulDiv(wins, 10000, wins + losses);
        wsprintfA(rate, "%d.%02d%%", v / 100, v % 100);
    }
    *totals = "対戦数 " + std::to_string(wins + losses) + "　勝 " + std::to_string(wins) + "　負 " +
              std::to_string(losses) + "　勝率 " + rate;
    return rows;
}

// The times of the rows against the name, newest first, as the list writes them.
std::vector<std::string> ExpectedTimes(const std::string& path, const std::string& name, const std::string& where) {
    std::vector<std::string> times;
    for (const StoredRow& row : ReadRowsElsewhere(path)) {
        if (row.p2name != name) continue;
        if (!where.empty()) {
            long long from = 0, to = 0;
            sscanf(where.c_str(), "AND timestamp BETWEEN %lld AND %lld", &from, &to);
            if (row.timestamp < from || row.timestamp > to) continue;
        }
        SYSTEMTIME t = LocalTimeOfTicks(row.timestamp);
        char text[64];
        wsprintfA(text, "%d/%02d/%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
        times.insert(times.begin(), text);
    }
    return times;
}

// The times, newest first as the list writes them, of the rows a statement selects.
std::vector<std::string> TimesOf(const std::string& path, const std::string& sql, const std::string& name) {
    sqlite3* db = nullptr;
    std::vector<std::string> times;
    EXPECT_EQ(sqlite3_open_v2(Utf8Path(path).c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK);
    sqlite3_bind_text(statement, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        SYSTEMTIME t = LocalTimeOfTicks(sqlite3_column_int64(statement, 0));
        char text[64];
        wsprintfA(text, "%d/%02d/%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
        times.push_back(text);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return times;
}

// The rows of a last-N period against ?1 as a window function picks them:
// each own character's newest n.
std::string NewestOfEachOwn(int n) {
    return "SELECT timestamp FROM (SELECT timestamp, row_number() OVER (PARTITION BY p1id ORDER BY timestamp DESC) "
           "AS k FROM trackrecord WHERE p2name = ?1) WHERE k <= " + std::to_string(n);
}

// Today and yesterday, several pairs, a correction that takes a cell below
// zero, and rows of other names (one differing only in case) that must not count.
std::vector<Row> PageFixture() {
    return {
        {DayTicks(0, 1, 0, 0), 0, 2, 3, 0, "rival"},  {DayTicks(0, 1, 0, 1), 0, 0, 3, 2, "rival"},
        {DayTicks(0, 1, 0, 2), 0, 2, 3, 1, "rival"},  {DayTicks(0, 1, 0, 3), 4, 2, 3, 0, "rival"},
        {DayTicks(0, 1, 0, 4), 4, 1, 7, 2, "rival"},  {DayTicks(0, 1, 0, 5), 4, -2, 7, 0, "rival"},
        {DayTicks(0, 1, 0, 6), 4, -2, 7, 0, "rival"}, {DayTicks(1, 1, 0, 0), 10, 2, 14, 0, "rival"},
        {DayTicks(1, 1, 0, 1), 10, 2, 14, 0, "rival"}, {DayTicks(1, 1, 0, 2), 0, 2, 3, 0, "rival"},
        {DayTicks(0, 2, 0, 0), 0, 2, 3, 0, "Rival"},  {DayTicks(0, 2, 0, 1), 1, 2, 2, 0, "other"},
    };
}

}  // namespace

TEST_F(OpponentPageTest, CountsEachPairAsAStatementOfItsOwnInEveryPeriod) {
    std::string path = UseDatabase(PageFixture());
    ASSERT_TRUE(OpenQib());
    HWND page = OpenPage("rival");
    ASSERT_TRUE(page);
    EXPECT_EQ(WindowText(page), "相手: rival");
    std::string totals;
    std::vector<std::string> expected = ExpectedMatrix(path, "rival", "", &totals);
    // The exact case matters: "Rival" is another player.
    EXPECT_EQ(Matrix(page), expected);
    EXPECT_EQ(Item(page, IDC_PAGE_TOTALS), totals);
    EXPECT_EQ(HistoryTimes(page), ExpectedTimes(path, "rival", ""));
    // 霊夢×アリス, 萃香×天子, パチュリー×アリス, and パチュリー×幽々子 whose
    // wins the corrections took below zero: it keeps its loss.
    ASSERT_EQ(expected.size(), 4u);

    struct PeriodCase {
        int index;  // in the period list
        int64_t from, to;
    };
    int64_t day = 864000000000LL;
    int64_t today = DayTicks(0, 0, 0, 0);
    const PeriodCase cases[] = {{4, today, today + day - 1}, {5, today - day, today - 1}};
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.index);
        SendDlgItemMessageA(page, IDL_PAGE_PERIOD, CB_SETCURSEL, c.index, 0);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDL_PAGE_PERIOD, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, IDL_PAGE_PERIOD)));
        std::string where = "AND timestamp BETWEEN " + std::to_string(c.from) + " AND " + std::to_string(c.to);
        EXPECT_EQ(Matrix(page), ExpectedMatrix(path, "rival", where, &totals));
        EXPECT_EQ(Item(page, IDC_PAGE_TOTALS), totals);
        EXPECT_EQ(HistoryTimes(page), ExpectedTimes(path, "rival", where));
    }
    // The last 30 of each own character: all of them here, as All counts.
    SendDlgItemMessageA(page, IDL_PAGE_PERIOD, CB_SETCURSEL, 1, 0);
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDL_PAGE_PERIOD, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(page, IDL_PAGE_PERIOD)));
    EXPECT_EQ(Matrix(page), expected);

    // A new match, written and announced as the capture of a match does.
    BeginTransaction(TestStore());
    ASSERT_TRUE(InsertRecord(MakeRecord(DayTicks(0, 3, 0, 0), "me", 0, 2, "rival", 3, 0), TestStore()));
    ASSERT_EQ(EndTransaction(false, TestStore()), SQLITE_OK);
    AnnounceDataChange(kRowsAdded);
    ShellStandIn::Deliver();
    EXPECT_EQ(Matrix(page), ExpectedMatrix(path, "rival", "", &totals));
    EXPECT_EQ(Item(page, IDC_PAGE_TOTALS), totals);
    SendDlgItemMessageA(page, IDL_PAGE_PERIOD, CB_SETCURSEL, 0, 0);
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDL_PAGE_PERIOD, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(page, IDL_PAGE_PERIOD)));
    std::vector<std::string> times = ExpectedTimes(path, "rival", "");
    EXPECT_EQ(HistoryTimes(page), times);
    EXPECT_EQ(times.front().substr(11), "03:00:00");  // the new match on top
}

// A last-N period counts each own character's newest N matches against the
// name, as the tables count N per own character; the match list holds the
// very rows the pairs count, not the newest N of all. 霊夢 has 34 matches
// against the name, パチュリー 4 newer ones, and 霊夢's matches against
// another name are in none of them.
TEST_F(OpponentPageTest, LastNPeriodsListTheRowsTheirPairsCount) {
    std::vector<Row> rows;
    for (int i = 0; i < 34; ++i) {
        bool won = i % 3 != 0 || i < 4;  // the four oldest are wins, which Last30 leaves out
        rows.push_back({DayTicks(2, 1, i / 60, i % 60), 0, won ? 2 : 1, i % 2 ? 3 : 7, won ? 0 : 2, "rival"});
    }
    for (int i = 0; i < 4; ++i) rows.push_back({DayTicks(1, 1, 0, i), 4, i % 2 ? 2 : 0, 3, i % 2 ? 0 : 2, "rival"});
    for (int i = 0; i < 10; ++i) rows.push_back({DayTicks(0, 1, 0, i), 0, 2, 3, 0, "other"});
    std::string path = UseDatabase(rows);
    ASSERT_TRUE(OpenQib());
    HWND page = OpenPage("rival");
    ASSERT_TRUE(page);
    const struct {
        int index;  // in the period list
        int n;
    } cases[] = {{1, 30}, {2, 50}, {3, 100}, {1, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        SendDlgItemMessageA(page, IDL_PAGE_PERIOD, CB_SETCURSEL, c.index, 0);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDL_PAGE_PERIOD, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, IDL_PAGE_PERIOD)));
        std::string where = "AND timestamp IN (" + NewestOfEachOwn(c.n) + ")";
        std::string totals;
        EXPECT_EQ(Matrix(page), ExpectedMatrix(path, "rival", where, &totals));
        EXPECT_EQ(Item(page, IDC_PAGE_TOTALS), totals);
        std::vector<std::string> times = TimesOf(path, NewestOfEachOwn(c.n) + " ORDER BY timestamp DESC", "rival");
        EXPECT_EQ(HistoryTimes(page), times);
        EXPECT_EQ(times.size(), c.n == 30 ? 34u : 38u);
    }
}

// The page's history button lists the very rows the page counts, in every
// period: for a last-N period each own character's newest N against the name
// (霊夢 has 34 of them, パチュリー 4 newer ones), not every match against it.
TEST_F(OpponentPageTest, HistoryButtonListsTheRowsThePageCounts) {
    std::vector<Row> rows;
    for (int i = 0; i < 34; ++i) rows.push_back({DayTicks(2, 1, i / 60, i % 60), 0, i % 3 ? 2 : 1, 3, i % 3 ? 0 : 2, "rival"});
    for (int i = 0; i < 4; ++i) rows.push_back({DayTicks(1, 1, 0, i), 4, i % 2 ? 2 : 0, 3, i % 2 ? 0 : 2, "rival"});
    for (int i = 0; i < 3; ++i) rows.push_back({DayTicks(0, 1, 0, i), 0, 2, 5, 0, "rival"});
    for (int i = 0; i < 5; ++i) rows.push_back({DayTicks(0, 2, 0, i), 0, 2, 3, 0, "other"});
    std::string path = UseDatabase(rows);
    ASSERT_TRUE(OpenQib());
    HWND page = OpenPage("rival");
    ASSERT_TRUE(page);
    int64_t day = 864000000000LL, today = DayTicks(0, 0, 0, 0);
    const struct {
        int index;  // in the period list
        std::string where;
        size_t rows;
    } periods[] = {
        {1, "AND timestamp IN (" + NewestOfEachOwn(30) + ")", 34},
        {0, "", 41},
        {2, "AND timestamp IN (" + NewestOfEachOwn(50) + ")", 41},
        {4, "AND timestamp BETWEEN " + std::to_string(today) + " AND " + std::to_string(today + day - 1), 3},
        {5, "AND timestamp BETWEEN " + std::to_string(today - day) + " AND " + std::to_string(today - 1), 4},
    };
    for (const auto& period : periods) {
        SCOPED_TRACE(period.index);
        SendDlgItemMessageA(page, IDL_PAGE_PERIOD, CB_SETCURSEL, period.index, 0);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDL_PAGE_PERIOD, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, IDL_PAGE_PERIOD)));
        std::vector<HWND> before = OwnedWindows(page, false);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDB_PAGE_HISTORY, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, IDB_PAGE_HISTORY)));
        HWND history = NewOwnedWindow(page, before, true);
        ASSERT_TRUE(history);
        HWND list = GetDlgItem(history, IDC_HISTORY_LIST);
        std::vector<std::string> shown;
        for (int i = 0; i < RowCount(list); ++i) shown.push_back(CellText(list, i, 0));
        std::vector<std::string> expected = TimesOf(
            path, "SELECT timestamp FROM trackrecord WHERE p2name = ?1 " + period.where + " ORDER BY timestamp DESC",
            "rival");
        EXPECT_EQ(expected.size(), period.rows);
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(shown, HistoryTimes(page));
        DestroyWindow(history);
    }
}

// The page follows writes of another program as the shell announces them:
// new matches at the end (only the name's count), a row removed and a row
// put among the old ones (everything read again); in the program's own table
// and in one another tool made, whose name column ignores case, so that
// "Rival" is one with "rival" there. Each period against the test's statement.
TEST_F(OpponentPageTest, FollowsNewAndRewrittenRowsAsItsStatementCounts) {
    for (bool foreign : {false, true}) {
        SCOPED_TRACE(foreign ? "another tool's table" : "the program's table");
        std::string path = dir_.File(foreign ? "foreign.db" : "own.db");
        if (foreign) {
            std::string sql =
                "CREATE TABLE trackrecord(timestamp INTEGER NOT NULL, p1name TEXT, p1id INTEGER NOT NULL, p1win "
                "INTEGER NOT NULL, p2name TEXT COLLATE NOCASE, p2id INTEGER NOT NULL, p2win INTEGER NOT NULL, "
                "PRIMARY KEY (timestamp));";
            for (const Row& r : PageFixture()) {
                sql += "INSERT INTO trackrecord VALUES(" + std::to_string(r.ticks) + ", 'me', " + std::to_string(r.p1id) +
                       ", " + std::to_string(r.p1win) + ", '" + r.p2name + "', " + std::to_string(r.p2id) + ", " +
                       std::to_string(r.p2win) + ");";
            }
            ASSERT_TRUE(ExecElsewhere(path, sql));
            SetDatabasePath(path.c_str(), TestStore());
            ASSERT_TRUE(OpenTrackrecord(TestStore()));
        } else {
            path = UseDatabase(PageFixture(), "own.db");
        }
        if (!qib_) ASSERT_TRUE(OpenQib());
        HWND page = OpenPage("rival");
        ASSERT_TRUE(page);
        auto row = [](int64_t ticks, int p1id, int p1win, const char* name, int p2id, int p2win) {
            return "INSERT INTO trackrecord VALUES(" + std::to_string(ticks) + ", 'me', " + std::to_string(p1id) + ", " +
                   std::to_string(p1win) + ", '" + name + "', " + std::to_string(p2id) + ", " + std::to_string(p2win) +
                   ")";
        };
        const struct {
            const char* what;
            std::string sql;
            WPARAM kind;
        } steps[] = {
            {"a new match", row(DayTicks(0, 4, 0, 0), 0, 2, "rival", 3, 0), kRowsAdded},
            {"new matches of two names", row(DayTicks(0, 4, 0, 1), 4, 0, "other", 3, 2) + ";" +
                                             row(DayTicks(0, 4, 0, 2), 10, 0, "rival", 14, 2), kRowsAdded},
            {"a row removed", "DELETE FROM trackrecord WHERE timestamp = " + std::to_string(DayTicks(0, 1, 0, 3)),
             kRowsRewritten},
            {"a row among the old ones", row(DayTicks(1, 1, 0, 30), 4, 0, "rival", 7, 2), kRowsRewritten},
            {"a row that changed", "UPDATE trackrecord SET p1win = 2, p2win = 0 WHERE timestamp = " +
                                       std::to_string(DayTicks(0, 1, 0, 1)), kRowsRewritten},
        };
        int64_t day = 864000000000LL, today = DayTicks(0, 0, 0, 0);
        const struct {
            int index;  // in the period list
            std::string where;
        } periods[] = {
            {0, ""},
            {4, "AND timestamp BETWEEN " + std::to_string(today) + " AND " + std::to_string(today + day - 1)},
            {5, "AND timestamp BETWEEN " + std::to_string(today - day) + " AND " + std::to_string(today - 1)},
            {1, "AND timestamp IN (" + NewestOfEachOwn(30) + ")"},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            ASSERT_TRUE(ExecElsewhere(path, step.sql));
            AnnounceDataChange(step.kind);
            ShellStandIn::Deliver();
            for (const auto& period : periods) {
                SCOPED_TRACE(period.index);
                SendDlgItemMessageA(page, IDL_PAGE_PERIOD, CB_SETCURSEL, period.index, 0);
                SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDL_PAGE_PERIOD, CBN_SELCHANGE),
                             reinterpret_cast<LPARAM>(GetDlgItem(page, IDL_PAGE_PERIOD)));
                std::string totals;
                EXPECT_EQ(Matrix(page), ExpectedMatrix(path, "rival", period.where, &totals));
                EXPECT_EQ(Item(page, IDC_PAGE_TOTALS), totals);
                std::string times = "SELECT timestamp FROM trackrecord WHERE p2name = ?1 " + period.where +
                                    " ORDER BY timestamp DESC";
                EXPECT_EQ(HistoryTimes(page), TimesOf(path, times, "rival"));
            }
            // Back to All, where the next write is taken in.
            SendDlgItemMessageA(page, IDL_PAGE_PERIOD, CB_SETCURSEL, 0, 0);
            SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDL_PAGE_PERIOD, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(GetDlgItem(page, IDL_PAGE_PERIOD)));
        }
        DestroyWindow(page);
    }
}

// A name of more rows than the page keeps is counted by the statements: the
// page shows the same figures and rows below the cap, at it, above it from
// the open, and once new matches take it over (the fixture has 10 rows
// against the name).
TEST_F(OpponentPageTest, CountsAsItsStatementsOnBothSidesOfTheKeptRowsCap) {
    struct CapBack {
        ~CapBack() { SetMostKeptOpponentMatches(0); }
    } capBack;
    int64_t day = 864000000000LL, today = DayTicks(0, 0, 0, 0);
    const struct {
        int index;  // in the period list
        std::string where;
    } periods[] = {
        {0, ""},
        {1, "AND timestamp IN (" + NewestOfEachOwn(30) + ")"},
        {4, "AND timestamp BETWEEN " + std::to_string(today) + " AND " + std::to_string(today + day - 1)},
        {5, "AND timestamp BETWEEN " + std::to_string(today - day) + " AND " + std::to_string(today - 1)},
    };
    const uint32_t caps[] = {0, 10, 9, 11};
    for (uint32_t cap : caps) {
        SCOPED_TRACE("cap " + std::to_string(cap));
        SetMostKeptOpponentMatches(cap);
        std::string path = UseDatabase(PageFixture(), ("cap" + std::to_string(cap) + ".db").c_str());
        if (!qib_) ASSERT_TRUE(OpenQib());
        HWND page = OpenPage("rival");
        ASSERT_TRUE(page);
        for (int appended = 0; appended <= 2; appended += 2) {
            SCOPED_TRACE(std::to_string(appended) + " matches appended");
            if (appended) {
                std::string sql;
                for (int i = 0; i < appended; ++i) {
                    sql += "INSERT INTO trackrecord VALUES(" + std::to_string(DayTicks(0, 5, 0, i)) +
                           ", 'me', 4, 2, 'rival', 9, 0);";
                }
                ASSERT_TRUE(ExecElsewhere(path, sql));
                AnnounceDataChange(kRowsAdded);
                ShellStandIn::Deliver();
            }
            for (const auto& period : periods) {
                SCOPED_TRACE(period.index);
                SendDlgItemMessageA(page, IDL_PAGE_PERIOD, CB_SETCURSEL, period.index, 0);
                SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDL_PAGE_PERIOD, CBN_SELCHANGE),
                             reinterpret_cast<LPARAM>(GetDlgItem(page, IDL_PAGE_PERIOD)));
                std::string totals;
                EXPECT_EQ(Matrix(page), ExpectedMatrix(path, "rival", period.where, &totals));
                EXPECT_EQ(Item(page, IDC_PAGE_TOTALS), totals);
                EXPECT_EQ(HistoryTimes(page), TimesOf(path,
                                                      "SELECT timestamp FROM trackrecord WHERE p2name = ?1 " +
                                                          period.where + " ORDER BY timestamp DESC",
                                                      "rival"));
            }
            SendDlgItemMessageA(page, IDL_PAGE_PERIOD, CB_SETCURSEL, 0, 0);
            SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDL_PAGE_PERIOD, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(GetDlgItem(page, IDL_PAGE_PERIOD)));
        }
        DestroyWindow(page);
    }
}

// The page opens before the name's rows are read: they are read a slice at
// a time between its messages, the page saying "集計中…" meanwhile, and then
// it counts as the statements count, also when another program wrote while it
// read: matches added at the end (which the read meets), a row removed among
// those already read (which starts the read again), or both.
TEST_F(OpponentPageTest, OpensAtOnceAndCountsItsRowsASliceAtATime) {
    struct SliceBack {
        ~SliceBack() { SetOpponentReadSliceRows(0); }
    } sliceBack;
    std::vector<Row> rows = PageFixture();
    for (int i = 0; i < 40; ++i) {
        rows.push_back({DayTicks(3, 1, i / 60, i % 60), i % 4 * 3, i % 3 ? 2 : 0, i % 5, i % 3 ? 0 : 2,
                        i % 2 ? "rival" : "other"});
    }
    int64_t day = 864000000000LL, today = DayTicks(0, 0, 0, 0);
    auto row = [](int64_t ticks, const char* name) {
        return "INSERT INTO trackrecord VALUES(" + std::to_string(ticks) + ", 'me', 4, 2, '" + name + "', 9, 0);";
    };
    const struct {
        const char* what;
        std::string sql;
        WPARAM kind;
    } writes[] = {
        {"nothing written", "", 0},
        {"matches added at the end", row(DayTicks(0, 6, 0, 0), "rival") + row(DayTicks(0, 6, 0, 1), "other"),
         kRowsAdded},
        {"a row removed among the read ones",
         "DELETE FROM trackrecord WHERE timestamp = " + std::to_string(DayTicks(3, 1, 0, 1)), kRowsRewritten},
    };
    int file = 0;
    for (const auto& write : writes) {
        SCOPED_TRACE(write.what);
        SetOpponentReadSliceRows(6);
        std::string path = UseDatabase(rows, ("sliced" + std::to_string(file++) + ".db").c_str());
        if (!qib_) ASSERT_TRUE(OpenQib());
        HWND page = OpenPage("rival");
        ASSERT_TRUE(page);
        EXPECT_EQ(Item(page, IDC_PAGE_TOTALS), Text(kTextCounting));
        EXPECT_TRUE(Matrix(page).empty());
        EXPECT_TRUE(HistoryTimes(page).empty());
        // A period chosen meanwhile is the one counted.
        SendDlgItemMessageA(page, IDL_PAGE_PERIOD, CB_SETCURSEL, 4, 0);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDL_PAGE_PERIOD, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, IDL_PAGE_PERIOD)));
        EXPECT_EQ(Item(page, IDC_PAGE_TOTALS), Text(kTextCounting));
        if (write.kind) {
            // The first slice, read at the open, holds the oldest rows: the
            // removed one among them.
            ASSERT_TRUE(ExecElsewhere(path, write.sql));
            AnnounceDataChange(write.kind);
            ShellStandIn::Deliver();
        }
        ASSERT_TRUE(WaitFor([&] { return Item(page, IDC_PAGE_TOTALS) != Text(kTextCounting); }, 20000));
        const struct {
            int index;  // in the period list
            std::string where;
        } periods[] = {
            {4, "AND timestamp BETWEEN " + std::to_string(today) + " AND " + std::to_string(today + day - 1)},
            {0, ""},
            {1, "AND timestamp IN (" + NewestOfEachOwn(30) + ")"},
        };
        for (const auto& period : periods) {
            SCOPED_TRACE(period.index);
            if (period.index != 4) {
                SendDlgItemMessageA(page, IDL_PAGE_PERIOD, CB_SETCURSEL, period.index, 0);
                SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDL_PAGE_PERIOD, CBN_SELCHANGE),
                             reinterpret_cast<LPARAM>(GetDlgItem(page, IDL_PAGE_PERIOD)));
            }
            std::string totals;
            EXPECT_EQ(Matrix(page), ExpectedMatrix(path, "rival", period.where, &totals));
            EXPECT_EQ(Item(page, IDC_PAGE_TOTALS), totals);
            EXPECT_EQ(HistoryTimes(page), TimesOf(path,
                                                  "SELECT timestamp FROM trackrecord WHERE p2name = ?1 " +
                                                      period.where + " ORDER BY timestamp DESC",
                                                  "rival"));
        }
        DestroyWindow(page);
    }
}

// The note goes into "<database>.notes", comes back when the page opens
// again (as after a restart), belongs to its database through a switch and
// back, and leaves both database files byte for byte as they were.
TEST_F(OpponentPageTest, NoteIsKeptBesideEachDatabaseAndNeverInIt) {
    std::string first = UseDatabase(PageFixture(), "first.db");
    std::string second = dir_.File("second.db");
    qib_fixture::WriteTrackrecord(second, {{DayTicks(0, 1, 0, 0), 0, 2, 3, 0, "rival"}});
    CloseTrackrecord(TestStore());
    std::string firstBytes = ReadFileBytes(first), secondBytes = ReadFileBytes(second);
    ASSERT_TRUE(OpenTrackrecord(TestStore()));
    ASSERT_TRUE(OpenQib());

    HWND page = OpenPage("rival");
    ASSERT_TRUE(page);
    EXPECT_EQ(Item(page, IDE_PAGE_NOTE), "");
    TypeNote(page, "対空が甘い\r\n表の読み合い");
    SendMessageA(page, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_FALSE(IsWindow(page));
    LocalString kept;
    ASSERT_TRUE(ReadPlayerNote((first + ".notes").c_str(), "rival", kept));
    EXPECT_STREQ(kept.data, "対空が甘い\r\n表の読み合い");

    page = OpenPage("rival");
    ASSERT_TRUE(page);
    EXPECT_EQ(Item(page, IDE_PAGE_NOTE), "対空が甘い\r\n表の読み合い");
    ASSERT_TRUE(SwitchDatabase(qib_, second.c_str(), TestStore()));
    ShellStandIn::Deliver();
    EXPECT_EQ(Item(page, IDE_PAGE_NOTE), "");
    std::string totals;
    EXPECT_EQ(Matrix(page), ExpectedMatrix(second, "rival", "", &totals));
    TypeNote(page, "二つ目のファイル");
    ASSERT_TRUE(SwitchDatabase(qib_, first.c_str(), TestStore()));
    ShellStandIn::Deliver();
    EXPECT_EQ(Item(page, IDE_PAGE_NOTE), "対空が甘い\r\n表の読み合い");
    ASSERT_TRUE(ReadPlayerNote((second + ".notes").c_str(), "rival", kept));
    EXPECT_STREQ(kept.data, "二つ目のファイル");
    DestroyWindow(page);
    CloseTrackrecord(TestStore());
    EXPECT_EQ(ReadFileBytes(first), firstBytes);
    EXPECT_EQ(ReadFileBytes(second), secondBytes);
}
