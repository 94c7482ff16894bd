// The standard window driven as the user drives it: tabs, direction and
// period commands, corrections by double-click, undo and redo, tab dragging,
// profile switches, and the settings it reads and writes.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <regex>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/program_instance.h"
#include "base/settings_keys.h"
#include "base/texts.h"
#include "base/window_messages.h"
#include "res/resource.h"
#include "store/change_feed.h"
#include "store/local_time.h"
#include "store/matchup_cache.h"
#include "store/record_journal.h"
#include "store/trackrecord_db.h"
#include "tests/support/caption_log.h"
#include "tests/support/dialog_input.h"
#include "tests/support/fixture_database.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/wide_text.h"
#include "ui/qib/qib_dlg.h"
#include "ui/shortcuts/shortcuts.h"
#include "ui/standard/default_dlg.h"
#include "ui/standard/tests/standard_fixture.h"
#include "tests/support/test_store.h"

using testing_support::TestStore;
using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::WaitFor;

namespace {

// Character numbers as the records store them, which are not table rows: 咲夜 is 2 here but stands
// in slot 1. That is why the tests reach a row through SlotOf.
const int kReimu = 0, kMarisa = 1, kSakuya = 2, kYoumu = 5;

// Slots 0 to 14 are characters and slot 15 is the total. The rate is wins out of all matches, so
// 3/8 reads 27.27%, and a row without matches reads "--.--%".
struct RowExpectation {
    int slot;
    const char* row;  // won/lost/rate
};

struct RefreshCase {
    const char* name;
    bool ownDirection;
    int tabPosition;  // 0 全体, 1 霊夢 with the default arrangement
    const char* firstCaption;
    const char* totalCaption;
    // A case may list fewer than five rows. The rest are zero-initialised, and the test's loop
    // stops at the first null row.
    RowExpectation rows[5];
};

}  // namespace

class RefreshTableTest : public StandardWindowTest, public ::testing::WithParamInterface<RefreshCase> {};

// Writes three pairings and reads them in one direction on one tab. The first character given to
// AddMatches is the user's own, the second the opponent's, so the same matches land in different
// rows when the direction changes.
TEST_P(RefreshTableTest, ShowsTheCountsAndLabelsOfDirectionAndTab) {
    const RefreshCase& c = GetParam();
    // 霊夢 against 咲夜 2:1 and against 魔理沙 1:7; 妖夢 against 霊夢 1:31.
    AddMatches(kReimu, kSakuya, 2, 1);
    AddMatches(kReimu, kMarisa, 1, 7);
    AddMatches(kYoumu, kReimu, 1, 31);
    ASSERT_TRUE(Open());
    if (!c.ownDirection) SysCommand(IDM_DIR_OPPONENT);
    ClickTab(c.tabPosition);
    EXPECT_EQ(Text(IDC_FIRST_CAPTION), c.firstCaption);
    EXPECT_EQ(Text(IDC_TOTAL_CAPTION), c.totalCaption);
    for (const RowExpectation& row : c.rows) {
        if (!row.row) break;
        EXPECT_EQ(Row(row.slot), row.row) << "slot " << row.slot;
    }
    EXPECT_EQ(Title(), "Lumbreval Rev.1008 Test 勝手に改造Ver - Fixture");
}

// On 全体 in the own direction the 霊夢 row adds up her opponents, 2+1 wins and 1+7 losses, so 3/8,
// and the total adds 妖夢's 1/31 to make 4/39. In the opponent direction the 霊夢 row holds what was
// played against her, 1/31, while the total stays 4/39. The 霊夢 tab narrows either view to matches
// with or against her.
INSTANTIATE_TEST_SUITE_P(
    DirectionAndTab, RefreshTableTest,
    ::testing::Values(
        RefreshCase{"OwnAll", true, 0, "with 博麗霊夢", "合計",
                    {{SlotOf(kReimu), "3/8/27.27%"}, {SlotOf(kYoumu), "1/31/3.13%"},
                     {SlotOf(kSakuya), "0/0/--.--%"}, {15, "4/39/9.30%"}}},
        RefreshCase{"OwnReimu", true, 1, "vs 博麗霊夢", "小計",
                    {{SlotOf(kSakuya), "2/1/66.67%"}, {SlotOf(kMarisa), "1/7/12.50%"},
                     {SlotOf(kReimu), "0/0/--.--%"}, {SlotOf(kYoumu), "0/0/--.--%"}, {15, "3/8/27.27%"}}},
        RefreshCase{"OpponentAll", false, 0, "vs 博麗霊夢", "小計",
                    {{SlotOf(kSakuya), "2/1/66.67%"}, {SlotOf(kMarisa), "1/7/12.50%"},
                     {SlotOf(kReimu), "1/31/3.13%"}, {SlotOf(kYoumu), "0/0/--.--%"}, {15, "4/39/9.30%"}}},
        RefreshCase{"OpponentReimu", false, 1, "with 博麗霊夢", "合計",
                    {{SlotOf(kYoumu), "1/31/3.13%"}, {SlotOf(kReimu), "0/0/--.--%"},
                     {SlotOf(kSakuya), "0/0/--.--%"}, {15, "1/31/3.13%"}}}),
    [](const ::testing::TestParamInfo<RefreshCase>& info) { return std::string(info.param.name); });

TEST_F(StandardWindowTest, EmptyDatabaseShowsZerosAndNoRates) {
    ASSERT_TRUE(Open(IDD_QSR));
    for (int slot = 0; slot < 16; ++slot) EXPECT_EQ(Row(slot), "0/0/--.--%") << slot;
    EXPECT_EQ(Text(IDC_FIRST_CAPTION), "with 博麗霊夢");
    // A slot has two cells, won and then lost, so +7 is the lost count of slot 3.
    EXPECT_TRUE(GetWindowLongA(GetDlgItem(dialog_, IDC_FIRST_CELL + 7), GWL_STYLE) & ES_READONLY);
}

