// The Q-IB window as the user meets it: created from its real template,
// driven by the messages the system and the user send it.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include <windows.h>

#include "base/settings_keys.h"
#include "base/texts.h"
#include "base/window_messages.h"
#include "store/change_feed.h"
#include "store/matchup_cache.h"
#include "store/trackrecord_db.h"
#include "tests/support/caption_log.h"
#include "tests/support/fixture_database.h"
#include "tests/support/keyboard.h"
#include "tests/support/list_view.h"
#include "tests/support/wide_text.h"
#include "ui/qib/tests/qib_fixture.h"
#include "ui/shortcuts/shortcuts.h"
#include "tests/support/test_store.h"

using namespace testing_support;

namespace {

using qib_fixture::QibTest;
using qib_fixture::RightClickCaption;

class QibWindowTest : public QibTest {
protected:
    HWND Open() {
        UseDatabase({});
        return OpenQib();
    }
    HWND list() { return qibList(); }
};

}  // namespace

TEST_F(QibWindowTest, ListHasItsColumnsAndTwentyLabelledRows) {
    ASSERT_TRUE(Open());
    std::vector<ColumnInfo> columns = Columns(list());
    const ColumnInfo expected[] = {
        {LVCFMT_LEFT, 80, "名前"},  {LVCFMT_RIGHT, 55, "対戦数"}, {LVCFMT_RIGHT, 55, "勝"},
        {LVCFMT_RIGHT, 55, "負"},   {LVCFMT_RIGHT, 55, "勝率"},   {LVCFMT_RIGHT, 55, "過去30"},
    };
    ASSERT_EQ(columns.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(columns[i].format, expected[i].format) << i;
        EXPECT_EQ(columns[i].width, expected[i].width) << i;
        EXPECT_EQ(columns[i].title, expected[i].title) << i;
    }
    const char* labels[] = {"霊夢", "魔理沙", "咲夜", "アリス", "パチュリー", "妖夢", "レミリア",
                            "幽々子", "紫", "萃香", "鈴仙", "文", "小町", "衣玖", "天子",
                            "", "総合", "過去30戦", "過去50戦", "過去100戦"};
    ASSERT_EQ(RowCount(list()), 20);
    for (int row = 0; row < 20; ++row) EXPECT_EQ(CellText(list(), row, 0), labels[row]) << row;
    LONG_PTR extended = SendMessageA(list(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
    EXPECT_EQ(extended, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    EXPECT_FALSE(IsWindowVisible(qib_));
}

// A move to a screen of another scale (WM_DPICHANGED with the new DPI):
// the columns keep their share, and a move back gives the widths again.
TEST_F(QibWindowTest, ColumnsFollowAMoveToAScreenOfAnotherScale) {
    ASSERT_TRUE(Open());
    std::vector<ColumnInfo> before = Columns(list());
    RECT frame;
    GetWindowRect(qib_, &frame);
    const struct {
        UINT dpi;
        int percent;  // of the widths at 96 DPI
    } moves[] = {{192, 200}, {144, 150}, {96, 100}};
    for (const auto& move : moves) {
        SendMessageA(qib_, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(move.dpi, move.dpi), reinterpret_cast<LPARAM>(&frame));
        std::vector<ColumnInfo> after = Columns(list());
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            // Within a pixel: each move rounds.
            EXPECT_NEAR(after[i].width, before[i].width * move.percent / 100, 1) << move.dpi << " column " << i;
        }
    }
}

TEST_F(QibWindowTest, SystemMenuStartsWithTheWindowsCommands) {
    ASSERT_TRUE(Open());
    std::vector<MenuEntry> entries = MenuEntries(GetSystemMenu(qib_, FALSE), 16);
    const MenuEntry expected[] = {
        {"プロファイルを読み込む", IDM_QIB_OPEN_PROFILE, 0}, {"", 0, 0},
        {"全ての対戦", IDM_QIB_PERIOD_ALL, MFS_CHECKED},   {"今日の対戦", IDM_QIB_PERIOD_TODAY, 0},
        {"昨日の対戦", IDM_QIB_PERIOD_YESTERDAY, 0},             {"カスタム対戦", IDM_QIB_PERIOD_CUSTOM, 0},
        {"勝率推移グラフ", IDM_QIB_TREND, 0},  {"", 0, 0},                            {"元に戻す", IDM_QIB_UNDO, 0},
        {"やり直し", IDM_QIB_REDO, 0},               {"", 0, 0},
        {"相手プロファイル表", IDM_QIB_OPPONENT_TABLE, 0},     {"過去対戦履歴表", IDM_QIB_HISTORY, 0},
        {"", 0, 0},                            {"クリップボードに送る", IDM_QIB_COPY_LIST, 0},
        {"", 0, 0},
    };
    ASSERT_EQ(entries.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(entries[i].text, expected[i].text) << i;
        EXPECT_EQ(entries[i].id, expected[i].id) << i;
        EXPECT_EQ(entries[i].state, expected[i].state) << i;
    }
}

namespace {

// Runs the custom-draw notification the list would send for one stage and item.
LRESULT DrawResult(HWND dialog, DWORD stage, DWORD_PTR item, COLORREF* background) {
    NMLVCUSTOMDRAW draw = {};
    draw.nmcd.hdr.hwndFrom = GetDlgItem(dialog, IDC_QIB_LIST);
    draw.nmcd.hdr.idFrom = IDC_QIB_LIST;
    draw.nmcd.hdr.code = NM_CUSTOMDRAW;
    draw.nmcd.dwDrawStage = stage;
    draw.nmcd.dwItemSpec = item;
    draw.clrTextBk = 0x123456;
    SendMessageA(dialog, WM_NOTIFY, IDC_QIB_LIST, reinterpret_cast<LPARAM>(&draw));
    if (background) *background = draw.clrTextBk;
    return GetWindowLongPtrA(dialog, DWLP_MSGRESULT);
}

}  // namespace

TEST_F(QibWindowTest, RowsAreShadedGreenAndWhiteByIndex) {
    ASSERT_TRUE(Open());
    COLORREF background = 0;
    EXPECT_EQ(DrawResult(qib_, CDDS_PREPAINT, 0, nullptr), CDRF_NOTIFYITEMDRAW);
    struct { DWORD_PTR row; COLORREF colour; } rows[] = {
        {0, RGB(208, 220, 208)}, {1, RGB(255, 255, 255)}, {15, RGB(255, 255, 255)}, {16, RGB(208, 220, 208)}};
    for (const auto& r : rows) {
        EXPECT_EQ(DrawResult(qib_, CDDS_ITEMPREPAINT, r.row, &background), CDRF_NOTIFYSUBITEMDRAW) << r.row;
        EXPECT_EQ(background, r.colour) << r.row;
    }
    EXPECT_EQ(DrawResult(qib_, CDDS_ITEMPREPAINT | CDDS_SUBITEM, 0, &background), CDRF_DODEFAULT);
    EXPECT_EQ(background, 0x123456u);
}

TEST_F(QibWindowTest, SavedPositionIsUsedOnlyWhenBothCoordinatesAreStoredAndOnAScreen) {
    struct Case { const char* x; const char* y; bool moved; } cases[] = {
        {"37", "41", true}, {"37", nullptr, false}, {nullptr, "41", false}, {nullptr, nullptr, false},
        // Outside every screen: the window stays where it was made, in sight.
        {"2147483647", "2147483647", false}, {"-32000", "-32000", false}, {"37", "-5000", false},
        {"100000", "41", false},
        // Partly off the screen but with its top in reach: used as saved.
        {"-100", "41", true}};
    UseDatabase({});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.x ? c.x : "-") + "," + (c.y ? c.y : "-"));
        WritePrivateProfileStringA(INI_QIB_DISPLAY, nullptr, nullptr, settings_.settings().file.data);
        ASSERT_TRUE(OpenQib());
        RECT made;
        GetWindowRect(qib_, &made);
        DestroyWindow(qib_);
        qib_ = nullptr;
        WritePrivateProfileStringA(INI_QIB_DISPLAY, nullptr, nullptr, settings_.settings().file.data);
        if (c.x) SettingsWriteString(settings_.settings(), INI_QIB_DISPLAY, INI_X, c.x);
        if (c.y) SettingsWriteString(settings_.settings(), INI_QIB_DISPLAY, INI_Y, c.y);
        ASSERT_TRUE(OpenQib());
        RECT frame;
        GetWindowRect(qib_, &frame);
        if (c.moved) {
            EXPECT_EQ(frame.left, atoi(c.x));
            EXPECT_EQ(frame.top, atoi(c.y));
        } else {
            EXPECT_EQ(frame.left, made.left);
            EXPECT_EQ(frame.top, made.top);
        }
        EXPECT_NE(MonitorFromWindow(qib_, MONITOR_DEFAULTTONULL), nullptr);
        // Destruction writes the position back.
        SetWindowPos(qib_, nullptr, 12, 34, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        DestroyWindow(qib_);
        qib_ = nullptr;
        EXPECT_EQ(static_cast<int>(SettingsReadInt(settings_.settings(), INI_QIB_DISPLAY, INI_X, 0)), 12);
        EXPECT_EQ(static_cast<int>(SettingsReadInt(settings_.settings(), INI_QIB_DISPLAY, INI_Y, 0)), 34);
    }
}

