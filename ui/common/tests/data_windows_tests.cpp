// After every kind of change of the stored matches, every open window that
// shows data is told once, whichever window or writer made the change, and
// then shows what plain statements on the file count.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "base/data_change.h"
#include "base/match_record.h"
#include "base/program_instance.h"
#include "base/settings.h"
#include "base/window_messages.h"
#include "res/resource.h"
#include "store/record_filter.h"
#include "store/record_journal.h"
#include "store/trackrecord_db.h"
#include "tests/support/own_settings.h"
#include "tests/support/fixture_database.h"
#include "tests/support/list_view.h"
#include "tests/support/message_recorder.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/shell_stand_in.h"
#include "tests/support/test_support.h"
#include "ui/common/data_windows.h"
#include "ui/common/database_switch.h"
#include "ui/qib/detail_dlg.h"
#include "ui/qib/qib_dlg.h"
#include "ui/standard/default_dlg.h"
#include "tests/support/test_store.h"

using namespace testing_support;

namespace {

// The ids as stored in p1id and p2id. The detail window's list is also read at the row of the
// opponent's id.
const int kReimu = 0, kMarisa = 1, kSakuya = 2, kYoumu = 5;
// With a fresh arrangement the second tab is 霊夢's, and the won cell of
// its second row (slot 1) is 霊夢's wins against 咲夜.
const int kReimuTab = 1;
const int kWonAgainstSakuya = IDC_FIRST_CELL + 2;

// The statements below halve the win figures as integers: 2 counts as one match won, 1 and 0 as
// none. A match of 2 to 1 is therefore one win and no loss.
FixtureRow Played(int64_t ticks, int own, int ownWins, int opponent, int opponentWins) {
    return {ticks, "me", own, ownWins, "you", opponent, opponentWins};
}

// Wins and losses as a window shows them, or as the reference statements count them.
struct Counts {
    // The readers below return -1 and -1 for a text they cannot take apart. Clamped never gives
    // such a pair, so an unreadable row fails the comparison instead of passing as zero.
    long long wins, losses;
    bool operator==(const Counts& o) const { return wins == o.wins && losses == o.losses; }
};

// Lets a failed EXPECT_EQ print both pairs in words.
std::ostream& operator<<(std::ostream& out, const Counts& c) { return out << c.wins << " won, " << c.losses << " lost"; }

// Gives an empty string when nothing could be read, and cuts a text at 255 bytes.
std::string Text(HWND window, int id) {
    char text[256] = "";
    GetDlgItemTextA(window, id, text, sizeof text);
    return text;
}

// "name|matches|wins|losses" of a rate list row.
Counts ListCounts(HWND dialog, int row) {
    // In "name|3|2|1" the wins start after the second bar and the losses after the third; atoll
    // stops by itself at the next bar, so the result is 2 and 1.
    std::string text = RowText(GetDlgItem(dialog, IDC_QIB_LIST), row, 4);
    size_t first = text.find('|'), second = text.find('|', first + 1), third = text.find('|', second + 1);
    if (third == std::string::npos) return {-1, -1};
    return {atoll(text.c_str() + second + 1), atoll(text.c_str() + third + 1)};
}

// "対戦数 n　勝 w　敗 l　..." of a trend window.
Counts TrendCounts(HWND trend) {
    std::string figures = Text(trend, IDC_TREND_FIGURES);
    size_t won = figures.find("勝 "), lost = figures.find("敗 ");
    if (won == std::string::npos || lost == std::string::npos) return {-1, -1};
    return {atoll(figures.c_str() + won + strlen("勝 ")), atoll(figures.c_str() + lost + strlen("敗 "))};
}

// Gives each test its own directory, settings file and open database of five matches. Windows that
// a test creates should go through Keep or Opened, so that TearDown can destroy them while the
// database is still open.
class DataWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        settings_.Use(dir_.File("lmv.ini"));
        path_ = dir_.File("first.db");
        // Over the whole file these rows make 3 won and 2 lost; for own character 0 alone they
        // make 2 won and 2 lost. The different totals show whether a window applies its filter.
        ASSERT_TRUE(WriteFixtureDatabase(path_, {Played(1000, kReimu, 2, kSakuya, 0), Played(2000, kReimu, 2, kSakuya, 1),
                                                 Played(3000, kReimu, 0, kSakuya, 2), Played(4000, kReimu, 1, kMarisa, 2),
                                                 Played(5000, kYoumu, 2, kReimu, 0)}));
        // The path has to be set before the open, which is given no path of its own.
        SetDatabasePath(path_.c_str(), TestStore());
        ASSERT_TRUE(OpenTrackrecord(TestStore()));
    }
    void TearDown() override {
        // Newest first, so an owned window goes before its owner. Destroying an owner also
        // destroys what it owns, and a test may have closed a window itself, hence the IsWindow
        // check.
        for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
            if (IsWindow(*it)) DestroyWindow(*it);
        }
        // The corrections made by the test are dropped before their database is closed.
        ClearJournal();
        CloseTrackrecord(TestStore());
    }
    // A null handle is returned but not kept, so the test's own assertion can report it.
    HWND Keep(HWND window) {
        if (window) windows_.push_back(window);
        return window;
    }
    // The one window the command opened, owned by the window.
    HWND Opened(HWND owner, WPARAM command) {
        // The windows owned before the command are noted so that the new one can be told from
        // them. SendMessageA returns only when the command has been handled, so the comparison can
        // follow at once.
        std::vector<HWND> before = OwnedWindows(owner, false);
        SendMessageA(owner, WM_SYSCOMMAND, command, 0);
        return Keep(NewOwnedWindow(owner, before, false));
    }
    // Reads path_ at each call, so once the switch of database has changed it, the same statements
    // count the new file.
    long long Scalar(const std::string& sql) { return ScalarElsewhere(path_, sql); }
    // The standard window's rule, written out: a matchup's sums below zero count as zero.
    Counts Clamped(const std::string& where, const std::string& groups) {
        // The clamping happens per group, before the groups are added up: two matchups with 2 and
        // -1 wins give 2, not 1. What forms a matchup is therefore decided by the groups argument.
        // The coalesce turns the null sum of an empty selection into 0.
        std::string inner = "SELECT sum(p1win/2) AS w, sum(p2win/2) AS l FROM trackrecord " + where + " GROUP BY " + groups;
        return {Scalar("SELECT coalesce(sum(max(w, 0)), 0) FROM (" + inner + ")"),
                Scalar("SELECT coalesce(sum(max(l, 0)), 0) FROM (" + inner + ")")};
    }
    // Adds the rows up without clamping, as the trend windows are expected to count. A row below
    // zero lowers the total here.
    Counts Rows(const std::string& where) {
        return {Scalar("SELECT coalesce(sum(p1win/2), 0) FROM trackrecord " + where),
                Scalar("SELECT coalesce(sum(p2win/2), 0) FROM trackrecord " + where)};
    }

    TempDir dir_;
    ShellStandIn shell_;
    std::string path_;
    testing_support::OwnWindowSettings settings_;
    std::vector<HWND> windows_;
};