// The last-N periods do not cut the table as a whole: LAST30 still expects 43 matches. 霊夢's newest
// 30 are her 20 wins and 10 of the 40 losses; with 10 wins of 咲夜, yesterday's win and today's two
// losses that makes 31/12. LAST50 reaches 30 of the old losses, so 31/32, and LAST100 takes in all
// 60 of her matches.
TEST_F(StandardWindowTest, EachPeriodCountsItsOwnMatches) {
    // 霊夢: 40 old losses, then 20 newer wins; 咲夜 10 old wins; one win of
    // レミリア yesterday and two losses of 八雲紫 today.
    AddMatches(kReimu, kMarisa, 0, 40);
    AddMatches(kReimu, kMarisa, 20, 0);
    AddMatches(kSakuya, 4, 10, 0);
    int64_t now = CurrentLocalTicks();
    AddMatch(now - TicksPerDay, 6, 7, 2, 0);
    AddMatch(now, 8, 9, 0, 2);
    AddMatch(now + 10000, 8, 9, 1, 2);
    ASSERT_TRUE(Open());
    struct {
        WPARAM command;
        const char* total;
    } steps[] = {
        {IDM_PERIOD_ALL, "31/42/42.47%"},   {IDM_PERIOD_LAST30, "31/12/72.09%"},
        {IDM_PERIOD_LAST50, "31/32/49.21%"}, {IDM_PERIOD_LAST100, "31/42/42.47%"},
        {IDM_PERIOD_TODAY, "0/2/0.00%"},     {IDM_PERIOD_YESTERDAY, "1/0/100.00%"},
        {IDM_PERIOD_ALL, "31/42/42.47%"},
    };
    // The window opens with every match counted, so the first total holds before a command is
    // given. The last step returns to that period after the narrower ones and expects the same
    // total.
    EXPECT_EQ(Row(15), steps[0].total);
    for (const auto& step : steps) {
        SysCommand(step.command);
        EXPECT_EQ(Row(15), step.total) << "command " << step.command;
    }
}

// The direction chosen again keeps the window as it is; the period chosen
// again is the user asking for the counts, so it reads them again (a row
// written by another program since shows).
TEST_F(StandardWindowTest, ChoosingTheCurrentDirectionAgainKeepsTheCountsButTheCurrentPeriodRequeries) {
    ASSERT_TRUE(Open());
    AddMatches(kReimu, kSakuya, 1, 0);
    SysCommand(IDM_DIR_OWN);
    EXPECT_EQ(Row(15), "0/0/--.--%");
    SysCommand(IDM_PERIOD_ALL);
    EXPECT_EQ(Row(15), "1/0/100.00%");
    EXPECT_TRUE(GetMenuState(GetSystemMenu(dialog_, FALSE), IDM_PERIOD_ALL, MF_BYCOMMAND) & MF_CHECKED);
}

namespace {

// What the window's controls receive while it refreshes: which texts are set
// and which controls paint (for themselves, or into the window's DC when
// it draws its text cells together), in order.
struct ControlEvent {
    UINT message;
    int id;
};
// Global because a window procedure has no argument that could carry a test's own list. It keeps
// what earlier recordings put there, so clear it before the action to be observed.
std::vector<ControlEvent> ControlEvents;
const char kRecordedProcProperty[] = "lmbvTestProc";

// Stands in front of a control's own procedure, which it finds in the control's property, and
// notes a message before passing it on, so the list is in order of arrival. It must not be
// installed on a control without that property, for it would have no procedure to call.
LRESULT CALLBACK RecordingProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC previous = reinterpret_cast<WNDPROC>(GetPropA(control, kRecordedProcProperty));
    if (message == WM_SETTEXT || message == WM_PAINT || message == WM_PRINTCLIENT) {
        ControlEvents.push_back({message, GetDlgCtrlID(control)});
    }
    return CallWindowProcW(previous, control, message, wParam, lParam);
}

// Recorded through the wide functions: an ANSI procedure in between would
// pass every text through the system's code page.
BOOL CALLBACK RecordControl(HWND control, LPARAM) {
    // The property comes first: once the procedure is swapped, the next message already looks it
    // up.
    SetPropA(control, kRecordedProcProperty, reinterpret_cast<HANDLE>(GetWindowLongPtrW(control, GWLP_WNDPROC)));
    SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordingProc));
    return TRUE;
}

BOOL CALLBACK ForgetControl(HWND control, LPARAM) {
    // The reverse order of RecordControl: the old procedure is back in place before the property
    // that RecordingProc depends on goes away.
    SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GetPropA(control, kRecordedProcProperty)));
    RemovePropA(control, kRecordedProcProperty);
    return TRUE;
}

BOOL CALLBACK ReadControlText(HWND control, LPARAM texts) {
    (*reinterpret_cast<std::map<int, std::string>*>(texts))[GetDlgCtrlID(control)] = ShownSjis(control);
    return TRUE;
}