// Esc (IDCANCEL from the dialog manager) hides it as closing does; Enter
// away from the list opens nothing.
// Closing only hides. IDCANCEL is ignored: the dialog manager posts one
// after every close, and a window shown again before it arrives must stay
// shown (Esc hides through the keyboard, see the keyboard tests). Enter away
// from the list opens nothing.
TEST_F(QibWindowTest, CloseOnlyHidesAndACloseLeavesNoLateHide) {
    ASSERT_TRUE(Open());
    ShowWindow(qib_, SW_SHOW);
    std::vector<HWND> before = testing_support::OwnedWindows(qib_, false);
    SendMessageA(qib_, WM_COMMAND, IDOK, 0);
    SendMessageA(qib_, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(IsWindowVisible(qib_));
    EXPECT_EQ(testing_support::NewOwnedWindow(qib_, before, false), nullptr);
    SendMessageA(qib_, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(qib_));
    EXPECT_FALSE(IsWindowVisible(qib_));
    // Shown again at once, as the tray's command does, before the IDCANCEL
    // the close posts (on Windows) comes out of the queue.
    PostMessageA(qib_, WM_COMMAND, IDCANCEL, 0);
    ShowWindow(qib_, SW_SHOW);
    testing_support::PumpMessages();
    EXPECT_TRUE(IsWindowVisible(qib_));
}

namespace {

using qib_fixture::DayTicks;
using qib_fixture::Row;

// パチュリー (4): 5 losses yesterday, then 45 matches today whose newest 30
// hold 20 wins; 咲夜 (2): 60 matches three days ago, the newest 30 lost, the
// 20 before them won, the oldest 10 won; 霊夢 (0): 2 wins and 1 loss
// yesterday. Opponents vary so that every row sums several cells.
std::vector<Row> PeriodFixture() {
    std::vector<Row> rows;
    for (int i = 0; i < 5; ++i) rows.push_back({DayTicks(1, 10, 0, i), 4, 0, i, 2, "b"});
    for (int i = 0; i < 15; ++i) rows.push_back({DayTicks(0, 0, 0, i), 4, 2, i, 1, "a"});
    for (int i = 0; i < 30; ++i) {
        bool won = i % 3 != 0;  // 20 wins, 10 losses
        rows.push_back({DayTicks(0, 0, 1, i), 4, won ? 2 : 0, (i * 7) % 15, won ? 0 : 2, "a"});
    }
    for (int i = 0; i < 60; ++i) {
        bool won = i < 30;  // the oldest 30 won, the newest 30 lost
        rows.push_back({DayTicks(3, 12, 0, i), 2, won ? 2 : 1, i % 15, won ? 0 : 2, "c"});
    }
    rows.push_back({DayTicks(1, 9, 0, 0), 0, 2, 3, 0, "d"});
    rows.push_back({DayTicks(1, 9, 0, 1), 0, 2, 8, 1, "d"});
    rows.push_back({DayTicks(1, 9, 0, 2), 0, 1, 8, 2, "d"});
    return rows;
}

struct PeriodCase {
    const char* name;
    UINT command;
    // Columns 1 to 5 of rows 0, 2, 4 and 16; every other character row is empty.
    const char* row0;
    const char* row2;
    const char* row4;
    const char* row16;
};

const PeriodCase kPeriodCases[] = {
    {"all", IDM_QIB_PERIOD_ALL, "3|2|1|67%|(67%)", "60|30|30|50%|(0%)", "50|35|15|70%|(67%)", "113|67|46|59%|"},
    {"today", IDM_QIB_PERIOD_TODAY, "0|0|0|0%|(0%)", "0|0|0|0%|(0%)", "45|35|10|78%|(67%)", "45|35|10|78%|"},
    {"yesterday", IDM_QIB_PERIOD_YESTERDAY, "3|2|1|67%|(67%)", "0|0|0|0%|(0%)", "5|0|5|0%|(0%)", "8|2|6|25%|"},
};

std::string Figures(HWND list, int row) { return RowText(list, row, 6).substr(CellText(list, row, 0).size() + 1); }

}  // namespace

TEST_F(QibWindowTest, EmptyDatabaseShowsZerosInEveryFigureRow) {
    ASSERT_TRUE(Open());
    for (int row = 0; row < 20; ++row) {
        const char* expected = row < 15 ? "0|0|0|0%|(0%)" : row == 15 ? "|||||" : "0|0|0|0%|";
        EXPECT_EQ(row == 15 ? RowText(list(), row, 6) : Figures(list(), row), expected) << row;
    }
}

TEST_F(QibWindowTest, RowsFollowThePeriodAndTheRecentRowsIgnoreIt) {
    UseDatabase(PeriodFixture());
    ASSERT_TRUE(OpenQib());
    // Chosen in an order that leaves each period from a different one.
    for (int pass = 0; pass < 2; ++pass) {
        for (const PeriodCase& c : kPeriodCases) {
            SysCommand(qib_, c.command);
            EXPECT_EQ(MenuState(GetSystemMenu(qib_, FALSE), c.command), static_cast<UINT>(MF_CHECKED)) << c.name;
            EXPECT_EQ(Figures(list(), 0), c.row0) << c.name;
            EXPECT_EQ(Figures(list(), 2), c.row2) << c.name;
            EXPECT_EQ(Figures(list(), 4), c.row4) << c.name;
            EXPECT_EQ(Figures(list(), 16), c.row16) << c.name;
            for (int row : {1, 3, 5, 14}) EXPECT_EQ(Figures(list(), row), "0|0|0|0%|(0%)") << c.name << row;
            // Newest 30/50/100 of each character: 霊夢 3, 咲夜 30/50/60, パチュリー 30/50/50.
            EXPECT_EQ(Figures(list(), 17), "63|22|41|35%|") << c.name;
            EXPECT_EQ(Figures(list(), 18), "103|57|46|55%|") << c.name;
            EXPECT_EQ(Figures(list(), 19), "113|67|46|59%|") << c.name;
            for (const PeriodCase& other : kPeriodCases) {
                if (other.command != c.command) {
                    EXPECT_EQ(MenuState(GetSystemMenu(qib_, FALSE), other.command), 0u) << c.name;
                }
            }
        }
    }
}

TEST_F(QibWindowTest, ChoosingTheCurrentPeriodAgainRequeries) {
    std::string path = UseDatabase(PeriodFixture());
    ASSERT_TRUE(OpenQib());
    SysCommand(qib_, IDM_QIB_PERIOD_TODAY);
    ASSERT_EQ(Figures(list(), 4), "45|35|10|78%|(67%)");
    // A match recorded behind the window's back shows when the user chooses
    // the period shown once more.
    ASSERT_TRUE(testing_support::WriteFixtureDatabase(path, {{DayTicks(0, 0, 2, 0), "", 4, 2, "", 0, 0}}));
    SysCommand(qib_, IDM_QIB_PERIOD_TODAY);
    EXPECT_EQ(Figures(list(), 4), "46|36|10|78%|(70%)");
}

// Each Q-IB window keeps its own period: one made beside it, given another
// period and destroyed again, leaves the first showing its own.
TEST_F(QibWindowTest, ASecondWindowLeavesTheFirstWindowsPeriodAlone) {
    UseDatabase(PeriodFixture());
    ASSERT_TRUE(OpenQib());
    SysCommand(qib_, IDM_QIB_PERIOD_TODAY);
    ASSERT_EQ(Figures(list(), 4), "45|35|10|78%|(67%)");
    HWND second = CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(IDD_QIB_LIST), nullptr, QIBDlg, 0);
    ASSERT_TRUE(second);
    HWND secondList = GetDlgItem(second, IDC_QIB_LIST);
    EXPECT_EQ(Figures(secondList, 4), "50|35|15|70%|(67%)") << "a new window starts at all matches";
    SysCommand(second, IDM_QIB_PERIOD_YESTERDAY);
    std::string yesterday = Figures(secondList, 4);
    ASSERT_NE(yesterday, "45|35|10|78%|(67%)");

    SendMessageA(qib_, WMU_REFRESH, 0, 0);
    EXPECT_EQ(Figures(list(), 4), "45|35|10|78%|(67%)");
    SendMessageA(second, WMU_REFRESH, 0, 0);
    EXPECT_EQ(Figures(secondList, 4), yesterday);
    DestroyWindow(second);
    SendMessageA(qib_, WMU_REFRESH, 0, 0);
    EXPECT_EQ(Figures(list(), 4), "45|35|10|78%|(67%)");
    EXPECT_EQ(MenuState(GetSystemMenu(qib_, FALSE), IDM_QIB_PERIOD_TODAY), static_cast<UINT>(MF_CHECKED));
}

