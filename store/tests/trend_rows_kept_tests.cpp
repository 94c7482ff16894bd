// The trend rows kept in memory against the trend's own statements
// (QueryTrendRows) on seeded random histories: read a slice at a time with
// writes between the slices, followed through this program's inserts,
// deletes and updates and another program's appends, read again after
// another program's changes of old rows, and narrowed by every kind of
// filter a trend window opens with.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "store/record_filter.h"
#include "store/tests/store_fixture.h"
#include "store/trackrecord_db.h"
#include "store/trend_rows.h"
#include "store/trend_rows_kept.h"
#include "tests/support/test_store.h"

using testing_support::TestStore;

namespace {

// 2009-05-01 00:00:00.000 local ticks, and one day of them.
const int64_t kFirstDay = 128856096000000000LL;
const int64_t kDay = 864000000000LL;
const int64_t kStep = 60000000000LL;  // a match every 100 minutes

struct Random {
    uint32_t state;
    uint32_t Below(uint32_t n) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state % n;
    }
};

std::string RowText(const TrendRow& r) {
    return std::to_string(r.timestamp) + " " + std::to_string(r.own) + "v" + std::to_string(r.opponent) + " " +
           std::to_string(r.wins) + "/" + std::to_string(r.losses) + (r.correction ? " c" : "");
}

std::vector<std::string> Texts(const TrendRowArray& rows) {
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < rows.count; ++i) texts.push_back(RowText(rows.data[i]));
    return texts;
}

std::vector<std::string> Reference(const std::vector<FilterCondition>& filter = {}, int perOwnLimit = 0) {
    TrendRowArray rows;
    EXPECT_TRUE(QueryTrendRows(filter.data(), static_cast<uint32_t>(filter.size()), perOwnLimit, rows, TestStore()));
    return Texts(rows);
}

// Reads on in slices of the smallest size (the time is looked at every few
// hundred rows) until the rows are complete.
bool ReadToTheEnd() {
    for (int i = 0; i < 100000; ++i) {
        KeptTrendStep step = KeepTrendRows(0.0001, TestStore());
        if (step == KeptTrendRowsReady) return true;
        if (step != KeptTrendRowsReading) return false;
    }
    return false;
}

std::vector<std::string> Kept(const std::vector<FilterCondition>& filter = {}, int perOwnLimit = 0) {
    EXPECT_TRUE(ReadToTheEnd());
    TrendRowArray rows;
    const FilterCondition* items = filter.data();
    uint32_t count = static_cast<uint32_t>(filter.size());
    if (perOwnLimit > 0) {
        CopyNewestKeptTrendRows(items, count, perOwnLimit, rows);
    } else {
        uint32_t from, to;
        KeptTrendRange(items, count, &from, &to);
        CopyKeptTrendRows(items, count, from, to, rows);
    }
    return Texts(rows);
}

// A row of any kind a file holds: matches of every result, corrections
// both ways, a match without names, and rows no count includes.
MatchRecord RandomRow(Random& random, int64_t timestamp) {
    static const char* const kNames[] = {"", "me", "Rival", "007"};
    int p1id = static_cast<int>(random.Below(15));
    int p2id = static_cast<int>(random.Below(15));
    int kind = static_cast<int>(random.Below(20));
    if (kind == 0) return MakeRecord(timestamp, "", p1id, random.Below(2) ? 2 : -2, "", p2id, 0);
    if (kind == 1) return MakeRecord(timestamp, "", p1id, 0, "", p2id, random.Below(2) ? 2 : -2);
    if (kind == 2) return MakeRecord(timestamp, "me", 15 + static_cast<int>(random.Below(3)), 2, "x", p2id, 0);
    if (kind == 3) return MakeRecord(timestamp, "me", p1id, 3, "x", p2id, 0);
    int p1win = static_cast<int>(random.Below(3));
    int p2win = p1win == 2 ? static_cast<int>(random.Below(2)) : 2;
    return MakeRecord(timestamp, kNames[random.Below(4)], p1id, p1win, kNames[random.Below(4)], p2id, p2win);
}

