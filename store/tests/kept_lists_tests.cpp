// The opponent-profile sums kept in TEMP and the history snapshots, compared
// with the full statements (QueryOpponentProfiles, QueryHistory) on seeded
// random histories, through every kind of write: this program's inserts,
// deletes, corrections with undo and redo, a rolled-back transaction, rows
// written, changed and deleted by another connection, and a switch of file.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <string.h>

#include <string>
#include <vector>

#include "store/history_snapshot.h"
#include "store/opponent_matchups.h"
#include "store/opponent_sums.h"
#include "store/queries.h"
#include "store/record_journal.h"
#include "store/tests/store_fixture.h"
#include "tests/support/fixture_database.h"
#include "store/trackrecord_db.h"
#include "tests/support/test_store.h"

using testing_support::TestStore;
using testing_support::ScalarElsewhere;

namespace {

// Each name stands for a way the plain GROUP BY p2name could be got wrong:
// names the numeric affinity turns into numbers ("007" and "7" are one
// INTEGER, "1e3" and "1000" another, "-0" is 0, "1.5" is REAL), quotes, the
// empty name of the corrections, Shift_JIS bytes that sort above ASCII, and
// the longest names the game writes.
const char* const kNames[] = {
    "",      "alice", "Alice", "O'K",  "''",   "対戦相手001", "対戦相手002", "7",  "007", "1e3",
    "1000",  "-0",    "0",     "1.5",  " 12",  "0x10",       "ＡＢＣ",     "あいうえおかきくけこさしすせそA",
    "あいうえおかきくけこさしすせんA",
};
const int kNameCount = sizeof kNames / sizeof kNames[0];

// 2009-05-01 00:00:00.000 local ticks, and one day of them.
const int64_t kFirstDay = 128856096000000000LL;
const int64_t kDay = 864000000000LL;

struct Random {
    uint32_t state;
    uint32_t Below(uint32_t n) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state % n;
    }
    bool OneIn(uint32_t n) { return Below(n) == 0; }
};

struct OpponentRow {
    std::string name;
    int wins;
    int losses;
    bool operator==(const OpponentRow& o) const { return name == o.name && wins == o.wins && losses == o.losses; }
};

std::ostream& operator<<(std::ostream& out, const OpponentRow& row) {
    return out << "'" << row.name << "' " << row.wins << "/" << row.losses;
}

void CollectOpponent(const MatchRecord& record, void* context) {
    static_cast<std::vector<OpponentRow>*>(context)->push_back({record.p2name, record.p1win, record.p2win});
}

struct Opponents {
    bool ok;
    std::vector<OpponentRow> rows;
    bool operator==(const Opponents& o) const { return ok == o.ok && rows == o.rows; }
};

std::ostream& operator<<(std::ostream& out, const Opponents& o) {
    out << (o.ok ? "ok:" : "failed:");
    for (const OpponentRow& row : o.rows) out << " [" << row << "]";
    return out;
}

Opponents ReferenceOpponents() {
    Opponents o;
    o.ok = QueryOpponentProfiles(CollectOpponent, &o.rows, TestStore());
    return o;
}

Opponents KeptOpponents() {
    Opponents o;
    o.ok = QueryKeptOpponentProfiles(CollectOpponent, &o.rows, TestStore());
    return o;
}

std::string RowText(const MatchRecord& r) {
    return std::to_string(r.timestamp) + "|" + r.p1name + "|" + std::to_string(r.p1id) + "|" +
           std::to_string(r.p1win) + "|" + r.p2name + "|" + std::to_string(r.p2id) + "|" + std::to_string(r.p2win);
}

void CollectHistory(const MatchRecord& record, void* context) {
    static_cast<std::vector<std::string>*>(context)->push_back(RowText(record));
}

// The rows as the history window lists them: oldest first.
std::vector<std::string> ReferenceHistory(const std::vector<FilterCondition>& filter, int limit) {
    std::vector<std::string> rows;
    QueryHistory(filter.data(), static_cast<uint32_t>(filter.size()), limit, CollectHistory, &rows, TestStore());
    return std::vector<std::string>(rows.rbegin(), rows.rend());
}

std::vector<std::string> SnapshotRows(HistorySnapshot* snapshot) {
    std::vector<std::string> rows;
    for (uint32_t i = 0; i < HistoryRowCount(snapshot); ++i) {
        MatchRecord record;
        bool read = HistoryRowAt(snapshot, i, record);
        EXPECT_EQ(record.timestamp, HistoryTimestampAt(snapshot, i));
        rows.push_back(read ? RowText(record) : "gone " + std::to_string(record.timestamp));
    }
    return rows;
}

// Every kind of filter the history dialog builds, each with the limits that
// cut it or not.
struct HistoryCase {
    const char* name;
    std::vector<FilterCondition> filter;
};