// A change of language makes the window again: the next window shows the
// period the old one showed, and one made after that starts at all matches.
TEST_F(QibWindowTest, AWindowMadeAgainAtALanguageSwitchKeepsItsPeriodOnce) {
    UseDatabase(PeriodFixture());
    ASSERT_TRUE(OpenQib());
    SysCommand(qib_, IDM_QIB_PERIOD_TODAY);
    ASSERT_EQ(Figures(list(), 4), "45|35|10|78%|(67%)");
    HWND made = nullptr;
    SendMessageW(qib_, WMU_REMAKE, 0, reinterpret_cast<LPARAM>(&made));
    EXPECT_EQ(made, nullptr) << "the main window makes the display window";
    DestroyWindow(qib_);
    ASSERT_TRUE(OpenQib());
    EXPECT_EQ(MenuState(GetSystemMenu(qib_, FALSE), IDM_QIB_PERIOD_TODAY), static_cast<UINT>(MFS_CHECKED));
    EXPECT_EQ(MenuState(GetSystemMenu(qib_, FALSE), IDM_QIB_PERIOD_ALL), 0u);
    EXPECT_EQ(Figures(list(), 4), "45|35|10|78%|(67%)");
    DestroyWindow(qib_);
    ASSERT_TRUE(OpenQib());
    EXPECT_EQ(MenuState(GetSystemMenu(qib_, FALSE), IDM_QIB_PERIOD_ALL), static_cast<UINT>(MFS_CHECKED));
    EXPECT_EQ(Figures(list(), 4), "50|35|15|70%|(67%)");
}

