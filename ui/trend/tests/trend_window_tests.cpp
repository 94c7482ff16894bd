// The trend window from its real template: what it draws where, how the
// lists narrow it, how it follows its opener's data, what it keeps in the
// settings, and the PNG it writes as another program reads it.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/data_change.h"
#include "base/program_instance.h"
#include "base/settings.h"
#include "base/settings_keys.h"
#include "base/window_messages.h"
#include "res/resource.h"
#include "store/local_time.h"
#include "store/record_journal.h"
#include "store/change_feed.h"
#include "store/trackrecord_db.h"
#include "store/trend_rows.h"
#include "tests/support/fixture_database.h"
#include "ui/common/database_switch.h"
#include "ui/qib/detail_dlg.h"
#include "ui/qib/qib_dlg.h"
#include "ui/standard/default_dlg.h"
#include "ui/standard/standard_window.h"
#include "ui/trend/tests/trend_fixture.h"
#include "ui/trend/trend_plot.h"
#include "ui/trend/trend_series.h"
#include "ui/trend/trend_state.h"
#include "ui/trend/trend_text.h"
#include "ui/trend/trend_window.h"
#include "tests/support/test_store.h"

using testing_support::TestStore;
using trend_fixture::FixtureRow;
using trend_fixture::ExpectSameColumns;
using trend_fixture::TrendTest;