std::vector<HistoryCase> HistoryCases() {
    return {
        {"no filter", {}},
        {"own name", {NameCondition(P1Name, "me")}},
        {"opponent name with a quote", {NameCondition(P2Name, "O'K")}},
        {"opponent name that is a number", {NameCondition(P2Name, "007")}},
        {"own character", {IdCondition(P1Id, 3)}},
        {"opponent character", {IdCondition(P2Id, 14)}},
        {"one day, bounds included", {TicksCondition(TimeFrom, kFirstDay + kDay), TicksCondition(TimeTo, kFirstDay + 2 * kDay - 1)}},
        {"everything",
         {NameCondition(P1Name, "me"), NameCondition(P2Name, "alice"), IdCondition(P1Id, 0), IdCondition(P2Id, 1),
          TicksCondition(TimeFrom, kFirstDay), TicksCondition(TimeTo, kFirstDay + 3 * kDay)}},
    };
}

const int kLimits[] = {0, 1, 5};

// A timestamp on one of four days, often right at a day's bounds.
int64_t RandomTimestamp(Random& random) {
    int64_t day = kFirstDay + random.Below(4) * kDay;
    switch (random.Below(4)) {
        case 0: return day;
        case 1: return day + kDay - 10000;
        default: return day + random.Below(86400) * 10000000LL + random.Below(1000) * 10000LL;
    }
}

MatchRecord RandomRecord(Random& random) {
    MatchRecord r;
    ZeroFill(&r, sizeof r);
    r.timestamp = RandomTimestamp(random);
    bool correction = random.OneIn(6);
    lstrcpynA(r.p1name, correction ? "" : (random.OneIn(4) ? "you" : "me"), sizeof r.p1name);
    lstrcpynA(r.p2name, correction ? "" : kNames[random.Below(kNameCount)], sizeof r.p2name);
    r.p1id = random.OneIn(40) ? 15 : static_cast<int32_t>(random.Below(kCharacterCount));
    r.p2id = static_cast<int32_t>(random.Below(kCharacterCount));
    if (correction) {
        (random.Below(2) ? r.p1win : r.p2win) = random.Below(2) ? 2 : -2;
    } else {
        bool won = random.Below(2);
        r.p1win = won ? 2 : static_cast<int32_t>(random.Below(2));
        r.p2win = won ? static_cast<int32_t>(random.Below(2)) : 2;
    }
    return r;
}

// Rows as another client writes them: NULL names, names bound as text that
// look like numbers, a count stored as REAL, rows changed in place.
std::string RandomOutsideWrite(Random& random, std::string& what) {
    int64_t t = RandomTimestamp(random) + 1;
    std::string name = random.OneIn(3) ? "NULL" : std::string("'") + (random.OneIn(2) ? "7" : "O''K") + "'";
    switch (random.Below(7)) {
        case 5:
            what = "another client appends after the newest row";
            return "INSERT INTO trackrecord SELECT ifnull(max(timestamp), 0) + 1, 'me', 2, 2, " + name +
                   ", 3, 0 FROM trackrecord";
        case 6:
            what = "another client appends a row and changes an old one";
            return "INSERT INTO trackrecord SELECT ifnull(max(timestamp), 0) + 1, 'me', 2, 2, " + name +
                   ", 3, 0 FROM trackrecord; UPDATE trackrecord SET p2win = p2win + 2 WHERE rowid = "
                   "(SELECT min(rowid) FROM trackrecord)";
        case 0:
            what = "another client inserts";
            return "INSERT OR IGNORE INTO trackrecord VALUES(" + std::to_string(t) + ", 'me', 2, 2, " + name +
                   ", 3, 0)";
        case 1:
            what = "another client inserts a NULL own name and a REAL count";
            return "INSERT OR IGNORE INTO trackrecord VALUES(" + std::to_string(t) + ", NULL, 1, 2.5, " + name +
                   ", 14, -2)";
        case 2:
            what = "another client renames an opponent";
            return "UPDATE trackrecord SET p2name = " + name + " WHERE rowid IN (SELECT rowid FROM trackrecord "
                   "ORDER BY rowid LIMIT 1 OFFSET " + std::to_string(random.Below(20)) + ")";
        case 3:
            what = "another client deletes";
            return "DELETE FROM trackrecord WHERE rowid IN (SELECT rowid FROM trackrecord ORDER BY rowid LIMIT 1 "
                   "OFFSET " + std::to_string(random.Below(20)) + ")";
        default:
            what = "another client writes nothing that changes";
            return "UPDATE trackrecord SET p1id = p1id WHERE 0";
    }
}

class KeptListsTest : public StoreTest {
protected:
    // Inserts by this program, in one transaction.
    void InsertSome(Random& random, int count) {
        BeginTransaction(TestStore());
        for (int i = 0; i < count; ++i) InsertRecord(RandomRecord(random), TestStore());
        EndTransaction(false, TestStore());
    }

    int64_t SomeStoredTimestamp(Random& random) {
        std::vector<int64_t> stamps = StoredTimestamps(path_);
        return stamps.empty() ? 0 : stamps[random.Below(static_cast<uint32_t>(stamps.size()))];
    }

