// What the change feed tells its followers after each kind of write, by this
// program and by another one.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "store/change_feed.h"
#include "store/row_count.h"
#include "store/tests/store_fixture.h"
#include "store/trackrecord_db.h"
#include "tests/support/test_store.h"

using testing_support::TestStore;
using testing_support::ScalarElsewhere;

namespace {

// Every message the recording follower received, as "+t" and "-t" for the
// rows it was handed and "forget".
std::vector<std::string> Heard;

bool RecordTake(void*, sqlite3* db, int64_t afterSeq, int64_t throughSeq) {
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT change, timestamp FROM temp.lmbv_changes WHERE seq > ? AND seq <= ? "
                                     "ORDER BY seq",
                                 -1, &s, nullptr),
              SQLITE_OK);
    sqlite3_bind_int64(s, 1, afterSeq);
    sqlite3_bind_int64(s, 2, throughSeq);
    while (sqlite3_step(s) == SQLITE_ROW) {
        Heard.push_back((sqlite3_column_int(s, 0) > 0 ? "+" : "-") + std::to_string(sqlite3_column_int64(s, 1)));
    }
    sqlite3_finalize(s);
    return true;
}

void RecordForget(void*) { Heard.push_back("forget"); }

const ChangeFollower kRecorder = {RecordTake, RecordForget, nullptr};

class ChangeFeedTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        FollowChanges(&kRecorder);
        Heard.clear();
    }
};

void Sync() {
    ASSERT_TRUE(BeginFeedRead(TestStore()));
    EndFeedRead();
}

void InsertOwn(const MatchRecord& record) {
    BeginTransaction(TestStore());
    ASSERT_TRUE(InsertRecord(record, TestStore()));
    EndTransaction(false, TestStore());
}

void DeleteOwn(int64_t t) {
    BeginTransaction(TestStore());
    ASSERT_TRUE(DeleteRecord(t, TestStore()));
    EndTransaction(false, TestStore());
}

std::string Joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : " ") + item;
    return text;
}

// Runs the check of the old rows to its end; what it found.
OldRowCheckStep CheckOldRowsThrough() {
    OldRowCheckStep found = OldRowsAsKept;
    for (int i = 0; i < 10000 && OldRowCheckWaiting(); ++i) {
        OldRowCheckStep step = CheckOldRowStretch();
        if (step == OldRowsChanged) found = step;
    }
    EXPECT_FALSE(OldRowCheckWaiting()) << "the check never ended";
    return found;
}