// A refresh that builds the counts again from the whole table marks the
// caption first, and the new counts come with the plain title again; one that
// takes in a few new rows never shows the mark.
TEST_F(QibWindowTest, ABuildFromTheWholeTableMarksTheCaptionUntilTheNewCountsAreShown) {
    const struct {
        const char* what;
        int rows;
        bool marked;
    } cases[] = {
        {"more matches of this program than the change log keeps", 5000, true},
        {"one more match", 1, false},
    };
    ASSERT_TRUE(Open());
    std::string title = qib_fixture::WindowText(qib_);
    const std::wstring mark = WideText(kTextCounting);
    int64_t t = DayTicks(0, 1, 0, 0);
    int won = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(BeginTransaction(TestStore()));
        for (int i = 0; i < c.rows; ++i) ASSERT_TRUE(InsertRecord(MakeRecord(t += 10000, "me", 4, 2, "you", 0, 0), TestStore()));
        EndTransaction(false, TestStore());
        won += c.rows;
        std::vector<std::wstring> captions;
        {
            CaptionLog log(qib_);
            SendMessageA(qib_, WMU_REFRESH, 0, 0);
            captions = log.captions();
        }
        bool anyMarked = false;
        for (const std::wstring& caption : captions) anyMarked = anyMarked || caption.find(mark) != std::wstring::npos;
        EXPECT_EQ(anyMarked, c.marked);
        EXPECT_EQ(qib_fixture::WindowText(qib_), title);
        EXPECT_EQ(Figures(list(), 4).substr(0, Figures(list(), 4).find('|')), std::to_string(won));
    }
}