namespace {

const long long kSecond = 10000000;

std::string Text(HWND window) {
    char text[1024] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string Figures(HWND trend) { return Text(GetDlgItem(trend, IDC_TREND_FIGURES)); }

// What match capture does after storing a row, delivered as the shell delivers it.
void NewMatchAnnounced() {
    AnnounceDataChange(kRowsAdded);
    testing_support::ShellStandIn::Deliver();
}

// A system-menu command of a window, then what it announced delivered.
void Command(HWND window, WPARAM command) {
    SendMessageA(window, WM_SYSCOMMAND, command, 0);
    testing_support::ShellStandIn::Deliver();
}

int Matches(HWND trend) {
    std::string figures = Figures(trend);
    return figures.rfind("対戦数 ", 0) == 0 ? atoi(figures.c_str() + strlen("対戦数 ")) : -1;
}

// Picks the entry whose data is 'data' as a user would, with the notification.
void Choose(HWND trend, int list, int data) {
    HWND box = GetDlgItem(trend, list);
    int count = static_cast<int>(SendMessageA(box, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        if (static_cast<int>(SendMessageA(box, CB_GETITEMDATA, i, 0)) == data) {
            SendMessageA(box, CB_SETCURSEL, i, 0);
            SendMessageA(trend, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
            // Another narrowing or N is another pass over a long history's
            // rows, a slice at a time between messages.
            EXPECT_TRUE(testing_support::WaitFor([&] { return Figures(trend) != "集計中…"; }, 20000));
            return;
        }
    }
    ADD_FAILURE() << "no entry " << data << " in list " << list;
}

int Chosen(HWND trend, int list) {
    HWND box = GetDlgItem(trend, list);
    return static_cast<int>(SendMessageA(box, CB_GETITEMDATA, SendMessageA(box, CB_GETCURSEL, 0, 0), 0));
}

// The plot's pixels as the window itself paints them.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels;  // 0x00RRGGBB, top row first
    COLORREF At(int x, int y) const {
        DWORD p = pixels[static_cast<size_t>(y) * width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
};

// The client area of a window as 32-bit pixels: drawn afresh by the window
// into a bitmap (PrintWindow), or copied from what the screen shows.
Image ReadClient(HWND window, bool asOnScreen) {
    Image image;
    RECT client;
    GetClientRect(window, &client);
    image.width = client.right;
    image.height = client.bottom;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = -image.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HWND source = asOnScreen ? window : nullptr;
    HDC dc = GetDC(source);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    if (asOnScreen) {
        BitBlt(memory, 0, 0, image.width, image.height, dc, 0, 0, SRCCOPY);
    } else {
        PrintWindow(window, memory, PW_CLIENTONLY);
    }
    GdiFlush();
    image.pixels.assign(static_cast<DWORD*>(bits), static_cast<DWORD*>(bits) + image.width * image.height);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    ReleaseDC(source, dc);
    return image;
}

Image Capture(HWND window) { return ReadClient(window, false); }

struct OwnedSearch {
    HWND owner;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectTrendWindows(HWND window, LPARAM context) {
    OwnedSearch* search = reinterpret_cast<OwnedSearch*>(context);
    if (GetWindow(window, GW_OWNER) == search->owner && GetDlgItem(window, IDC_TREND_PLOT)) {
        search->found.push_back(window);
    }
    return TRUE;
}

std::vector<HWND> TrendWindowsOf(HWND owner) {
    OwnedSearch search = {owner, {}};
    EnumThreadWindows(GetCurrentThreadId(), CollectTrendWindows, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

long long TodayAt(int hour, int minute, int second) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    now.wHour = static_cast<WORD>(hour);
    now.wMinute = static_cast<WORD>(minute);
    now.wSecond = static_cast<WORD>(second);
    now.wMilliseconds = 0;
    return LocalTicks(now);
}

FixtureRow Won(long long t, int own = 0, int opponent = 0) { return {t, "me", own, 2, "Rival", opponent, 1}; }
FixtureRow Lost(long long t, int own = 0, int opponent = 0) { return {t, "me", own, 0, "Rival", opponent, 2}; }

class TrendWindowTest : public TrendTest {
protected:
    void SetUp() override {
        TrendTest::SetUp();
        owner_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, ProgramInstance(), nullptr);
    }
    void TearDown() override {
        for (HWND w : windows_) {
            if (IsWindow(w)) DestroyWindow(w);
        }
        if (owner_) DestroyWindow(owner_);
        TrendTest::TearDown();
    }
    HWND Open(int own = -1, int opponent = -1, const std::vector<FilterCondition>& filter = {}, int perOwn = 0) {
        TrendOpening opening = {filter.data(), static_cast<uint32_t>(filter.size()), perOwn, nullptr, own, opponent};
        HWND trend = OpenTrendWindow(owner_, opening);
        windows_.push_back(trend);
        // A long history is copied a slice at a time between messages.
        EXPECT_TRUE(testing_support::WaitFor([&] { return Figures(trend) != "集計中…"; }, 20000));
        return trend;
    }
    HWND Keep(HWND window) {
        windows_.push_back(window);
        return window;
    }
    HWND owner_ = nullptr;
    std::vector<HWND> windows_;
};

// Ten wins, then thirty losses: from the 31st match on the rolling rate over
// 30 and the cumulative rate part, so both lines can be found.
std::vector<FixtureRow> TenWinsThirtyLosses() {
    std::vector<FixtureRow> rows;
    for (int i = 0; i < 40; ++i) rows.push_back(i < 10 ? Won(1000000 + i * kSecond) : Lost(1000000 + i * kSecond));
    return rows;
}

TEST_F(TrendWindowTest, KnownSeriesPutsItsPointsAndTheHalfLineAtTheirPixels) {
    UseRows(TenWinsThirtyLosses());
    HWND trend = Open();
    ASSERT_TRUE(trend);
    EXPECT_EQ(Chosen(trend, IDL_TREND_WIDTH), 30);
    Image image = Capture(GetDlgItem(trend, IDC_TREND_PLOT));
    ASSERT_GT(image.width, 100);
    RECT area = TrendDataArea(image.width, image.height);
    // Point i (0-based) of 40; rates worked out by hand from the rows.
    const struct {
        uint32_t point;
        float rolling;     // wins of the last 30 / the rows in them
        float cumulative;  // wins so far / rows so far
    } expected[] = {{31, 8.0f / 30, 10.0f / 32}, {35, 4.0f / 30, 10.0f / 36}, {39, 0.0f, 10.0f / 40}};
    for (const auto& e : expected) {
        int x = TrendPointX(area, e.point, 40);
        EXPECT_EQ(image.At(x, TrendRateY(area, e.rolling)), kTrendRollingColour) << "rolling at " << e.point;
        EXPECT_EQ(image.At(x, TrendRateY(area, e.cumulative)), kTrendCumulativeColour) << "cumulative at " << e.point;
    }
    // At the last point the window holds 0 of 30: the band reaches from 0
    // to 11.35 %, the upper bound of the Wilson interval.
    int last = TrendPointX(area, 39, 40);
    EXPECT_EQ(image.At(last, TrendRateY(area, 0.08f)), kTrendBandColour);
    EXPECT_EQ(image.At(last, TrendRateY(area, 0.16f)), kTrendBackground);
    // The 50 % line is one pixel row, across the whole data area.
    int half = TrendRateY(area, 0.5f);
    for (int x : {static_cast<int>(area.left), last, static_cast<int>(area.right) - 1}) {
        EXPECT_EQ(image.At(x, half), kTrendHalfLineColour) << x;
        EXPECT_NE(image.At(x, half - 2), kTrendHalfLineColour) << x;
        EXPECT_NE(image.At(x, half + 2), kTrendHalfLineColour) << x;
    }
    EXPECT_EQ(Figures(trend), "対戦数 40　勝 10　敗 30　勝率 25.00%　現在 30連敗　最長連勝 10　最長連敗 30");
}

TEST_F(TrendWindowTest, ManyRowsDrawOneStrokePerColumnFromLowestToHighest) {
    // Blocks of 50 wins and 50 losses, far more rows than columns.
    std::vector<FixtureRow> rows;
    for (int i = 0; i < 80000; ++i) rows.push_back((i / 50) % 2 == 0 ? Won(1000000 + i * kSecond) : Lost(1000000 + i * kSecond));
    UseRows(rows);
    HWND trend = Open();
    Choose(trend, IDL_TREND_WIDTH, 50);
    Image image = Capture(GetDlgItem(trend, IDC_TREND_PLOT));
    RECT area = TrendDataArea(image.width, image.height);
    // The rolling rate over 50 swings from 0 to 100 % and back every 100
    // rows. Strokes stand at most two columns apart and each covers more
    // than 100 rows, so of any two neighbouring columns one spans both ends.
    auto rolling = [&](int x, float rate) { return image.At(x, TrendRateY(area, rate)) == kTrendRollingColour; };
    for (int x = area.left + 10; x < area.right - 10; x += 37) {
        bool spans = false;
        for (int column : {x, x + 1}) {
            spans = spans || (rolling(column, 1.0f) && rolling(column, 0.0f) && rolling(column, 0.75f) &&
                              rolling(column, 0.25f));
        }
        EXPECT_TRUE(spans) << "columns " << x << " and " << x + 1;
    }
}

// The figures line and the rows of a window against the trend's statement
// for the same filter, counted through the same series.
void ExpectStatementsAnswer(HWND trend, const std::vector<FilterCondition>& filter, int width) {
    TrendRowArray reference;
    ASSERT_TRUE(QueryTrendRows(filter.data(), static_cast<uint32_t>(filter.size()), 0, reference, TestStore()));
    TrendSeries series;
    ResetSeries(series, width, TrendNarrowing{kTrendEveryCharacter, kTrendEveryCharacter});
    ExtendSeries(series, reference.data, 0, reference.count);
    char figures[1024];
    FormatTrendFigures(figures, SeriesFigures(series));
    EXPECT_EQ(Figures(trend), figures);
    const TrendState* state = TrendStateOf(trend);
    ASSERT_TRUE(state);
    // Every point names the statement's row and its rolling rate, and the
    // plot's columns are the ones folded from the statement's points.
    ASSERT_EQ(state->fine.points, series.points.count);
    for (uint32_t i = 0; i < series.points.count; ++i) {
        TrendRow row;
        float rolling;
        ASSERT_TRUE(TrendPointRow(*state, i, &row, &rolling)) << i;
        const TrendRow& expected = reference.data[series.points.data[i].row];
        ASSERT_EQ(row.timestamp, expected.timestamp) << i;
        ASSERT_EQ(row.wins, expected.wins) << i;
        ASSERT_EQ(row.losses, expected.losses) << i;
        ASSERT_EQ(rolling, series.points.data[i].rolling) << i;
    }
    TrendColumns columns;
    BuildColumns(columns, series, state->columns.maxBuckets, reference.data);
    ExpectSameColumns(state->columns, columns);
}

// A long history is copied into the window a slice at a time between
// messages. Whatever happens meanwhile (this program's match, an undo of an
// old row, another program's appended match or its deletion of an old
// row), the window ends with the
// statement's rows and figures, for every filter the kept rows answer.
TEST_F(TrendWindowTest, ChangesWhileALongHistoryIsCopiedEndAsTheStatementCounts) {
    const int n = 100000;
    std::vector<FixtureRow> rows;
    for (int i = 0; i < n; ++i) {
        rows.push_back((i * 7919) % 100 < 55 ? Won(1000000 + i * kSecond, i % 3, (i * 31) % 15)
                                               : Lost(1000000 + i * kSecond, i % 3, (i * 31) % 15));
    }
    const struct {
        const char* what;
        std::vector<FilterCondition> filter;
    } cases[] = {
        {"every row", {}},
        {"from a time on", {TicksCondition(TimeFrom, 1000000 + (n / 3) * kSecond)}},
        {"an own character and a stretch of time",
         {IdCondition(P1Id, 1), TicksCondition(TimeFrom, 1000000 + 1000 * kSecond),
          TicksCondition(TimeTo, 1000000 + (n - 1000) * kSecond)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseRows(rows, ("long-" + std::to_string(&c - cases) + ".db").c_str());
        TrendOpening opening = {c.filter.data(), static_cast<uint32_t>(c.filter.size()), 0, nullptr, -1, -1};
        HWND trend = Keep(OpenTrendWindow(owner_, opening));
        ASSERT_EQ(Figures(trend), "集計中…") << "the copy ended before anything could happen meanwhile";
        // Meanwhile the plot draws no line of the part copied so far.
        Image image = Capture(GetDlgItem(trend, IDC_TREND_PLOT));
        RECT area = TrendDataArea(image.width, image.height);
        for (int y = area.top; y < area.bottom; y += 3) {
            for (int x = area.left; x < area.right; x += 3) {
                ASSERT_NE(image.At(x, y), kTrendRollingColour) << x << "," << y;
                ASSERT_NE(image.At(x, y), kTrendCumulativeColour) << x << "," << y;
            }
        }
        int64_t newest = 1000000 + (n - 1) * kSecond;
        const struct {
            void (*change)(const std::string& path, int64_t& newest);
        } meanwhile[] = {
            {[](const std::string&, int64_t& newest) {
                 BeginTransaction(TestStore());
                 ASSERT_TRUE(InsertRecord(testing_support::MakeRecord(newest += kSecond, "me", 1, 2, "Rival", 4, 0), TestStore()));
                 EndTransaction(false, TestStore());
                 NewMatchAnnounced();
             }},
            {[](const std::string&, int64_t&) {
                 BeginTransaction(TestStore());
                 ASSERT_TRUE(DeleteRecord(1000000 + 2000 * kSecond, TestStore()));
                 ASSERT_TRUE(DeleteRecord(1000000 + 2001 * kSecond, TestStore()));
                 EndTransaction(false, TestStore());
                 AnnounceDataChange(kRowsRewritten);
                 testing_support::ShellStandIn::Deliver();
             }},
            {[](const std::string& path, int64_t& newest) {
                 ASSERT_TRUE(testing_support::ExecElsewhere(
                     path, "INSERT INTO trackrecord VALUES (" + std::to_string(newest += kSecond) +
                               ", 'me', 1, 0, 'Rival', 2, 2)"));
                 // As the look for another program's write tells it.
                 AnnounceDataChange(TakeOutsideAppends() ? kRowsAdded : kRowsRewritten);
                 testing_support::ShellStandIn::Deliver();
             }},
            // On a long history found by the check of the old rows that follows the look.
            {[](const std::string& path, int64_t&) {
                 ASSERT_TRUE(testing_support::ExecElsewhere(
                     path, "DELETE FROM trackrecord WHERE timestamp = " + std::to_string(1000000 + 10 * kSecond)));
                 WPARAM told = TakeOutsideAppends() ? kRowsAdded : kRowsRewritten;
                 for (int i = 0; i < 100000 && OldRowCheckWaiting(); ++i) {
                     if (CheckOldRowStretch() == OldRowsChanged) told |= kRowsRewritten;
                 }
                 AnnounceDataChange(told);
                 testing_support::ShellStandIn::Deliver();
             }},
        };
        for (const auto& m : meanwhile) {
            m.change(path_, newest);
            // A slice or two of the copy between the changes.
            MSG msg;
            for (int i = 0; i < 2 && GetMessageA(&msg, nullptr, 0, 0) > 0; ++i) DispatchMessageA(&msg);
        }
        ASSERT_TRUE(testing_support::WaitFor([&] { return Figures(trend) != "集計中…"; }, 30000));
        ExpectStatementsAnswer(trend, c.filter, Chosen(trend, IDL_TREND_WIDTH));
        DestroyWindow(trend);
    }
}

// Another program's change of old rows may be found first by another read
// (another window's refresh, the kept rows' own look); the look that tells
// the windows then finds nothing more than appended rows. The window still
// reads its rows again, since the rows it copied from are no longer those.
TEST_F(TrendWindowTest, AnOldRowChangedElsewhereAndFoundByAnotherReadIsStillReadAgain) {
    std::vector<FixtureRow> rows;
    for (int i = 0; i < 200; ++i) rows.push_back(i % 3 ? Won(1000000 + i * kSecond) : Lost(1000000 + i * kSecond));
    UseRows(rows);
    HWND trend = Open();
    ASSERT_TRUE(testing_support::ExecElsewhere(path_, "DELETE FROM trackrecord WHERE timestamp = " +
                                                          std::to_string(1000000 + 20 * kSecond) +
                                                          ";INSERT INTO trackrecord VALUES (" +
                                                          std::to_string(1000000 + 500 * kSecond) +
                                                          ", 'me', 0, 2, 'Rival', 0, 0)"));
    ASSERT_TRUE(BeginFeedRead(TestStore()));
    EndFeedRead();
    AnnounceDataChange(TakeOutsideAppends() ? kRowsAdded : kRowsRewritten);
    testing_support::ShellStandIn::Deliver();
    ASSERT_TRUE(testing_support::WaitFor([&] { return Figures(trend) != "集計中…"; }, 20000));
    ExpectStatementsAnswer(trend, {}, Chosen(trend, IDL_TREND_WIDTH));
}

// While rows are still being copied the plot shows the counting mark and
// no line: the part copied so far would read as the whole history.
TEST(TrendPictureTest, WhileRowsAreCopiedNothingOfThemIsDrawn) {
    TrendState state;
    const TrendRow rows[] = {{100, 1, 0, 0, 1, 0}, {200, 0, 1, 0, 1, 0}, {300, 1, 0, 0, 2, 0}};
    for (const TrendRow& row : rows) state.rows.Push(row);
    ExtendFineColumns(state.series, state.fine, state.rows.data, 0, state.rows.count, nullptr);
    ColumnsFromFine(state.columns, state.fine, 10);
    for (bool loading : {true, false}) {
        SCOPED_TRACE(loading ? "copying" : "copied");
        state.loading = loading;
        TrendPicture picture = TrendPictureOf(state);
        EXPECT_EQ(picture.columns->points, loading ? 0u : 3u);
        EXPECT_EQ(std::string(picture.emptyText), std::string(loading ? "集計中…" : "この条件の対戦はありません"));
    }
}

TEST_F(TrendWindowTest, ListsNarrowTheSeries) {
    UseRows({Won(1000000, 0, 1), Lost(2000000, 1, 1), Lost(3000000, 0, 2), Won(4000000, 0, 1), Won(5000000, 2, 2),
             {6000000, "", 0, -2, "", 1, 0}});
    HWND trend = Open();
    const struct {
        int own;
        int opponent;
        const char* figures;
        const char* captionEnd;
    } cases[] = {
        {-1, -1, "対戦数 4　勝 2　敗 2　勝率 50.00%　現在 2連勝　最長連勝 2　最長連敗 2", "全体 対 全体"},
        // The correction takes one of the two wins against 魔理沙 away.
        {0, -1, "対戦数 2　勝 1　敗 1　勝率 50.00%　現在 1連勝　最長連勝 1　最長連敗 1", "霊夢 対 全体"},
        // Two won rows make a streak of two, although the count is one.
        {0, 1, "対戦数 1　勝 1　敗 0　勝率 100.00%　現在 2連勝　最長連勝 2　最長連敗 0", "霊夢 対 魔理沙"},
        {-1, 2, "対戦数 2　勝 1　敗 1　勝率 50.00%　現在 1連勝　最長連勝 1　最長連敗 1", "全体 対 咲夜"},
        {5, -1, "対戦数 0　勝 0　敗 0　勝率 --.--%　現在 なし　最長連勝 0　最長連敗 0", "妖夢 対 全体"},
    };
    for (const auto& c : cases) {
        Choose(trend, IDL_TREND_OWN, c.own);
        Choose(trend, IDL_TREND_OPPONENT, c.opponent);
        EXPECT_EQ(Figures(trend), c.figures) << c.own << " " << c.opponent;
        std::string caption = Text(trend);
        EXPECT_EQ(caption.substr(caption.size() - strlen(c.captionEnd)), c.captionEnd) << caption;
    }
}

BOOL CALLBACK FindVisibleTip(HWND window, LPARAM found) {
    char name[32] = "";
    GetClassNameA(window, name, sizeof name);
    if (lstrcmpiA(name, TOOLTIPS_CLASSA) == 0 && IsWindowVisible(window)) *reinterpret_cast<HWND*>(found) = window;
    return TRUE;
}

TEST_F(TrendWindowTest, HoverShowsTheRowUnderTheMouse) {
    UseRows({Won(TodayAt(9, 5, 7), 0, 3), {TodayAt(9, 10, 0), "me", 0, 1, "Carol", 4, 2}, Won(TodayAt(9, 20, 0), 0, 3)});
    HWND trend = Open();
    HWND plot = GetDlgItem(trend, IDC_TREND_PLOT);
    RECT client;
    GetClientRect(plot, &client);
    RECT area = TrendDataArea(client.right, client.bottom);
    int x = TrendPointX(area, 1, 3);
    SendMessageA(plot, WM_MOUSEMOVE, 0, MAKELPARAM(x + 1, (area.top + area.bottom) / 2));
    HWND tip = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindVisibleTip, reinterpret_cast<LPARAM>(&tip));
    ASSERT_TRUE(tip) << "a visible tip";
    WCHAR wide[1024] = L"";
    TOOLINFOW tool = {};
    tool.cbSize = sizeof tool;
    tool.hwnd = trend;
    tool.uId = reinterpret_cast<UINT_PTR>(plot);
    tool.lpszText = wide;
    SendMessageW(tip, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&tool));
    char text[1024] = "";
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    SYSTEMTIME now;
    GetLocalTime(&now);
    char date[64];
    wsprintfA(date, "%d/%02d/%02d 09:10:00", now.wYear, now.wMonth, now.wDay);
    EXPECT_EQ(std::string(text),
              std::string("2戦目　") + date + "\r\n相手: Carol\r\n霊夢 対 パチュリー　負け 1-2\r\n直近30戦の勝率: 50.00%");
}

TEST_F(TrendWindowTest, SettingsKeepFrameAndWidth) {
    UseRows(TenWinsThirtyLosses());
    HWND trend = Open();
    SetWindowPos(trend, nullptr, 30, 40, 700, 520, SWP_NOZORDER);
    Choose(trend, IDL_TREND_WIDTH, 50);
    DestroyWindow(trend);
    const struct {
        const char* key;
        int value;
    } saved[] = {{INI_X, 30}, {INI_Y, 40}, {INI_WIDTH, 700}, {INI_HEIGHT, 520}, {INI_TREND_N, 50}};
    for (const auto& s : saved) {
        EXPECT_EQ(static_cast<int>(SettingsReadInt(settings_.settings(), INI_TREND_DISPLAY, s.key, -1)), s.value) << s.key;
    }
    HWND again = Open();
    RECT frame;
    GetWindowRect(again, &frame);
    EXPECT_EQ(frame.left, 30);
    EXPECT_EQ(frame.top, 40);
    EXPECT_EQ(frame.right - frame.left, 700);
    EXPECT_EQ(frame.bottom - frame.top, 520);
    EXPECT_EQ(Chosen(again, IDL_TREND_WIDTH), 50);
    // The plot follows the frame.
    RECT plot;
    GetWindowRect(GetDlgItem(again, IDC_TREND_PLOT), &plot);
    EXPECT_GT(plot.right - plot.left, 600);
    DestroyWindow(again);

    // A width the list does not offer reads as 30.
    SettingsWriteInt(settings_.settings(), INI_TREND_DISPLAY, INI_TREND_N, 77);
    EXPECT_EQ(Chosen(Open(), IDL_TREND_WIDTH), 30);
}

// A "match" as capture records it, then the opener's refresh.
void RecordMatch(const MatchRecord& record) {
    BeginTransaction(TestStore());
    bool inserted = InsertRecord(record, TestStore());
    EndTransaction(!inserted, TestStore());
    ASSERT_TRUE(inserted);
}

MatchRecord Match(long long t, int own, int p1win, int opponent, int p2win, const char* p2name = "Rival") {
    MatchRecord record = {};
    record.timestamp = t;
    lstrcpyA(record.p1name, "me");
    record.p1id = own;
    record.p1win = p1win;
    lstrcpyA(record.p2name, p2name);
    record.p2id = opponent;
    record.p2win = p2win;
    return record;
}

// What the plot window shows on screen, read back from its own DC.
Image OnScreen(HWND window) {
    UpdateWindow(window);
    return ReadClient(window, true);
}

int DifferingPixels(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    int differing = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) differing += (a.pixels[i] & 0xFFFFFF) != (b.pixels[i] & 0xFFFFFF);
    return differing;
}

// The screen is painted over a backdrop kept between paints; it must show
// exactly the plot drawn afresh after each change that moves the backdrop
// (N names the legend, the size places everything) or only the data.
TEST_F(TrendWindowTest, ScreenShowsThePlotDrawnAfreshAfterEachChange) {
    UseRows(TenWinsThirtyLosses());
    HWND trend = Open();
    SetWindowPos(trend, HWND_TOP, 20, 20, 640, 420, 0);
    HWND plot = GetDlgItem(trend, IDC_TREND_PLOT);
    const struct {
        const char* what;
        void (*change)(HWND trend);
    } steps[] = {
        {"opened", [](HWND) {}},
        {"N 50", [](HWND t) { Choose(t, IDL_TREND_WIDTH, 50); }},
        {"larger", [](HWND t) { SetWindowPos(t, nullptr, 0, 0, 760, 480, SWP_NOMOVE | SWP_NOZORDER); }},
        {"a new match",
         [](HWND) {
             RecordMatch(Match(1000000 + 45 * kSecond, 0, 2, 0, 0));
             NewMatchAnnounced();
         }},
        {"N 100, smaller",
         [](HWND t) {
             Choose(t, IDL_TREND_WIDTH, 100);
             SetWindowPos(t, nullptr, 0, 0, 560, 380, SWP_NOMOVE | SWP_NOZORDER);
         }},
        {"own character 1 (no rows)", [](HWND t) { Choose(t, IDL_TREND_OWN, 1); }},
    };
    for (const auto& step : steps) {
        step.change(trend);
        EXPECT_EQ(DifferingPixels(OnScreen(plot), Capture(plot)), 0) << step.what;
    }
}

TEST_F(TrendWindowTest, FollowsTheStandardWindowsNewMatchesCorrectionsAndUndo) {
    UseRows({Won(TodayAt(1, 0, 0)), Lost(TodayAt(1, 1, 0))});
    HWND standard = Keep(CreateDialogParamA(ProgramInstance(), MAKEINTRESOURCEA(IDD_STANDARD), nullptr, DefaultDlg, 0));
    ASSERT_TRUE(standard);
    SendMessageA(standard, WM_SYSCOMMAND, IDM_TREND, 0);
    std::vector<HWND> trends = TrendWindowsOf(standard);
    ASSERT_EQ(trends.size(), 1u) << "one trend window, owned by its opener";
    HWND trend = trends[0];
    EXPECT_EQ(Matches(trend), 2);

    RecordMatch(Match(TodayAt(1, 2, 0), 0, 2, 0, 0));
    NewMatchAnnounced();
    EXPECT_EQ(Matches(trend), 3) << "the new match adds its point";

    // A correction by hand (+1 win), then undone through the standard window.
    MatchRecord correction = {};
    correction.timestamp = TodayAt(1, 3, 0);
    correction.p1win = 2;
    RecordMatch(correction);
    PushCorrection(correction);
    NewMatchAnnounced();
    EXPECT_EQ(Matches(trend), 4);
    Command(standard, IDM_UNDO);
    EXPECT_EQ(Matches(trend), 3) << "undo takes the correction out";
    // A match after it, then redo: the correction comes back older than
    // the newest row, so only reading everything again finds it.
    RecordMatch(Match(TodayAt(1, 4, 0), 0, 0, 0, 2));
    NewMatchAnnounced();
    EXPECT_EQ(Matches(trend), 4);
    Command(standard, IDM_REDO);
    EXPECT_EQ(Figures(trend), "対戦数 5　勝 3　敗 2　勝率 60.00%　現在 1連敗　最長連勝 1　最長連敗 1");

    // Another database, switched to as every window switches: the window shows its rows.
    std::string other = dir_.File("other.db");
    ASSERT_TRUE(testing_support::WriteFixtureDatabase(other, {Lost(100), Lost(200), Lost(300), Lost(400), Lost(500), Lost(600)}));
    ASSERT_TRUE(SwitchDatabase(standard, other.c_str(), TestStore()));
    testing_support::ShellStandIn::Deliver();
    EXPECT_EQ(Figures(trend), "対戦数 6　勝 0　敗 6　勝率 0.00%　現在 6連敗　最長連勝 0　最長連敗 6");
}

TEST_F(TrendWindowTest, FollowsTheQibWindowAndItsDetailWindows) {
    UseRows({Won(TodayAt(1, 0, 0)), Lost(TodayAt(1, 1, 0), 0, 5), Won(TodayAt(1, 2, 0), 7, 5)});
    HWND qib = Keep(CreateDialogParamA(ProgramInstance(), MAKEINTRESOURCEA(IDD_QIB_LIST), nullptr, QIBDlg, 0));
    ASSERT_TRUE(qib);
    SendMessageA(qib, WM_SYSCOMMAND, IDM_QIB_TREND, 0);
    ASSERT_EQ(TrendWindowsOf(qib).size(), 1u);
    HWND fromQib = TrendWindowsOf(qib)[0];
    RecordFilter* filter = static_cast<RecordFilter*>(HeapNew(sizeof(RecordFilter)));
    *filter = RecordFilter{&DefaultAllocator, nullptr, 0, 0};
    AddCondition(*filter, IdCondition(P1Id, 0));
    HWND detail = Keep(OpenDetailWindow(qib, filter));
    SendMessageA(detail, WM_SYSCOMMAND, IDM_DETAIL_TREND, 0);
    ASSERT_EQ(TrendWindowsOf(detail).size(), 1u);
    HWND fromDetail = TrendWindowsOf(detail)[0];
    auto counts = [&] { return std::vector<int>{Matches(fromQib), Matches(fromDetail)}; };
    EXPECT_EQ(counts(), (std::vector<int>{3, 2}));

    RecordMatch(Match(TodayAt(1, 3, 0), 0, 2, 5, 1));
    NewMatchAnnounced();
    EXPECT_EQ(counts(), (std::vector<int>{4, 3})) << "a new match reaches both";
    ASSERT_TRUE(InsertCorrection(0, 5, 0, 2, TestStore()));
    NewMatchAnnounced();
    EXPECT_EQ(counts(), (std::vector<int>{5, 4}));
    Command(detail, IDM_DETAIL_UNDO);
    EXPECT_EQ(counts(), (std::vector<int>{4, 3})) << "undo in the detail window";
    Command(detail, IDM_DETAIL_REDO);
    EXPECT_EQ(counts(), (std::vector<int>{5, 4})) << "redo in the detail window";
    Command(qib, IDM_QIB_UNDO);
    EXPECT_EQ(counts(), (std::vector<int>{4, 3})) << "undo in the Q-IB window";
}

// A character tab names the side the tabs select: the own character in
// 自分別, the opponent in 相手別.
TEST_F(TrendWindowTest, StandardWindowsTabChoosesTheFirstNarrowing) {
    UseRows({Won(1000, 3, 1), Lost(2000, 1, 3)});
    HWND standard = Keep(CreateDialogParamA(ProgramInstance(), MAKEINTRESOURCEA(IDD_STANDARD), nullptr, DefaultDlg, 0));
    HWND tabs = GetDlgItem(standard, IDC_TABS);
    // With no saved arrangement tab n shows CharacterId n - 1: tab 4 is アリス (3).
    RECT r;
    ASSERT_TRUE(TabCtrl_GetItemRect(tabs, 4, &r));
    LPARAM point = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageA(tabs, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageA(tabs, WM_LBUTTONUP, 0, point);
    const struct {
        UINT direction;
        int own;
        int opponent;
        int matches;
    } cases[] = {{IDM_DIR_OWN, 3, -1, 1}, {IDM_DIR_OPPONENT, -1, 3, 1}};
    for (const auto& c : cases) {
        SendMessageA(standard, WM_SYSCOMMAND, c.direction, 0);
        std::vector<HWND> before = TrendWindowsOf(standard);
        SendMessageA(standard, WM_SYSCOMMAND, IDM_TREND, 0);
        HWND trend = nullptr;
        for (HWND w : TrendWindowsOf(standard)) {
            if (std::find(before.begin(), before.end(), w) == before.end()) trend = w;
        }
        ASSERT_TRUE(trend);
        EXPECT_EQ(Chosen(trend, IDL_TREND_OWN), c.own);
        EXPECT_EQ(Chosen(trend, IDL_TREND_OPPONENT), c.opponent);
        EXPECT_EQ(Matches(trend), c.matches);
    }
}

TEST_F(TrendWindowTest, KeepsThePeriodItWasOpenedWith) {
    long long yesterday = TodayAt(12, 0, 0) - TicksPerDay;
    std::vector<FixtureRow> rows = {Won(yesterday), Won(yesterday + kSecond)};
    for (int i = 0; i < 35; ++i) rows.push_back(Lost(TodayAt(2, 0, i), 3, 1));
    rows.push_back(Won(TodayAt(3, 0, 0), 4, 1));
    UseRows(rows);
    HWND standard = Keep(CreateDialogParamA(ProgramInstance(), MAKEINTRESOURCEA(IDD_STANDARD), nullptr, DefaultDlg, 0));
    const struct {
        UINT period;
        int matches;
        const char* caption;
    } cases[] = {
        {IDM_PERIOD_TODAY, 36, "今日の対戦"},
        {IDM_PERIOD_YESTERDAY, 2, "昨日の対戦"},
        // Each own character's 30 newest rows, as the last-30 table counts.
        {IDM_PERIOD_LAST30, 33, "過去３０回の対戦"},
        {IDM_PERIOD_ALL, 38, "全ての対戦"},
    };
    std::vector<HWND> opened;
    for (const auto& c : cases) {
        SendMessageA(standard, WM_SYSCOMMAND, c.period, 0);
        SendMessageA(standard, WM_SYSCOMMAND, IDM_TREND, 0);
        std::vector<HWND> trends = TrendWindowsOf(standard);
        HWND newest = nullptr;
        for (HWND w : trends) {
            if (std::find(opened.begin(), opened.end(), w) == opened.end()) newest = w;
        }
        ASSERT_TRUE(newest);
        opened.push_back(newest);
    }
    // The standard window is on All now; each trend window still shows its own period.
    for (size_t i = 0; i < opened.size(); ++i) {
        EXPECT_EQ(Matches(opened[i]), cases[i].matches) << cases[i].caption;
        EXPECT_NE(Text(opened[i]).find(cases[i].caption), std::string::npos) << Text(opened[i]);
    }
}

TEST_F(TrendWindowTest, DetailWindowOpensItNarrowedToItsMatchup) {
    UseRows({Won(1000, 3, 1), Lost(2000, 3, 2), Won(3000, 3, 2), Won(4000, 1, 2), {5000, "me", 3, 2, "Zed", 2, 0}});
    HWND qib = Keep(CreateDialogParamA(ProgramInstance(), MAKEINTRESOURCEA(IDD_QIB_LIST), nullptr, QIBDlg, 0));
    RecordFilter* filter = static_cast<RecordFilter*>(HeapNew(sizeof(RecordFilter)));
    *filter = RecordFilter{&DefaultAllocator, nullptr, 0, 0};
    AddCondition(*filter, IdCondition(P1Id, 3));
    AddCondition(*filter, NameCondition(P2Name, "Rival"));
    HWND detail = Keep(OpenDetailWindow(qib, filter));
    ASSERT_TRUE(detail);
    // The opponent row 2 (咲夜) is selected.
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    SendDlgItemMessageA(detail, IDC_QIB_LIST, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&item));
    SendMessageA(detail, WM_SYSCOMMAND, IDM_DETAIL_TREND, 0);
    std::vector<HWND> trends = TrendWindowsOf(detail);
    ASSERT_EQ(trends.size(), 1u);
    HWND trend = trends[0];
    EXPECT_EQ(Chosen(trend, IDL_TREND_OWN), 3);
    EXPECT_EQ(Chosen(trend, IDL_TREND_OPPONENT), 2);
    EXPECT_EQ(Text(trend), "勝率推移グラフ - 2P[Rival] - アリス 対 咲夜");
    EXPECT_EQ(Matches(trend), 2) << "Zed is outside the detail window's filter";
    // Widening the opponent keeps the window's profile condition.
    Choose(trend, IDL_TREND_OPPONENT, -1);
    EXPECT_EQ(Matches(trend), 3);
    // Closing the detail window takes its trend window with it.
    SendMessageA(detail, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(trend));
}

TEST_F(TrendWindowTest, AFileThatCannotBeReadIsSaidAndNotDrawn) {
    UseRows({Won(1000), Won(2000)});
    // Another program keeps the file locked beyond the wait.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    HWND trend = Open();
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(Figures(trend), "戦績を読み込めませんでした。データベースの中身を確かめてください。");
    Image image = Capture(GetDlgItem(trend, IDC_TREND_PLOT));
    RECT area = TrendDataArea(image.width, image.height);
    for (int x = area.left; x < area.right; ++x) {
        ASSERT_NE(image.At(x, TrendRateY(area, 1.0f)), kTrendRollingColour) << x;
    }
}

// A row another tool wrote with a character no one plays is in no count,
// here as in the tables; it once made the whole trend unreadable.
TEST_F(TrendWindowTest, RowsNoMatchCanHaveAreLeftOut) {
    UseRows({Won(1000), {1500, "me", 16, 2, "x", 0, 0}, {1600, "me", 0, 2000000000, "x", 0, 0}, Won(2000)});
    HWND trend = Open();
    EXPECT_EQ(Figures(trend), "対戦数 2　勝 2　敗 0　勝率 100.00%　現在 2連勝　最長連勝 2　最長連敗 0");
}

// The PNG as ImageMagick's identify reads it, run as a Unix program from
// Wine with its answer written to a file.
std::string UnixPath(const std::string& path) {
    typedef char* (*__cdecl ToUnix)(const WCHAR*);
    void* found = reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name"));
    ToUnix toUnix = reinterpret_cast<ToUnix>(found);
    if (!toUnix) return "";
    WCHAR wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
    char* unix = toUnix(wide);
    std::string result = unix ? unix : "";
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

TEST_F(TrendWindowTest, SavedPngIsReadByAnotherProgram) {
    UseRows(TenWinsThirtyLosses());
    HWND trend = Open();
    HWND plot = GetDlgItem(trend, IDC_TREND_PLOT);
    RECT client;
    GetClientRect(plot, &client);
    std::string png = dir_.File("trend.png");
    std::string answer = dir_.File("identify.txt");
    // The picture the window draws, through the save button's writer.
    ASSERT_TRUE(SaveTrendWindowPng(trend, png.c_str()));
    std::string command = "/bin/sh -c \"identify '" + UnixPath(png) + "' > '" + UnixPath(answer) + "'\"";
    ASSERT_NE(UnixPath(png), "");
    STARTUPINFOA start = {};
    start.cb = sizeof start;
    PROCESS_INFORMATION process = {};
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &process));
    WaitForSingleObject(process.hProcess, 30000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    std::string said;
    testing_support::WaitFor([&] { said = testing_support::ReadFileBytes(answer); return !said.empty(); }, 10000);
    char size[32];
    wsprintfA(size, " PNG %dx%d ", static_cast<int>(client.right), static_cast<int>(client.bottom));
    EXPECT_NE(said.find(size), std::string::npos) << said;
}

}  // namespace

namespace {

// The texts the plot draws, in drawing order, read back from a metafile it
// is printed into.
int CALLBACK CollectText(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM context) {
    std::vector<std::string>* texts = reinterpret_cast<std::vector<std::string>*>(context);
    const BYTE* start = reinterpret_cast<const BYTE*>(record);
    if (record->iType == EMR_EXTTEXTOUTW) {
        const EMREXTTEXTOUTW* text = reinterpret_cast<const EMREXTTEXTOUTW*>(record);
        const wchar_t* chars = reinterpret_cast<const wchar_t*>(start + text->emrtext.offString);
        char narrow[256] = "";
        WideCharToMultiByte(932, 0, chars, static_cast<int>(text->emrtext.nChars), narrow, sizeof narrow - 1, nullptr,
                            nullptr);
        texts->push_back(narrow);
    } else if (record->iType == EMR_EXTTEXTOUTA) {
        const EMREXTTEXTOUTA* text = reinterpret_cast<const EMREXTTEXTOUTA*>(record);
        texts->push_back(std::string(reinterpret_cast<const char*>(start + text->emrtext.offString),
                                     text->emrtext.nChars));
    }
    return 1;
}

std::vector<std::string> DrawnTexts(HWND plot) {
    std::vector<std::string> texts;
    HDC metafile = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    SendMessageA(plot, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(metafile), PRF_CLIENT);
    HENHMETAFILE recorded = CloseEnhMetaFile(metafile);
    EnumEnhMetaFile(nullptr, recorded, CollectText, &texts, nullptr);
    DeleteEnhMetaFile(recorded);
    return texts;
}

int PixelsOf(const Image& image, COLORREF colour) {
    int count = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) count += image.At(x, y) == colour;
    }
    return count;
}

// Pixels other than the background in a block of the image.
int InkIn(const Image& image, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top < 0 ? 0 : top; y < bottom && y < image.height; ++y) {
        for (int x = left < 0 ? 0 : left; x < right && x < image.width; ++x) count += image.At(x, y) != kTrendBackground;
    }
    return count;
}

}  // namespace

// With no more rows than N the rolling rate is the cumulative one: the
// cumulative line must still show, and so must both lines' ends.
TEST_F(TrendWindowTest, TheCumulativeLineShowsWhereTheRollingLineCoversIt) {
    std::vector<FixtureRow> rows;
    for (int i = 0; i < 12; ++i) rows.push_back(i % 3 ? Won(1000000 + i * kSecond) : Lost(1000000 + i * kSecond));
    UseRows(rows);
    HWND trend = Open();
    ASSERT_TRUE(trend);
    Image image = Capture(GetDlgItem(trend, IDC_TREND_PLOT));
    RECT area = TrendDataArea(image.width, image.height);
    EXPECT_GT(PixelsOf(image, kTrendCumulativeColour), (area.right - area.left) / 2);
    EXPECT_GT(PixelsOf(image, kTrendRollingColour), 0);
}

TEST_F(TrendWindowTest, OneMatchShowsItsPointWithItsNumberUnderIt) {
    UseRows({Won(1000000)});
    HWND trend = Open();
    ASSERT_TRUE(trend);
    Image image = Capture(GetDlgItem(trend, IDC_TREND_PLOT));
    RECT area = TrendDataArea(image.width, image.height);
    int x = TrendPointX(area, 0, 1);
    // A won match is a rate of 100 %: a mark on the top edge, seen whole.
    EXPECT_GE(PixelsOf(image, kTrendCumulativeColour), 9);
    EXPECT_EQ(image.At(x, area.top - 1), kTrendCumulativeColour);
    // The number 1 below the point, none at the left end of the axis.
    int numbers = area.bottom + 18;
    EXPECT_GT(InkIn(image, x - 8, numbers, x + 8, image.height), 0);
    EXPECT_EQ(InkIn(image, area.left - 8, numbers, area.left + 8, image.height), 0);
}

TEST_F(TrendWindowTest, TheLastMatchNumberStaysInsideThePlot) {
    std::vector<FixtureRow> rows;
    for (int i = 0; i < 10000; ++i) rows.push_back(i % 2 ? Won(1000000 + i * kSecond) : Lost(1000000 + i * kSecond));
    UseRows(rows);
    HWND trend = Open();
    ASSERT_TRUE(trend);
    HWND plot = GetDlgItem(trend, IDC_TREND_PLOT);
    std::vector<std::string> texts = DrawnTexts(plot);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "10000"), texts.end());
    Image image = Capture(plot);
    RECT area = TrendDataArea(image.width, image.height);
    int numbers = area.bottom + 18;
    // The label ends before the plot's last column, and is there.
    EXPECT_EQ(InkIn(image, image.width - 1, numbers, image.width, image.height), 0);
    EXPECT_GT(InkIn(image, image.width - 60, numbers, image.width - 1, image.height), 0);
}

