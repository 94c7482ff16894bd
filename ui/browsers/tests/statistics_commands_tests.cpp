// The statistics windows' "カスタム対戦" and "過去対戦履歴表" commands, chosen
// in the real windows and answered in the real dialogs.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "res/resource.h"
#include "store/record_filter.h"
#include "ui/browsers/tests/dialog_driver.h"
#include "ui/qib/tests/list_probe.h"
#include "ui/qib/tests/qib_fixture.h"
#include "ui/standard/tests/standard_fixture.h"

using namespace browsers_testing;

namespace {

class StandardCommands : public StandardWindowTest {
protected:
    // Chooses the command while a user answers the dialog it opens.
    void ChooseAnswering(WPARAM command, const std::function<bool(HWND)>& steps) {
        // Set up before the command is sent, because the command does not return until the modal
        // dialog it opens has been closed.
        ModalDriver driver(dialog_, [&] {
            HWND dialog = WaitForOwnedDialog(dialog_);
            return dialog && steps(dialog);
        });
        SysCommand(command);
    }
    // Reads the mark from the window's own system menu, where the period commands are found by id
    // and not by position.
    bool Checked(UINT command) const {
        return (GetMenuState(GetSystemMenu(dialog_, FALSE), command, MF_BYCOMMAND) & MF_CHECKED) != 0;
    }
};

// Serves as the last step of an answer: its result tells whether the dialog really went away after
// OK.
bool OkCloses(HWND dialog) {
    PostOk(dialog);
    return WaitUntilClosed(dialog);
}

const int kReimu = 0;

}  // namespace

TEST_F(StandardCommands, CustomPeriodNarrowsTheCountsAndCancelKeepsThem) {
    // The four matches lie on the borders of 3 May: the last millisecond before it, its first and
    // last, and the first after it. The two earlier ones are won and the two later ones lost.
    AddMatch(Ticks(2009, 5, 2, 23, 59, 59, 999), kReimu, 1, 2, 0);
    AddMatch(Ticks(2009, 5, 3, 0, 0, 0, 0), kReimu, 1, 2, 0);
    AddMatch(Ticks(2009, 5, 3, 23, 59, 59, 999), kReimu, 1, 0, 2);
    AddMatch(Ticks(2009, 5, 4, 0, 0, 0, 0), kReimu, 1, 0, 2);
    ASSERT_TRUE(Open());
    ASSERT_EQ("2/2/50.00%", Row(15));
    // The same day as first and last. The day counts up to its last millisecond, so one win and
    // one loss remain; the rate stays at 50%, and only the counts show the narrowing.
    auto onMayThird = [](HWND dialog) {
        Click(dialog, IDX_FIRST_DAY);
        Click(dialog, IDX_LAST_DAY);
        SetDate(dialog, IDC_FIRST_DAY, 2009, 5, 3);
        SetDate(dialog, IDC_LAST_DAY, 2009, 5, 3);
        return OkCloses(dialog);
    };
    ChooseAnswering(IDM_PERIOD_CUSTOM, onMayThird);
    EXPECT_EQ("1/1/50.00%", Row(15));
    EXPECT_TRUE(Checked(IDM_PERIOD_CUSTOM));
    EXPECT_FALSE(Checked(IDM_PERIOD_ALL));

    // Another period, then the custom one again: the dialog opens every time.
    SysCommand(IDM_PERIOD_ALL);
    ChooseAnswering(IDM_PERIOD_CUSTOM, [](HWND dialog) {
        Click(dialog, IDX_LAST_DAY);
        // With only a last day, what lies before it stays in: the win on 2 May alone, hence 1/0.
        SetDate(dialog, IDC_LAST_DAY, 2009, 5, 2);
        return OkCloses(dialog);
    });
    EXPECT_EQ("1/0/100.00%", Row(15));
    ChooseAnswering(IDM_PERIOD_CUSTOM, [](HWND dialog) {
        Click(dialog, IDX_FIRST_DAY);
        // The box ticked just before must have no effect once cancelled: counts and check mark
        // stay those of the last confirmed period.
        PostCancel(dialog);
        return WaitUntilClosed(dialog);
    });
    EXPECT_EQ("1/0/100.00%", Row(15));
    EXPECT_TRUE(Checked(IDM_PERIOD_CUSTOM));
}

TEST_F(StandardCommands, HistoryCommandOpensAWindowOwnedByTheStandardWindow) {
    AddMatch(Ticks(2009, 5, 3, 21, 7, 42, 123), kReimu, 14, 2, 1);
    AddMatch(Ticks(2009, 5, 4, 8, 0, 1), 2, 10, 1, 2);
    ASSERT_TRUE(Open());
    ChooseAnswering(IDM_HISTORY, [](HWND dialog) {
        // Ticks the box without choosing a character, so the combo's initial entry applies; it
        // must let through the first match only.
        Click(dialog, IDX_OWN_CHARACTER);
        return OkCloses(dialog);
    });
    std::vector<HWND> windows = OwnedWindows(dialog_, true);
    ASSERT_EQ(1u, windows.size());
    HWND list = GetDlgItem(windows[0], IDC_HISTORY_LIST);
    ASSERT_EQ(1, list_probe::RowCount(list));
    // The match was stored with 123 milliseconds, which the time column leaves out.
    EXPECT_EQ("2009/05/03 21:07:42|me|霊夢|2|you|天子|1", list_probe::RowText(list, 0, 7));
}

namespace {

class QibCommands : public qib_fixture::QibTest {};

}  // namespace

TEST_F(QibCommands, HistoryCommandOpensAWindowOwnedByTheQibWindow) {
    UseDatabase({{Ticks(2009, 5, 3, 12), 0, 2, 1, 0, "x"}, {Ticks(2009, 5, 3, 13), 3, 0, 4, 2, "y"}});
    ASSERT_TRUE(OpenQib());
    {
        // The block ends the driver before the history window is looked for.
        ModalDriver driver(qib_, [&] {
            HWND dialog = WaitForOwnedDialog(qib_);
            if (!dialog) return false;
            Click(dialog, IDX_OPPONENT_NAME);
            Type(dialog, IDE_OPPONENT_NAME, "y");
            return OkCloses(dialog);
        });
        SysCommand(qib_, IDM_QIB_HISTORY);
    }
    std::vector<HWND> windows = OwnedWindows(qib_, true);
    ASSERT_EQ(1u, windows.size());
    HWND list = GetDlgItem(windows[0], IDC_HISTORY_LIST);
    ASSERT_EQ(1, list_probe::RowCount(list));
    // The second match alone: character 3 with 0 wins against character 4 with 2, picked by the
    // opponent's name "y".
    EXPECT_EQ("2009/05/03 13:00:00|me|アリス|0|y|パチュリー|2", list_probe::RowText(list, 0, 7));
}
