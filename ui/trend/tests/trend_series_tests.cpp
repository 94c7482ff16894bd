// The trend's numbers from hand-made rows: rolling and cumulative rates,
// corrections and cells below zero, gaps, the Wilson band, narrowing and
// streaks, each checked against figures worked out by hand.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "ui/trend/trend_series.h"

namespace {

// One row as the series sees it; wins and losses already halved.
TrendRow R(int own, int opponent, int wins, int losses, bool correction = false) {
    TrendRow row = {};
    static int64_t clock = 1000;
    row.timestamp = clock++;
    row.own = static_cast<uint8_t>(own);
    row.opponent = static_cast<uint8_t>(opponent);
    row.wins = wins;
    row.losses = losses;
    row.correction = correction ? 1 : 0;
    return row;
}
TrendRow Won(int own = 0, int opponent = 0) { return R(own, opponent, 1, 0); }
TrendRow Lost(int own = 0, int opponent = 0) { return R(own, opponent, 0, 1); }
// Corrections as the windows write them: +2 or -2 rounds on one side.
TrendRow AddWin(int own = 0, int opponent = 0) { return R(own, opponent, 1, 0, true); }
TrendRow TakeWin(int own = 0, int opponent = 0) { return R(own, opponent, -1, 0, true); }
TrendRow TakeLoss(int own = 0, int opponent = 0) { return R(own, opponent, 0, -1, true); }

const TrendNarrowing kEvery = {kTrendEveryCharacter, kTrendEveryCharacter};

// "w/g" is w wins out of g games; "-" a gap.
float Expected(const std::string& text) {
    if (text == "-") return kTrendGap;
    size_t slash = text.find('/');
    return static_cast<float>(atof(text.substr(0, slash).c_str()) / atof(text.substr(slash + 1).c_str()));
}

struct SeriesCase {
    const char* name;
    std::vector<TrendRow> rows;
    int width;
    TrendNarrowing narrowing;
    std::vector<uint32_t> pointRows;  // which rows became points
    std::vector<std::string> rolling;
    std::vector<std::string> cumulative;
};

void PrintTo(const SeriesCase& c, std::ostream* os) { *os << c.name; }

class SeriesTest : public ::testing::TestWithParam<SeriesCase> {};

TEST_P(SeriesTest, RatesPerPoint) {
    const SeriesCase& c = GetParam();
    TrendSeries series;
    ResetSeries(series, c.width, c.narrowing);
    ExtendSeries(series, c.rows.data(), 0, static_cast<uint32_t>(c.rows.size()));
    ASSERT_EQ(series.points.count, c.pointRows.size());
    for (uint32_t i = 0; i < series.points.count; ++i) {
        const TrendPoint& p = series.points.data[i];
        EXPECT_EQ(p.row, c.pointRows[i]) << "point " << i;
        EXPECT_NEAR(p.rolling, Expected(c.rolling[i]), 1e-6) << "rolling at point " << i;
        EXPECT_NEAR(p.cumulative, Expected(c.cumulative[i]), 1e-6) << "cumulative at point " << i;
        // The band is there exactly where the rolling rate is.
        EXPECT_EQ(p.low == kTrendGap, p.rolling == kTrendGap) << i;
        if (p.rolling != kTrendGap) {
            EXPECT_LE(p.low, p.rolling) << i;
            EXPECT_GE(p.high, p.rolling) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SeriesTest,
    ::testing::Values(
        SeriesCase{"RollingOverTwoRows", {Won(), Won(), Lost(), Won()}, 2, kEvery, {0, 1, 2, 3},
                   {"1/1", "2/2", "1/2", "1/2"}, {"1/1", "2/2", "2/3", "3/4"}},
        SeriesCase{"WidthLongerThanTheRows", {Won(), Lost(), Lost()}, 30, kEvery, {0, 1, 2},
                   {"1/1", "1/2", "1/3"}, {"1/1", "1/2", "1/3"}},
        // A win taken away from an empty cell leaves it at -1: shown as 0,
        // and the next win only brings it back to 0.
        SeriesCase{"CellBelowZeroCountsAsZero", {TakeWin(), Won(), Won(0, 1)}, 30, kEvery, {0, 1, 2},
                   {"-", "-", "1/1"}, {"-", "-", "1/1"}},
        // Per cell, as the tables: the -1 of one matchup takes nothing from another.
        SeriesCase{"NegativeCellDoesNotReachAnotherCell", {Won(0, 1), TakeWin(0, 0)}, 30, kEvery, {0, 1},
                   {"1/1", "1/1"}, {"1/1", "1/1"}},
        SeriesCase{"LossTakenAway", {Lost(), Lost(), TakeLoss(), Won()}, 30, kEvery, {0, 1, 2, 3},
                   {"0/1", "0/2", "0/1", "1/2"}, {"0/1", "0/2", "0/1", "1/2"}},
        // One round each side is no win and no loss: a gap, never 0/0.
        SeriesCase{"RowOfNoMatchLeavesAGap", {R(0, 0, 0, 0), Lost()}, 30, kEvery, {0, 1}, {"-", "0/1"},
                   {"-", "0/1"}},
        // The correction is a row of the window like any other and falls out N rows later.
        SeriesCase{"CorrectionLeavesTheWindow", {AddWin(), Lost(), Lost()}, 2, kEvery, {0, 1, 2},
                   {"1/1", "1/2", "0/2"}, {"1/1", "1/2", "1/3"}},
        // Inside the window of three the cell goes -1, 0, 1 and 2 wins, with
        // the clamp applied to the window's own sums.
        SeriesCase{"RollingSumsClampPerCell", {TakeWin(), Won(), Won(), Lost(), Won()}, 3, kEvery, {0, 1, 2, 3, 4},
                   {"-", "-", "1/1", "2/3", "2/3"}, {"-", "-", "1/1", "1/2", "2/3"}},
        SeriesCase{"NarrowedToOwnCharacter", {Won(0, 0), Lost(1, 0), Lost(0, 2), Won(1, 3), Won(1, 0)}, 2,
                   {1, kTrendEveryCharacter}, {1, 3, 4}, {"0/1", "1/2", "2/2"}, {"0/1", "1/2", "2/3"}},
        SeriesCase{"NarrowedToOpponent", {Won(0, 4), Lost(1, 4), Lost(0, 2), Won(2, 4)}, 30,
                   {kTrendEveryCharacter, 4}, {0, 1, 3}, {"1/1", "1/2", "2/3"}, {"1/1", "1/2", "2/3"}},
        SeriesCase{"NarrowedToOneMatchup", {Won(0, 4), Lost(0, 3), Lost(1, 4), Lost(0, 4)}, 30, {0, 4}, {0, 3},
                   {"1/1", "1/2"}, {"1/1", "1/2"}},
        SeriesCase{"NothingMatches", {Won(0, 0), Lost(1, 1)}, 30, {2, 2}, {}, {}, {}}),
    [](const ::testing::TestParamInfo<SeriesCase>& info) { return std::string(info.param.name); });

// Adding rows later, as a new match does, gives the points a full build gives.
TEST(SeriesExtension, InPiecesEqualsAtOnce) {
    std::vector<TrendRow> rows = {Won(), Lost(0, 1), TakeWin(), Won(), Won(0, 1), Lost(), AddWin(0, 1), Lost()};
    TrendSeries whole, pieces;
    ResetSeries(whole, 3, kEvery);
    ExtendSeries(whole, rows.data(), 0, static_cast<uint32_t>(rows.size()));
    ResetSeries(pieces, 3, kEvery);
    ExtendSeries(pieces, rows.data(), 0, 3);
    ExtendSeries(pieces, rows.data(), 3, 4);
    ExtendSeries(pieces, rows.data(), 4, static_cast<uint32_t>(rows.size()));
    ASSERT_EQ(pieces.points.count, whole.points.count);
    for (uint32_t i = 0; i < whole.points.count; ++i) {
        EXPECT_EQ(pieces.points.data[i].rolling, whole.points.data[i].rolling) << i;
        EXPECT_EQ(pieces.points.data[i].low, whole.points.data[i].low) << i;
        EXPECT_EQ(pieces.points.data[i].cumulative, whole.points.data[i].cumulative) << i;
    }
}

// Rows given in pieces, each in memory of its own that is gone before the
// next (as a long history comes through a buffer): every rolling rate and
// band is the one of the last N rows of the narrowing counted afresh.
TEST(SeriesExtension, PiecesFromPassingBuffersCountTheLastNRowsAfresh) {
    const struct {
        int width;
        TrendNarrowing narrowing;
    } cases[] = {{1, kEvery}, {3, kEvery}, {30, kEvery}, {7, {1, kTrendEveryCharacter}}, {5, {0, 2}}};
    std::vector<TrendRow> rows;
    uint32_t x = 12345;
    for (int i = 0; i < 3000; ++i) {
        x = x * 1664525u + 1013904223u;
        int kind = static_cast<int>(x >> 24) % 10;
        int own = static_cast<int>(x >> 8) % 3, opponent = static_cast<int>(x >> 12) % 4;
        rows.push_back(kind < 4 ? Won(own, opponent) : kind < 8 ? Lost(own, opponent) : kind == 8 ? TakeWin(own, opponent)
                                                                                             : AddWin(own, opponent));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        TrendSeries series;
        ResetSeries(series, c.width, c.narrowing);
        std::vector<uint32_t> taken;  // rows of the narrowing, in order
        uint32_t piece = 1;
        for (uint32_t at = 0; at < rows.size(); at += piece, piece = piece % 13 + 1) {
            uint32_t end = at + piece < rows.size() ? at + piece : static_cast<uint32_t>(rows.size());
            std::vector<TrendRow>* buffer = new std::vector<TrendRow>(rows.begin() + at, rows.begin() + end);
            ExtendSeries(series, buffer->data(), 0, static_cast<uint32_t>(buffer->size()));
            // What the freed memory held must not matter.
            for (TrendRow& row : *buffer) row = TakeLoss(0, 0);
            delete buffer;
            for (uint32_t i = at; i < end; ++i) {
                if (RowMatches(rows[i], c.narrowing)) taken.push_back(i);
            }
        }
        ASSERT_EQ(series.points.count, taken.size());
        for (uint32_t p = 0; p < taken.size(); ++p) {
            CellTally fresh;
            ClearTally(fresh);
            uint32_t first = p + 1 > static_cast<uint32_t>(c.width) ? p + 1 - c.width : 0;
            for (uint32_t q = first; q <= p; ++q) TallyRow(fresh, rows[taken[q]], 1);
            int64_t games = fresh.clampedWins + fresh.clampedLosses;
            const TrendPoint& point = series.points.data[p];
            if (games == 0) {
                ASSERT_EQ(point.rolling, kTrendGap) << p;
                continue;
            }
            ASSERT_EQ(point.rolling, static_cast<float>(static_cast<double>(fresh.clampedWins) / games)) << p;
            float low, high;
            WilsonInterval(fresh.clampedWins, games, &low, &high);
            ASSERT_EQ(point.low, low) << p;
            ASSERT_EQ(point.high, high) << p;
        }
    }
}

// Published values of the 95 % Wilson score interval.
struct WilsonCase {
    int wins;
    int games;
    double low;
    double high;
};

class WilsonTest : public ::testing::TestWithParam<WilsonCase> {};

TEST_P(WilsonTest, Bounds) {
    const WilsonCase& c = GetParam();
    float low = 0, high = 0;
    WilsonInterval(c.wins, c.games, &low, &high);
    EXPECT_NEAR(low, c.low, 5e-4);
    EXPECT_NEAR(high, c.high, 5e-4);
}

INSTANTIATE_TEST_SUITE_P(Cases, WilsonTest,
                         ::testing::Values(WilsonCase{0, 10, 0.0, 0.2775}, WilsonCase{10, 10, 0.7225, 1.0},
                                           WilsonCase{5, 10, 0.2366, 0.7634}, WilsonCase{1, 1, 0.2065, 1.0},
                                           WilsonCase{0, 1, 0.0, 0.7935}, WilsonCase{81, 263, 0.2553, 0.3662}));

// The band of the rolling rate narrows as the window fills: at 0 of N, N of
// N and in between it is the interval of the window's own counts.
TEST(SeriesBand, FollowsTheWindowsCounts) {
    std::vector<TrendRow> rows;
    for (int i = 0; i < 10; ++i) rows.push_back(Lost());
    for (int i = 0; i < 10; ++i) rows.push_back(Won());
    TrendSeries series;
    ResetSeries(series, 10, kEvery);
    ExtendSeries(series, rows.data(), 0, static_cast<uint32_t>(rows.size()));
    const struct {
        uint32_t point;
        double low;
        double high;
    } expected[] = {{9, 0.0, 0.2775}, {14, 0.2366, 0.7634}, {19, 0.7225, 1.0}};
    for (const auto& e : expected) {
        EXPECT_NEAR(series.points.data[e.point].low, e.low, 5e-4) << e.point;
        EXPECT_NEAR(series.points.data[e.point].high, e.high, 5e-4) << e.point;
    }
}

// 'W' won, 'L' lost, 'D' a row that decides nothing, '+' a win added by hand,
// '-' a win taken away by hand, 'l' a loss taken away by hand.
struct StreakCase {
    const char* rows;
    int kind;
    int length;
    int longestWinning;
    int longestLosing;
};

class StreakTest : public ::testing::TestWithParam<StreakCase> {};

TEST_P(StreakTest, Figures) {
    const StreakCase& c = GetParam();
    std::vector<TrendRow> rows;
    for (const char* p = c.rows; *p; ++p) {
        switch (*p) {
        case 'W': rows.push_back(Won()); break;
        case 'L': rows.push_back(Lost()); break;
        case 'D': rows.push_back(R(0, 0, 0, 0)); break;
        case '+': rows.push_back(AddWin()); break;
        case '-': rows.push_back(TakeWin()); break;
        case 'l': rows.push_back(TakeLoss()); break;
        }
    }
    TrendSeries series;
    ResetSeries(series, 30, kEvery);
    ExtendSeries(series, rows.data(), 0, static_cast<uint32_t>(rows.size()));
    TrendFigures f = SeriesFigures(series);
    EXPECT_EQ(f.streakKind, c.kind) << c.rows;
    EXPECT_EQ(f.streakLength, c.length) << c.rows;
    EXPECT_EQ(f.longestWinning, c.longestWinning) << c.rows;
    EXPECT_EQ(f.longestLosing, c.longestLosing) << c.rows;
}

INSTANTIATE_TEST_SUITE_P(Cases, StreakTest,
                         ::testing::Values(StreakCase{"", 0, 0, 0, 0}, StreakCase{"WWLW+W-WLL", -1, 2, 3, 2},
                                           StreakCase{"WW+W", 1, 3, 3, 0}, StreakCase{"W-W", 1, 2, 2, 0},
                                           StreakCase{"LLLl", -1, 3, 0, 3}, StreakCase{"WWDW", 1, 1, 2, 0},
                                           StreakCase{"+++", 0, 0, 0, 0}, StreakCase{"LWWWLLWW", 1, 2, 3, 2}));

// Rows of other characters are not in a narrowed series, so they break nothing.
TEST(SeriesStreak, OnlyTheNarrowedRowsCount) {
    std::vector<TrendRow> rows = {Won(0, 0), Lost(1, 0), Won(0, 3), Lost(2, 2), Won(0, 1)};
    TrendSeries series;
    ResetSeries(series, 30, {0, kTrendEveryCharacter});
    ExtendSeries(series, rows.data(), 0, static_cast<uint32_t>(rows.size()));
    TrendFigures f = SeriesFigures(series);
    EXPECT_EQ(f.streakKind, 1);
    EXPECT_EQ(f.streakLength, 3);
    EXPECT_EQ(f.wins, 3);
    EXPECT_EQ(f.losses, 0);
}

// Round counts no game gives, from a file another program wrote: the cell
// stops at its end instead of wrapping around, and taking a row out again
// subtracts the row from there.
TEST(SeriesTally, AbsurdCountsStopAtTheEnds) {
    CellTally tally;
    ClearTally(tally);
    TrendRow huge = R(2, 3, 1073741823, 0);
    for (int i = 0; i < 3; ++i) TallyRow(tally, huge, 1);
    EXPECT_EQ(tally.wins[2][3], INT32_MAX);
    EXPECT_EQ(tally.clampedWins, INT32_MAX);
    TallyRow(tally, huge, -1);
    EXPECT_EQ(tally.wins[2][3], INT32_MAX - 1073741823);
    EXPECT_EQ(tally.clampedWins, INT32_MAX - 1073741823);
}

// The same through a series, where ordinary rows meet a cell that absurd
// rows have taken to an end of its range: a win more or a loss taken away
// leaves it there, and the rolling rate of the last rows stays a rate.
TEST(SeriesTally, OrdinaryRowsAtACellsEndStayThere) {
    const struct {
        const char* what;
        TrendRow absurd;
        TrendRow ordinary;
        int64_t wins;
        int64_t losses;
    } cases[] = {
        {"a win more", R(2, 3, 1073741823, 0), Won(2, 3), INT32_MAX, 0},
        {"a loss taken away", R(2, 3, 0, -1073741824), TakeLoss(2, 3), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TrendRow> rows = {c.absurd, c.absurd, c.absurd, c.ordinary, c.ordinary};
        TrendSeries series;
        ResetSeries(series, 30, TrendNarrowing{kTrendEveryCharacter, kTrendEveryCharacter});
        ExtendSeries(series, rows.data(), 0, static_cast<uint32_t>(rows.size()));
        TrendFigures figures = SeriesFigures(series);
        EXPECT_EQ(figures.wins, c.wins);
        EXPECT_EQ(figures.losses, c.losses);
        ASSERT_EQ(series.points.count, rows.size());
        const TrendPoint& last = series.points.data[series.points.count - 1];
        if (c.wins + c.losses > 0) {
            EXPECT_GE(last.rolling, 0.0f);
            EXPECT_LE(last.rolling, 1.0f);
        }
    }
}

// The figures line counts as the tables: per cell, at least zero.
TEST(SeriesFiguresTotals, CountPerCellAtLeastZero) {
    std::vector<TrendRow> rows = {Won(0, 1), Won(0, 1), TakeWin(0, 2), TakeWin(0, 2), Lost(0, 2), TakeLoss(0, 1)};
    TrendSeries series;
    ResetSeries(series, 30, kEvery);
    ExtendSeries(series, rows.data(), 0, static_cast<uint32_t>(rows.size()));
    TrendFigures f = SeriesFigures(series);
    EXPECT_EQ(f.wins, 2);    // cell (0,1): 2; cell (0,2): -2 counts as 0
    EXPECT_EQ(f.losses, 1);  // cell (0,1): -1 counts as 0; cell (0,2): 1
}

}  // namespace