// Sends the mouse messages to the tab control itself, because TCM_SETCURSEL would change the tab
// without notifying the dialog. The point is the middle of the tab in the control's client
// coordinates: a tab from 40 to 100 is clicked at 70.
void ClickTab(HWND dialog, int position) {
    HWND tabs = GetDlgItem(dialog, IDC_TABS);
    RECT r = {};
    TabCtrl_GetItemRect(tabs, position, &r);
    LPARAM point = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageA(tabs, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageA(tabs, WM_LBUTTONUP, 0, point);
}

// Only writes the match; telling the windows is left to the caller, through AnnounceDataChange.
void StoreMatch(int64_t ticks, int own, int ownWins, int opponent, int opponentWins) {
    MatchRecord record = {};
    record.timestamp = ticks;
    lstrcpyA(record.p1name, "me");
    lstrcpyA(record.p2name, "you");
    record.p1id = own;
    record.p1win = ownWins;
    record.p2id = opponent;
    record.p2win = opponentWins;
    BeginTransaction(TestStore());
    bool stored = InsertRecord(record, TestStore());
    // The transaction is ended before the assertion, which returns from this function on failure
    // and would otherwise leave it open. That return does not stop the calling test.
    EndTransaction(!stored, TestStore());
    ASSERT_TRUE(stored);
}

}  // namespace