// On a large table the counts are built a slice at a time (here: slices of
// 16 rows, one slice read at once) after the file is opened: each refresh
// meanwhile keeps the figures the list shows, with the mark in the caption
// and no failure told; once the build is done the new figures come with the
// plain title.
TEST_F(QibWindowTest, WhileTheCountsAreBuiltInSlicesTheListKeepsItsFiguresWithTheMark) {
    std::vector<qib_fixture::Row> rows;
    for (int i = 0; i < 300; ++i) rows.push_back({DayTicks(0, 1, 0, 0) + i * 10000, 4, 2, 0, 0, "you"});
    std::string path = UseDatabase(rows);
    ASSERT_TRUE(OpenQib());
    std::string title = qib_fixture::WindowText(qib_);
    std::string before = Figures(list(), 4);
    ASSERT_TRUE(ExecElsewhere(path, "INSERT INTO trackrecord VALUES (" + std::to_string(DayTicks(0, 2, 0, 0)) +
                                        ", 'me', 4, 2, 'you', 0, 0)"));
    SetDerivedBuildSizes(16, 1);
    SetOldRowCheckSizes(16, 1);
    ASSERT_TRUE(OpenTrackrecord(TestStore()));
    const std::wstring mark = WideText(kTextCounting);
    int refreshes = 0;
    for (; refreshes < 1000; ++refreshes) {
        // A failure box would be closed and reported by the tests' guard.
        SendMessageA(qib_, WMU_REFRESH, 0, 0);
        if (!CountsStillBuilding()) break;
        EXPECT_EQ(Figures(list(), 4), before);
        EXPECT_NE(WideWindowText(qib_).find(mark), std::wstring::npos);
        ASSERT_NE(BuildDerivedSlice(), DerivedBuildLater);
    }
    EXPECT_GT(refreshes, 3) << "the counts were not built in slices";
    EXPECT_EQ(qib_fixture::WindowText(qib_), title);
    EXPECT_NE(Figures(list(), 4), before);
    EXPECT_EQ(Figures(list(), 4).substr(0, Figures(list(), 4).find('|')), "301");
    SetDerivedBuildSizes(0, 0);
    SetOldRowCheckSizes(0, 0);
}

TEST_F(QibWindowTest, CaptionNamesTheProfileWithoutFolderOrExtension) {
    UseDatabase({}, "My Record.v2.db");
    ASSERT_TRUE(OpenQib());
    EXPECT_EQ(qib_fixture::WindowText(qib_), "Lumbreval Rev.1008 Test 勝手に改造Ver - My Record.v2");
}

TEST_F(QibWindowTest, FailedQueryShowsTheErrorAndKeepsTheWindowWorking) {
    // Another program keeps the file locked beyond the wait: every query fails.
    std::string path = UseDatabase({{DayTicks(0, 1, 0, 0), 1, 2, 0, 0, ""}});
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    testing_support::SeenMessageBox seen = qib_fixture::AnswerMessageBox([&] { OpenQib(); });
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_TRUE(qib_);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, "戦績表示の更新に失敗しました");
    EXPECT_EQ(seen.owner, qib_);
    EXPECT_TRUE(seen.ShowsIcon(IDI_HAND));
    // The failed refresh left no transaction open: a write from another connection goes through.
    EXPECT_TRUE(testing_support::ExecElsewhere(path, "DELETE FROM trackrecord"));
    SendMessageA(qib_, 0x8002, 0, 0);
    EXPECT_EQ(Figures(list(), 16), "0|0|0|0%|");
}

