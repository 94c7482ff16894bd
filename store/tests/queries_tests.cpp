/*
 * Fills a small trackrecord table with rows whose totals can be worked out by hand and checks what
 * the matchup, history and opponent queries make of them. Rows reach the file at path_ in a batch
 * through InsertRows or singly through Insert; a query then fills a MatchupMatrix or hands its
 * records to CollectRecord. NonZeroCells and AsCells bring actual and expected matrices into one
 * list form, so a mismatch prints as cells. InsertRows stamps rows in list order, which makes the
 * position of a row in a case its age.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "store/change_feed.h"
#include "store/matchup_sums.h"
#include "store/queries.h"
#include "store/tests/store_fixture.h"
#include "store/trackrecord_db.h"
#include "tests/support/test_store.h"

using testing_support::TestStore;

namespace {

// An expected matrix cell, with wins and losses in matches, not rounds. The lists are compared in
// order, so cases name their cells by ascending own character, then by ascending opponent.
struct Cell {
    int own;
    int opponent;
    int wins;
    int losses;
};

// Every cell of the matrix that is not zero.
std::vector<std::vector<int>> NonZeroCells(const MatchupMatrix& matrix) {
    std::vector<std::vector<int>> cells;
    for (int own = 0; own < kCharacterCount; ++own) {
        for (int opp = 0; opp < kCharacterCount; ++opp) {
            int w = matrix.cells[own][opp].wins, l = matrix.cells[own][opp].losses;
            // A cell with just one of the two counts stays, such as 0 wins and 30 losses. A cell
            // of two zeros is dropped, so an expected list must not name one.
            if (w || l) cells.push_back({own, opp, w, l});
        }
    }
    return cells;
}

// Neither sorts nor drops anything: the expected list must already have the order in which
// NonZeroCells walks the matrix.
std::vector<std::vector<int>> AsCells(const std::vector<Cell>& cells) {
    std::vector<std::vector<int>> out;
    for (const Cell& c : cells) out.push_back({c.own, c.opponent, c.wins, c.losses});
    return out;
}

// The four columns that decide the counts. The win columns hold rounds, and two rounds make one
// counted match. InsertRows adds the timestamp and leaves both names empty.
struct Row {
    int p1id;
    int p1win;
    int p2id;
    int p2win;
};

// Appends in call order, so the vector also shows the order in which a query delivered its rows.
// The cast is unchecked: context must point to a std::vector<MatchRecord>.
void CollectRecord(const MatchRecord& record, void* context) {
    static_cast<std::vector<MatchRecord>*>(context)->push_back(record);
}

}  // namespace

class QueryTest : public StoreTest {
protected:
    void InsertRows(const std::vector<Row>& rows) {
        std::vector<testing_support::FixtureRow> written;
        // The counter is raised before it is used, so the first row gets 10000 and the 21st
        // 210000. The time bounds of the RecentCase entries are worked out from these stamps.
        for (const Row& r : rows) written.push_back({next_ += 10000, "", r.p1id, r.p1win, "", r.p2id, r.p2win});
        ASSERT_TRUE(testing_support::WriteFixtureDatabase(path_, written));
    }
    // A matrix holding one known cell, computed before the table is emptied,
    // so a query into it can be seen to start from zeros.
    void FillKnownMatrix(MatchupMatrix& matrix) {
        // Two rounds to none for character 6 against 9 is the single win checked two lines below.
        InsertRows({{6, 2, 9, 0}});
        ASSERT_TRUE(QueryMatchupMatrix(nullptr, 0, matrix, TestStore()));
        ASSERT_EQ(NonZeroCells(matrix), (std::vector<std::vector<int>>{{6, 9, 1, 0}}));
        // The rows go but the table stays, so the next query meets an empty table and must
        // succeed, unlike after the DROP TABLE further down.
        ASSERT_TRUE(ExecElsewhere(path_, "DELETE FROM trackrecord"));
    }
    // Stamp of the newest row written, in ticks. It carries on over several InsertRows calls, so
    // later batches are newer and no two rows of a test share a stamp.
    int64_t next_ = 0;
};

// The matrix goes in with the cell 6 against 9 still set. A query that merely added to its output,
// or returned early on an empty table, would leave that cell behind.
TEST_F(QueryTest, EmptyTableGivesAZeroMatrixAndNoRows) {
    MatchupMatrix matrix;
    FillKnownMatrix(matrix);
    ASSERT_TRUE(QueryMatchupMatrix(nullptr, 0, matrix, TestStore()));
    EXPECT_TRUE(NonZeroCells(matrix).empty());
    // Filled a second time because the query above has just cleared it; without this the next
    // check would pass even if the recent query never touched the matrix.
    FillKnownMatrix(matrix);
    ASSERT_TRUE(QueryRecentMatchupMatrix(nullptr, 0, 30, matrix, TestStore()));
    EXPECT_TRUE(NonZeroCells(matrix).empty());
    std::vector<MatchRecord> rows;
    // No rows is a success, not a failure. Both queries append to the same vector, so the one
    // check at the end covers them both.
    EXPECT_TRUE(QueryHistory(nullptr, 0, 0, CollectRecord, &rows, TestStore()));
    EXPECT_TRUE(QueryOpponentProfiles(CollectRecord, &rows, TestStore()));
    EXPECT_TRUE(rows.empty());
}

struct CountCase {
    const char* name;
    std::vector<Row> rows;
    std::vector<Cell> expected;
};

// gtest finds this overload through the argument's type and prints the name of the case; otherwise
// it would dump the bytes of the struct.
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class CountingTest : public QueryTest, public ::testing::WithParamInterface<CountCase> {};

// The limit of 100 is far above the four rows the largest case has, so the query for the newest
// rows must give the same cells as the one without a limit.
TEST_P(CountingTest, HalvesRoundsPerRowAndClampsEachCellAtZero) {
    InsertRows(GetParam().rows);
    MatchupMatrix matrix;
    ASSERT_TRUE(QueryMatchupMatrix(nullptr, 0, matrix, TestStore()));
    EXPECT_EQ(NonZeroCells(matrix), AsCells(GetParam().expected));
    ASSERT_TRUE(QueryRecentMatchupMatrix(nullptr, 0, 100, matrix, TestStore()));
    EXPECT_EQ(NonZeroCells(matrix), AsCells(GetParam().expected));
}

// A row adds p1win / 2 wins and p2win / 2 losses in whole numbers, so a single round adds 0. In
// CorrectionsMoveByOne the own rounds 2, 2, -2, 0 give 1 + 1 - 1 + 0 = 1 win, and the last row
// adds 1 loss. In NegativeSumsShowAsZero the cell 2 against 4 sums to -1 and -2 and shows as
// zeros, while 5 against 6 keeps its win.
INSTANTIATE_TEST_SUITE_P(
    Cases, CountingTest,
    ::testing::Values(
        CountCase{"WinThenLossOfOnePair", {{3, 2, 5, 1}, {3, 0, 5, 2}}, {{3, 5, 1, 1}}},
        CountCase{"OneRoundCountsNothing", {{0, 1, 0, 1}, {1, 1, 2, 0}}, {}},
        CountCase{"EveryCornerOfTheMatrix", {{0, 2, 0, 0}, {0, 0, 14, 2}, {14, 2, 0, 1}, {14, 2, 14, 0}},
                  {{0, 0, 1, 0}, {0, 14, 0, 1}, {14, 0, 1, 0}, {14, 14, 1, 0}}},
        CountCase{"CorrectionsMoveByOne", {{2, 2, 4, 0}, {2, 2, 4, 0}, {2, -2, 4, 0}, {2, 0, 4, 2}}, {{2, 4, 1, 1}}},
        CountCase{"NegativeSumsShowAsZero", {{2, -2, 4, 0}, {2, 0, 4, -2}, {2, 0, 4, -2}, {5, 2, 6, 0}},
                  {{5, 6, 1, 0}}},
        CountCase{"SidesAreNotSwapped", {{7, 2, 8, 0}}, {{7, 8, 1, 0}}}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

// The filter picks the rows first; limit then caps how many of the newest ones count for an own
// character, not for the whole table.
struct RecentCase {
    const char* name;
    std::vector<FilterCondition> filter;
    int limit;
    std::vector<Cell> expected;
};

void PrintTo(const RecentCase& c, std::ostream* os) { *os << c.name; }

class RecentTest : public QueryTest, public ::testing::WithParamInterface<RecentCase> {};

// Own character 0 first won 10 against 1, then lost 30 against 2; own
// character 7 then won 10 against 3. Rows are 10000 ticks apart.
TEST_P(RecentTest, CountsTheNewestRowsOfEachOwnCharacterThatPassTheFilter) {
    std::vector<Row> rows;
    // The wins over character 1 are stamped 10000 to 100000, the losses to character 2 110000 to
    // 400000, and the wins of character 7 410000 to 500000. The single rounds character 7 lost
    // halve to nothing.
    for (int i = 0; i < 10; ++i) rows.push_back({0, 2, 1, 0});
    for (int i = 0; i < 30; ++i) rows.push_back({0, 0, 2, 2});
    for (int i = 0; i < 10; ++i) rows.push_back({7, 2, 3, 1});
    InsertRows(rows);
    const RecentCase& c = GetParam();
    MatchupMatrix matrix;
    ASSERT_TRUE(QueryRecentMatchupMatrix(c.filter.data(), static_cast<uint32_t>(c.filter.size()), c.limit, matrix, TestStore()));
    EXPECT_EQ(NonZeroCells(matrix), AsCells(c.expected));
}

// With a limit of 35 character 0 shows its 30 losses and 5 of the older wins, while character 7
// still has its own 10. FilterBeforeTheLimit finds 10 wins; taking the newest 30 first would have
// left none against character 1. OwnCharacterAndPeriod includes both bounds: 50000 to 150000 are
// rows 5 to 15, which is 6 wins and 5 losses.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecentTest,
    ::testing::Values(RecentCase{"Last30", {}, 30, {{0, 2, 0, 30}, {7, 3, 10, 0}}},
                      RecentCase{"Last35", {}, 35, {{0, 1, 5, 0}, {0, 2, 0, 30}, {7, 3, 10, 0}}},
                      RecentCase{"Last100", {}, 100, {{0, 1, 10, 0}, {0, 2, 0, 30}, {7, 3, 10, 0}}},
                      RecentCase{"OneOwnCharacter", {IdCondition(P1Id, 7)}, 5, {{7, 3, 5, 0}}},
                      RecentCase{"FilterBeforeTheLimit", {IdCondition(P2Id, 1)}, 30, {{0, 1, 10, 0}}},
                      // From the 21st row on: 20 losses of character 0, all of character 7.
                      RecentCase{"FromATime", {TicksCondition(TimeFrom, 210000)}, 30, {{0, 2, 0, 20}, {7, 3, 10, 0}}},
                      RecentCase{"OwnCharacterAndPeriod",
                                 {IdCondition(P1Id, 0), TicksCondition(TimeFrom, 50000),
                                  TicksCondition(TimeTo, 150000)},
                                 30,
                                 {{0, 1, 6, 0}, {0, 2, 0, 5}}}),
    [](const ::testing::TestParamInfo<RecentCase>& info) { return std::string(info.param.name); });

struct BadRowCase {
    const char* name;
    Row row;
};

void PrintTo(const BadRowCase& c, std::ostream* os) { *os << c.name; }

class BadRowTest : public QueryTest, public ::testing::WithParamInterface<BadRowCase> {};

// A row another tool wrote with values no match or correction has stays in
// the file, and in the history, but in no count: one such row once made
// every matrix query fail, and with it every statistics window.
TEST_P(BadRowTest, ARowNoMatchCanHaveIsInNoCountAndCountedAsLeftOut) {
    // The odd row stands between two good ones of character 1, so a query that gave up at it would
    // miss the loss that follows.
    InsertRows({{1, 2, 1, 0}, GetParam().row, {1, 0, 2, 2}});
    ASSERT_TRUE(Switch(path_));
    const std::vector<std::vector<int>> counted = {{1, 1, 1, 0}, {1, 2, 0, 1}};
    // Query and Scan functions are two ways to the same matrix. Both must leave out the same rows,
    // or the kept sums and the statements would drift apart.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "from the kept sums" : "from the statements");
        MatchupMatrix matrix;
        ASSERT_TRUE(pass == 0 ? QueryMatchupMatrix(nullptr, 0, matrix, TestStore()) : ScanMatchupMatrix(nullptr, 0, matrix, TestStore()));
        EXPECT_EQ(NonZeroCells(matrix), counted);
        ASSERT_TRUE(pass == 0 ? QueryRecentMatchupMatrix(nullptr, 0, 30, matrix, TestStore())
                              : ScanRecentMatchupMatrix(nullptr, 0, 30, matrix, TestStore()));
        EXPECT_EQ(NonZeroCells(matrix), counted);
    }
    std::vector<MatchRecord> opponents;
    ASSERT_TRUE(QueryOpponentProfiles(CollectRecord, &opponents, TestStore()));
    // InsertRows leaves the names empty, so the two good rows fold into one opponent with 1 win
    // and 1 loss. A counted OwnId15 row would raise the wins to 2.
    ASSERT_EQ(opponents.size(), 1u);
    EXPECT_EQ(opponents[0].p1win, 1);
    EXPECT_EQ(opponents[0].p2win, 1);
    std::vector<MatchRecord> history;
    ASSERT_TRUE(QueryHistory(nullptr, 0, 0, CollectRecord, &history, TestStore()));
    EXPECT_EQ(history.size(), 3u);
    // Several queries have passed over the same row by now and the count is still 1: it tells how
    // many rows are left out, not how often.
    EXPECT_EQ(LeftOutRowCount(), 1);
}

// Ids run from 0 to 14, so 15 and -1 are the nearest misses. Three rounds are one too many and -5
// is too low, whereas the -2 of a correction counts normally in the cases further up.
INSTANTIATE_TEST_SUITE_P(Cases, BadRowTest,
                         ::testing::Values(BadRowCase{"OwnId15", {15, 2, 0, 0}},
                                           BadRowCase{"OwnIdNegative", {-1, 2, 0, 0}},
                                           BadRowCase{"OpponentId99", {0, 2, 99, 0}},
                                           BadRowCase{"OpponentIdNegative", {14, 0, -1, 2}},
                                           BadRowCase{"RoundsBeyondAMatch", {1, 3, 1, 0}},
                                           BadRowCase{"RoundsOfTwoBillion", {1, 2000000000, 1, 0}},
                                           BadRowCase{"RoundsBelowACorrection", {1, 0, 1, -5}}),
                         [](const ::testing::TestParamInfo<BadRowCase>& info) { return std::string(info.param.name); });

// Each caller's matrix is its own: a query into one leaves another caller's
// matrix as that caller got it.
TEST_F(QueryTest, AMatrixByValueIsWhatWasComputedAndTouchesNoOtherMatrix) {
    MatchupMatrix kept;
    FillKnownMatrix(kept);
    const std::vector<std::vector<int>> known = {{6, 9, 1, 0}};
    InsertRows({{1, 2, 3, 0}, {1, 0, 3, 2}, {2, 2, 4, 1}, {2, 2, 4, 0}});
    // 0 selects the query without a limit, 30 exceeds the four rows, and 1 keeps the newest row of
    // an own character. With 1, character 1 has just its loss to 3 and character 2 one win over 4,
    // so the total is 1 win instead of 3.
    for (int limit : {0, 30, 1}) {
        SCOPED_TRACE(limit);
        MatchupMatrix matrix;
        ASSERT_TRUE(limit ? QueryRecentMatchupMatrix(nullptr, 0, limit, matrix, TestStore()) : QueryMatchupMatrix(nullptr, 0, matrix, TestStore()));
        WinLoss total = MatrixTotal(matrix);
        EXPECT_EQ(matrix.cells[1][3].wins, limit == 1 ? 0 : 1);
        EXPECT_EQ(matrix.cells[1][3].losses, 1);
        EXPECT_EQ(matrix.cells[2][4].wins, limit == 1 ? 1 : 2);
        EXPECT_EQ(total.wins, limit == 1 ? 1 : 3);
        EXPECT_EQ(OwnCharacterTotal(matrix, 1).losses, 1);
        EXPECT_EQ(OpponentTotal(matrix, 4).wins, limit == 1 ? 1 : 2);
        // kept is passed to no query inside the loop, so a change in it could come only from
        // storage shared between matrices.
        EXPECT_EQ(NonZeroCells(kept), known);
    }
}

TEST_F(QueryTest, WithoutTheTableOrAConnectionEveryQueryFails) {
    MatchupMatrix kept;
    FillKnownMatrix(kept);
    const std::vector<std::vector<int>> known = {{6, 9, 1, 0}};
    std::vector<MatchRecord> rows;
    ASSERT_TRUE(ExecElsewhere(path_, "DROP TABLE trackrecord"));
    // The order of the passes matters: the first has a connection but no table, and the close at
    // its end creates the state the second one tests.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "no table" : "no connection");
        MatchupMatrix matrix;
        EXPECT_FALSE(QueryMatchupMatrix(nullptr, 0, matrix, TestStore()));
        EXPECT_FALSE(QueryRecentMatchupMatrix(nullptr, 0, 30, matrix, TestStore()));
        EXPECT_FALSE(ScanMatchupMatrix(nullptr, 0, matrix, TestStore()));
        EXPECT_FALSE(ScanRecentMatchupMatrix(nullptr, 0, 30, matrix, TestStore()));
        EXPECT_EQ(NonZeroCells(kept), known);
        EXPECT_FALSE(QueryHistory(nullptr, 0, 0, CollectRecord, &rows, TestStore()));
        EXPECT_FALSE(QueryOpponentProfiles(CollectRecord, &rows, TestStore()));
        CloseTrackrecord(TestStore());
    }
    // A query that returns false must not have handed over a row before it failed.
    EXPECT_TRUE(rows.empty());
}

// Unlike matrix cells, these totals are not raised to zero: the correction of -2 rounds under the
// empty name comes out as -1. For rival the rows halve to 1:0, 0:1 and 1:0, which makes 2 wins and
// 1 loss.
TEST_F(QueryTest, OpponentTotalsPassNegativeSumsOnAndKeepNamesByteForByte) {
    const MatchRecord records[] = {
        MakeRecord(10000, "me", 0, 2, "rival", 1, 0),     MakeRecord(20000, "me", 0, 1, "rival", 3, 2),
        MakeRecord(30000, "me", 2, 2, "rival", 1, 1),     MakeRecord(40000, "", 0, -2, "", 1, 0),
        MakeRecord(50000, "me", 0, 2, "表示ソフト", 5, 0), MakeRecord(60000, "me", 0, 0, "O'K", 5, 2),
    };
    for (const MatchRecord& r : records) ASSERT_TRUE(Insert(r));
    std::vector<MatchRecord> rows;
    ASSERT_TRUE(QueryOpponentProfiles(CollectRecord, &rows, TestStore()));
    std::map<std::string, std::pair<int, int>> totals;
    for (const MatchRecord& r : rows) totals[r.p2name] = {r.p1win, r.p2win};
    const std::map<std::string, std::pair<int, int>> expected = {
        {"", {-1, 0}}, {"rival", {2, 1}}, {"表示ソフト", {1, 0}}, {"O'K", {0, 1}}};
    EXPECT_EQ(totals, expected);
    // The map would hide an opponent delivered twice, because the second entry overwrites the
    // first; comparing the number of rows brings it to light.
    EXPECT_EQ(rows.size(), expected.size());
}

TEST_F(QueryTest, HistoryComesNewestFirstWithEveryFieldAndHonoursTheLimit) {
    for (int i = 1; i <= 8; ++i) {
        // The other fields follow from i, so the checks below can work them out again from p1id
        // alone. The large base puts the stamps beyond 32 bits, where a shortened read would show.
        ASSERT_TRUE(Insert(MakeRecord(i * 10000LL + 133000000000000000LL, "me", i, i % 3, "博麗", 14 - i, 2)));
    }
    struct LimitCase {
        int limit;
        std::vector<int> ids;  // p1id of the rows, in order
    };
    // Both 0 and -1 mean no limit, and a limit above the eight stored rows simply returns the
    // eight.
    const LimitCase cases[] = {{0, {8, 7, 6, 5, 4, 3, 2, 1}}, {-1, {8, 7, 6, 5, 4, 3, 2, 1}}, {5, {8, 7, 6, 5, 4}},
                               {1, {8}},                       {20, {8, 7, 6, 5, 4, 3, 2, 1}}};
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.limit);
        std::vector<MatchRecord> rows;
        ASSERT_TRUE(QueryHistory(nullptr, 0, c.limit, CollectRecord, &rows, TestStore()));
        std::vector<int> ids;
        for (const MatchRecord& r : rows) {
            ids.push_back(r.p1id);
            EXPECT_EQ(r.timestamp, r.p1id * 10000LL + 133000000000000000LL);
            EXPECT_STREQ(r.p1name, "me");
            EXPECT_EQ(r.p1win, r.p1id % 3);
            EXPECT_STREQ(r.p2name, "博麗");
            EXPECT_EQ(r.p2id, 14 - r.p1id);
            EXPECT_EQ(r.p2win, 2);
        }
        EXPECT_EQ(ids, c.ids);
    }
}

TEST_F(QueryTest, HistoryFilterMatchesTheWholeOfTheLongestNames) {
    // The two names share their first 16 bytes; a value cut at 15 bytes
    // would match neither, or both.
    const char* longest = "博麗霊夢博麗霊夢博麗霊夢博麗霊x";
    const char* sibling = "博麗霊夢博麗霊夢博麗霊夢博麗霊y";
    // Fifteen double-byte characters and one letter make 31 bytes in code page 932. The check
    // fails if the literals are compiled in another encoding, where the case would no longer test
    // the longest name.
    ASSERT_EQ(strlen(longest), 31u);
    ASSERT_TRUE(Insert(MakeRecord(10000, longest, 0, 2, sibling, 1, 0)));
    // The same two names with the sides exchanged, so a filter that looked at the wrong name
    // column would return the other row.
    ASSERT_TRUE(Insert(MakeRecord(20000, sibling, 0, 2, longest, 2, 0)));
    ASSERT_TRUE(Insert(MakeRecord(30000, "O'K", 0, 2, "O'K", 3, 0)));
    struct FilterCase {
        FilterCondition condition;
        std::vector<int64_t> stamps;
    };
    // The filter compares whole names: O finds nothing although O'K begins with it. The quote in
    // O'K also has to reach the statement without ending the SQL string.
    const FilterCase cases[] = {{NameCondition(P1Name, longest), {10000}},
                                {NameCondition(P2Name, longest), {20000}},
                                {NameCondition(P2Name, "O'K"), {30000}},
                                {NameCondition(P1Name, "O"), {}}};
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.condition.name);
        std::vector<MatchRecord> rows;
        ASSERT_TRUE(QueryHistory(&c.condition, 1, 0, CollectRecord, &rows, TestStore()));
        std::vector<int64_t> stamps;
        for (const MatchRecord& r : rows) stamps.push_back(r.timestamp);
        EXPECT_EQ(stamps, c.stamps);
    }
}

TEST_F(QueryTest, RowsWrittenByAnotherClientReadBackAsTheirBytes) {
    // Another client binds the same Shift_JIS bytes as text, leaves a name
    // NULL, and stores one longer than the record's field.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO trackrecord VALUES (?, ?, 4, 2, ?, 9, 1)", -1, &s, nullptr),
              SQLITE_OK);
    const std::string jis = "十六夜咲夜ソ";
    const std::string longName(40, 'n');
    struct Written {
        int64_t t;
        const std::string* p1;
        const std::string* p2;
    };
    for (const Written& w : {Written{10000, &jis, nullptr}, Written{20000, &longName, &jis}}) {
        sqlite3_bind_int64(s, 1, w.t);
        sqlite3_bind_text(s, 2, w.p1->data(), static_cast<int>(w.p1->size()), SQLITE_TRANSIENT);
        if (w.p2) {
            sqlite3_bind_text(s, 3, w.p2->data(), static_cast<int>(w.p2->size()), SQLITE_TRANSIENT);
        } else {
            // Bindings outlast sqlite3_reset, so the missing name is bound as NULL outright
            // instead of relying on what the parameter held before.
            sqlite3_bind_null(s, 3);
        }
        ASSERT_EQ(sqlite3_step(s), SQLITE_DONE);
        sqlite3_reset(s);
    }
    // The statement goes before the connection: sqlite3_close refuses to close while a prepared
    // statement is still open.
    sqlite3_finalize(s);
    sqlite3_close(db);

    std::vector<MatchRecord> rows;
    ASSERT_TRUE(QueryHistory(nullptr, 0, 0, CollectRecord, &rows, TestStore()));
    ASSERT_EQ(rows.size(), 2u);
    // The newest row comes first, and its name of 40 bytes is cut to the 35 the record's field can
    // hold.
    EXPECT_EQ(std::string(rows[0].p1name), std::string(35, 'n'));
    EXPECT_EQ(std::string(rows[0].p2name), jis);
    EXPECT_EQ(std::string(rows[1].p1name), jis);
    // A NULL name reads back as an empty string, so callers need not tell the two apart.
    EXPECT_EQ(std::string(rows[1].p2name), "");
    EXPECT_EQ(rows[1].p1id, 4);
    EXPECT_EQ(rows[1].p2win, 1);
}