// On a small table another program's change among the old rows is found by
// the read that finds the write; on a large one (here: stretches of one row,
// nothing checked at once) the appended rows are taken in at once and the
// change is found by the check that follows.
TEST_F(ChangeFeedTest, TellsFollowersWhatCameAndWentOrThatTheyMustForget) {
    const struct {
        const char* what;
        void (*write)(const std::string& path);
        const char* heard;
        const char* heardByStretch;
    } cases[] = {
        {"this program inserts two rows",
         [](const std::string&) {
             InsertOwn(MakeRecord(300, "me", 0, 2, "you", 1, 1));
             InsertOwn(MakeRecord(150, "me", 0, 0, "you", 1, 2));
         },
         "+300 +150", "+300 +150"},
        {"this program deletes a row", [](const std::string&) { DeleteOwn(100); }, "-100", "-100"},
        {"a write of this program rolled back",
         [](const std::string&) {
             BeginTransaction(TestStore());
             ASSERT_TRUE(InsertRecord(MakeRecord(300, "me", 0, 2, "you", 1, 1), TestStore()));
             ASSERT_TRUE(DeleteRecord(100, TestStore()));
             EndTransaction(true, TestStore());
         },
         "", ""},
        {"another program appends after the newest row",
         [](const std::string& p) {
             ASSERT_TRUE(ExecElsewhere(p, "INSERT INTO trackrecord VALUES (300, 'x', 4, 2, 'y', 5, 0);"
                                          "INSERT INTO trackrecord VALUES (250, 'x', 4, 2, 'y', 5, 1)"));
         },
         "+250 +300", "+250 +300"},
        {"this program inserts, then another program appends after it",
         [](const std::string& p) {
             InsertOwn(MakeRecord(300, "me", 0, 2, "you", 1, 1));
             ASSERT_TRUE(ExecElsewhere(p, "INSERT INTO trackrecord VALUES (400, 'x', 4, 2, 'y', 5, 0)"));
         },
         "+300 +400", "+300 +400"},
        {"another program adds a row older than the newest",
         [](const std::string& p) {
             ASSERT_TRUE(ExecElsewhere(p, "INSERT INTO trackrecord VALUES (150, 'x', 4, 2, 'y', 5, 0)"));
         },
         "forget", "forget"},
        {"another program deletes a row",
         [](const std::string& p) {
             ASSERT_TRUE(ExecElsewhere(p, "DELETE FROM trackrecord WHERE timestamp = 100"));
         },
         "forget", "forget"},
        {"another program changes a name",
         [](const std::string& p) {
             ASSERT_TRUE(ExecElsewhere(p, "UPDATE trackrecord SET p2name = 'who' WHERE timestamp = 100"));
         },
         "forget", "forget"},
        {"another program changes a count and appends a row",
         [](const std::string& p) {
             ASSERT_TRUE(ExecElsewhere(p, "UPDATE trackrecord SET p1win = 1 WHERE timestamp = 100;"
                                          "INSERT INTO trackrecord VALUES (300, 'x', 4, 2, 'y', 5, 0)"));
         },
         "forget", "+300 forget"},
        {"another program deletes the newest row and appends one after it",
         [](const std::string& p) {
             ASSERT_TRUE(ExecElsewhere(p, "DELETE FROM trackrecord WHERE timestamp = 200;"
                                          "INSERT INTO trackrecord VALUES (300, 'x', 4, 2, 'y', 5, 0)"));
         },
         "forget", "+300 forget"},
        {"another program writes the same value a name had",
         [](const std::string& p) {
             ASSERT_TRUE(ExecElsewhere(p, "UPDATE trackrecord SET p2name = 'you' WHERE timestamp = 100"));
         },
         "", ""},
        {"this program loads more rows than replaying would be worth",
         [](const std::string&) {
             BeginTransaction(TestStore());
             for (int i = 0; i < 5000; ++i) ASSERT_TRUE(InsertRecord(MakeRecord(1000 + i, "me", 0, 2, "you", 1, 0), TestStore()));
             EndTransaction(false, TestStore());
         },
         "forget", "forget"},
    };
    for (bool byStretch : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (byStretch ? ", checked by stretch" : ", checked at once"));
            SetOldRowCheckSizes(byStretch ? 1 : 0, byStretch ? 1 : 0);
            path_ = dir_.File(std::string("feed-") + (byStretch ? "s" : "") + std::to_string(&c - cases) + ".db");
            ASSERT_TRUE(Switch(path_));
            ASSERT_TRUE(Insert(MakeRecord(100, "me", 0, 2, "you", 1, 0)));
            ASSERT_TRUE(Insert(MakeRecord(200, "me", 2, 0, "you", 3, 2)));
            Sync();
            Heard.clear();
            c.write(path_);
            // The look that finds the write: appends only, unless the feed had to forget.
            bool appendsOnly = TakeOutsideAppends();
            bool forgotten = Joined(Heard).find("forget") != std::string::npos;
            EXPECT_EQ(appendsOnly, !forgotten);
            if (byStretch) {
                // Whatever the write was, nothing is forgotten before the check says so.
                OldRowCheckStep found = CheckOldRowsThrough();
                EXPECT_EQ(found == OldRowsChanged, !forgotten && std::string(c.heardByStretch).find("forget") !=
                                                                     std::string::npos);
                Sync();
            }
            EXPECT_EQ(Joined(Heard), byStretch ? c.heardByStretch : c.heard);
            EXPECT_FALSE(OldRowCheckWaiting());
            // Told once: a read after that hears nothing more.
            Heard.clear();
            Sync();
            EXPECT_EQ(Joined(Heard), "");
        }
    }
    SetOldRowCheckSizes(0, 0);
}

