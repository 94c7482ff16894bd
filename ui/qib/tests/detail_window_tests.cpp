// Matchup detail windows opened from the Q-IB window: which row opens one,
// the filter snapshot behind it, its caption and its figures.
#include <gtest/gtest.h>

#include "store/record_filter.h"
#include "tests/support/list_view.h"
#include "ui/qib/detail_dlg.h"
#include "ui/qib/tests/qib_fixture.h"
#include "tests/support/test_store.h"

using namespace testing_support;
using qib_fixture::DayTicks;
using qib_fixture::Row;
using qib_fixture::WindowText;

namespace {

// アリス (3) against 妖夢 (5): a win yesterday, a win and a loss today; against
// 霊夢 (0): a loss today; against 幽々子 (7): 5 losses three days ago, then 30
// wins two days ago. One win of パチュリー (4) against 妖夢 must not count.
std::vector<Row> DetailFixture() {
    std::vector<Row> rows = {
        {DayTicks(1, 20, 0, 0), 3, 2, 5, 0, "x"}, {DayTicks(0, 0, 0, 1), 3, 2, 5, 1, "x"},
        {DayTicks(0, 0, 0, 2), 3, 1, 5, 2, "x"},  {DayTicks(0, 0, 0, 3), 3, 0, 0, 2, "y"},
        {DayTicks(0, 0, 0, 4), 4, 2, 5, 0, "x"},
    };
    for (int i = 0; i < 5; ++i) rows.push_back({DayTicks(3, 8, 0, i), 3, 0, 7, 2, "z"});
    for (int i = 0; i < 30; ++i) rows.push_back({DayTicks(2, 8, 0, i), 3, 2, 7, 0, "z"});
    return rows;
}

std::string DateText(int daysAgo) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    FILETIME ticks;
    int64_t value = qib_fixture::DayTicks(daysAgo, 12, 0, 0);
    ticks.dwLowDateTime = static_cast<DWORD>(value);
    ticks.dwHighDateTime = static_cast<DWORD>(value >> 32);
    FileTimeToSystemTime(&ticks, &now);
    char text[32];
    wsprintfA(text, "%d/%02d/%02d", now.wYear, now.wMonth, now.wDay);
    return text;
}

class DetailWindowTest : public qib_fixture::QibTest {
protected:
    // Double-clicks the Q-IB list with the given selection mark; returns the
    // detail window that opened, if any.
    HWND DoubleClickRow(int mark) {
        std::vector<HWND> before = testing_support::OwnedWindows(qib_, false);
        SendMessageA(qibList(), LVM_SETSELECTIONMARK, 0, mark);
        NMITEMACTIVATE click = {};
        click.hdr.hwndFrom = qibList();
        click.hdr.idFrom = IDC_QIB_LIST;
        click.hdr.code = NM_DBLCLK;
        click.iItem = -1;  // the row under the cursor must not matter
        SendMessageA(qib_, WM_NOTIFY, IDC_QIB_LIST, reinterpret_cast<LPARAM>(&click));
        EXPECT_EQ(GetWindowLongPtrA(qib_, DWLP_MSGRESULT), 1);
        return testing_support::NewOwnedWindow(qib_, before, false);
    }
};

}  // namespace

TEST_F(DetailWindowTest, OnlyCharacterRowsOpenADetailWindow) {
    UseDatabase(DetailFixture());
    ASSERT_TRUE(OpenQib());
    for (int mark : {-1, 15, 16, 17, 18, 19}) EXPECT_EQ(DoubleClickRow(mark), nullptr) << mark;
    HWND detail = DoubleClickRow(3);
    ASSERT_TRUE(detail);
    EXPECT_TRUE(IsWindowVisible(detail));
    EXPECT_EQ(WindowText(detail), "詳細 - 1P(アリス) ");
    // Several at once, each its own window.
    HWND second = DoubleClickRow(3);
    ASSERT_TRUE(second);
    EXPECT_NE(second, detail);
}

TEST_F(DetailWindowTest, FiguresArePerOpponentWithinTheSnapshotOfThePeriod) {
    UseDatabase(DetailFixture());
    ASSERT_TRUE(OpenQib());
    HWND all = DoubleClickRow(3);
    SysCommand(qib_, IDM_QIB_PERIOD_TODAY);
    HWND today = DoubleClickRow(3);
    ASSERT_TRUE(all && today);
    EXPECT_EQ(WindowText(today), "詳細 - 1P(アリス) " + DateText(0) + "から" + DateText(0) + "まで");
    // The snapshot holds: a later period change in the Q-IB window reaches neither.
    SysCommand(qib_, IDM_QIB_PERIOD_YESTERDAY);
    SysCommand(all, IDM_DETAIL_REFRESH);
    SysCommand(today, IDM_DETAIL_REFRESH);
    struct Expect { int row; const char* all; const char* today; } rows[] = {
        {0, "霊夢|1|0|1|0%|(0%)", "霊夢|1|0|1|0%|(0%)"},
        {5, "妖夢|3|2|1|67%|(67%)", "妖夢|2|1|1|50%|(50%)"},
        {7, "幽々子|35|30|5|86%|(100%)", "幽々子|0|0|0|0%|(0%)"},
        {4, "パチュリー|0|0|0|0%|(0%)", "パチュリー|0|0|0|0%|(0%)"},
        {14, "天子|0|0|0|0%|(0%)", "天子|0|0|0|0%|(0%)"},
    };
    HWND allList = GetDlgItem(all, IDC_QIB_LIST), todayList = GetDlgItem(today, IDC_QIB_LIST);
    EXPECT_EQ(RowCount(allList), 15);
    for (const Expect& e : rows) {
        EXPECT_EQ(RowText(allList, e.row, 6), e.all) << e.row;
        EXPECT_EQ(RowText(todayList, e.row, 6), e.today) << e.row;
    }
}