    // One write of a random kind; 'outside' allows writes by another connection.
    std::string RandomStep(Random& random, bool outside) {
        switch (random.Below(outside ? 7 : 6)) {
            case 0:
                InsertSome(random, 1 + random.Below(5));
                return "inserts";
            case 1: {
                BeginTransaction(TestStore());
                DeleteRecord(SomeStoredTimestamp(random), TestStore());
                EndTransaction(false, TestStore());
                return "deletes";
            }
            case 2: {
                MatchRecord r = RandomRecord(random);
                lstrcpyA(r.p1name, "");
                lstrcpyA(r.p2name, "");
                r.p1win = random.Below(2) ? 2 : -2;
                r.p2win = 0;
                if (Insert(r)) PushCorrection(r);
                return "corrects";
            }
            case 3:
                UndoCorrection(TestStore());
                return "undoes";
            case 4:
                RedoCorrection(TestStore());
                return "redoes";
            case 5: {
                BeginTransaction(TestStore());
                InsertRecord(RandomRecord(random), TestStore());
                DeleteRecord(SomeStoredTimestamp(random), TestStore());
                EndTransaction(true, TestStore());
                return "rolls back";
            }
            default: {
                std::string what;
                EXPECT_TRUE(ExecElsewhere(path_, RandomOutsideWrite(random, what)));
                return what;
            }
        }
    }
};

}  // namespace

TEST_F(KeptListsTest, OpponentSumsAnswerAsTheGroupedStatementThroughEveryKindOfWrite) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        path_ = dir_.File("opponents-" + std::to_string(seed) + ".db");
        ASSERT_TRUE(Switch(path_));
        ClearJournal();
        Random random = {seed * 2654435761u};
        InsertSome(random, 150);
        // Built at the open, then carried on by the triggers.
        if (seed % 2 == 0) {
            ASSERT_TRUE(Switch(path_));
        }
        ASSERT_EQ(ReferenceOpponents(), KeptOpponents());
        for (int step = 0; step < 50; ++step) {
            std::string what = RandomStep(random, true);
            SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
            ASSERT_EQ(ReferenceOpponents(), KeptOpponents());
        }
    }
}

// The writes that change which names there are, each checked after every
// step; random histories seldom take a name's last row away.
struct NameStep {
    const char* outside;  // SQL run by another connection, or null
    int64_t insert;       // a row this program inserts with 'name', or 0
    int64_t remove;       // a row this program deletes, or 0
    const char* name;
};