TEST_F(TrendWindowTest, DateLabelsCarryTheYearFirstAndWhereItChanges) {
    // Two matches a day from 2025/12/29 to 2026/1/3.
    std::vector<FixtureRow> rows;
    for (int day = 0; day < 6; ++day) {
        int64_t start = testing_support::Ticks(2025, 12, 29) + static_cast<int64_t>(day) * TicksPerDay;
        rows.push_back(Won(start + 10 * kSecond));
        rows.push_back(Lost(start + 20 * kSecond));
    }
    UseRows(rows);
    HWND trend = Open();
    ASSERT_TRUE(trend);
    std::vector<std::string> dates;
    for (const std::string& text : DrawnTexts(GetDlgItem(trend, IDC_TREND_PLOT))) {
        if (text.find('/') != std::string::npos) dates.push_back(text);
    }
    const std::vector<std::string> expected = {"2025/12/29", "12/30", "12/31", "2026/1/1", "1/2", "1/3"};
    EXPECT_EQ(dates, expected);
}

TEST_F(TrendWindowTest, TheNoMatchesTextCrossesNoLine) {
    UseRows({});
    HWND trend = Open();
    ASSERT_TRUE(trend);
    Image image = Capture(GetDlgItem(trend, IDC_TREND_PLOT));
    RECT area = TrendDataArea(image.width, image.height);
    // Ink in the middle of the plot, between the lines, and every line whole.
    int half = TrendRateY(area, 0.5f), upper = TrendRateY(area, 0.75f);
    EXPECT_GT(InkIn(image, area.left + 1, upper + 1, area.right - 1, half), 0);
    for (int x = area.left; x < area.right; ++x) {
        ASSERT_EQ(image.At(x, half), kTrendHalfLineColour) << x;
        ASSERT_EQ(image.At(x, upper), kTrendGridColour) << x;
    }
}