// Another tool's rows with a character no one plays once made every refresh fail.
TEST_F(QibWindowTest, RowsNoMatchCanHaveAreLeftOutAndTheRestIsShown) {
    std::string path = UseDatabase({{DayTicks(0, 1, 0, 0), 1, 2, 0, 0, "a"},
                                    {DayTicks(0, 1, 0, 1), 99, 2, 0, 0, "b"},
                                    {DayTicks(0, 1, 0, 2), 1, 0, -1, 2, "c"}});
    testing_support::SeenMessageBox seen;
    testing_support::ModalDriver driver;
    driver.Run([&] { OpenQib(); }, [&] {
        seen = driver.TakeMessageBox(2000);
        return true;
    });
    ASSERT_TRUE(qib_);
    EXPECT_FALSE(seen.shown) << seen.text;
    EXPECT_EQ(Figures(list(), 1), "1|1|0|100%|(100%)");
    EXPECT_EQ(Figures(list(), 16), "1|1|0|100%|");
    // And after a match by another program, which the window takes in.
    ASSERT_TRUE(testing_support::ExecElsewhere(
        path, "INSERT INTO trackrecord VALUES (" + std::to_string(DayTicks(0, 1, 0, 3)) + ", 'me', 1, 0, 'd', 99, 2)"));
    SendMessageA(qib_, 0x8002, 0, 0);
    EXPECT_EQ(Figures(list(), 16), "1|1|0|100%|");
}

TEST_F(QibWindowTest, ShortcutsLoadTheirProfileOrKeepTheCurrentOne) {
    std::string first = UseDatabase({{DayTicks(0, 1, 0, 0), 1, 2, 0, 0, "a"}}, "first.db");
    std::string second = dir_.File("second.db");
    qib_fixture::WriteTrackrecord(second, {{DayTicks(0, 1, 0, 0), 6, 0, 0, 2, "a"}});
    std::string broken = dir_.File("broken.db");
    testing_support::WriteFileBytes(broken, std::string(4096, 'x'));
    ShortcutEntry entries[2] = {};
    lstrcpyA(entries[0].path, broken.c_str());
    entries[0].key = 'B' | (FCONTROL << 8);
    lstrcpyA(entries[1].path, second.c_str());
    entries[1].key = 'S' | (FCONTROL << 8);
    ASSERT_TRUE(RebuildShortcuts(entries, 2));
    ASSERT_TRUE(OpenQib());
    MatchRecord correction = {};
    PushCorrection(correction);
    const std::string firstCaption = "Lumbreval Rev.1008 Test 勝手に改造Ver - first";

    // No entry 5: nothing happens.
    SendMessageA(qib_, WM_COMMAND, 50005, 0);
    EXPECT_EQ(GetDatabasePath(TestStore()), first);

    // A file that is no database: the message, and the old profile stays with its journal.
    testing_support::SeenMessageBox seen =
        qib_fixture::AnswerMessageBox([&] { SendMessageA(qib_, WM_COMMAND, kFirstShortcutCommand, 0); });
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, "プロファイルのマッピングに失敗しました。");
    EXPECT_EQ(seen.owner, qib_);
    EXPECT_TRUE(seen.ShowsIcon(IDI_HAND));
    EXPECT_EQ(GetDatabasePath(TestStore()), first);
    EXPECT_EQ(qib_fixture::WindowText(qib_), firstCaption);
    EXPECT_TRUE(CanUndo());
    SendMessageA(qib_, 0x8002, 0, 0);
    EXPECT_EQ(Figures(list(), 1), "1|1|0|100%|(100%)");

    // A good file: its name in the caption, its figures, and an empty journal.
    SendMessageA(qib_, WM_COMMAND, 50001, 0);
    testing_support::ShellStandIn::Deliver();
    EXPECT_EQ(GetDatabasePath(TestStore()), second);
    EXPECT_EQ(qib_fixture::WindowText(qib_), "Lumbreval Rev.1008 Test 勝手に改造Ver - second");
    EXPECT_EQ(Figures(list(), 1), "0|0|0|0%|(0%)");
    EXPECT_EQ(Figures(list(), 6), "1|0|1|0%|(0%)");
    EXPECT_FALSE(CanUndo());
    RightClickCaption(qib_, QIBDlg);
    EXPECT_EQ(MenuState(GetSystemMenu(qib_, FALSE), IDM_QIB_UNDO), static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(MenuState(GetSystemMenu(qib_, FALSE), IDM_QIB_REDO), static_cast<UINT>(MF_GRAYED));
    RebuildShortcuts(nullptr, 0);
}

namespace {

int TraceStatement(unsigned type, void* context, void* statement, void*) {
    if (type == SQLITE_TRACE_STMT) {
        char* text = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
        static_cast<std::vector<std::string>*>(context)->push_back(text ? text : "");
        sqlite3_free(text);
    }
    return 0;
}

}  // namespace

// Once the window has shown its counts, a match needs no row of the table
// read again: the refresh takes the new row from what the connection keeps.
TEST_F(QibWindowTest, ARefreshAfterAMatchIsOneTransactionThatReadsNoRowOfTheTable) {
    UseDatabase(PeriodFixture());
    ASSERT_TRUE(OpenQib());
    MatchRecord match;
    ZeroFill(&match, sizeof match);
    match.timestamp = DayTicks(0, 0, 3, 0);
    match.p1id = 4;
    match.p1win = 2;
    BeginTransaction(TestStore());
    ASSERT_TRUE(InsertRecord(match, TestStore()));
    EndTransaction(false, TestStore());
    std::vector<std::string> statements;
    sqlite3_trace_v2(TestStore().db, SQLITE_TRACE_STMT, TraceStatement, &statements);
    SendMessageA(qib_, 0x8002, 0, 0);
    sqlite3_trace_v2(TestStore().db, 0, nullptr, nullptr);
    ASSERT_GE(statements.size(), 2u);
    EXPECT_EQ(statements.front(), "BEGIN");
    EXPECT_EQ(statements.back(), "COMMIT");
    for (const std::string& s : statements) EXPECT_EQ(s.find("trackrecord"), std::string::npos) << s;
    // One more win of パチュリー, whose newest 30 now hold 21 wins.
    EXPECT_EQ(Figures(list(), 4), "51|36|15|71%|(70%)");
}