// The map is keyed by control id, so of several controls with the same id the last one enumerated
// leaves its text.
std::map<int, std::string> ControlTexts(HWND dialog) {
    std::map<int, std::string> texts;
    EnumChildWindows(dialog, ReadControlText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

// Empties the thread's queue without waiting for more, pending paints included, so that they are
// not taken for the work of a later refresh.
void DeliverPending() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

enum class Change { Nothing, OneMatch, OtherDirection };

struct BatchCase {
    const char* name;
    Change change;
    bool anyChange;
};

}  // namespace

class TextBatchTest : public StandardWindowTest, public ::testing::WithParamInterface<BatchCase> {
protected:
    // Nothing and OneMatch send the same refresh message and differ in whether a row was written
    // before it. OtherDirection writes no row; its texts change because the same matches are read
    // from the other side.
    void Make(Change change) {
        switch (change) {
        case Change::Nothing:
            SendMessageA(dialog_, WMU_REFRESH, 0, 0);
            break;
        case Change::OneMatch:
            AddMatches(kReimu, kSakuya, 1, 0);
            SendMessageA(dialog_, WMU_REFRESH, 0, 0);
            break;
        case Change::OtherDirection:
            SysCommand(IDM_DIR_OPPONENT);
            break;
        }
    }
};

// A refresh sets the text of exactly the controls whose text changes, each
// once, and the changed ones paint once, after the last text is set: a
// refresh that changes nothing neither writes nor paints.
TEST_P(TextBatchTest, ARefreshWritesAndPaintsOnlyTheControlsWhoseTextChanged) {
    AddMatches(kReimu, kMarisa, 3, 2);
    ASSERT_TRUE(Open());
    // A hidden window is not painted, so it has to be shown. Its first paints are then completed
    // before the recording starts, or they would count as paints of the refresh.
    ShowWindow(dialog_, SW_SHOWNOACTIVATE);
    UpdateWindow(dialog_);
    DeliverPending();
    std::map<int, std::string> before = ControlTexts(dialog_);
    EnumChildWindows(dialog_, RecordControl, 0);
    ControlEvents.clear();
    Make(GetParam().change);
    // Copied as soon as Make returns, with no queue emptied in between. A paint that the refresh
    // left pending would be missing from this list and fail the comparison with the changed
    // controls.
    std::vector<ControlEvent> seen = ControlEvents;
    EnumChildWindows(dialog_, ForgetControl, 0);
    std::map<int, std::string> after = ControlTexts(dialog_);

    // Compares the texts from before and after, independently of the recorded messages, so the
    // expectation does not rest on what the window claims to have written.
    std::set<int> changed;
    for (const auto& entry : after) {
        if (before[entry.first] != entry.second) changed.insert(entry.first);
    }
    EXPECT_EQ(!changed.empty(), GetParam().anyChange);
    std::vector<int> written, painted;
    size_t lastWrite = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        if (seen[i].message == WM_SETTEXT) {
            written.push_back(seen[i].id);
            lastWrite = i;
        }
    }
    // A second pass, because whether a paint came too early can be judged only when the position
    // of the last text is known.
    for (size_t i = 0; i < seen.size(); ++i) {
        if (seen[i].message == WM_PAINT || seen[i].message == WM_PRINTCLIENT) {
            painted.push_back(seen[i].id);
            EXPECT_GT(i, lastWrite) << "control " << seen[i].id << " painted before the last text was set";
        }
    }
    std::sort(painted.begin(), painted.end());
    std::vector<int> writtenSorted = written;
    std::sort(writtenSorted.begin(), writtenSorted.end());
    // The set holds a changed control once while the vectors keep repeats, so a control written or
    // painted twice fails here just as an unchanged one that was touched.
    EXPECT_EQ(writtenSorted, std::vector<int>(changed.begin(), changed.end()));
    EXPECT_EQ(painted, std::vector<int>(changed.begin(), changed.end()));
}

INSTANTIATE_TEST_SUITE_P(Changes, TextBatchTest,
                         ::testing::Values(BatchCase{"NothingNew", Change::Nothing, false},
                                           BatchCase{"OneMatch", Change::OneMatch, true},
                                           BatchCase{"OtherDirection", Change::OtherDirection, true}),
                         [](const ::testing::TestParamInfo<BatchCase>& info) { return std::string(info.param.name); });

namespace {

bool Marked(const std::wstring& caption) { return caption.find(WideText(kTextCounting)) != std::wstring::npos; }

}  // namespace

// A refresh that builds the counts again from the whole table marks the
// caption before it reads, over the previous counts, and the new counts come
// with the plain title again; a refresh that takes in a few new rows never
// shows the mark.
TEST_F(StandardWindowTest, ABuildFromTheWholeTableMarksTheCaptionUntilTheNewCountsAreShown) {
    // The cases run one after another on the same window and table. The wins of 霊夢 go from 3 to 4,
    // then 5004, then 5005. The last case shows that after a full build a single row is again
    // taken in without the mark.
    const struct {
        const char* what;
        int rows;
        bool marked;
    } cases[] = {
        {"one match of this program", 1, false},
        {"more matches of this program than the change log keeps", 5000, true},
        {"another match after that", 1, false},
    };
    AddMatches(kReimu, kMarisa, 3, 2);
    ASSERT_TRUE(Open());
    ShowWindow(dialog_, SW_SHOWNOACTIVATE);
    std::string title = Title();
    int won = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows of a case go into one transaction, so the refresh meets them together. The
        // false given to EndTransaction keeps them, as the wins expected below show.
        ASSERT_TRUE(BeginTransaction(TestStore()));
        for (int i = 0; i < c.rows; ++i) {
            ASSERT_TRUE(InsertRecord(testing_support::MakeRecord(nextTimestamp_ += 10000, "me", kReimu, 2, "you",
                                                                 kMarisa, 0), TestStore()));
        }
        EndTransaction(false, TestStore());
        won += c.rows;
        std::vector<std::wstring> captions;
        {
            testing_support::CaptionLog log(dialog_);
            SendMessageA(dialog_, WMU_REFRESH, 0, 0);
            captions = log.captions();
        }
        EXPECT_EQ(std::any_of(captions.begin(), captions.end(), Marked), c.marked);
        // The mark has to be the first caption set, before anything else is written there. The
        // plain title checked next then shows that it was removed again.
        if (c.marked) EXPECT_TRUE(!captions.empty() && Marked(captions.front()));
        EXPECT_EQ(Title(), title);
        // The part of the row before the first slash is the won count, for example 5004 of
        // "5004/2/...".
        EXPECT_EQ(Row(SlotOf(kReimu)).substr(0, Row(SlotOf(kReimu)).find('/')), std::to_string(won));
    }
}