// Opens five data windows with different filters plus a bare listener, then makes the changes one
// after another. After each one the listener must have had exactly one message with the right
// kinds, and every window must agree with SQL run on the file.
TEST_F(DataWindowsTest, EveryChangeReachesEveryDataWindowOnceAndEachShowsTheFilesCounts) {
    HWND standard = Keep(CreateDialogParamA(ProgramInstance(), MAKEINTRESOURCEA(IDD_STANDARD), nullptr, DefaultDlg, 0));
    HWND qib = Keep(CreateDialogParamA(ProgramInstance(), MAKEINTRESOURCEA(IDD_QIB_LIST), nullptr, QIBDlg, 0));
    ASSERT_TRUE(standard && qib);
    // Opened on the 全体 tab: every row.
    HWND standardTrend = Opened(standard, IDM_TREND);
    // Comes after the trend window is opened: that one is to keep counting all rows while the
    // standard window moves to a single character.
    ClickTab(standard, kReimuTab);
    // Allocated on the heap because the detail window is handed the pointer; the test does not
    // free it.
    RecordFilter* filter = static_cast<RecordFilter*>(HeapNew(sizeof(RecordFilter)));
    *filter = RecordFilter{&DefaultAllocator, nullptr, 0, 0};
    AddCondition(*filter, IdCondition(P1Id, kReimu));
    HWND detail = Keep(OpenDetailWindow(qib, filter));
    ASSERT_TRUE(detail);
    HWND detailTrend = Opened(detail, IDM_DETAIL_TREND);
    ASSERT_TRUE(standardTrend && detailTrend);
    // A window of no kind of its own, to see what and how often each window is told.
    MessageRecorder listener(0, HWND_MESSAGE);
    JoinDataWindows(listener.window());

    // Each entry pairs what a window displays with the statement that should give the same
    // figures. Both are functions, so they are evaluated anew after every change.
    const struct {
        const char* window;
        std::function<Counts()> shown;
        std::function<Counts()> counted;
    } windows[] = {
        {"standard window, 霊夢's tab",
         [&] { return Counts{atoll(Text(standard, IDC_TOTAL_WON).c_str()), atoll(Text(standard, IDC_TOTAL_LOST).c_str())}; },
         [&] { return Clamped("WHERE p1id = 0", "p2id"); }},
        {"Q-IB window, total row", [&] { return ListCounts(qib, 16); }, [&] { return Clamped("", "p1id, p2id"); }},
        {"detail window of 霊夢, 咲夜's row", [&] { return ListCounts(detail, kSakuya); },
         [&] { return Clamped("WHERE p1id = 0 AND p2id = 2", "p2id"); }},
        {"trend window of the standard window", [&] { return TrendCounts(standardTrend); }, [&] { return Rows(""); }},
        {"trend window of the detail window", [&] { return TrendCounts(detailTrend); },
         [&] { return Rows("WHERE p1id = 0"); }},
    };
    // Counts 1 won and 2 lost, all in one matchup, so that the switch is seen in the totals.
    std::string other = dir_.File("other.db");
    ASSERT_TRUE(WriteFixtureDatabase(other, {Played(100, kReimu, 0, kSakuya, 2), Played(200, kReimu, 2, kSakuya, 0),
                                             Played(300, kReimu, 0, kSakuya, 2)}));
    // Sent, not posted: the command has run by the time this returns.
    auto command = [](HWND window, WPARAM id) { SendMessageA(window, WM_SYSCOMMAND, id, 0); };
    // The order matters, as each entry builds on the state left by the one before. The correction
    // gives the first undo something to take back, and every redo restores what the next window's
    // undo needs. Since each window undoes the same correction, the entries also show that the
    // journal is shared between windows.
    const struct {
        const char* change;
        std::function<void()> make;
        WPARAM kinds;
    } changes[] = {
        // As match capture and the queue's retry announce a stored match.
        {"a match stored",
         [&] {
             StoreMatch(6000, kReimu, 2, kSakuya, 0);
             AnnounceDataChange(kRowsAdded);
         },
         kRowsAdded},
        {"a correction in the standard window",
         [&] { SendDlgItemMessageA(standard, kWonAgainstSakuya, WM_LBUTTONDBLCLK, 0, 0); }, kRowsRewritten},
        {"undo in the standard window", [&] { command(standard, IDM_UNDO); }, kRowsRewritten},
        {"redo in the standard window", [&] { command(standard, IDM_REDO); }, kRowsRewritten},
        {"undo in the Q-IB window", [&] { command(qib, IDM_QIB_UNDO); }, kRowsRewritten},
        {"redo in the Q-IB window", [&] { command(qib, IDM_QIB_REDO); }, kRowsRewritten},
        {"undo in the detail window", [&] { command(detail, IDM_DETAIL_UNDO); }, kRowsRewritten},
        {"redo in the detail window", [&] { command(detail, IDM_DETAIL_REDO); }, kRowsRewritten},
        {"a match and a correction before the windows hear of either",
         [&] {
             // Nothing is delivered between the announcement and the correction, so both must
             // arrive as one message carrying both kinds, not as two.
             StoreMatch(7000, kReimu, 0, kSakuya, 2);
             AnnounceDataChange(kRowsAdded);
             SendDlgItemMessageA(standard, kWonAgainstSakuya, WM_LBUTTONDBLCLK, 0, 0);
         },
         kRowsAdded | kRowsRewritten},
        {"a switch of database from the Q-IB window",
         [&] {
             ASSERT_TRUE(SwitchDatabase(qib, other.c_str(), TestStore()));
             // Changed only after the switch has succeeded; from here on the reference statements
             // read the new file.
             path_ = other;
         },
         kRowsRewritten},
        {"a match stored in the new file",
         [&] {
             StoreMatch(8000, kReimu, 2, kSakuya, 1);
             AnnounceDataChange(kRowsAdded);
         },
         kRowsAdded},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.change);
        // Taken from the file, not from a window, so that it is right even if a window lags
        // behind.
        Counts before = windows[1].counted();
        change.make();
        // Take delivers what was posted, as the shell's loop does.
        EXPECT_TRUE(SequenceIs(listener.Take(), {Expect(WMU_REFRESH).WParam(change.kinds)}));
        // Without this a command that did nothing could pass the comparisons below, since old
        // figures would match an unchanged file.
        EXPECT_FALSE(windows[1].counted() == before) << "every change here changes the total";
        // Compared only now, because the refresh messages are delivered by Take.
        for (const auto& window : windows) {
            EXPECT_EQ(window.shown(), window.counted()) << window.window;
        }
    }
    // The listener's window is destroyed when the test returns, so it has to leave the list first.
    LeaveDataWindows(listener.window());
}