// The list follows the window's frame, and the next Q-IB window opens at the
// frame and column widths the last one had (beside its place in lmv.ini).
TEST_F(QibWindowTest, ResizedListFillsTheWindowAndComesBackNextTime) {
    ASSERT_TRUE(Open());
    RECT frame;
    GetWindowRect(qib_, &frame);
    int width = frame.right - frame.left + 120, height = frame.bottom - frame.top + 80;
    SetWindowPos(qib_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    SendMessageA(list(), LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(111, 0));
    RECT client, area;
    GetClientRect(qib_, &client);
    GetWindowRect(list(), &area);
    MapWindowPoints(nullptr, qib_, reinterpret_cast<POINT*>(&area), 2);
    EXPECT_EQ(area.left, 0);
    EXPECT_EQ(area.top, 0);
    EXPECT_EQ(area.right, client.right);
    EXPECT_EQ(area.bottom, client.bottom);
    DestroyWindow(qib_);
    qib_ = nullptr;

    ASSERT_TRUE(Open());
    GetWindowRect(qib_, &frame);
    EXPECT_EQ(frame.right - frame.left, width);
    EXPECT_EQ(frame.bottom - frame.top, height);
    EXPECT_EQ(SendMessageA(list(), LVM_GETCOLUMNWIDTH, 0, 0), 111);
    GetClientRect(qib_, &client);
    GetWindowRect(list(), &area);
    MapWindowPoints(nullptr, qib_, reinterpret_cast<POINT*>(&area), 2);
    EXPECT_EQ(area.right, client.right);
    EXPECT_EQ(area.bottom, client.bottom);
}

// A header click sorts the character rows by the column's kind while the
// total and recent rows stay below them; a new match then lands in its
// character's row wherever it went, and a double click opens that character.
TEST_F(QibWindowTest, HeaderClickSortsTheCharacterRowsAndRefreshesFollowThem) {
    std::string path = UseDatabase({{DayTicks(0, 1, 0, 0), 4, 2, 1, 0, "x"},
                                    {DayTicks(0, 1, 0, 1), 4, 2, 1, 0, "x"},
                                    {DayTicks(0, 1, 0, 2), 10, 0, 1, 2, "x"},
                                    {DayTicks(0, 1, 0, 3), 10, 2, 1, 0, "x"},
                                    {DayTicks(0, 1, 0, 4), 10, 2, 1, 0, "x"},
                                    {DayTicks(0, 1, 0, 5), 2, 0, 1, 2, "x"}});
    ASSERT_TRUE(OpenQib());
    NMLISTVIEW click = {};
    click.hdr = {list(), IDC_QIB_LIST, static_cast<UINT>(LVN_COLUMNCLICK)};
    click.iItem = -1;
    click.iSubItem = 2;  // wins
    SendMessageA(qib_, WM_NOTIFY, IDC_QIB_LIST, reinterpret_cast<LPARAM>(&click));
    SendMessageA(qib_, WM_NOTIFY, IDC_QIB_LIST, reinterpret_cast<LPARAM>(&click));  // most first
    // Two wins each: パチュリー (4) before 鈴仙 (10) by id; then the rows without wins in id order.
    EXPECT_EQ(RowText(list(), 0, 6), "パチュリー|2|2|0|100%|(100%)");
    EXPECT_EQ(RowText(list(), 1, 6), "鈴仙|3|2|1|67%|(67%)");
    EXPECT_EQ(CellText(list(), 2, 0), "霊夢");
    EXPECT_EQ(CellText(list(), 16, 0), "総合");
    EXPECT_EQ(CellText(list(), 19, 0), "過去100戦");
    click.iSubItem = 4;  // the rate, lowest first: every row at 0% by id, then 鈴仙, then パチュリー
    SendMessageA(qib_, WM_NOTIFY, IDC_QIB_LIST, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(CellText(list(), 14, 0), "パチュリー");
    EXPECT_EQ(CellText(list(), 13, 0), "鈴仙");

    ASSERT_TRUE(testing_support::WriteFixtureDatabase(path, {{DayTicks(0, 2, 0, 0), "me", 10, 2, "x", 1, 0}}));
    SendMessageA(qib_, 0x8002, 0, 0);
    EXPECT_EQ(RowText(list(), 13, 6), "鈴仙|4|3|1|75%|(75%)");
    EXPECT_EQ(Figures(list(), 16), "7|5|2|71%|");

    std::vector<HWND> before = testing_support::OwnedWindows(qib_, false);
    SendMessageA(list(), LVM_SETSELECTIONMARK, 0, 13);
    NMHDR open = {list(), IDC_QIB_LIST, static_cast<UINT>(NM_DBLCLK)};
    SendMessageA(qib_, WM_NOTIFY, IDC_QIB_LIST, reinterpret_cast<LPARAM>(&open));
    HWND detail = testing_support::NewOwnedWindow(qib_, before, false);
    ASSERT_TRUE(detail);
    EXPECT_EQ(qib_fixture::WindowText(detail), "詳細 - 1P(鈴仙) ");
}

namespace {

// What the list receives while the window refreshes: each cell text set
// (row, column) and each paint, with the rows the paint was asked to draw.
struct ListEvent {
    UINT message;
    int row;
    int column;
    std::vector<bool> rowsToPaint;
};
std::vector<ListEvent> ListEvents;
WNDPROC RecordedListProc;

LRESULT CALLBACK RecordingListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == LVM_SETITEMTEXTW || message == LVM_SETITEMTEXTA) {
        ListEvents.push_back({message, static_cast<int>(wParam), reinterpret_cast<const LVITEMW*>(lParam)->iSubItem, {}});
    } else if (message == WM_PAINT) {
        ListEvent paint = {message, -1, -1, {}};
        HRGN update = CreateRectRgn(0, 0, 0, 0);
        GetUpdateRgn(list, update, FALSE);
        int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < rows; ++row) {
            RECT rect = {LVIR_BOUNDS, 0, 0, 0};
            SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rect));
            paint.rowsToPaint.push_back(RectInRegion(update, &rect) != FALSE);
        }
        DeleteObject(update);
        ListEvents.push_back(paint);
    }
    return CallWindowProcW(RecordedListProc, list, message, wParam, lParam);
}

