// The opponent-profile tables: one row per opponent name, most matches first,
// sorted by a header click and narrowed by the search box, refreshed only on
// request, each window on its own.
#include <gtest/gtest.h>

#include "tests/support/list_view.h"
#include "ui/qib/tests/qib_fixture.h"
#include "ui/standard/default_dlg.h"
#include "tests/support/test_store.h"

using namespace testing_support;
using qib_fixture::DayTicks;
using qib_fixture::Row;

namespace {

// Drives the opponent tables through real window messages and compares what their list controls
// show with rows worked out by hand. Each test points the program at a fixture database first and
// then opens a window to own the tables; OpenTable needs qib_, so OpenQib has to come before it.
// Tables are read back as strings with the cells joined by "|", so one comparison covers order,
// counts and rate together. The later tests rewrite the database under open tables, or open tables
// from the standard window instead.
class OpponentProfileTest : public qib_fixture::QibTest {
protected:
    HWND OpenTable() {
        // Taken before the command, so that a second table can be told from one already open.
        std::vector<HWND> before = testing_support::OwnedWindows(qib_, false);
        SysCommand(qib_, IDM_QIB_OPPONENT_TABLE);
        return testing_support::NewOwnedWindow(qib_, before, false);
    }
    static std::vector<std::string> Rows(HWND table) {
        HWND list = GetDlgItem(table, IDC_QIB_LIST);
        std::vector<std::string> rows;
        for (int i = 0; i < RowCount(list); ++i) rows.push_back(RowText(list, i, 5));
        return rows;
    }
};

// bob and 相手 tie on matches and keep the order the query delivers them in
// (byte order); the empty name of the corrections has the fewest.
std::vector<Row> ProfileFixture() {
    // The third and fifth values are the two sides' scores, and 2 wins a match. Alice's 2-0, 2-1,
    // 2-0 and 0-2 give 4 matches, 3 wins, 1 loss, 75%. A -2 takes a win or a loss away: the empty
    // name ends at -2 matches, -1 and -1, and -1 / -2 still gives 50%.
    return {
        {DayTicks(0, 1, 0, 0), 0, 2, 1, 0, "alice"}, {DayTicks(0, 1, 0, 1), 3, 2, 2, 1, "alice"},
        {DayTicks(0, 1, 0, 2), 5, 2, 3, 0, "alice"}, {DayTicks(0, 1, 0, 3), 0, 0, 4, 2, "alice"},
        {DayTicks(0, 1, 0, 4), 0, 1, 4, 2, "bob"},   {DayTicks(0, 1, 0, 5), 0, 2, 4, 0, "相手"},
        {DayTicks(0, 1, 0, 6), 0, -2, 4, 0, ""},     {DayTicks(0, 1, 0, 7), 0, 0, 4, -2, ""},
    };
}

}  // namespace

TEST_F(OpponentProfileTest, ListsEachNameOnceMostMatchesFirst) {
    UseDatabase(ProfileFixture());
    ASSERT_TRUE(OpenQib());
    HWND table = OpenTable();
    ASSERT_TRUE(table);
    EXPECT_TRUE(IsWindowVisible(table));
    EXPECT_EQ(qib_fixture::WindowText(table), "相手プロファイル");
    std::vector<ColumnInfo> columns = Columns(GetDlgItem(table, IDC_QIB_LIST));
    ASSERT_EQ(columns.size(), 5u);
    EXPECT_EQ(columns[0].title, "相手");
    EXPECT_GE(columns[0].width, 100);
    EXPECT_EQ(columns[4].title, "勝率");
    EXPECT_EQ(columns[4].format, LVCFMT_RIGHT);
    // Negative sums of corrections are shown as they are.
    std::vector<std::string> expected = {"alice|4|3|1|75", "bob|1|0|1|0", "相手|1|1|0|100", "|-2|-1|-1|50"};
    EXPECT_EQ(Rows(table), expected);
    std::vector<MenuEntry> menu = MenuEntries(GetSystemMenu(table, FALSE), 2);
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].text, "最新の情報に更新");
    // The same id is sent as a system command in the refresh test below.
    EXPECT_EQ(menu[0].id, 0xEE00u);
    EXPECT_EQ(menu[1].text, "");
}

TEST_F(OpponentProfileTest, EmptyDatabaseGivesAnEmptyList) {
    UseDatabase({});
    ASSERT_TRUE(OpenQib());
    HWND table = OpenTable();
    ASSERT_TRUE(table);
    EXPECT_TRUE(Rows(table).empty());
}

TEST_F(OpponentProfileTest, TablesRefreshOnlyOnRequestAndEachOnItsOwn) {
    std::string path = UseDatabase(ProfileFixture());
    ASSERT_TRUE(OpenQib());
    HWND first = OpenTable(), second = OpenTable();
    ASSERT_TRUE(first && second);
    ASSERT_NE(first, second);
    std::vector<std::string> before = Rows(first);
    // These rows add to the fixture's: bob's one loss gains a win (2|1|1|50), and carol's single
    // match ties with 相手, which she precedes in byte order.
    ASSERT_TRUE(testing_support::WriteFixtureDatabase(path, {{5, "me", 1, 2, "bob", 2, 0}, {6, "me", 1, 2, "carol", 2, 0}}));
    // Neither a refresh of the Q-IB window nor WMU_REFRESH reaches a table.
    SendMessageA(qib_, 0x8002, 0, 0);
    SendMessageA(first, 0x8002, 0, 0);
    EXPECT_EQ(Rows(first), before);
    SysCommand(first, 0xEE00);
    std::vector<std::string> refreshed = {"alice|4|3|1|75", "bob|2|1|1|50", "carol|1|1|0|100", "相手|1|1|0|100",
                                          "|-2|-1|-1|50"};
    EXPECT_EQ(Rows(first), refreshed);
    // The second table still shows the old rows after the database and its sibling have changed.
    EXPECT_EQ(Rows(second), before);
    SysCommand(second, SC_CLOSE);
    EXPECT_FALSE(IsWindow(second));
    EXPECT_TRUE(IsWindow(first));
}

TEST_F(OpponentProfileTest, StandardWindowOpensItsOwnTables) {
    UseDatabase(ProfileFixture());
    HWND standard = CreateDialogParamA(ProgramInstance(), MAKEINTRESOURCEA(IDD_STANDARD), nullptr, DefaultDlg,
                                   testing_support::TestPartsParameter());
    ASSERT_TRUE(standard);
    for (int i = 0; i < 2; ++i) SysCommand(standard, 65261);
    std::vector<HWND> tables = testing_support::OwnedWindows(standard, false);
    ASSERT_EQ(tables.size(), 2u);
    for (HWND table : tables) {
        EXPECT_EQ(qib_fixture::WindowText(table), "相手プロファイル");
        EXPECT_TRUE(IsWindowVisible(table));
        EXPECT_EQ(Rows(table).front(), "alice|4|3|1|75");
    }
    // Windows destroys owned windows along with their owner, so both tables must go with it.
    DestroyWindow(standard);
    for (HWND table : tables) EXPECT_FALSE(IsWindow(table));
}