std::string ValuesOf(const MatchRecord& r) {
    return "(" + std::to_string(r.timestamp) + ", '" + r.p1name + "', " + std::to_string(r.p1id) + ", " +
           std::to_string(r.p1win) + ", '" + r.p2name + "', " + std::to_string(r.p2id) + ", " + std::to_string(r.p2win) +
           ")";
}

void InsertOwn(const MatchRecord& record) {
    BeginTransaction(TestStore());
    ASSERT_TRUE(InsertRecord(record, TestStore()));
    EndTransaction(false, TestStore());
}

void DeleteOwn(int64_t timestamp) {
    BeginTransaction(TestStore());
    ASSERT_TRUE(DeleteRecord(timestamp, TestStore()));
    EndTransaction(false, TestStore());
}

void ExecOwn(const std::string& sql) {
    ASSERT_EQ(sqlite3_exec(TestStore().db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
}

class KeptTrendRowsTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        ForgetKeptTrendRows();
        // Slices of a few hundred rows, so writes land between them.
        SetKeptTrendSliceRows(512);
    }
    void TearDown() override {
        SetKeptTrendSliceRows(0);
        ForgetKeptTrendRows();
        StoreTest::TearDown();
    }

    // A new file, current from now on.
    void UseFile(const std::string& name) {
        path_ = dir_.File(name);
        ASSERT_TRUE(Switch(path_));
    }

    // n rows written by another client, one every kStep from kFirstDay.
    void WriteHistory(uint32_t seed, int n) {
        Random random{seed};
        std::string sql = "BEGIN;";
        for (int i = 0; i < n; ++i) {
            sql += "INSERT INTO trackrecord VALUES " + ValuesOf(RandomRow(random, kFirstDay + i * kStep)) + ";";
        }
        sql += "COMMIT;";
        ASSERT_TRUE(ExecElsewhere(path_, sql));
    }

};

const int64_t kMiddle = kFirstDay + 500 * kStep;

