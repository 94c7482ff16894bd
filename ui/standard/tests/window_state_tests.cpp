// Each standard window keeps its own tab, direction, period and tab
// dragging: a second window, made beside the first and destroyed again,
// changes nothing the first one shows or does.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "base/program_instance.h"
#include "base/window_messages.h"
#include "res/resource.h"
#include "tests/support/fixture_database.h"
#include "tests/support/shell_stand_in.h"
#include "ui/standard/default_dlg.h"
#include "ui/standard/tests/standard_fixture.h"
#include "tests/support/test_store.h"

namespace {

const int kReimu = 0, kMarisa = 1, kSakuya = 2;

LPARAM TabPoint(HWND window, int position) {
    RECT r = {};
    TabCtrl_GetItemRect(GetDlgItem(window, IDC_TABS), position, &r);
    return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void ClickTabOf(HWND window, int position) {
    HWND tabs = GetDlgItem(window, IDC_TABS);
    SendMessageA(tabs, WM_LBUTTONDOWN, MK_LBUTTON, TabPoint(window, position));
    SendMessageA(tabs, WM_LBUTTONUP, 0, TabPoint(window, position));
}

struct Newest {
    int p1id, p2id, p1win, p2win;
};

Newest NewestRow(const std::string& db) {
    std::vector<testing_support::StoredRow> rows = testing_support::ReadRowsElsewhere(db);
    if (rows.empty()) return {-1, -1, -1, -1};
    return {rows.back().p1id, rows.back().p2id, rows.back().p1win, rows.back().p2win};
}

}  // namespace

TEST_F(StandardWindowTest, ASecondWindowLeavesTheFirstWindowsStateAlone) {
    // Old matches only, so that 今日の対戦 counts none of them.
    AddMatches(kReimu, kSakuya, 3, 1);
    AddMatches(kMarisa, kReimu, 2, 0);
    ASSERT_TRUE(Open(101));
    ClickTab(1);  // 霊夢, own direction: the rows are 霊夢's opponents
    ASSERT_EQ(Row(SlotOf(kSakuya)), "3/1/75.00%");
    std::string caption = Text(IDC_FIRST_CAPTION);

    HWND second = CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(102), nullptr, DefaultDlg,
                                   testing_support::TestPartsParameter());
    ASSERT_TRUE(second);
    ClickTabOf(second, 2);  // 魔理沙
    SendMessageA(second, WM_SYSCOMMAND, IDM_DIR_OPPONENT, 0);
    SendMessageA(second, WM_SYSCOMMAND, IDM_PERIOD_TODAY, 0);
    testing_support::ShellStandIn::Deliver();
    EXPECT_EQ(ShownSjis(GetDlgItem(second, IDC_TOTAL_WON)), "0");
    EXPECT_NE(ShownSjis(GetDlgItem(second, IDC_FIRST_CAPTION)), caption) << "the other label set";

    // The first window's refresh and correction use its own tab, direction and period.
    SendMessageA(dialog_, WMU_REFRESH, 0, 0);
    EXPECT_EQ(Row(SlotOf(kSakuya)), "3/1/75.00%");
    EXPECT_EQ(Text(IDC_FIRST_CAPTION), caption);
    SendDlgItemMessageA(dialog_, IDC_FIRST_CELL + 2 * SlotOf(kSakuya), WM_LBUTTONDBLCLK, 0, MAKELPARAM(3, 3));
    testing_support::ShellStandIn::Deliver();
    Newest stored = NewestRow(db_);
    EXPECT_EQ(stored.p1id, kReimu);
    EXPECT_EQ(stored.p2id, kSakuya);
    EXPECT_EQ(stored.p1win, 2);
    EXPECT_EQ(stored.p2win, 0);
    EXPECT_EQ(Row(SlotOf(kSakuya)), "4/1/80.00%");

    // Gone again: the first window's tabs still select and drag, and its
    // counts still follow its own choices.
    DestroyWindow(second);
    ClickTab(2);
    EXPECT_EQ(Row(SlotOf(kReimu)), "2/0/100.00%");
    HWND tabs = GetDlgItem(dialog_, IDC_TABS);
    SendMessageA(tabs, WM_MOUSEMOVE, MK_LBUTTON, TabPoint(dialog_, 2));
    SendMessageA(tabs, WM_MOUSEMOVE, MK_LBUTTON, TabPoint(dialog_, 0));
    SendMessageA(tabs, WM_LBUTTONUP, 0, TabPoint(dialog_, 0));
    EXPECT_EQ(TabText(0), "魔理沙");
    SysCommand(IDM_PERIOD_TODAY);
    EXPECT_EQ(Row(SlotOf(kReimu)), "0/0/--.--%");
    SysCommand(IDM_PERIOD_ALL);
    EXPECT_EQ(Row(SlotOf(kReimu)), "2/0/100.00%");
}