// A check of forty rows in stretches of four, newest first, that another
// program appended to; between its third and fourth step something else
// happens to the file. A change among the newest rows is found within the
// first steps after it (the check looks at the newest stretches first again).
TEST_F(ChangeFeedTest, TheCheckOfTheOldRowsFindsAChangeWhereverAndWheneverItCame) {
    const struct {
        const char* what;
        void (*write)(const std::string& path);
        bool changed;
        int foundWithin;  // steps after the write; 0: by the end of the check
    } cases[] = {
        {"another program changes a row in a stretch already checked",
         [](const std::string& p) {
             ASSERT_TRUE(ExecElsewhere(p, "UPDATE trackrecord SET p1win = 0 WHERE timestamp = 39000"));
         },
         true, 2},
        {"another program deletes a row in a stretch not checked yet",
         [](const std::string& p) { ASSERT_TRUE(ExecElsewhere(p, "DELETE FROM trackrecord WHERE timestamp = 1000")); },
         true, 0},
        {"another program adds a row between two old ones",
         [](const std::string& p) {
             ASSERT_TRUE(ExecElsewhere(p, "INSERT INTO trackrecord VALUES (20500, 'x', 4, 2, 'y', 5, 0)"));
         },
         true, 0},
        {"another program appends more rows",
         [](const std::string& p) {
             ASSERT_TRUE(ExecElsewhere(p, "INSERT INTO trackrecord VALUES (60000, 'x', 4, 2, 'y', 5, 0);"
                                          "INSERT INTO trackrecord VALUES (61000, 'x', 4, 0, 'y', 5, 2)"));
         },
         false, 0},
        {"another program changes a name and changes it back",
         [](const std::string& p) {
             ASSERT_TRUE(ExecElsewhere(p, "UPDATE trackrecord SET p2name = 'who' WHERE timestamp = 5000"));
             ASSERT_TRUE(ExecElsewhere(p, "UPDATE trackrecord SET p2name = 'you' WHERE timestamp = 5000"));
         },
         false, 0},
        {"this program deletes old rows and records a match",
         [](const std::string&) {
             DeleteOwn(2000);
             DeleteOwn(38000);
             InsertOwn(MakeRecord(70000, "me", 1, 2, "you", 2, 1));
         },
         false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetOldRowCheckSizes(4, 1);
        path_ = dir_.File("check-" + std::to_string(&c - cases) + ".db");
        ASSERT_TRUE(Switch(path_));
        BeginTransaction(TestStore());
        for (int i = 1; i <= 40; ++i) ASSERT_TRUE(InsertRecord(MakeRecord(i * 1000, "me", i % 15, 2, "you", 1, 0), TestStore()));
        EndTransaction(false, TestStore());
        Sync();
        ASSERT_TRUE(ExecElsewhere(path_, "INSERT INTO trackrecord VALUES (50000, 'x', 4, 2, 'y', 5, 0)"));
        Heard.clear();
        Sync();
        EXPECT_EQ(Joined(Heard), "+50000");
        ASSERT_TRUE(OldRowCheckWaiting());
        for (int step = 0; step < 3; ++step) ASSERT_EQ(CheckOldRowStretch(), OldRowsToCheck);
        // Never inside a write of this program that may still be rolled back.
        BeginTransaction(TestStore());
        ASSERT_TRUE(InsertRecord(MakeRecord(80000, "me", 1, 2, "you", 2, 1), TestStore()));
        EXPECT_EQ(CheckOldRowStretch(), OldRowCheckLater);
        EndTransaction(true, TestStore());
        EXPECT_TRUE(OldRowCheckWaiting());
        c.write(path_);
        int steps = 0;
        bool changed = false;
        while (steps < 1000 && OldRowCheckWaiting()) {
            steps += 1;
            if (CheckOldRowStretch() == OldRowsChanged) changed = true;
        }
        EXPECT_FALSE(OldRowCheckWaiting());
        EXPECT_EQ(changed, c.changed);
        if (c.foundWithin > 0) EXPECT_LE(steps, c.foundWithin);
        Heard.clear();
        Sync();
        EXPECT_EQ(Joined(Heard).find("forget") != std::string::npos, c.changed) << Joined(Heard);
    }
    SetOldRowCheckSizes(0, 0);
}

// A hundred rows written by another program, opened with stretches of
// eight rows and one read at once: the baseline is built a stretch at a
// time, newest first, with this program's writes (and another program's
// append) between the steps, above and below where the build has got to.
// What it ends with must be the file itself: another program's append
// afterwards is taken in with no alarm, its change of any old row is found.
TEST_F(ChangeFeedTest, ABaselineBuiltAStretchAtATimeIsTheFileWhateverCameBetweenItsSteps) {
    const struct {
        const char* what;
        int atStep;
        void (*write)(const std::string& path);
    } cases[] = {
        {"this program records a match", 2, [](const std::string&) { InsertOwn(MakeRecord(20000, "me", 0, 2, "you", 1, 1)); }},
        {"this program deletes a row already read", 3, [](const std::string&) { DeleteOwn(9800); }},
        {"this program deletes a row not read yet", 3, [](const std::string&) { DeleteOwn(1500); }},
        {"this program adds a row among those not read yet", 2,
         [](const std::string&) { InsertOwn(MakeRecord(3050, "me", 15, 2, "you", 1, 0)); }},
        {"this program adds a row among those already read", 4,
         [](const std::string&) { InsertOwn(MakeRecord(9950, "me", 3, 0, "you", 99, 2)); }},
        {"this program deletes the newest row", 1, [](const std::string&) { DeleteOwn(10000); }},
        {"another program appends while the build goes on", 3,
         [](const std::string& p) { ASSERT_TRUE(ExecElsewhere(p, "INSERT INTO trackrecord VALUES (30000, 'x', 4, 2, 'y', 5, 0)")); }},
        {"another program changes a row already read", 3,
         [](const std::string& p) { ASSERT_TRUE(ExecElsewhere(p, "UPDATE trackrecord SET p1win = 0 WHERE timestamp = 9900")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        path_ = dir_.File("built-" + std::to_string(&c - cases) + ".db");
        ASSERT_TRUE(Switch(path_));
        std::string rows = "BEGIN;";
        for (int i = 1; i <= 100; ++i) {
            rows += "INSERT INTO trackrecord VALUES (" + std::to_string(i * 100) + ", 'me', " + std::to_string(i % 16) +
                    ", 2, 'you', 1, " + std::to_string(i % 3) + ");";
        }
        ASSERT_TRUE(ExecElsewhere(path_, rows + "COMMIT;"));
        SetOldRowCheckSizes(8, 1);
        SetDerivedBuildSizes(8, 1);
        ASSERT_TRUE(Switch(path_));
        Sync();
        int steps = 0;
        for (; steps < 1000 && DerivedBuildWaiting(); ++steps) {
            if (steps == c.atStep) c.write(path_);
            ASSERT_NE(BuildDerivedSlice(), DerivedBuildLater);
            if (steps < 5) EXPECT_EQ(LeftOutRowCount(), -1) << "known before the build ended, step " << steps;
        }
        EXPECT_GT(steps, 10) << "built in fewer steps than it has stretches";
        EXPECT_FALSE(DerivedBuildWaiting());
        EXPECT_EQ(LeftOutRowCount(),
                  ScalarElsewhere(path_, "SELECT count(*) FROM trackrecord WHERE NOT (" COUNTED_ROW_SQL ")"));
        // An append afterwards: taken in, and the old rows are found as kept.
        ASSERT_TRUE(ExecElsewhere(path_, "INSERT INTO trackrecord VALUES (40000, 'x', 4, 2, 'y', 5, 0)"));
        Heard.clear();
        TakeOutsideAppends();
        EXPECT_EQ(Joined(Heard), "+40000");
        EXPECT_EQ(CheckOldRowsThrough(), OldRowsAsKept);
        // A change of the oldest row is found by the second step (the check
        // goes from both ends), one of a row in the middle by the end.
        for (int64_t t : {100, 5000}) {
            ASSERT_TRUE(ExecElsewhere(path_, "INSERT INTO trackrecord VALUES (" + std::to_string(40000 + t) +
                                                 ", 'x', 4, 2, 'y', 5, 0);"
                                                 "UPDATE trackrecord SET p2name = 'who' WHERE timestamp = " +
                                                 std::to_string(t)));
            Heard.clear();
            TakeOutsideAppends();
            EXPECT_EQ(Joined(Heard), "+" + std::to_string(40000 + t));
            int found = 0;
            for (int i = 1; i < 1000 && OldRowCheckWaiting() && !found; ++i) {
                if (CheckOldRowStretch() == OldRowsChanged) found = i;
            }
            EXPECT_GT(found, 0) << "row " << t;
            if (t == 100) EXPECT_LE(found, 2);
            for (int i = 0; i < 1000 && DerivedBuildWaiting(); ++i) BuildDerivedSlice();
        }
        SetOldRowCheckSizes(0, 0);
        SetDerivedBuildSizes(0, 0);
    }
}

TEST_F(ChangeFeedTest, CountsTheRowsNoCountIncludesThroughEveryKindOfWrite) {
    const struct {
        const char* what;
        void (*write)(const std::string& path);
        int64_t leftOut;
    } steps[] = {
        {"a match of this program", [](const std::string&) { InsertOwn(MakeRecord(300, "me", 0, 2, "you", 1, 1)); },
         0},
        {"a row of this program with character 15",
         [](const std::string&) { InsertOwn(MakeRecord(400, "me", 15, 2, "you", 1, 0)); }, 1},
        {"another program appends a row with character 99",
         [](const std::string& p) {
             ASSERT_TRUE(ExecElsewhere(p, "INSERT INTO trackrecord VALUES (500, 'x', 0, 2, 'y', 99, 0)"));
         },
         2},
        {"another program gives an old row rounds no match has",
         [](const std::string& p) {
             ASSERT_TRUE(ExecElsewhere(p, "UPDATE trackrecord SET p2win = 2000000000 WHERE timestamp = 300"));
         },
         3},
        {"another program appends text where a character goes",
         [](const std::string& p) {
             ASSERT_TRUE(ExecElsewhere(p, "INSERT INTO trackrecord VALUES (600, 'x', 'abc', 2, 'y', 1, 0)"));
         },
         4},
        {"this program deletes its row with character 15", [](const std::string&) { DeleteOwn(400); }, 3},
        {"another program deletes the row with character 99",
         [](const std::string& p) { ASSERT_TRUE(ExecElsewhere(p, "DELETE FROM trackrecord WHERE timestamp = 500")); },
         2},
        {"a correction of this program", [](const std::string&) { InsertOwn(MakeRecord(700, "", 3, -2, "", 4, 0)); },
         2},
    };
    EXPECT_EQ(LeftOutRowCount(), 0);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.write(path_);
        Sync();
        EXPECT_EQ(LeftOutRowCount(), step.leftOut);
        EXPECT_EQ(ScalarElsewhere(path_, "SELECT count(*) FROM trackrecord WHERE NOT (" COUNTED_ROW_SQL ")"),
                  step.leftOut);
    }
    // A file opened anew counts its rows from the table.
    ASSERT_TRUE(Switch(path_));
    Sync();
    EXPECT_EQ(LeftOutRowCount(), 2);
}

TEST_F(ChangeFeedTest, NoReadOfDerivedDataWhileAWriteOfThisProgramIsOpen) {
    BeginTransaction(TestStore());
    ASSERT_TRUE(InsertRecord(MakeRecord(300, "me", 0, 2, "you", 1, 1), TestStore()));
    EXPECT_FALSE(BeginFeedRead(TestStore()));
    EXPECT_FALSE(TakeOutsideAppends());
    EndTransaction(false, TestStore());
    Sync();
    EXPECT_EQ(Joined(Heard), "+300");
}

}  // namespace
