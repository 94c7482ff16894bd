// What the change feed tells its followers after each kind of write, by this
// program and by another one.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "store/change_feed.h"
#include "store/tests/store_fixture.h"
#include "store/trackrecord_db.h"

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
    ASSERT_TRUE(BeginFeedRead());
    EndFeedRead();
}

void InsertOwn(const MatchRecord& record) {
    BeginTransaction();
    ASSERT_TRUE(InsertRecord(record));
    EndTransaction(false);
}

void DeleteOwn(int64_t t) {
    BeginTransaction();
    ASSERT_TRUE(DeleteRecord(t));
    EndTransaction(false);
}

std::string Joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : " ") + item;
    return text;
}

TEST_F(ChangeFeedTest, TellsFollowersWhatCameAndWentOrThatTheyMustForget) {
    const struct {
        const char* what;
        void (*write)(const std::string& path);
        const char* heard;
    } cases[] = {
        {"this program inserts two rows",
         [](const std::string&) {
             InsertOwn(MakeRecord(300, "me", 0, 2, "you", 1, 1));
             InsertOwn(MakeRecord(150, "me", 0, 0, "you", 1, 2));
         },
         "+300 +150"},
        {"this program deletes a row", [](const std::string&) { DeleteOwn(100); }, "-100"},
        {"a write of this program rolled back",
         [](const std::string&) {
             BeginTransaction();
             ASSERT_TRUE(InsertRecord(MakeRecord(300, "me", 0, 2, "you", 1, 1)));
             ASSERT_TRUE(DeleteRecord(100));
             EndTransaction(true);
         },
         ""},
        {"another program appends after the newest row",
         [](const std::string& p) {
             ASSERT_TRUE(ExecElsewhere(p, "INSERT INTO trackrecord VALUES (300, 'x', 4, 2, 'y', 5, 0);"
                                          "INSERT INTO trackrecord VALUES (250, 'x', 4, 2, 'y', 5, 1)"));
         },
         "+250 +300"},
        {"this program inserts, then another program appends after it",
         [](const std::string& p) {
             InsertOwn(MakeRecord(300, "me", 0, 2, "you", 1, 1));
             ASSERT_TRUE(ExecElsewhere(p, "INSERT INTO trackrecord VALUES (400, 'x', 4, 2, 'y', 5, 0)"));
         },
         "+300 +400"},
        {"another program adds a row older than the newest",
         [](const std::string& p) {
             ASSERT_TRUE(ExecElsewhere(p, "INSERT INTO trackrecord VALUES (150, 'x', 4, 2, 'y', 5, 0)"));
         },
         "forget"},
        {"another program deletes a row",
         [](const std::string& p) {
             ASSERT_TRUE(ExecElsewhere(p, "DELETE FROM trackrecord WHERE timestamp = 100"));
         },
         "forget"},
        {"another program changes a name",
         [](const std::string& p) {
             ASSERT_TRUE(ExecElsewhere(p, "UPDATE trackrecord SET p2name = 'who' WHERE timestamp = 100"));
         },
         "forget"},
        {"another program changes a count and appends a row",
         [](const std::string& p) {
             ASSERT_TRUE(ExecElsewhere(p, "UPDATE trackrecord SET p1win = 1 WHERE timestamp = 100;"
                                          "INSERT INTO trackrecord VALUES (300, 'x', 4, 2, 'y', 5, 0)"));
         },
         "forget"},
        {"another program deletes the newest row and appends one after it",
         [](const std::string& p) {
             ASSERT_TRUE(ExecElsewhere(p, "DELETE FROM trackrecord WHERE timestamp = 200;"
                                          "INSERT INTO trackrecord VALUES (300, 'x', 4, 2, 'y', 5, 0)"));
         },
         "forget"},
        {"another program writes the same value a name had",
         [](const std::string& p) {
             ASSERT_TRUE(ExecElsewhere(p, "UPDATE trackrecord SET p2name = 'you' WHERE timestamp = 100"));
         },
         ""},
        {"this program loads more rows than replaying would be worth",
         [](const std::string&) {
             BeginTransaction();
             for (int i = 0; i < 5000; ++i) ASSERT_TRUE(InsertRecord(MakeRecord(1000 + i, "me", 0, 2, "you", 1, 0)));
             EndTransaction(false);
         },
         "forget"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        path_ = dir_.File(std::string("feed-") + std::to_string(&c - cases) + ".db");
        ASSERT_TRUE(Switch(path_));
        ASSERT_TRUE(Insert(MakeRecord(100, "me", 0, 2, "you", 1, 0)));
        ASSERT_TRUE(Insert(MakeRecord(200, "me", 2, 0, "you", 3, 2)));
        Sync();
        Heard.clear();
        c.write(path_);
        Sync();
        EXPECT_EQ(Joined(Heard), c.heard);
        // Told once: a read after that hears nothing more.
        Heard.clear();
        Sync();
        EXPECT_EQ(Joined(Heard), "");
    }
}

TEST_F(ChangeFeedTest, NoReadOfDerivedDataWhileAWriteOfThisProgramIsOpen) {
    BeginTransaction();
    ASSERT_TRUE(InsertRecord(MakeRecord(300, "me", 0, 2, "you", 1, 1)));
    EXPECT_FALSE(BeginFeedRead());
    EndTransaction(false);
    Sync();
    EXPECT_EQ(Joined(Heard), "+300");
}

}  // namespace