// On a large table the counts are built a slice at a time (here: slices of
// 16 rows, one slice read at once) after the file is opened: each refresh
// meanwhile keeps the counts the window shows, with the mark in the caption;
// once the build is done the new counts come with the plain title.
TEST_F(StandardWindowTest, WhileTheCountsAreBuiltInSlicesTheWindowKeepsItsCountsWithTheMark) {
    AddMatches(kReimu, kMarisa, 300, 200);
    ASSERT_TRUE(Open());
    ShowWindow(dialog_, SW_SHOWNOACTIVATE);
    std::string title = Title();
    std::string before = Row(SlotOf(kReimu));
    ASSERT_EQ(before.substr(0, before.find('/')), "300");
    AddMatches(kReimu, kMarisa, 7, 0);
    // The small sizes are set before the file is opened again, since the build starts from there.
    // The table has 300+200+7 rows, so slices of 16 need about 32 rounds, well over the 3 that the
    // test asks for.
    SetDerivedBuildSizes(16, 1);
    SetOldRowCheckSizes(16, 1);
    ASSERT_TRUE(OpenTrackrecord(TestStore()));
    int refreshes = 0;
    // A round is one refresh and then one slice built by hand, so every refresh but the last meets
    // an unfinished build. The old count of 300 must stay through all of them, although the 7 new
    // wins are already in the table. The limit of 1000 ends the loop if the build does not.
    for (; refreshes < 1000; ++refreshes) {
        SendMessageA(dialog_, WMU_REFRESH, 0, 0);
        if (!CountsStillBuilding()) break;
        EXPECT_EQ(Row(SlotOf(kReimu)), before);
        EXPECT_TRUE(Marked(testing_support::WideWindowText(dialog_))) << ShownSjis(dialog_);
        ASSERT_NE(BuildDerivedSlice(), DerivedBuildLater);
    }
    // Without this check a build completed at the first refresh would pass, with the body of the
    // loop never run.
    EXPECT_GT(refreshes, 3) << "the counts were not built in slices";
    EXPECT_EQ(Title(), title);
    std::string after = Row(SlotOf(kReimu));
    EXPECT_EQ(after.substr(0, after.find('/')), "307");
    // A window made while the counts build shows the program's title with the mark.
    Close();
    // Opening the file again starts the build anew, and no slice is built before the window is
    // created, so the window opens on unfinished counts. Its caption must begin with the usual
    // title and carry the mark as well.
    ASSERT_TRUE(OpenTrackrecord(TestStore()));
    ASSERT_TRUE(Open());
    EXPECT_TRUE(CountsStillBuilding());
    std::wstring caption = testing_support::WideWindowText(dialog_);
    EXPECT_TRUE(Marked(caption));
    EXPECT_EQ(SjisOfWide(caption.c_str()).substr(0, title.size()), title);
    // The sizes belong to no window or store, so they would outlast this test if they were not
    // changed back here.
    SetOldRowCheckSizes(0, 0);
    SetDerivedBuildSizes(0, 0);
}

namespace {

struct StoredCorrection {
    int p1id, p1win, p2id, p2win;
    std::string names;
};

// The names joined by '|', or NULL when either is NULL, as SQL's || joins them.
StoredCorrection NewestRow(const std::string& path) {
    std::vector<testing_support::StoredRow> rows = testing_support::ReadRowsElsewhere(path);
    // An empty table gives -1 in the numbers, which none of the cases expects, so a missing row
    // cannot pass for a stored one.
    if (rows.empty()) return {-1, -1, -1, -1, ""};
    const testing_support::StoredRow& r = rows.back();
    bool anyNull = r.p1type == "null" || r.p2type == "null";
    return {r.p1id, r.p1win, r.p2id, r.p2win, anyNull ? "NULL" : r.p1name + "|" + r.p2name};
}

struct CorrectionCase {
    const char* name;
    bool ownDirection;
    int cell;
    UINT button;
    StoredCorrection stored;
    const char* before;
    const char* after;
};

}  // namespace

// One double-click on one cell, followed through the table, the shown count, undo and redo.
class CorrectionTest : public StandardWindowTest, public ::testing::WithParamInterface<CorrectionCase> {};

// With the 霊夢 tab, cell 2002/2003 is the row of 十六夜咲夜 (slot 1).
TEST_P(CorrectionTest, DoubleClickStoresOneCorrectionAndShowsIt) {
    const CorrectionCase& c = GetParam();
    AddMatches(kReimu, kSakuya, 3, 3);
    ASSERT_TRUE(Open());
    if (!c.ownDirection) SysCommand(IDM_DIR_OPPONENT);
    ClickTab(1);
    EXPECT_EQ(Text(c.cell), c.before);
    int rows = RowCount();
    SendDlgItemMessageA(dialog_, c.cell, c.button, 0, MAKELPARAM(3, 3));
    testing_support::ShellStandIn::Deliver();
    EXPECT_EQ(RowCount(), rows + 1);
    StoredCorrection got = NewestRow(db_);
    EXPECT_EQ(got.p1id, c.stored.p1id);
    EXPECT_EQ(got.p2id, c.stored.p2id);
    EXPECT_EQ(got.p1win, c.stored.p1win);
    EXPECT_EQ(got.p2win, c.stored.p2win);
    // Both names are stored as empty strings. Had either been NULL, NewestRow would have returned
    // "NULL" without the bar.
    EXPECT_EQ(got.names, "|");
    EXPECT_EQ(Text(c.cell), c.after);

    SysCommand(IDM_UNDO);
    EXPECT_EQ(Text(c.cell), c.before);
    // Undo takes the row out of the table instead of adding an opposite one, and redo puts it
    // back. With the 6 matches written above, the table goes from 6 rows to 7, to 6 and to 7
    // again.
    EXPECT_EQ(RowCount(), rows);
    SysCommand(IDM_REDO);
    EXPECT_EQ(Text(c.cell), c.after);
    EXPECT_EQ(RowCount(), rows + 1);
}

// The left button adds a match to the cell and the right one takes a match away, stored as 2 or -2
// rounds for the side that the column counts. On the 霊夢 tab the opponent direction swaps the
// roles, so 咲夜 becomes p1 and 霊夢 p2. There no match has been played that way round, and taking a
// loss from 0 stores the -2 but still shows 0.
INSTANTIATE_TEST_SUITE_P(
    BothDirections, CorrectionTest,
    ::testing::Values(CorrectionCase{"OwnWon", true, 2002, WM_LBUTTONDBLCLK, {0, 2, 2, 0, ""}, "3", "4"},
                      CorrectionCase{"OwnLostTakenAway", true, 2003, WM_RBUTTONDBLCLK, {0, 0, 2, -2, ""}, "3", "2"},
                      CorrectionCase{"OpponentWon", false, 2002, WM_LBUTTONDBLCLK, {2, 2, 0, 0, ""}, "0", "1"},
                      CorrectionCase{"OpponentLostBelowZero", false, 2003, WM_RBUTTONDBLCLK, {2, 0, 0, -2, ""}, "0",
                                     "0"}),
    [](const ::testing::TestParamInfo<CorrectionCase>& info) { return std::string(info.param.name); });

