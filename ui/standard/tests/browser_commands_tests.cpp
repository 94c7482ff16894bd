// The standard window's "カスタム対戦" and "過去対戦履歴表" commands, chosen
// in the real window and answered in the real dialogs.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "res/resource.h"
#include "store/record_filter.h"
#include "tests/support/dialog_input.h"
#include "tests/support/fixture_database.h"
#include "tests/support/list_view.h"
#include "tests/support/modal_dialog.h"
#include "ui/standard/tests/standard_fixture.h"

using namespace testing_support;

namespace {

class StandardCommands : public StandardWindowTest {
protected:
    // Chooses the command while a user answers the dialog it opens; true
    // when a dialog was asked for.
    bool ChooseAnswering(WPARAM command, const std::function<bool(HWND)>& steps) {
        // The result tells whether a dialog appeared, while what steps returns goes to the driver.
        // A test therefore checks the effect of its answers itself.
        bool asked = false;
        ModalDriver driver(dialog_);
        driver.Run([&] { SysCommand(command); },
                   [&] {
                       HWND dialog = driver.WaitForDialog();
                       asked = dialog != nullptr;
                       return dialog && steps(dialog);
                   });
        return asked;
    }
    // The command has to be in the menu: GetMenuState answers -1 for a missing one, and -1 has the
    // MF_CHECKED bit set.
    bool Checked(UINT command) const {
        return (GetMenuState(GetSystemMenu(dialog_, FALSE), command, MF_BYCOMMAND) & MF_CHECKED) != 0;
    }
};

bool OkCloses(HWND dialog) {
    PostOk(dialog);
    return WaitUntilClosed(dialog);
}

const int kReimu = 0;

}  // namespace

TEST_F(StandardCommands, CustomPeriodNarrowsTheCountsAndCancelKeepsThem) {
    // Two wins and then two losses lie a millisecond or less around the midnights that bound 3
    // May. The whole table gives 2/2; that one day keeps the win at 00:00:00.000 and the loss at
    // 23:59:59.999, so 1/1.
    AddMatch(Ticks(2009, 5, 2, 23, 59, 59, 999), kReimu, 1, 2, 0);
    AddMatch(Ticks(2009, 5, 3, 0, 0, 0, 0), kReimu, 1, 2, 0);
    AddMatch(Ticks(2009, 5, 3, 23, 59, 59, 999), kReimu, 1, 0, 2);
    AddMatch(Ticks(2009, 5, 4, 0, 0, 0, 0), kReimu, 1, 0, 2);
    ASSERT_TRUE(Open());
    ASSERT_EQ("2/2/50.00%", Row(15));
    auto onMayThird = [](HWND dialog) {
        Click(dialog, IDX_FIRST_DAY);
        Click(dialog, IDX_LAST_DAY);
        SetDate(dialog, IDC_FIRST_DAY, 2009, 5, 3);
        SetDate(dialog, IDC_LAST_DAY, 2009, 5, 3);
        return OkCloses(dialog);
    };
    EXPECT_TRUE(ChooseAnswering(IDM_PERIOD_CUSTOM, onMayThird));
    EXPECT_EQ("1/1/50.00%", Row(15));
    EXPECT_TRUE(Checked(IDM_PERIOD_CUSTOM));
    EXPECT_FALSE(Checked(IDM_PERIOD_ALL));

    // Another period, then the custom one again: the dialog opens every time.
    SysCommand(IDM_PERIOD_ALL);
    // With a last day and no first day, the win of 2 May at 23:59:59.999 is the one match left, so
    // 1/0.
    EXPECT_TRUE(ChooseAnswering(IDM_PERIOD_CUSTOM, [](HWND dialog) {
        Click(dialog, IDX_LAST_DAY);
        SetDate(dialog, IDC_LAST_DAY, 2009, 5, 2);
        return OkCloses(dialog);
    }));
    EXPECT_EQ("1/0/100.00%", Row(15));
    // A box is changed before Cancel, so counts that stay at 1/0 show that the change was dropped.
    EXPECT_TRUE(ChooseAnswering(IDM_PERIOD_CUSTOM, [](HWND dialog) {
        Click(dialog, IDX_FIRST_DAY);
        PostCancel(dialog);
        return WaitUntilClosed(dialog);
    }));
    EXPECT_EQ("1/0/100.00%", Row(15));
    EXPECT_TRUE(Checked(IDM_PERIOD_CUSTOM));
}

TEST_F(StandardCommands, HistoryCommandOpensAWindowOwnedByTheStandardWindow) {
    AddMatch(Ticks(2009, 5, 3, 21, 7, 42, 123), kReimu, 14, 2, 1);
    AddMatch(Ticks(2009, 5, 4, 8, 0, 1), 2, 10, 1, 2);
    ASSERT_TRUE(Open());
    // The box is ticked and the character left as the dialog offers it. The expected row shows
    // that this is 霊夢, so the match played with character 2 drops out.
    ASSERT_TRUE(ChooseAnswering(IDM_HISTORY, [](HWND dialog) {
        Click(dialog, IDX_OWN_CHARACTER);
        return OkCloses(dialog);
    }));
    std::vector<HWND> windows = OwnedWindows(dialog_, true);
    ASSERT_EQ(1u, windows.size());
    HWND list = GetDlgItem(windows[0], IDC_HISTORY_LIST);
    // Qualified because the fixture's own RowCount hides the list view's function of that name.
    ASSERT_EQ(1, testing_support::RowCount(list));
    EXPECT_EQ("2009/05/03 21:07:42|me|霊夢|2|you|天子|1", RowText(list, 0, 7));
}