// Uses three bare listeners to check the membership itself: leaving, joining twice, and being
// removed by another window while a change is being delivered.
TEST_F(DataWindowsTest, AWindowThatLeftOrThatAnotherClosedIsNotTold) {
    MessageRecorder first(0, HWND_MESSAGE), second(0, HWND_MESSAGE), third(0, HWND_MESSAGE);
    JoinDataWindows(first.window());
    JoinDataWindows(second.window());
    JoinDataWindows(third.window());
    JoinDataWindows(second.window());  // joining twice is joining once

    // Leaves before the change is announced, so no message may reach it. The second window must
    // get a single one although it joined twice.
    LeaveDataWindows(first.window());
    AnnounceDataChange(kRowsAdded);
    ShellStandIn::Deliver();
    EXPECT_TRUE(SequenceIs(first.Take(), {}));
    EXPECT_TRUE(SequenceIs(second.Take(), {Expect(WMU_REFRESH).WParam(kRowsAdded)}));
    EXPECT_TRUE(SequenceIs(third.Take(), {Expect(WMU_REFRESH).WParam(kRowsAdded)}));

    // The second window's refresh closes the third, as destroying an owner
    // takes its trend windows with it.
    second.SetState([&] {
        // Runs inside the second window's handling of the refresh, when the change has been
        // announced but the third window has not been told yet.
        LeaveDataWindows(third.window());
        return 0L;
    });
    // The outcome depends on the second window being told before the third, which joined after it.
    // A list that told everyone from a copy made beforehand would still reach the third window and
    // fail here.
    AnnounceDataChange(kRowsRewritten);
    ShellStandIn::Deliver();
    EXPECT_TRUE(SequenceIs(second.Take(), {Expect(WMU_REFRESH).WParam(kRowsRewritten)}));
    EXPECT_TRUE(SequenceIs(third.Take(), {}));

    // Nothing announced, nothing told.
    ShellStandIn::Deliver();
    EXPECT_TRUE(SequenceIs(second.Take(), {}));
    // The only one still joined: the first left by itself and the third was taken out by the
    // handler.
    LeaveDataWindows(second.window());
}