TEST_F(KeptListsTest, OpponentSumsGainAndLoseNamesAsTheGroupedStatementDoes) {
    const struct {
        const char* name;
        std::vector<NameStep> steps;
    } cases[] = {
        {"the last row of a name goes", {{nullptr, 1, 0, "solo"}, {nullptr, 2, 0, "pair"}, {nullptr, 0, 1, ""}}},
        {"a NULL name written elsewhere is deleted here",
         {{"INSERT INTO trackrecord VALUES(5, 'me', 0, 2, NULL, 1, 0)", 0, 0, ""},
          {nullptr, 6, 0, ""},
          {nullptr, 0, 5, ""},
          {nullptr, 0, 6, ""}}},
        {"NULL and the empty name stay two rows",
         {{nullptr, 1, 0, ""}, {"INSERT INTO trackrecord VALUES(2, 'me', 0, 0, NULL, 1, 2)", 0, 0, ""},
          {nullptr, 3, 0, ""}}},
        {"a number written as text elsewhere is the program's number",
         {{"INSERT INTO trackrecord VALUES(2, 'me', 0, 2, '007', 1, 0)", 0, 0, ""},
          {nullptr, 3, 0, "7"},
          {nullptr, 0, 2, ""},
          {nullptr, 0, 3, ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        path_ = dir_.File(std::string("names-") + std::to_string(&c - cases) + ".db");
        ASSERT_TRUE(Switch(path_));
        for (const NameStep& step : c.steps) {
            if (step.outside) {
                ASSERT_TRUE(ExecElsewhere(path_, step.outside));
            }
            if (step.insert) {
                ASSERT_TRUE(Insert(MakeRecord(step.insert, "me", 0, 2, step.name, 1, 0)));
            }
            if (step.remove) {
                BeginTransaction(TestStore());
                ASSERT_TRUE(DeleteRecord(step.remove, TestStore()));
                EndTransaction(false, TestStore());
            }
            ASSERT_EQ(ReferenceOpponents(), KeptOpponents()) << "after step " << &step - c.steps.data();
        }
    }
}

TEST_F(KeptListsTest, OpponentSumsFollowOnlyTheirOwnConnection) {
    Random random = {99};
    InsertSome(random, 40);
    Opponents first = KeptOpponents();
    std::string other = dir_.File("other.db");
    ASSERT_TRUE(Switch(other));
    path_ = other;
    EXPECT_EQ(ReferenceOpponents(), KeptOpponents());
    EXPECT_TRUE(KeptOpponents().rows.empty());
    InsertSome(random, 10);
    EXPECT_EQ(ReferenceOpponents(), KeptOpponents());
    CloseTrackrecord(TestStore());
    EXPECT_EQ((Opponents{false, {}}), KeptOpponents());
    ASSERT_TRUE(Switch(dir_.File("record.db")));
    EXPECT_EQ(first, KeptOpponents());
}

// A file another tool made with its own text: a name column that ignores
// case groups "alice" with "Alice", which only the full statement knows.
TEST_F(KeptListsTest, ATableMadeByAnotherTextIsReadByTheFullStatements) {
    std::string path = dir_.File("foreign.db");
    ASSERT_TRUE(ExecElsewhere(path,
                              "CREATE TABLE trackrecord(timestamp INTEGER NOT NULL, p1name TEXT, p1id INTEGER NOT NULL, "
                              "p1win INTEGER NOT NULL, p2name TEXT COLLATE NOCASE, p2id INTEGER NOT NULL, "
                              "p2win INTEGER NOT NULL, PRIMARY KEY (timestamp));"
                              "INSERT INTO trackrecord VALUES(1, 'me', 0, 2, 'alice', 1, 0);"
                              "INSERT INTO trackrecord VALUES(2, 'me', 0, 0, 'Alice', 1, 2);"
                              "INSERT INTO trackrecord VALUES(3, 'me', 0, 2, '007', 1, 0);"));
    ASSERT_TRUE(Switch(path));
    path_ = path;
    Opponents reference = ReferenceOpponents();
    ASSERT_EQ(2u, reference.rows.size());
    EXPECT_EQ(reference, KeptOpponents());
    Random random = {7};
    for (int step = 0; step < 20; ++step) {
        std::string what = RandomStep(random, true);
        SCOPED_TRACE(what);
        ASSERT_EQ(ReferenceOpponents(), KeptOpponents());
        for (const HistoryCase& c : HistoryCases()) {
            HistorySnapshot* snapshot =
                TakeHistorySnapshot(c.filter.data(), static_cast<uint32_t>(c.filter.size()), 0, TestStore());
            EXPECT_EQ(ReferenceHistory(c.filter, 0), SnapshotRows(snapshot)) << c.name;
            ReleaseHistorySnapshot(snapshot);
        }
    }
}

// The program's own table with an index another tool added: SQLite may then
// read the rows of a filter in the index's order instead of the timestamps'.
TEST_F(KeptListsTest, AnIndexAnotherToolAddedChangesNoList) {
    Random random = {21};
    InsertSome(random, 200);
    ASSERT_TRUE(ExecElsewhere(path_, "CREATE INDEX other_tool ON trackrecord(p1name, p2name, p1id)"));
    ASSERT_TRUE(Switch(path_));
    for (const HistoryCase& c : HistoryCases()) {
        for (int limit : kLimits) {
            HistorySnapshot* snapshot =
                TakeHistorySnapshot(c.filter.data(), static_cast<uint32_t>(c.filter.size()), limit, TestStore());
            EXPECT_EQ(ReferenceHistory(c.filter, limit), SnapshotRows(snapshot)) << c.name << ", limit " << limit;
            ReleaseHistorySnapshot(snapshot);
        }
    }
    EXPECT_EQ(ReferenceOpponents(), KeptOpponents());
}

// A last-N period's rows chosen here from all rows the filter passes
// (oldest first): walking from the newest, each own character 0..14 keeps
// its first n; a row of another id is in none.
std::vector<std::string> NewestOfEachOwn(const std::vector<FilterCondition>& filter, int n) {
    std::vector<std::string> all = ReferenceHistory(filter, 0), kept;
    int seen[kCharacterCount] = {};
    for (auto row = all.rbegin(); row != all.rend(); ++row) {
        int own = atoi(row->substr(row->find('|', row->find('|') + 1) + 1).c_str());
        if (own < 0 || own >= kCharacterCount || seen[own]++ >= n) continue;
        kept.insert(kept.begin(), *row);
    }
    return kept;
}

// Own characters with more and with fewer rows than the limit, and rows of
// an id outside 0..14, in the program's table and in one another tool made;
// read at once, and again after the connection closed (when a snapshot
// reads all it still needs in one pass in time order).
TEST_F(KeptListsTest, ALastNSnapshotHoldsEachOwnCharactersNewestRows) {
    const std::vector<FilterCondition> filters[] = {{}, {NameCondition(P2Name, "alice")}, {IdCondition(P2Id, 14)}};
    for (bool foreign : {false, true}) {
        SCOPED_TRACE(foreign ? "another tool's table" : "the program's table");
        path_ = dir_.File(foreign ? "foreign-last.db" : "last.db");
        if (foreign) {
            ASSERT_TRUE(ExecElsewhere(path_,
                                      "CREATE TABLE trackrecord(timestamp INTEGER NOT NULL, p1name TEXT, p1id INTEGER "
                                      "NOT NULL, p1win INTEGER NOT NULL, p2name TEXT COLLATE NOCASE, p2id INTEGER NOT "
                                      "NULL, p2win INTEGER NOT NULL, PRIMARY KEY (timestamp))"));
        }
        ASSERT_TRUE(Switch(path_));
        Random random = {foreign ? 313u : 31u};
        InsertSome(random, 400);
        std::vector<HistorySnapshot*> snapshots;
        std::vector<std::vector<std::string>> expected;
        for (const std::vector<FilterCondition>& filter : filters) {
            for (int n : {1, 5, 30}) {
                SCOPED_TRACE(std::to_string(filter.size()) + " conditions, n " + std::to_string(n));
                snapshots.push_back(TakeRecentHistorySnapshot(filter.data(), static_cast<uint32_t>(filter.size()), n, TestStore()));
                expected.push_back(NewestOfEachOwn(filter, n));
                EXPECT_EQ(expected.back(), SnapshotRows(snapshots.back()));
            }
        }
        // Without a limit: every row of the filter.
        HistorySnapshot* all = TakeRecentHistorySnapshot(nullptr, 0, 0, TestStore());
        EXPECT_EQ(ReferenceHistory({}, 0), SnapshotRows(all));
        ReleaseHistorySnapshot(all);
        ASSERT_GT(expected[2].size(), 100u);
        ASSERT_LT(expected[2].size(), ReferenceHistory({}, 0).size());
        CloseTrackrecord(TestStore());
        for (size_t i = 0; i < snapshots.size(); ++i) {
            EXPECT_EQ(expected[i], SnapshotRows(snapshots[i])) << "after the close, snapshot " << i;
            ReleaseHistorySnapshot(snapshots[i]);
        }
    }
}

// One name's rows are kept up to a cap, never cut short: a name with more
// rows, at the open or after new ones, is not kept at all (its page counts
// by the statements), and the kept rows count as the statement counts.
TEST_F(KeptListsTest, OneNamesRowsAreKeptWholeUpToTheirCapOrNotAtAll) {
    struct CapCase {
        uint32_t cap;
        int rows;       // against the name at the read
        int appended;   // then added and read as new matches
        bool keptAtRead, keptAfterAppend;
    } cases[] = {
        {0, 12, 3, true, true},   // the default cap, far above
        {12, 12, 0, true, true},  // exactly at the cap
        {12, 12, 1, true, false}, // crossed by a new match
        {14, 12, 2, true, true},  // reaching it with new ones
        {11, 12, 0, false, false},
    };
    // The cap goes back for the tests that follow, also after a failed assertion.
    struct CapBack {
        ~CapBack() { SetMostKeptOpponentMatches(0); }
    } capBack;
    int file = 0;
    for (const CapCase& c : cases) {
        SCOPED_TRACE("cap " + std::to_string(c.cap) + ", " + std::to_string(c.rows) + " + " +
                     std::to_string(c.appended) + " rows");
        ASSERT_TRUE(Switch(dir_.File("cap" + std::to_string(file++) + ".db")));
        SetMostKeptOpponentMatches(c.cap);
        int64_t t = kFirstDay;
        BeginTransaction(TestStore());
        for (int i = 0; i < c.rows; ++i) {
            InsertRecord(MakeRecord(t += 1000, "me", i % 3, i % 2 ? 2 : 0, "alice", i % 5, i % 2 ? 0 : 2), TestStore());
            InsertRecord(MakeRecord(t += 1000, "me", 1, 2, "bob", 2, 0), TestStore());
        }
        EndTransaction(false, TestStore());
        OpponentMatches matches = {};
        EXPECT_EQ(ReadOpponentMatches("alice", matches, TestStore()), c.keptAtRead);
        EXPECT_EQ(matches.kept, c.keptAtRead);
        BeginTransaction(TestStore());
        for (int i = 0; i < c.appended; ++i) InsertRecord(MakeRecord(t += 1000, "me", 4, 2, "alice", 6, 0), TestStore());
        EndTransaction(false, TestStore());
        EXPECT_EQ(ReadNewOpponentMatches("alice", matches, TestStore()), c.keptAfterAppend);
        EXPECT_EQ(matches.kept, c.keptAfterAppend);
        if (matches.kept) {
            OpponentMatchups kept = {}, counted = {};
            EXPECT_EQ(CountOpponentMatches(matches, INT64_MIN, INT64_MAX, 0, kept, nullptr),
                      static_cast<uint32_t>(c.rows + c.appended));
            ASSERT_TRUE(QueryOpponentMatchups("alice", nullptr, 0, 0, counted, TestStore()));
            EXPECT_EQ(memcmp(kept.cells, counted.cells, sizeof kept.cells), 0);
            EXPECT_EQ(kept.rows, c.rows + c.appended);
        }
        FreeOpponentMatches(matches);
    }
}

TEST_F(KeptListsTest, NothingIsWrittenIntoTheFile) {
    Random random = {5};
    InsertSome(random, 30);
    std::string before = StoredTableSql(path_, "trackrecord");
    HistorySnapshot* snapshot = TakeHistorySnapshot(nullptr, 0, 0, TestStore());
    KeptOpponents();
    RandomStep(random, false);
    // The file holds its one table and nothing else: no index, no trigger.
    EXPECT_EQ(1, ScalarElsewhere(path_, "SELECT count(*) FROM sqlite_master"));
    EXPECT_EQ(1, ScalarElsewhere(path_, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'trackrecord'"));
    EXPECT_EQ(before, StoredTableSql(path_, "trackrecord"));
    ReleaseHistorySnapshot(snapshot);
}

TEST_F(KeptListsTest, ASnapshotListsWhatTheFullStatementListedWhenItWasTaken) {
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        path_ = dir_.File("history-" + std::to_string(seed) + ".db");
        ASSERT_TRUE(Switch(path_));
        ClearJournal();
        Random random = {seed * 40503u};
        InsertSome(random, 120);
        struct Taken {
            std::string name;
            HistorySnapshot* snapshot;
            std::vector<std::string> expected;
        };
        std::vector<Taken> taken;
        for (int step = 0; step < 12; ++step) {
            // New snapshots agree with the full statement, whoever wrote last.
            // This program's own writes, undone corrections included, leave
            // every snapshot as it was taken.
            for (const HistoryCase& c : HistoryCases()) {
                for (int limit : kLimits) {
                    std::string name = std::string(c.name) + ", limit " + std::to_string(limit) + ", step " +
                                       std::to_string(step);
                    HistorySnapshot* snapshot =
                        TakeHistorySnapshot(c.filter.data(), static_cast<uint32_t>(c.filter.size()), limit, TestStore());
                    taken.push_back({name, snapshot, ReferenceHistory(c.filter, limit)});
                    // Half are read at once, half only after the writes below.
                    if (taken.size() % 2) {
                        ASSERT_EQ(taken.back().expected, SnapshotRows(snapshot)) << name;
                    }
                }
            }
            // A window refreshes after each write, and the kept sums take
            // the write in: the snapshots keep what they took all the same.
            for (int i = 0; i < 4; ++i) {
                RandomStep(random, false);
                ASSERT_EQ(ReferenceOpponents(), KeptOpponents());
            }
            for (const Taken& t : taken) ASSERT_EQ(t.expected, SnapshotRows(t.snapshot)) << t.name;
            std::string what;
            ASSERT_TRUE(ExecElsewhere(path_, RandomOutsideWrite(random, what)));
        }
        for (const Taken& t : taken) ReleaseHistorySnapshot(t.snapshot);
    }
}

TEST_F(KeptListsTest, ASnapshotKeepsItsRowsWhenTheFileIsSwitchedOrClosed) {
    Random random = {11};
    InsertSome(random, 300);
    MatchRecord correction = MakeRecord(kFirstDay + 5, "", 4, -2, "", 5, 0);
    ASSERT_TRUE(Insert(correction));
    PushCorrection(correction);
    const std::vector<FilterCondition> own = {NameCondition(P1Name, "me")};
    HistorySnapshot* all = TakeHistorySnapshot(nullptr, 0, 0, TestStore());
    HistorySnapshot* newest = TakeHistorySnapshot(own.data(), 1, 5, TestStore());
    std::vector<std::string> allRows = ReferenceHistory({}, 0), newestRows = ReferenceHistory(own, 5);
    // One row is read before the undo, every row after it and again after
    // the switch; 301 rows are more than the snapshot caches.
    MatchRecord record;
    HistoryRowAt(all, 3, record);
    ASSERT_TRUE(UndoCorrection(TestStore()));
    EXPECT_EQ(allRows, SnapshotRows(all));
    // Every kept structure is in use on the old file at the switch.
    ASSERT_EQ(ReferenceOpponents(), KeptOpponents());
    MatchupMatrix matrix;
    QueryMatchupMatrix(nullptr, 0, matrix, TestStore());
    QueryRecentMatchupMatrix(nullptr, 0, 30, matrix, TestStore());
    ASSERT_TRUE(Switch(dir_.File("second.db")));
    // The old connection is closed for certain: nothing keeps its file open.
    EXPECT_TRUE(DeleteFileA(path_.c_str())) << GetLastError();
    ASSERT_TRUE(Insert(MakeRecord(kFirstDay + 7, "me", 1, 2, "alice", 1, 0)));
    EXPECT_EQ(allRows, SnapshotRows(all));
    EXPECT_EQ(newestRows, SnapshotRows(newest));
    HistorySnapshot* second = TakeHistorySnapshot(nullptr, 0, 0, TestStore());
    EXPECT_EQ(1u, HistoryRowCount(second));
    CloseTrackrecord(TestStore());
    EXPECT_EQ(allRows, SnapshotRows(all));
    EXPECT_EQ(std::vector<std::string>{RowText(MakeRecord(kFirstDay + 7, "me", 1, 2, "alice", 1, 0))},
              SnapshotRows(second));
    for (HistorySnapshot* s : {all, newest, second}) ReleaseHistorySnapshot(s);
    HistorySnapshot* none = TakeHistorySnapshot(nullptr, 0, 0, TestStore());
    EXPECT_EQ(0u, HistoryRowCount(none));
    ReleaseHistorySnapshot(none);
}

// What cannot be kept: a row another program deleted before the list read
// it. Its time is known; the rest is gone.
TEST_F(KeptListsTest, ARowAnotherProgramDeletedBeforeItWasReadShowsOnlyItsTime) {
    ASSERT_TRUE(Insert(MakeRecord(kFirstDay, "me", 0, 2, "alice", 1, 0)));
    ASSERT_TRUE(Insert(MakeRecord(kFirstDay + 1, "me", 0, 2, "bob", 1, 0)));
    HistorySnapshot* snapshot = TakeHistorySnapshot(nullptr, 0, 0, TestStore());
    ASSERT_TRUE(ExecElsewhere(path_, "DELETE FROM trackrecord WHERE timestamp = " + std::to_string(kFirstDay + 1)));
    EXPECT_EQ((std::vector<std::string>{RowText(MakeRecord(kFirstDay, "me", 0, 2, "alice", 1, 0)),
                                        "gone " + std::to_string(kFirstDay + 1)}),
              SnapshotRows(snapshot));
    MatchRecord record;
    EXPECT_FALSE(HistoryRowAt(snapshot, 2, record));
    ReleaseHistorySnapshot(snapshot);
}

// A snapshot found a slice at a time, with a limit or without: between its
// slices this program inserts, deletes, corrects, undoes, redoes and rolls
// back, also among the rows the pass has not reached yet. What it has found is always the first
// rows of what the full statement listed when it was started, and at the end
// all of them; a switch of file in the middle finishes it first.
TEST_F(KeptListsTest, ASnapshotFoundInSlicesListsWhatTheFullStatementListedAtItsStart) {
    SetHistorySliceRows(7);
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        path_ = dir_.File("sliced-" + std::to_string(seed) + ".db");
        ASSERT_TRUE(Switch(path_));
        ClearJournal();
        Random random = {seed * 7919u};
        InsertSome(random, 150);
        struct Gathering {
            std::string name;
            HistorySnapshot* snapshot;
            std::vector<std::string> expected;
        };
        std::vector<Gathering> open;
        // With a limit the pass first counts down from the newest row, a
        // slice at a time as well; 40 is more than some filters pass.
        for (const HistoryCase& c : HistoryCases()) {
            for (int limit : {0, 1, 40}) {
                HistorySnapshot* snapshot = StartHistorySnapshot(
                    c.filter.data(), static_cast<uint32_t>(c.filter.size()), limit, 1000, TestStore());
                open.push_back({std::string(c.name) + ", limit " + std::to_string(limit), snapshot,
                                ReferenceHistory(c.filter, limit)});
            }
        }
        ASSERT_FALSE(HistorySnapshotComplete(open[0].snapshot)) << "150 rows take more than one slice of 7";
        std::vector<std::string> steps;
        for (int round = 0; round < 120; ++round) {
            bool all = true;
            for (const Gathering& g : open) {
                bool done = ContinueHistorySnapshot(g.snapshot, 1000);
                std::vector<std::string> found = SnapshotRows(g.snapshot);
                ASSERT_LE(found.size(), g.expected.size()) << g.name;
                ASSERT_EQ(std::vector<std::string>(g.expected.begin(), g.expected.begin() + found.size()), found)
                    << g.name << " after " << ::testing::PrintToString(steps);
                all = all && done;
            }
            if (all) break;
            steps.push_back(RandomStep(random, false));
            if (random.OneIn(3)) steps.push_back(RandomStep(random, false));
        }
        for (const Gathering& g : open) {
            EXPECT_TRUE(HistorySnapshotComplete(g.snapshot)) << g.name;
            EXPECT_EQ(g.expected, SnapshotRows(g.snapshot)) << g.name << " after " << ::testing::PrintToString(steps);
            ReleaseHistorySnapshot(g.snapshot);
        }
        // Left in the middle when the file is switched.
        HistorySnapshot* pending = StartHistorySnapshot(nullptr, 0, 0, 1000, TestStore());
        std::vector<std::string> expected = ReferenceHistory({}, 0);
        ASSERT_FALSE(HistorySnapshotComplete(pending));
        RandomStep(random, false);
        ASSERT_TRUE(Switch(dir_.File("after-" + std::to_string(seed) + ".db")));
        EXPECT_TRUE(HistorySnapshotComplete(pending));
        EXPECT_EQ(expected, SnapshotRows(pending));
        ReleaseHistorySnapshot(pending);
    }
    SetHistorySliceRows(0);
}

// The newest rows of a limit, counted down a row a slice: this program
// deletes and inserts around where the count has got to. Rows deleted
// before the count reached them were there and count; a row inserted below
// it was not and does not; the limit's oldest row may be one the count
// never met in the table.
TEST_F(KeptListsTest, ALimitCountedInSlicesKeepsTheNewestRowsOfItsStart) {
    const struct {
        const char* name;
        int limit;
        std::vector<int> deleted;   // of rows 1..6 (6 the newest), after the first slice
        std::vector<int> inserted;  // tenths above a row, after the first slice
    } kCases[] = {
        {"older rows deleted, the limit reached in the table", 3, {1, 2}, {}},
        {"the limit's oldest deleted before the count met it", 4, {3}, {}},
        {"the limit reached only among deleted rows", 5, {1, 2}, {}},
        {"a row inserted below the count", 3, {}, {45}},
        {"rows inserted and deleted below the count", 4, {4}, {25, 35}},
        {"a limit above the rows", 9, {2, 5}, {15}},
    };
    SetHistorySliceRows(1);
    int index = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        path_ = dir_.File("limit-" + std::to_string(++index) + ".db");
        ASSERT_TRUE(Switch(path_));
        ClearJournal();
        const int64_t kStep = 10000000;
        for (int row = 1; row <= 6; ++row) {
            ASSERT_TRUE(Insert(MakeRecord(kFirstDay + row * kStep, "me", row % 3, 2, "alice", row, 0)));
        }
        std::vector<std::string> expected = ReferenceHistory({}, c.limit);
        HistorySnapshot* snapshot = StartHistorySnapshot(nullptr, 0, c.limit, 1000, TestStore());
        ASSERT_FALSE(HistorySnapshotComplete(snapshot));
        BeginTransaction(TestStore());
        for (int row : c.deleted) DeleteRecord(kFirstDay + row * kStep, TestStore());
        for (int tenths : c.inserted) {
            InsertRecord(MakeRecord(kFirstDay + tenths * kStep / 10, "me", 1, 2, "bob", 2, 0), TestStore());
        }
        EndTransaction(false, TestStore());
        int slices = 0;
        while (!ContinueHistorySnapshot(snapshot, 1000)) ASSERT_LT(++slices, 100);
        EXPECT_EQ(expected, SnapshotRows(snapshot));
        ReleaseHistorySnapshot(snapshot);
    }
    SetHistorySliceRows(0);
}

namespace {

struct ColumnSeen {
    int column;
    std::vector<std::string> values;
};

std::string FieldText(const MatchRecord* record, int column) {
    if (!record) return "gone";
    switch (column) {
        case 1: return record->p1name;
        case 2: return std::to_string(record->p1id);
        case 3: return std::to_string(record->p1win);
        case 4: return record->p2name;
        case 5: return std::to_string(record->p2id);
        default: return std::to_string(record->p2win);
    }
}

void SeeValue(uint32_t index, const MatchRecord* record, void* context) {
    ColumnSeen& seen = *static_cast<ColumnSeen*>(context);
    if (seen.values.size() != index) {
        seen.values.push_back("out of order at " + std::to_string(index));
        return;
    }
    seen.values.push_back((record ? std::to_string(record->timestamp) + " " : "") + FieldText(record, seen.column));
}

}  // namespace

// A pass over one column hands every row of the snapshot in its order, with
// the value HistoryRowAt gives: rows this program deleted since as they
// were, a row another program deleted as gone. Between its slices this
// program writes, and once the file is switched, so that the rest comes
// from the rows kept in memory.
TEST_F(KeptListsTest, AColumnPassHandsEachRowAsTheSnapshotListsIt) {
    SetHistorySliceRows(9);
    for (int column = 1; column <= 6; ++column) {
        for (bool switchInTheMiddle : {false, true}) {
            SCOPED_TRACE("column " + std::to_string(column) + (switchInTheMiddle ? ", switched" : ""));
            path_ = dir_.File("pass-" + std::to_string(column) + (switchInTheMiddle ? "s" : "") + ".db");
            ASSERT_TRUE(Switch(path_));
            ClearJournal();
            Random random = {static_cast<uint32_t>(column * 104729 + switchInTheMiddle)};
            InsertSome(random, 120);
            HistorySnapshot* snapshot = TakeHistorySnapshot(nullptr, 0, 0, TestStore());
            // Gone before anyone read it.
            ASSERT_TRUE(ExecElsewhere(path_, "DELETE FROM trackrecord WHERE rowid = (SELECT rowid FROM trackrecord "
                                             "ORDER BY rowid LIMIT 1 OFFSET 30)"));
            std::vector<std::string> expected;
            for (uint32_t i = 0; i < HistoryRowCount(snapshot); ++i) {
                MatchRecord record;
                bool read = HistoryRowAt(snapshot, i, record);
                expected.push_back((read ? std::to_string(record.timestamp) + " " : "") +
                                   FieldText(read ? &record : nullptr, column));
            }
            ColumnSeen seen = {column, {}};
            HistoryColumnPass* pass = StartHistoryColumnPass(snapshot, column, SeeValue, &seen);
            std::vector<std::string> steps;
            int slices = 0;
            while (!ContinueHistoryColumnPass(pass, 1000)) {
                ASSERT_LT(++slices, 100);
                steps.push_back(RandomStep(random, false));
                if (switchInTheMiddle && slices == 5) {
                    ASSERT_TRUE(Switch(dir_.File("other.db")));
                }
            }
            EXPECT_GT(slices, 3) << "120 rows take many slices of 9";
            ASSERT_EQ(expected.size(), seen.values.size());
            for (size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(expected[i], seen.values[i]) << "row " << i << " after " << ::testing::PrintToString(steps);
            }
            EndHistoryColumnPass(pass);
            ReleaseHistorySnapshot(snapshot);
        }
    }
    SetHistorySliceRows(0);
}