TEST_F(DetailWindowTest, CaptionNamesEveryConditionInTheFiltersOrder) {
    UseDatabase(DetailFixture());
    ASSERT_TRUE(OpenQib());
    SYSTEMTIME first = {2009, 5, 0, 1, 0, 0, 0, 0}, last = {2009, 5, 0, 3, 23, 59, 59, 999};
    struct Case {
        std::vector<FilterCondition> conditions;
        const char* caption;
    } cases[] = {
        {{IdCondition(P1Id, 4)}, "詳細 - 1P(パチュリー) "},
        {{IdCondition(P1Id, 3), NameCondition(P2Name, "相手A"), TicksCondition(TimeFrom, LocalTicks(first)),
          TicksCondition(TimeTo, LocalTicks(last))},
         "詳細 - 1P(アリス) 2P[相手A] 2009/05/01から2009/05/03まで"},
        {{IdCondition(P1Id, 14), TicksCondition(TimeTo, LocalTicks(last))}, "詳細 - 1P(天子) 2009/05/03まで"},
    };
    for (const Case& c : cases) {
        RecordFilter* filter = static_cast<RecordFilter*>(HeapNew(sizeof(RecordFilter)));
        *filter = RecordFilter{&DefaultAllocator, nullptr, 0, 0};
        for (const FilterCondition& condition : c.conditions) AddCondition(*filter, condition);
        HWND detail = OpenDetailWindow(qib_, filter);
        ASSERT_TRUE(detail);
        EXPECT_EQ(WindowText(detail), c.caption);
        EXPECT_EQ(GetPropA(detail, "lmbvFlt"), filter);
        SysCommand(detail, SC_CLOSE);
        EXPECT_FALSE(IsWindow(detail));
    }
}

TEST_F(DetailWindowTest, SystemMenuHoldsTheDetailCommands) {
    UseDatabase({});
    ASSERT_TRUE(OpenQib());
    HWND detail = DoubleClickRow(0);
    ASSERT_TRUE(detail);
    std::vector<MenuEntry> entries = MenuEntries(GetSystemMenu(detail, FALSE), 8);
    const MenuEntry expected[] = {
        {"最新の情報に更新", IDM_DETAIL_REFRESH, 0}, {"勝率推移グラフ", IDM_DETAIL_TREND, 0}, {"", 0, 0}, {"元に戻す", IDM_DETAIL_UNDO, 0}, {"やり直し", IDM_DETAIL_REDO, 0},
        {"", 0, 0}, {"クリップボードに送る", IDM_DETAIL_COPY_LIST, 0}, {"", 0, 0},
    };
    ASSERT_EQ(entries.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(entries[i].text, expected[i].text) << i;
        EXPECT_EQ(entries[i].id, expected[i].id) << i;
    }
    // Enter away from the list does nothing; closing destroys it, and so does Esc.
    SendMessageA(detail, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(IsWindow(detail));
    SysCommand(detail, SC_CLOSE);
    EXPECT_FALSE(IsWindow(detail));
    detail = DoubleClickRow(0);
    ASSERT_TRUE(detail);
    SendMessageA(detail, WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(IsWindow(detail));
}

// Another client's writes and this program's own match both show at the
// next refresh, in a window of every matches and in one of today.
TEST_F(DetailWindowTest, FiguresFollowAnotherClientsWritesAndTheProgramsOwnMatches) {
    std::string path = UseDatabase(DetailFixture());
    ASSERT_TRUE(OpenQib());
    HWND all = DoubleClickRow(3);
    SysCommand(qib_, IDM_QIB_PERIOD_TODAY);
    HWND today = DoubleClickRow(3);
    ASSERT_TRUE(all && today);
    HWND allList = GetDlgItem(all, IDC_QIB_LIST), todayList = GetDlgItem(today, IDC_QIB_LIST);

    // A win against 霊夢 today comes, the win against 妖夢 yesterday goes.
    ASSERT_TRUE(testing_support::ExecElsewhere(
        path, "INSERT INTO trackrecord VALUES(" + std::to_string(DayTicks(0, 0, 0, 5)) +
                  ",'',3,2,'',0,0);DELETE FROM trackrecord WHERE timestamp = " +
                  std::to_string(DayTicks(1, 20, 0, 0))));
    SysCommand(all, IDM_DETAIL_REFRESH);
    SysCommand(today, IDM_DETAIL_REFRESH);
    EXPECT_EQ(RowText(allList, 0, 6), "霊夢|2|1|1|50%|(50%)");
    EXPECT_EQ(RowText(todayList, 0, 6), "霊夢|2|1|1|50%|(50%)");
    EXPECT_EQ(RowText(allList, 5, 6), "妖夢|2|1|1|50%|(50%)");
    EXPECT_EQ(RowText(todayList, 5, 6), "妖夢|2|1|1|50%|(50%)");

    // A loss against 幽々子 recorded by the program: the newest 30 now hold 29 wins.
    MatchRecord match;
    ZeroFill(&match, sizeof match);
    match.timestamp = DayTicks(0, 0, 0, 6);
    match.p1id = 3;
    match.p2id = 7;
    match.p2win = 2;
    BeginTransaction(TestStore());
    ASSERT_TRUE(InsertRecord(match, TestStore()));
    EndTransaction(false, TestStore());
    SysCommand(all, IDM_DETAIL_REFRESH);
    SysCommand(today, IDM_DETAIL_REFRESH);
    EXPECT_EQ(RowText(allList, 7, 6), "幽々子|36|30|6|83%|(97%)");
    EXPECT_EQ(RowText(todayList, 7, 6), "幽々子|1|0|1|0%|(0%)");
}