// After each write, whether the kept rows took it in without reading the
// table again (a read of no new rows finds them ready) and whether they are
// then the statement's rows.
TEST_F(KeptTrendRowsTest, EachKindOfWriteIsTakenInOrReadAgainAsTheStatementReadsIt) {
    const struct {
        const char* what;
        void (*write)(const std::string& path);
        bool takenIn;
    } cases[] = {
        {"this program appends a match",
         [](const std::string&) { InsertOwn(MakeRecord(kFirstDay + 2000 * kStep, "me", 3, 2, "Rival", 4, 1)); },
         true},
        {"this program adds a correction among the old rows",
         [](const std::string&) { InsertOwn(MakeRecord(kMiddle + 7, "", 3, -2, "", 4, 0)); },
         true},
        {"this program deletes an old row",
         [](const std::string&) { DeleteOwn(kFirstDay + 10 * kStep); },
         true},
        {"this program deletes the newest row",
         [](const std::string&) { DeleteOwn(kFirstDay + 999 * kStep); },
         true},
        {"this program turns an old win into a loss",
         [](const std::string&) {
             ExecOwn("UPDATE trackrecord SET p1win = 0, p2win = 2 WHERE timestamp = " + std::to_string(kMiddle));
         },
         true},
        {"this program moves a row to another time",
         [](const std::string&) {
             ExecOwn("UPDATE trackrecord SET timestamp = " + std::to_string(kFirstDay + 3 * kStep + 1) +
                       " WHERE timestamp = " + std::to_string(kFirstDay + 900 * kStep));
         },
         true},
        {"this program makes a counted row one no count includes",
         [](const std::string&) {
             ExecOwn("UPDATE trackrecord SET p1id = 20 WHERE timestamp = " + std::to_string(kMiddle + kStep));
         },
         true},
        {"a write of this program rolled back",
         [](const std::string&) {
             BeginTransaction(TestStore());
             ASSERT_TRUE(InsertRecord(MakeRecord(kFirstDay + 3000 * kStep, "me", 0, 2, "x", 1, 0), TestStore()));
             ASSERT_TRUE(DeleteRecord(kFirstDay + 20 * kStep, TestStore()));
             EndTransaction(true, TestStore());
         },
         true},
        {"another program appends two matches",
         [](const std::string& p) {
             ASSERT_TRUE(ExecElsewhere(p, "INSERT INTO trackrecord VALUES (" + std::to_string(kFirstDay + 5000 * kStep) +
                                              ", 'x', 4, 2, 'y', 5, 0);INSERT INTO trackrecord VALUES (" +
                                              std::to_string(kFirstDay + 5001 * kStep) + ", '', 4, -2, '', 5, 0)"));
         },
         true},
        {"another program deletes an old row",
         [](const std::string& p) {
             ASSERT_TRUE(ExecElsewhere(p, "DELETE FROM trackrecord WHERE timestamp = " + std::to_string(kMiddle + 2 * kStep)));
         },
         false},
        {"another program changes an old result",
         [](const std::string& p) {
             ASSERT_TRUE(ExecElsewhere(p, "UPDATE trackrecord SET p2id = (p2id + 1) % 15 WHERE timestamp = " +
                                              std::to_string(kFirstDay + 30 * kStep)));
         },
         false},
        {"another program inserts among the old rows",
         [](const std::string& p) {
             ASSERT_TRUE(ExecElsewhere(p, "INSERT INTO trackrecord VALUES (" + std::to_string(kMiddle + 3) +
                                              ", 'x', 4, 2, 'y', 5, 0)"));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseFile("kept-" + std::to_string(&c - cases) + ".db");
        WriteHistory(7 + static_cast<uint32_t>(&c - cases), 1000);
        EXPECT_EQ(Kept(), Reference());
        c.write(path_);
        EXPECT_EQ(KeepTrendRows(0, TestStore()), c.takenIn ? KeptTrendRowsReady : KeptTrendRowsReading);
        EXPECT_EQ(Kept(), Reference());
        // Read again from the table, the rows are the same.
        std::vector<std::string> followed = Kept();
        ForgetKeptTrendRows();
        EXPECT_EQ(Kept(), followed);
    }
}

// Writes of both programs land between the slices of the read, behind the
// rows read so far and ahead of them.
TEST_F(KeptTrendRowsTest, WritesBetweenTheSlicesOfTheReadAreNeitherLostNorTakenTwice) {
    for (uint32_t seed : {3u, 11u, 29u, 101u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        UseFile("slices-" + std::to_string(seed) + ".db");
        const int n = 4000;
        WriteHistory(seed, n);
        ForgetKeptTrendRows();
        Random random{seed * 7919u};
        int64_t newest = kFirstDay + (n - 1) * kStep;
        int slices = 0;
        KeptTrendStep step;
        while ((step = KeepTrendRows(0.0001, TestStore())) == KeptTrendRowsReading && slices < 1000) {
            ++slices;
            int64_t somewhere = kFirstDay + static_cast<int64_t>(random.Below(n)) * kStep;
            switch (random.Below(5)) {
                case 0:
                    InsertOwn(RandomRow(random, somewhere + 1 + random.Below(1000)));
                    break;
                case 1:
                    DeleteOwn(somewhere);
                    break;
                case 2:
                    ExecOwn("UPDATE trackrecord SET p1win = 2 - p1win WHERE timestamp = " + std::to_string(somewhere) +
                            " AND p1win BETWEEN 0 AND 2");
                    break;
                case 3:
                    newest += kStep;
                    InsertOwn(RandomRow(random, newest));
                    break;
                default:
                    newest += kStep;
                    ASSERT_TRUE(ExecElsewhere(path_, "INSERT INTO trackrecord VALUES " +
                                                         ValuesOf(RandomRow(random, newest))));
                    break;
            }
        }
        EXPECT_EQ(step, KeptTrendRowsReady);
        EXPECT_GT(slices, 4) << "the read went in too few slices to meet the writes";
        EXPECT_EQ(Kept(), Reference());
    }
}

// Every filter a trend window opens with that the kept rows answer: the
// statement's rows for the same filter, with and without the last-N limit.
TEST_F(KeptTrendRowsTest, NarrowedAsTheStatementNarrows) {
    WriteHistory(5, 3000);
    const int64_t day2 = kFirstDay + kDay;
    const struct {
        const char* what;
        std::vector<FilterCondition> filter;
    } cases[] = {
        {"everything", {}},
        {"own character", {IdCondition(P1Id, 3)}},
        {"opponent character", {IdCondition(P2Id, 14)}},
        {"a character no row has", {IdCondition(P1Id, 15)}},
        {"one day, both ends inside", {TicksCondition(TimeFrom, day2), TicksCondition(TimeTo, day2 + kDay - 1)}},
        {"ends on rows", {TicksCondition(TimeFrom, kFirstDay + 40 * kStep), TicksCondition(TimeTo, kFirstDay + 90 * kStep)}},
        {"from a time on", {TicksCondition(TimeFrom, kFirstDay + 2500 * kStep)}},
        {"up to a time", {TicksCondition(TimeTo, kFirstDay + 2 * kStep)}},
        {"an empty range", {TicksCondition(TimeFrom, day2), TicksCondition(TimeTo, day2 - 1)}},
        {"before every row", {TicksCondition(TimeTo, kFirstDay - 1)}},
        {"two of each",
         {IdCondition(P1Id, 3), TicksCondition(TimeFrom, kFirstDay + 100 * kStep), IdCondition(P2Id, 2),
          TicksCondition(TimeTo, kFirstDay + 2000 * kStep), TicksCondition(TimeFrom, kFirstDay + 300 * kStep)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(KeptRowsServe(c.filter.data(), static_cast<uint32_t>(c.filter.size())));
        EXPECT_EQ(Kept(c.filter), Reference(c.filter));
        for (int limit : {1, 30, 100}) {
            SCOPED_TRACE("last " + std::to_string(limit));
            EXPECT_EQ(Kept(c.filter, limit), Reference(c.filter, limit));
        }
    }
    const FilterCondition named[] = {IdCondition(P1Id, 3), NameCondition(P2Name, "Rival")};
    EXPECT_FALSE(KeptRowsServe(named, 2));
}

// The rows that join after the newest one a window holds.
TEST_F(KeptTrendRowsTest, RowsAfterATimeStartWhereTheStatementStarts) {
    WriteHistory(9, 200);
    ASSERT_TRUE(ReadToTheEnd());
    for (int64_t after : {kFirstDay - 1, kFirstDay, kFirstDay + 50 * kStep, kFirstDay + 50 * kStep + 1,
                          kFirstDay + 199 * kStep}) {
        SCOPED_TRACE(after);
        TrendRowArray kept, reference;
        CopyKeptTrendRows(nullptr, 0, FirstKeptTrendRowAfter(after), KeptTrendRowCount(), kept);
        ASSERT_TRUE(QueryTrendRowsAfter(nullptr, 0, after, reference, TestStore()));
        EXPECT_EQ(Texts(kept), Texts(reference));
    }
}

// The rows belong to the file they were read from; a switch reads the new one.
TEST_F(KeptTrendRowsTest, AnotherFileIsReadAfresh) {
    WriteHistory(13, 500);
    std::vector<std::string> first = Kept();
    EXPECT_EQ(first, Reference());
    UseFile("second.db");
    WriteHistory(17, 300);
    EXPECT_EQ(Kept(), Reference());
    EXPECT_NE(Kept(), first);
}

// A trackrecord another tool made with a text of its own may key its rows
// otherwise; its trend is read by the statements.
TEST_F(KeptTrendRowsTest, ATableOfAnotherTextIsNotKept) {
    std::string other = dir_.File("other.db");
    ASSERT_TRUE(ExecElsewhere(other, "CREATE TABLE trackrecord(timestamp INTEGER, p1name STRING, p1id INTEGER, "
                                     "p1win INTEGER, p2name STRING, p2id INTEGER, p2win INTEGER);"
                                     "INSERT INTO trackrecord VALUES (1, 'a', 0, 2, 'b', 1, 0)"));
    ASSERT_TRUE(Switch(other));
    EXPECT_EQ(KeepTrendRows(1, TestStore()), KeptTrendRowsNone);
    EXPECT_EQ(KeptTrendRowCount(), 0u);
}

}  // namespace
