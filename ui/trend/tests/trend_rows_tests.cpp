// The rows the trend reads from files another client wrote: their order and
// counting, and the cumulative figures against the tables' own queries for
// the same filter and narrowing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/queries.h"
#include "store/record_filter.h"
#include "store/trend_rows.h"
#include "ui/trend/tests/trend_fixture.h"
#include "ui/trend/trend_series.h"
#include "tests/support/test_store.h"

using testing_support::TestStore;
using trend_fixture::FixtureRow;
using trend_fixture::TrendTest;

namespace {

// Writes rows to a record file, reads them back and checks their order, halved counts and
// corrections, then compares the wins and losses of a series built from them with the matchup
// matrix for the same filter and limit. UseRows has to run before a query, as it puts the rows
// there that TestStore reads. ExpectSameAsTable needs rows and matrix from matching queries and
// tries them under several narrowings.
class TrendRowsTest : public TrendTest {};

TEST_F(TrendRowsTest, ReadsInTimeOrderAndCountsAsTheTables) {
    // Written out of order, with odd and negative round counts and names
    // empty, NULL or present.
    UseRows({
        {300, "me", 1, 2, "Bob", 2, 1},     // a won match 2-1
        {100, "me", 0, 1, "Bob", 4, 2},     // a lost match 1-2: 1/2 = 0 wins
        {200, "", 0, -2, "", 4, 0},         // a win taken away by hand
        {400, "", 5, 2, "", 6, 0},          // a win added by hand, names made NULL below
        {500, "me", 3, -2, "Bob", 3, 0},    // a win taken away, named
        {600, "", 7, 2, "", 8, 1},          // a match whose names could not be read
        {700, "me", 1, 3, "Bob", 2, 1},     // rounds no match has: in no count
        {800, "me", 3, -3, "Bob", 3, 0},    // nor these
    });
    // Done in the file after writing, so that NULL names are tested beside the empty ones of 200;
    // both must come out as corrections.
    ASSERT_TRUE(testing_support::ExecElsewhere(path_, "UPDATE trackrecord SET p1name = NULL, p2name = NULL WHERE timestamp = 400"));
    TrendRowArray rows;
    ASSERT_TRUE(QueryTrendRows(nullptr, 0, 0, rows, TestStore()));
    // Wins and losses are rounds divided by two, the fraction dropped: 1-2 gives 0 and 1. Without
    // names, rounds on one side only make a correction (200, 400), while 600 with 2-1 is a match;
    // with names, the negative count does (500).
    const struct {
        long long timestamp;
        int own, opponent, wins, losses, correction;
    } expected[] = {
        {100, 0, 4, 0, 1, 0}, {200, 0, 4, -1, 0, 1}, {300, 1, 2, 1, 0, 0},
        {400, 5, 6, 1, 0, 1}, {500, 3, 3, -1, 0, 1}, {600, 7, 8, 1, 0, 0},
    };
    ASSERT_EQ(rows.count, 6u);
    for (uint32_t i = 0; i < rows.count; ++i) {
        EXPECT_EQ(rows.data[i].timestamp, expected[i].timestamp) << i;
        EXPECT_EQ(rows.data[i].own, expected[i].own) << i;
        EXPECT_EQ(rows.data[i].opponent, expected[i].opponent) << i;
        EXPECT_EQ(rows.data[i].wins, expected[i].wins) << i;
        EXPECT_EQ(rows.data[i].losses, expected[i].losses) << i;
        EXPECT_EQ(rows.data[i].correction, expected[i].correction) << i;
    }
}

TEST_F(TrendRowsTest, LeavesOutACharacterTheTablesLeaveOut) {
    // Ids 15 and -1 lie just outside the valid 0 to 14, one on the own side and one on the
    // opponent's, with a good row before and after.
    const FixtureRow bad[] = {{200, "me", 15, 2, "x", 0, 0}, {200, "me", 0, 2, "x", -1, 0}};
    for (const FixtureRow& row : bad) {
        UseRows({{100, "me", 0, 2, "x", 0, 0}, row, {300, "me", 0, 0, "x", 1, 2}},
                row.p1id == 15 ? "own.db" : "opponent.db");
        for (int limit : {0, 30}) {
            TrendRowArray rows;
            ASSERT_TRUE(QueryTrendRows(nullptr, 0, limit, rows, TestStore())) << row.p1id << " " << row.p2id;
            ASSERT_EQ(rows.count, 2u);
            EXPECT_EQ(rows.data[0].timestamp, 100);
            EXPECT_EQ(rows.data[1].timestamp, 300);
        }
        MatchupMatrix matrix;
        ASSERT_TRUE(QueryMatchupMatrix(nullptr, 0, matrix, TestStore())) << "the tables leave it out too";
        EXPECT_EQ(matrix.cells[0][0].wins, 1);
        EXPECT_EQ(matrix.cells[0][1].losses, 1);
    }
}

TEST_F(TrendRowsTest, AfterAppendsOnlyNewerRowsOfTheFilter) {
    UseRows({{100, "me", 0, 2, "a", 1, 0}, {200, "me", 1, 2, "b", 1, 0}, {300, "me", 0, 0, "c", 2, 2},
             {400, "me", 0, 2, "d", 3, 1}});
    LocalArray<FilterCondition> filter;
    AddCondition(filter, IdCondition(P1Id, 0));
    TrendRowArray rows;
    ASSERT_TRUE(QueryTrendRows(filter.data, filter.count, 0, rows, TestStore()));
    ASSERT_EQ(rows.count, 3u);
    rows.count = 1;  // as if only the first row had been there
    // The last known timestamp, 100, is the lower bound and is itself excluded, or the first row
    // would come twice. New rows are appended after it; 200 stays out because its own character is
    // 1.
    ASSERT_TRUE(QueryTrendRowsAfter(filter.data, filter.count, rows.data[0].timestamp, rows, TestStore()));
    ASSERT_EQ(rows.count, 3u);
    EXPECT_EQ(rows.data[1].timestamp, 300);
    EXPECT_EQ(rows.data[2].timestamp, 400);
}

// A history of matches and corrections over several characters and days.
std::vector<FixtureRow> MixedHistory() {
    std::vector<FixtureRow> rows;
    unsigned seed = 12345;
    auto next = [&](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        // The seed is fixed, so the history is the same in each run. The upper bits are taken
        // because the lower ones of such a generator repeat after a short cycle.
        return (seed >> 16) % n;
    };
    long long t = 1000000;
    for (int i = 0; i < 600; ++i) {
        // Each step is at least 10000, so no two rows share a timestamp; the strict order check in
        // the test below relies on that.
        t += 10000 * (1 + next(5000));
        int own = next(4);
        int opponent = next(6);
        // Of 20 values, 0 and 1 give a correction on one side, 2 to 10 a won match and 11 to 19 a
        // lost one.
        unsigned kind = next(20);
        if (kind == 0) {
            rows.push_back({t, "", own, next(2) ? 2 : -2, "", opponent, 0});
        } else if (kind == 1) {
            rows.push_back({t, "", own, 0, "", opponent, next(2) ? 2 : -2});
        } else if (kind < 11) {
            rows.push_back({t, "me", own, 2, "them", opponent, static_cast<int>(next(2))});
        } else {
            rows.push_back({t, "me", own, static_cast<int>(next(2)), "them", opponent, 2});
        }
    }
    return rows;
}

struct TableSums {
    long long wins = 0;
    long long losses = 0;
};

// What a table shows for the narrowing: the sums of its cells.
TableSums TableFor(const MatchupMatrix& matrix, const TrendNarrowing& n) {
    TableSums sums;
    for (int own = 0; own < kCharacterCount; ++own) {
        for (int opponent = 0; opponent < kCharacterCount; ++opponent) {
            // A negative side sets no limit: {-1, 2} sums the cells of opponent 2 for every own
            // character, {1, 5} picks a single cell.
            if ((n.own >= 0 && own != n.own) || (n.opponent >= 0 && opponent != n.opponent)) continue;
            sums.wins += matrix.cells[own][opponent].wins;
            sums.losses += matrix.cells[own][opponent].losses;
        }
    }
    return sums;
}

const TrendNarrowing kNarrowings[] = {{-1, -1}, {0, -1}, {3, -1}, {-1, 2}, {1, 5}, {2, 2}};

void ExpectSameAsTable(const TrendRowArray& rows, const MatchupMatrix& matrix, const char* what) {
    for (const TrendNarrowing& n : kNarrowings) {
        TrendSeries series;
        // The width of 30 affects the rolling rate alone; the figures and the cumulative rate
        // compared here cover all rows of the narrowing.
        ResetSeries(series, 30, n);
        ExtendSeries(series, rows.data, 0, rows.count);
        TrendFigures figures = SeriesFigures(series);
        TableSums table = TableFor(matrix, n);
        EXPECT_EQ(figures.wins, table.wins) << what << " own " << n.own << " opponent " << n.opponent;
        EXPECT_EQ(figures.losses, table.losses) << what << " own " << n.own << " opponent " << n.opponent;
        if (series.points.count > 0 && table.wins + table.losses > 0) {
            float last = series.points.data[series.points.count - 1].cumulative;
            EXPECT_NEAR(last, static_cast<double>(table.wins) / (table.wins + table.losses), 1e-6) << what;
        }
    }
}

TEST_F(TrendRowsTest, CumulativeEndsAtTheTablesFigures) {
    std::vector<FixtureRow> history = MixedHistory();
    UseRows(history);
    TrendRowArray rows;
    MatchupMatrix matrix;

    ASSERT_TRUE(QueryTrendRows(nullptr, 0, 0, rows, TestStore()));
    ASSERT_EQ(rows.count, history.size());
    ASSERT_TRUE(QueryMatchupMatrix(nullptr, 0, matrix, TestStore()));
    ExpectSameAsTable(rows, matrix, "all");

    // A stretch of time and an opponent name, as a custom period holds them.
    LocalArray<FilterCondition> custom;
    // The corrections of MixedHistory have empty names, so this condition leaves matches only.
    AddCondition(custom, NameCondition(P2Name, "them"));
    AddCondition(custom, TicksCondition(TimeFrom, history[100].timestamp));
    AddCondition(custom, TicksCondition(TimeTo, history[400].timestamp));
    ASSERT_TRUE(QueryTrendRows(custom.data, custom.count, 0, rows, TestStore()));
    ASSERT_TRUE(QueryMatchupMatrix(custom.data, custom.count, matrix, TestStore()));
    ExpectSameAsTable(rows, matrix, "custom");

    // The last-N periods count each own character's newest rows.
    for (int limit : {30, 100}) {
        ASSERT_TRUE(QueryTrendRows(nullptr, 0, limit, rows, TestStore()));
        // The limit applies to each own character, 0 to 3. With 600 rows that is about 150 each,
        // so a much shorter history would break this count. It also shows that a query replaces
        // what rows held before.
        EXPECT_EQ(rows.count, 4u * limit) << "four own characters";
        // The newest rows of four characters have to come back merged into one time order, which
        // the series needs.
        for (uint32_t i = 1; i < rows.count; ++i) ASSERT_LT(rows.data[i - 1].timestamp, rows.data[i].timestamp);
        ASSERT_TRUE(QueryRecentMatchupMatrix(nullptr, 0, limit, matrix, TestStore()));
        ExpectSameAsTable(rows, matrix, limit == 30 ? "last 30" : "last 100");
    }
    LocalArray<FilterCondition> ownOne;
    AddCondition(ownOne, IdCondition(P1Id, 1));
    ASSERT_TRUE(QueryTrendRows(ownOne.data, ownOne.count, 50, rows, TestStore()));
    ASSERT_TRUE(QueryRecentMatchupMatrix(ownOne.data, ownOne.count, 50, matrix, TestStore()));
    ExpectSameAsTable(rows, matrix, "own 1, last 50");
}

}  // namespace