struct ListChange {
    const char* name;
    bool match;        // a won match of パチュリー against 霊夢 stored first
    UINT period;       // then chosen, or 0 for a refresh
    bool anyChange;
};

class QibListBatchTest : public QibWindowTest, public ::testing::WithParamInterface<ListChange> {};

}  // namespace

// A refresh sets exactly the cells whose text changes, each once, and the
// list paints once after the last of them, only the rows that changed:
// the other rows are left as they were drawn, and a refresh that changes
// nothing neither writes nor paints.
TEST_P(QibListBatchTest, ARefreshWritesOnlyTheChangedCellsAndPaintsOnlyTheirRowsOnce) {
    UseDatabase(PeriodFixture());
    ASSERT_TRUE(OpenQib());
    ShowWindow(qib_, SW_SHOWNOACTIVATE);
    UpdateWindow(qib_);
    testing_support::ShellStandIn::Deliver();
    const int kRows = 20, kColumns = 6;
    auto cells = [&] {
        std::vector<std::string> texts;
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) texts.push_back(CellText(list(), row, column));
        }
        return texts;
    };
    std::vector<std::string> before = cells();
    if (GetParam().match) {
        MatchRecord match;
        ZeroFill(&match, sizeof match);
        match.timestamp = DayTicks(0, 0, 3, 0);
        match.p1id = 4;
        match.p1win = 2;
        BeginTransaction(TestStore());
        ASSERT_TRUE(InsertRecord(match, TestStore()));
        EndTransaction(false, TestStore());
    }
    ListEvents.clear();
    RecordedListProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(list(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordingListProc)));
    if (GetParam().period) {
        SysCommand(qib_, GetParam().period);
    } else {
        SendMessageA(qib_, WMU_REFRESH, 0, 0);
    }
    // Whatever the refresh left to paint is painted now.
    UpdateWindow(list());
    SetWindowLongPtrW(list(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordedListProc));
    std::vector<ListEvent> seen = ListEvents;
    std::vector<std::string> after = cells();

    std::vector<std::pair<int, int>> changed, written;
    std::vector<bool> changedRows(kRows, false);
    for (int i = 0; i < kRows * kColumns; ++i) {
        if (before[i] == after[i]) continue;
        changed.push_back({i / kColumns, i % kColumns});
        changedRows[i / kColumns] = true;
    }
    EXPECT_EQ(!changed.empty(), GetParam().anyChange);
    std::vector<ListEvent> paints;
    for (const ListEvent& e : seen) {
        if (e.message == WM_PAINT) {
            paints.push_back(e);
        } else {
            EXPECT_TRUE(paints.empty()) << "cell " << e.row << "," << e.column << " set after a paint";
            written.push_back({e.row, e.column});
        }
    }
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, changed);
    ASSERT_EQ(paints.size(), changed.empty() ? 0u : 1u);
    if (!paints.empty()) EXPECT_EQ(paints[0].rowsToPaint, changedRows);
}

INSTANTIATE_TEST_SUITE_P(Changes, QibListBatchTest,
                         ::testing::Values(ListChange{"NothingNew", false, 0, false},
                                           ListChange{"OneMatch", true, 0, true},
                                           ListChange{"AnotherPeriod", false, IDM_QIB_PERIOD_TODAY, true},
                                           ListChange{"TheSamePeriodAgain", false, IDM_QIB_PERIOD_ALL, false}),
                         [](const ::testing::TestParamInfo<ListChange>& info) { return std::string(info.param.name); });