TEST_F(StandardWindowTest, AllTabAndTotalCellsTakeNoCorrection) {
    AddMatches(kReimu, kSakuya, 1, 1);
    ASSERT_TRUE(Open());
    int rows = RowCount();
    // The window opens on 全体, where a cell adds up several characters and so names no single
    // pairing that could be corrected.
    SendDlgItemMessageA(dialog_, 2000, WM_LBUTTONDBLCLK, 0, 0);
    // The 霊夢 tab does accept corrections, so from here a refusal can come only from the total
    // cells.
    ClickTab(1);
    SendDlgItemMessageA(dialog_, IDC_TOTAL_WON, WM_LBUTTONDBLCLK, 0, 0);
    SendDlgItemMessageA(dialog_, IDC_TOTAL_LOST, WM_RBUTTONDBLCLK, 0, 0);
    EXPECT_EQ(RowCount(), rows);
    EXPECT_FALSE(CanUndo());
}

TEST_F(StandardWindowTest, CaptionRightClickEnablesUndoAndRedoByTheJournal) {
    ASSERT_TRUE(Open());
    HMENU menu = GetSystemMenu(dialog_, FALSE);
    auto grayed = [&](UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
    // The dialog procedure is called directly, so the default handling of a press on the caption,
    // which would go on to the menu, does not take part.
    DefaultDlg(dialog_, WM_NCRBUTTONDOWN, HTCAPTION, 0);
    EXPECT_TRUE(grayed(IDM_UNDO));
    EXPECT_TRUE(grayed(IDM_REDO));
    ClickTab(1);
    SendDlgItemMessageA(dialog_, 2004, WM_LBUTTONDBLCLK, 0, 0);
    DefaultDlg(dialog_, WM_NCRBUTTONDOWN, HTCAPTION, 0);
    EXPECT_FALSE(grayed(IDM_UNDO));
    EXPECT_TRUE(grayed(IDM_REDO));
    SysCommand(IDM_UNDO);
    DefaultDlg(dialog_, WM_NCRBUTTONDOWN, HTCAPTION, 0);
    EXPECT_TRUE(grayed(IDM_UNDO));
    EXPECT_FALSE(grayed(IDM_REDO));
    // Only a right click on the caption changes the state.
    SysCommand(IDM_REDO);
    // The redo has made an undo possible again, but the item keeps the gray of the last caption
    // click, because a click in the client area does not consult the journal.
    DefaultDlg(dialog_, WM_NCRBUTTONDOWN, HTCLIENT, 0);
    EXPECT_TRUE(grayed(IDM_UNDO));
}

TEST_F(StandardWindowTest, SystemMenuCarriesTheWindowCommandsAboveTheStandardItems) {
    ASSERT_TRUE(Open());
    HMENU menu = GetSystemMenu(dialog_, FALSE);
    const struct {
        // Entries with id 0 are separators, for which GetMenuItemID gives 0 and the text is empty.
        // The order matters, since items are compared by position.
        UINT id;
        const char* text;
    } items[] = {{IDM_OPEN_PROFILE, "プロファイルを読み込む"}, {0, ""}, {IDM_UNDO, "元に戻す"},
                 {IDM_REDO, "やり直し"}, {0, ""}, {IDM_DIR_OWN, "自分別戦績"}, {IDM_DIR_OPPONENT, "相手別戦績"},
                 {0, ""}, {IDM_PERIOD_ALL, "全ての対戦"}, {IDM_PERIOD_LAST30, "過去３０回の対戦"},
                 {IDM_PERIOD_LAST50, "過去５０回の対戦"}, {IDM_PERIOD_LAST100, "過去１００回の対戦"},
                 {IDM_PERIOD_TODAY, "今日の対戦"}, {IDM_PERIOD_YESTERDAY, "昨日の対戦"},
                 {IDM_PERIOD_CUSTOM, "カスタム対戦"}, {IDM_TREND, "勝率推移グラフ"}, {0, ""}, {IDM_OPPONENT_TABLE, "相手プロファイル表"},
                 {IDM_HISTORY, "過去対戦履歴表"}, {0, ""}, {IDM_EXPORT_HTML, "表をHTMLにして書き出す"}, {0, ""},
                 {IDM_COPY_IMAGE, "画像をコピー"}, {IDM_SAVE_IMAGE, "画像を保存…"}, {0, ""}};
    int position = 0;
    for (const auto& item : items) {
        wchar_t text[64] = L"";
        GetMenuStringW(menu, position, text, 64, MF_BYPOSITION);
        EXPECT_EQ(GetMenuItemID(menu, position), item.id == 0 ? 0u : item.id) << position;
        EXPECT_EQ(SjisOfWide(text), item.text) << position;
        ++position;
    }
    // The 25 entries above fill positions 0 to 24, so the first standard item has to follow at 25.
    EXPECT_EQ(GetMenuItemID(menu, position), static_cast<UINT>(SC_RESTORE) & 0xFFFF) << "standard items follow";
    auto checked = [&](UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0; };
    EXPECT_TRUE(checked(IDM_DIR_OWN));
    EXPECT_FALSE(checked(IDM_DIR_OPPONENT));
    EXPECT_TRUE(checked(IDM_PERIOD_ALL));
    SysCommand(IDM_PERIOD_TODAY);
    SysCommand(IDM_DIR_OPPONENT);
    // The loop relies on the period commands having consecutive ids from IDM_PERIOD_ALL to
    // IDM_PERIOD_CUSTOM. A period chosen has to take the check from the one before.
    for (UINT id = IDM_PERIOD_ALL; id <= IDM_PERIOD_CUSTOM; ++id) EXPECT_EQ(checked(id), id == IDM_PERIOD_TODAY) << id;
    EXPECT_FALSE(checked(IDM_DIR_OWN));
    EXPECT_TRUE(checked(IDM_DIR_OPPONENT));
}

TEST_F(StandardWindowTest, CloseOnlyHides) {
    ASSERT_TRUE(Open());
    ShowWindow(dialog_, SW_SHOW);
    SendMessageA(dialog_, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(dialog_));
    EXPECT_FALSE(IsWindowVisible(dialog_));
    // IDCANCEL is what Esc sends to a dialog; like the close command it must leave the window in
    // existence.
    SendMessageA(dialog_, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(IsWindow(dialog_));
}

namespace {

// The item's rectangle is in the tab control's client coordinates, the same that mouse messages
// carry, so the result can be sent as their lParam.
LPARAM TabCentre(HWND tabs, int position) {
    RECT r = {};
    TabCtrl_GetItemRect(tabs, position, &r);
    return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

}  // namespace

// No button press is sent: the first move with just the left button down starts the drag, selects
// the tab and takes the capture. 魔理沙 then goes from position 2 to 1 and to 0, which pushes 全体 and
// 霊夢 one place to the right.
TEST_F(StandardWindowTest, DraggedTabMovesAndTheArrangementIsWrittenAtDestruction) {
    AddMatches(kMarisa, kReimu, 1, 0);
    ASSERT_TRUE(Open());
    HWND tabs = GetDlgItem(dialog_, IDC_TABS);
    // Shift or Ctrl with the button neither starts a drag nor selects.
    SendMessageA(tabs, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, TabCentre(tabs, 2));
    SendMessageA(tabs, WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, TabCentre(tabs, 2));
    EXPECT_EQ(TabCtrl_GetCurSel(tabs), 0);

    SendMessageA(tabs, WM_MOUSEMOVE, MK_LBUTTON, TabCentre(tabs, 2));
    EXPECT_EQ(TabCtrl_GetCurSel(tabs), 2);
    EXPECT_EQ(GetCapture(), tabs);
    EXPECT_EQ(Row(SlotOf(kReimu)), "1/0/100.00%") << "the dragged tab is selected at once";
    SendMessageA(tabs, WM_MOUSEMOVE, MK_LBUTTON, TabCentre(tabs, 1));
    SendMessageA(tabs, WM_MOUSEMOVE, MK_LBUTTON, TabCentre(tabs, 0));
    // This point lies far below the tabs, so the hit test finds none. The cursor changes but the
    // tab keeps its last place, and releasing the button there ends the drag without moving it
    // back.
    SendMessageA(tabs, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(2, 2000));
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_NO));
    SendMessageA(tabs, WM_LBUTTONUP, 0, MAKELPARAM(2, 2000));
    EXPECT_NE(GetCapture(), tabs);
    EXPECT_EQ(TabText(0), "魔理沙");
    EXPECT_EQ(TabText(1), "全体");
    EXPECT_EQ(TabText(2), "霊夢");
    // The window still shows the dragged tab's character.
    EXPECT_EQ(Row(SlotOf(kReimu)), "1/0/100.00%");
    Close();
    // A key is a position and its value the number of the tab there, 0 for 全体 and otherwise the
    // character number plus one. Position 0 therefore holds 2 for 魔理沙, followed by 0 and 1, and
    // the untouched tabs keep their own numbers.
    const char* expected[16] = {"2", "0", "1", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"};
    for (int n = 0; n < 16; ++n) {
        EXPECT_EQ(ReadSetting(INI_TAB_ARRANGEMENT, std::to_string(n).c_str()), expected[n]) << n;
    }
}

TEST_F(StandardWindowTest, SavedArrangementIsClampedAndAFirstCharacterTabWorksAtOnce) {
    // Values outside 0 to 15 are brought to the nearer end: -4 becomes 0, 全体, and 99 becomes 15,
    // 天子. A number saved twice is kept twice, so 咲夜 appears at positions 0 and 3. Position 4 has
    // nothing saved and shows its default tab.
    WriteSetting(INI_TAB_ARRANGEMENT, "0", "3");
    WriteSetting(INI_TAB_ARRANGEMENT, "1", "-4");
    WriteSetting(INI_TAB_ARRANGEMENT, "2", "99");
    WriteSetting(INI_TAB_ARRANGEMENT, "3", "3");
    AddMatches(kSakuya, kReimu, 2, 0);
    ASSERT_TRUE(Open());
    EXPECT_EQ(TabText(0), "咲夜");
    EXPECT_EQ(TabText(1), "全体");
    EXPECT_EQ(TabText(2), "天子");
    EXPECT_EQ(TabText(3), "咲夜");
    EXPECT_EQ(TabText(4), "アリス");
    // No tab has been clicked, so the caption and the counts must already follow the character tab
    // in first place, and a correction must find its pairing there too.
    EXPECT_EQ(Text(IDC_FIRST_CAPTION), "vs 博麗霊夢");
    EXPECT_EQ(Row(SlotOf(kReimu)), "2/0/100.00%");
    SendDlgItemMessageA(dialog_, IDC_FIRST_CELL + 2 * SlotOf(kReimu), WM_LBUTTONDBLCLK, 0, 0);
    testing_support::ShellStandIn::Deliver();
    EXPECT_EQ(Row(SlotOf(kReimu)), "3/0/100.00%");
    Close();
    // Closing writes the arrangement as it was shown, so the limited values replace the ones read.
    EXPECT_EQ(ReadSetting(INI_TAB_ARRANGEMENT, "1"), "0");
    EXPECT_EQ(ReadSetting(INI_TAB_ARRANGEMENT, "2"), "15");
}

TEST_F(StandardWindowTest, PositionIsUsedOnlyWhenBothEdgesAreSaved) {
    ASSERT_TRUE(Open());
    RECT centred;
    GetWindowRect(dialog_, &centred);
    Close();
    // Closing has just saved both edges, so Y has to be taken out again to leave X on its own. The
    // window must then ignore the 37 and open where it did without saved values.
    WriteSetting(INI_DEFAULT_DISPLAY, INI_X, "37");
    WriteSetting(INI_DEFAULT_DISPLAY, INI_Y, NULL);
    ASSERT_TRUE(Open());
    RECT r;
    GetWindowRect(dialog_, &r);
    EXPECT_EQ(r.left, centred.left);
    EXPECT_EQ(r.top, centred.top);
    Close();
    // The edge where the window really stood replaces the unused 37.
    EXPECT_EQ(ReadSetting(INI_DEFAULT_DISPLAY, INI_X), std::to_string(centred.left));
    WriteSetting(INI_DEFAULT_DISPLAY, INI_X, "37");
    WriteSetting(INI_DEFAULT_DISPLAY, INI_Y, "41");
    ASSERT_TRUE(Open(IDD_QSR));
    GetWindowRect(dialog_, &r);
    EXPECT_EQ(r.left, 37);
    EXPECT_EQ(r.top, 41);
}

TEST_F(StandardWindowTest, DirectionComesFromDirLeft) {
    // 0 selects the opponent direction. The 霊夢 row of the first tab therefore holds what was
    // played against her, which is 妖夢's one win.
    WriteSetting(INI_DEFAULT_TRACKRECORD, INI_DIRLEFT, "0");
    AddMatches(kYoumu, kReimu, 1, 0);
    ASSERT_TRUE(Open());
    EXPECT_EQ(Text(IDC_FIRST_CAPTION), "vs 博麗霊夢");
    EXPECT_EQ(Row(SlotOf(kReimu)), "1/0/100.00%");
}

TEST_F(StandardWindowTest, ShortcutCommandLoadsItsProfileAndAFailureKeepsTheCurrentOne) {
    ShortcutEntry entries[2] = {};
    lstrcpyA(entries[0].path, dir_.File("Other.db").c_str());
    entries[0].key = VK_F5;
    // The folder does not exist, so this file cannot be created, whereas Other.db is missing too
    // but is made when it is chosen.
    lstrcpyA(entries[1].path, dir_.File("no such folder\\Broken.db").c_str());
    entries[1].key = VK_F6;
    ASSERT_TRUE(RebuildShortcuts(entries, 2));
    AddMatches(kReimu, kSakuya, 1, 0);
    ASSERT_TRUE(Open());
    ClickTab(1);
    // Puts a correction in the journal, so that the check after the switch has something to lose.
    SendDlgItemMessageA(dialog_, 2002, WM_LBUTTONDBLCLK, 0, 0);
    ASSERT_TRUE(CanUndo());

    SendMessageA(dialog_, WM_COMMAND, kFirstShortcutCommand + 0, 0);
    testing_support::ShellStandIn::Deliver();
    EXPECT_EQ(Title(), "Lumbreval Rev.1008 Test 勝手に改造Ver - Other");
    EXPECT_TRUE(FileExists(dir_.File("Other.db")));
    EXPECT_FALSE(CanUndo()) << "the journal belongs to the previous file";
    EXPECT_EQ(Row(15), "0/0/--.--%");

    testing_support::SeenMessageBox seen;
    testing_support::ModalDriver driver(dialog_);
    // The failure opens a message box that holds up the command until it is answered, so the
    // command runs in one function and the answer comes from the other.
    driver.Run([&] { SendMessageA(dialog_, WM_COMMAND, kFirstShortcutCommand + 1, 0); },
               [&] {
                   seen = driver.TakeMessageBox(20000);
                   return seen.shown;
               });
    EXPECT_NE(seen.text.find("プロファイルのマッピングに失敗しました。"), std::string::npos);
    EXPECT_EQ(Title(), "Lumbreval Rev.1008 Test 勝手に改造Ver - Other");
    EXPECT_STREQ(GetDatabasePath(TestStore()), dir_.File("Other.db").c_str());
    // An index without an entry is ignored.
    SendMessageA(dialog_, WM_COMMAND, kFirstShortcutCommand + 2, 0);
    EXPECT_STREQ(GetDatabasePath(TestStore()), dir_.File("Other.db").c_str());
    // The shortcut table is not part of the window, so it is emptied here and later tests do not
    // find these two entries.
    RebuildShortcuts(nullptr, 0);
}

TEST_F(StandardWindowTest, HtmlExportWritesTheShownMatrixToTheChosenFile) {
    AddMatches(kReimu, kSakuya, 2, 1);
    ASSERT_TRUE(Open());
    std::string target = dir_.File("matrix.html");
    testing_support::ModalDriver driver(dialog_);
    driver.Run([&] { SysCommand(IDM_EXPORT_HTML); },
               [&] {
                   HWND files = driver.WaitForDialog(nullptr, 20000);
                   if (!files) return false;
                   testing_support::AnswerFileDialog(files, target);
                   return testing_support::WaitUntilClosed(files, 20000);
               });
    std::string html = ReadFileBytes(target);
    // Two wins out of three matches give 66.67%, which the page writes in one cell across the won
    // and lost columns.
    EXPECT_NE(html.find("<TD colspan=\"2\">66.67%</TD>"), std::string::npos) << html.substr(0, 200);
}

namespace {

// What happens between the window's last refresh and its export.
struct ExportAfterCase {
    const char* name;
    // Another window counts another period: its counts are not this window's.
    bool otherWindowCounts;
    // This window's next refresh fails: it keeps showing what it showed.
    bool ownRefreshFails;
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside the type. Failures
// then show the case's name instead of its bytes.
void PrintTo(const ExportAfterCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

class ExportAfterTest : public StandardWindowTest, public ::testing::WithParamInterface<ExportAfterCase> {
protected:
    // The page's grand total as "wins/losses".
    std::string ExportedTotal() {
        std::string target = dir_.File("shown.html");
        // A page left from an earlier export would make the dialog ask about replacing it, and
        // could be read as the new one if the export wrote nothing.
        DeleteFileA(target.c_str());
        testing_support::ModalDriver driver(dialog_);
        driver.Run([&] { SysCommand(IDM_EXPORT_HTML); },
                   [&] {
                       HWND files = driver.WaitForDialog(nullptr, 20000);
                       if (!files) return false;
                       testing_support::AnswerFileDialog(files, target);
                       return testing_support::WaitUntilClosed(files, 20000);
                   });
        std::string html = ReadFileBytes(target);
        std::smatch m;
        // "合計" in Shift_JIS, then the two counts of the grand total.
        std::regex total("rowspan=\"2\">\x8d\x87\x8c\x76</TH><TD>(-?\\d+)</TD><TD>(-?\\d+)</TD>");
        // A page without the expected total returns the start of its text, which cannot equal a
        // pair of counts and so appears in the failure message.
        if (!std::regex_search(html, m, total)) return "no total in: " + html.substr(0, 200);
        return m[1].str() + "/" + m[2].str();
    }
};

// The page holds the counts this window shows for the period it shows,
// whatever another window counted since and even when its own last refresh
// failed.
TEST_P(ExportAfterTest, TheExportWritesWhatThisWindowShows) {
    // The two periods have different totals, 2/2 for all matches and 0/1 for today, so a page
    // written from the wrong period shows in the result.
    const ExportAfterCase& c = GetParam();
    // Long ago: 霊夢 against 咲夜 2:1. Today: one loss against 魔理沙.
    AddMatches(kReimu, kSakuya, 2, 1);
    AddMatch(CurrentLocalTicks(), kReimu, kMarisa, 0, 2);
    ASSERT_TRUE(Open());
    SysCommand(IDM_PERIOD_TODAY);
    const std::string shown = Row(15);
    ASSERT_EQ(shown, "0/1/0.00%");
    HWND other = nullptr;
    if (c.otherWindowCounts) {
        other = CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(IDD_QIB_LIST), nullptr, QIBDlg, 0);
        ASSERT_NE(other, nullptr);
    }
    if (c.ownRefreshFails) {
        // Without its table the file can no longer be counted, so the right totals on the page can
        // come only from counts the window already holds.
        ASSERT_TRUE(testing_support::ExecElsewhere(db_, "DROP TABLE trackrecord"));
        SendMessageA(dialog_, WMU_REFRESH, 0, 0);
        ASSERT_EQ(Row(15), shown) << "a failed refresh keeps the cells";
    }
    // The page's total has no rate here, so the known one is added to give the form of a table
    // row: "0/1" becomes "0/1/0.00%".
    EXPECT_EQ(ExportedTotal() + "/0.00%", shown);
    if (other) DestroyWindow(other);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportAfterTest,
                         ::testing::Values(ExportAfterCase{"AnotherWindowCountedSince", true, false},
                                           ExportAfterCase{"ItsOwnRefreshFailed", false, true},
                                           ExportAfterCase{"BothOfThem", true, true}),
                         [](const ::testing::TestParamInfo<ExportAfterCase>& info) {
                             return std::string(info.param.name);
                         });

// A page that cannot be written is told where the user asked for it,
// instead of a silence that looks like success.
TEST_F(StandardWindowTest, HtmlExportThatCannotBeWrittenIsTold) {
    AddMatches(kReimu, kSakuya, 2, 1);
    ASSERT_TRUE(Open());
    std::string target = dir_.File("matrix.html");
    ASSERT_TRUE(testing_support::WriteFileBytes(target, "open in a browser"));
    // Held without sharing, as another program showing the file may hold it.
    HANDLE held = CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    testing_support::SeenMessageBox seen;
    testing_support::ModalDriver driver(dialog_);
    driver.Run([&] { SysCommand(IDM_EXPORT_HTML); },
               [&] {
                   HWND files = driver.WaitForDialog(nullptr, 20000);
                   if (!files) return false;
                   testing_support::AnswerFileDialog(files, target);
                   // The file exists: the dialog asks whether to replace it, and Yes is the answer.
                   HWND replace = testing_support::WaitForOwnedBy(files, nullptr, 10000);
                   if (replace) PostMessageA(replace, WM_COMMAND, IDYES, 0);
                   if (!testing_support::WaitUntilClosed(files, 20000)) return false;
                   // The message box comes after the file dialog has closed, since the path is
                   // known and written to only then.
                   seen = driver.TakeMessageBox(20000);
                   return seen.shown;
               });
    // Released before the file is read below, because the handle shuts out readers as well. The
    // old content must still be there: a failed export leaves the file as it was.
    CloseHandle(held);
    EXPECT_EQ(seen.text, "HTMLファイルを保存できませんでした。");
    EXPECT_EQ(seen.owner, dialog_);
    EXPECT_TRUE(seen.ShowsIcon(IDI_HAND));
    EXPECT_EQ(ReadFileBytes(target), "open in a browser");
}

// What the window shows follows every kind of write: a match, a correction
// and its undo, and rows another client adds and deletes while the window
// stays open; the period switches show the same state from the other side.
TEST_F(StandardWindowTest, CountsFollowMatchesCorrectionsUndoAndAnotherClientsWrites) {
    // Taken before AddMatches, which moves nextTimestamp_ on. It is the time of the first win, by
    // which the last step deletes that row.
    const int64_t firstWin = nextTimestamp_ + 10000;
    AddMatches(kReimu, kSakuya, 2, 1);  // ten days ago: two wins, then a loss
    ASSERT_TRUE(Open());
    SYSTEMTIME midnight;
    GetLocalTime(&midnight);
    midnight.wHour = midnight.wMinute = midnight.wSecond = midnight.wMilliseconds = 0;
    // Today begins at this very moment, so the match written with it also tests that midnight
    // belongs to the new day.
    const int64_t today = LocalTicks(midnight);

    struct Step {
        const char* what;
        std::function<void()> write;
        const char* all;
        const char* today;
    };
    // The steps build on each other. The win at midnight makes 2/1 into 3/1, the correction of -2
    // rounds takes it away and counts as today's, and the undo restores it. The last step removes
    // an old win and adds a loss of character 5 today, which leaves 2/2 overall and 1/1 for today.
    const Step steps[] = {
        {"as opened", [] {}, "2/1/66.67%", "0/0/--.--%"},
        {"a match won today", [&] { AddMatch(today, kReimu, kMarisa, 2, 0); }, "3/1/75.00%", "1/0/100.00%"},
        {"a correction taking it away", [] { ASSERT_TRUE(InsertCorrection(kReimu, kMarisa, -2, 0, TestStore())); },
         "2/1/66.67%", "0/0/--.--%"},
        {"its undo", [] { ASSERT_TRUE(UndoCorrection(TestStore())); }, "3/1/75.00%", "1/0/100.00%"},
        {"another client's loss today and deletion of an old win",
         [&] {
             EXPECT_TRUE(testing_support::ExecElsewhere(
                 db_, "INSERT INTO trackrecord VALUES (" + std::to_string(today + 10000) +
                          ", 'x', 5, 0, 'y', 0, 2);DELETE FROM trackrecord WHERE timestamp = " +
                          std::to_string(firstWin)));
         },
         "2/2/50.00%", "1/1/50.00%"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.write();
        // The refresh is for the period of all matches. Switching to today and back then has to
        // give the same total again, and leaves the window in the period that the next step starts
        // from.
        SendMessageA(dialog_, WMU_REFRESH, 0, 0);
        EXPECT_EQ(Row(15), step.all);
        SysCommand(IDM_PERIOD_TODAY);
        EXPECT_EQ(Row(15), step.today);
        SysCommand(IDM_PERIOD_ALL);
        EXPECT_EQ(Row(15), step.all);
    }
}
