// The kept sums against the statements over the table: seeded random
// histories, every filter the windows build, through this connection's
// inserts, deletes, undo and redo, and through another connection's writes.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "store/change_feed.h"
#include "store/local_time.h"
#include "store/period.h"
#include "store/matchup_cache.h"
#include "store/queries.h"
#include "store/record_filter.h"
#include "store/record_journal.h"
#include "store/row_count.h"
#include "store/tests/store_fixture.h"
#include "store/trackrecord_db.h"
#include "store/worker_build.h"
#include "tests/support/test_store.h"

using testing_support::TestStore;

namespace {

typedef std::vector<FilterCondition> Filter;

// Names that SQLite's numeric affinity turns into numbers, quotes, bytes
// of Shift_JIS with a 0x5C trail byte, the empty name and NULL (nullptr).
const char* const kNames[] = {nullptr, "", "123", "0123", "1e2", "12.5", "O'K", "''", "表示ソフト", "博麗霊夢", "rival"};
const int kNameCount = sizeof kNames / sizeof kNames[0];

SYSTEMTIME Noon() {
    SYSTEMTIME t = {};
    t.wYear = 2026;
    t.wMonth = 3;
    t.wDay = 1;
    t.wHour = 12;
    return t;
}

int64_t FirstTickOfToday() {
    SYSTEMTIME t = Noon();
    t.wHour = 0;
    return LocalTicks(t);
}

// The matrix the statements over the table give; it means something only when ok.
struct Scanned {
    bool ok;
    MatchupMatrix matrix;
};

Scanned Scan(const Filter& f, int limit) {
    Scanned scanned;
    scanned.ok = limit == 0 ? ScanMatchupMatrix(f.data(), static_cast<uint32_t>(f.size()), scanned.matrix, TestStore())
                            : ScanRecentMatchupMatrix(f.data(), static_cast<uint32_t>(f.size()), limit, scanned.matrix, TestStore());
    return scanned;
}

// Cell [2][3]'s wins as the windows' front door answers.
int32_t QueriedWinsOfTwoAgainstThree() {
    MatchupMatrix matrix;
    EXPECT_TRUE(QueryMatchupMatrix(nullptr, 0, matrix, TestStore()));
    return matrix.cells[2][3].wins;
}

std::string Describe(const MatchupMatrix& a, const MatchupMatrix& b) {
    for (int i = 0; i < kCharacterCount; ++i) {
        for (int k = 0; k < kCharacterCount; ++k) {
            if (a.cells[i][k].wins != b.cells[i][k].wins || a.cells[i][k].losses != b.cells[i][k].losses) {
                return "first difference at [" + std::to_string(i) + "][" + std::to_string(k) + "]: " +
                       std::to_string(a.cells[i][k].wins) + "/" + std::to_string(a.cells[i][k].losses) + " against " +
                       std::to_string(b.cells[i][k].wins) + "/" + std::to_string(b.cells[i][k].losses);
            }
        }
    }
    return "";
}

struct Seed {
    unsigned seed;
    bool oddIds;     // a few rows with an id outside the characters
    bool irregular;  // one row whose rounds are not an integer
    bool byStretch;  // another program's writes checked a stretch of 64 rows at a time
};

void PrintTo(const Seed& s, std::ostream* os) {
    *os << "seed " << s.seed << (s.oddIds ? " with odd ids" : "") << (s.irregular ? " with a real number" : "")
        << (s.byStretch ? " checked by stretch" : "");
}

class MatchupCacheTest : public StoreTest, public ::testing::WithParamInterface<Seed> {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        random_.seed(GetParam().seed);
        if (GetParam().byStretch) SetOldRowCheckSizes(64, 1);
        ASSERT_EQ(sqlite3_open(path_.c_str(), &other_), SQLITE_OK);
        ASSERT_EQ(sqlite3_prepare_v2(other_, "INSERT INTO trackrecord VALUES (?, ?, ?, ?, ?, ?, ?)", -1, &insert_,
                                     nullptr),
                  SQLITE_OK);
    }
    void TearDown() override {
        sqlite3_finalize(insert_);
        sqlite3_close(other_);
        SetOldRowCheckSizes(0, 0);
        StoreTest::TearDown();
    }

    int Pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }

    // Own characters 3 and 12 are never played; 0 is played most.
    int OwnCharacter() {
        int r = Pick(100);
        if (r < 40) return 0;
        if (r < 60) return 5;
        if (r < 70) return 10;
        int c = Pick(kCharacterCount);
        return c == 3 || c == 12 ? 7 : c;
    }

    // Five days around today: the first and last millisecond of each, ticks
    // between the last millisecond and midnight that a period leaves out,
    // and random moments.
    int64_t FreshTimestamp() {
        const int64_t first = FirstTickOfToday() - 3 * TicksPerDay;
        for (;;) {
            int64_t day = first + Pick(5) * TicksPerDay;
            int64_t t;
            switch (Pick(12)) {
                case 0: t = day; break;
                case 1: t = day + TicksPerDay - 10000; break;
                case 2: t = day + TicksPerDay - 5000; break;
                case 3: t = day + 1; break;
                default: t = day + static_cast<int64_t>(Pick(86400000)) * 10000; break;
            }
            if (used_.insert(t).second) return t;
        }
    }

    // Rounds as matches and corrections make them, now and then a total below zero.
    void Rounds(int& p1win, int& p2win) {
        switch (Pick(10)) {
            case 0: p1win = Pick(2) ? 2 : -2, p2win = 0; break;
            case 1: p1win = 0, p2win = Pick(2) ? 2 : -2; break;
            default:
                p1win = Pick(2) ? 2 : Pick(2);
                p2win = p1win == 2 ? Pick(2) : 2;
        }
    }

    void BindName(int column, const char* name) {
        if (name) {
            sqlite3_bind_text(insert_, column, name, -1, SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(insert_, column);
        }
    }

    // One row written by the other connection, as another client writes it.
    void InsertElsewhere(int64_t t, int p1id, int p2id, int p1win, int p2win) {
        sqlite3_bind_int64(insert_, 1, t);
        BindName(2, kNames[Pick(kNameCount)]);
        sqlite3_bind_int(insert_, 3, p1id);
        sqlite3_bind_int(insert_, 4, p1win);
        BindName(5, kNames[Pick(kNameCount)]);
        sqlite3_bind_int(insert_, 6, p2id);
        sqlite3_bind_int(insert_, 7, p2win);
        ASSERT_EQ(sqlite3_step(insert_), SQLITE_DONE);
        sqlite3_reset(insert_);
    }

    void OtherExec(const std::string& sql) { ASSERT_EQ(sqlite3_exec(other_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

    void BuildHistory(int rows) {
        OtherExec("BEGIN");
        for (int i = 0; i < rows; ++i) {
            int p1win, p2win;
            Rounds(p1win, p2win);
            InsertElsewhere(FreshTimestamp(), OwnCharacter(), Pick(kCharacterCount), p1win, p2win);
        }
        if (GetParam().oddIds) {
            InsertElsewhere(FreshTimestamp(), 15, 2, 2, 0);
            InsertElsewhere(FreshTimestamp(), 4, 15, 0, 2);
            InsertElsewhere(FreshTimestamp(), 0, -1, 2, 1);
        }
        if (GetParam().irregular) {
            OtherExec("INSERT INTO trackrecord VALUES (" + std::to_string(FreshTimestamp()) + ", 'x', 1, 2.5, 'y', 2, 0)");
        }
        OtherExec("COMMIT");
    }

    MatchRecord OwnRecord() {
        int p1win, p2win;
        Rounds(p1win, p2win);
        const char* name = kNames[1 + Pick(kNameCount - 1)];
        return MakeRecord(FreshTimestamp(), "me", OwnCharacter(), p1win, name, Pick(kCharacterCount), p2win);
    }

    std::vector<int64_t> StampsOf(int own) {
        std::vector<int64_t> stamps;
        for (const StoredRow& row : ReadRowsElsewhere(path_)) {
            if (own < 0 || row.p1id == own) stamps.push_back(row.timestamp);
        }
        return stamps;
    }

    // Every filter the windows build, over every period kind: the standard
    // window's, the Q-IB window's per own character, the detail window's
    // per opponent.
    std::vector<Filter> Periods() {
        SYSTEMTIME now = Noon();
        std::vector<Filter> periods = {{}};
        for (int back = 0; back < 2; ++back) {
            LocalArray<FilterCondition> day;
            AddDayConditions(now, back, day);
            periods.push_back(Filter(day.data, day.data + day.count));
        }
        int64_t today = FirstTickOfToday();
        periods.push_back({TicksCondition(TimeFrom, today - 2 * TicksPerDay)});
        periods.push_back({TicksCondition(TimeTo, today - TicksPerDay - 10000)});
        periods.push_back({TicksCondition(TimeFrom, today - 2 * TicksPerDay), TicksCondition(TimeTo, today + TicksPerDay - 10000)});
        for (const char* name : {"0123", "O'K", "表示ソフト", ""}) {
            periods.push_back({NameCondition(P2Name, name)});
        }
        periods.push_back({NameCondition(P2Name, "123"), TicksCondition(TimeFrom, today - TicksPerDay),
                           TicksCondition(TimeTo, today + TicksPerDay - 10000)});
        return periods;
    }

    struct Outcome {
        bool ok;
        MatchupMatrix matrix;
    };

    // The statements' answer, and the kept sums' answer when they give one.
    void Compare(const std::string& what, const Outcome& reference, CacheAnswer answer, const MatchupMatrix& cached) {
        if (answer == CacheCannot) {
            EXPECT_TRUE(GetParam().irregular) << what << ": the kept sums gave no answer";
            return;
        }
        EXPECT_EQ(answer == CacheFilled, reference.ok) << what;
        if (answer == CacheFilled && reference.ok) {
            EXPECT_EQ(Describe(cached, reference.matrix), "") << what;
        }
    }

    // The matrix is what the statements gave; it means something only when they succeeded.
    Outcome ScanOutcome(const Filter& f, int limit) {
        Scanned scanned = Scan(f, limit);
        return {scanned.ok, scanned.matrix};
    }

    void CheckOne(const std::string& what, const Filter& f, int limit) {
        MatchupMatrix cached;
        CacheAnswer answer = limit == 0
                                 ? CachedMatchups(f.data(), static_cast<uint32_t>(f.size()), cached, TestStore())
                                 : CachedRecentMatchups(f.data(), static_cast<uint32_t>(f.size()), limit, cached, TestStore());
        Outcome reference = ScanOutcome(f, limit);
        Compare(what + (limit ? " last " + std::to_string(limit) : " matrix"), reference, answer, cached);
    }

    void CheckEverything(const std::string& step) {
        SCOPED_TRACE(step);
        std::vector<Filter> periods = Periods();
        for (size_t p = 0; p < periods.size(); ++p) {
            const Filter& period = periods[p];
            std::string name = step + ", period " + std::to_string(p);
            CheckOne(name, period, 0);
            for (int limit : {30, 50, 100}) CheckOne(name, period, limit);
            // The windows' per-character filters over the periods of each kind.
            if (p != 0 && p != 1 && p != 5 && p != periods.size() - 1) continue;
            for (int own = 0; own < kCharacterCount; ++own) {
                Filter f = {IdCondition(P1Id, own)};
                f.insert(f.end(), period.begin(), period.end());
                CheckOne(name + ", own " + std::to_string(own), f, 30);
            }
            for (int own : {0, 3}) {
                Filter detail = {IdCondition(P1Id, own)};
                detail.insert(detail.end(), period.begin(), period.end());
                CheckOne(name + ", detail of " + std::to_string(own), detail, 0);
                for (int opponent = 0; opponent < kCharacterCount; ++opponent) {
                    Filter f = {IdCondition(P2Id, opponent)};
                    f.insert(f.end(), detail.begin(), detail.end());
                    CheckOne(name + ", detail of " + std::to_string(own) + " against " + std::to_string(opponent),
                             f, 30);
                }
            }
        }
        // The front door gives what the statements give, and fails where they fail.
        for (const Filter& f : {periods[0], periods[1]}) {
            for (int limit : {0, 100}) {
                Outcome reference = ScanOutcome(f, limit);
                MatchupMatrix matrix;
                bool ok = limit == 0
                              ? QueryMatchupMatrix(f.data(), static_cast<uint32_t>(f.size()), matrix, TestStore())
                              : QueryRecentMatchupMatrix(f.data(), static_cast<uint32_t>(f.size()), limit, matrix, TestStore());
                EXPECT_EQ(ok, reference.ok);
                if (ok && reference.ok) EXPECT_EQ(Describe(matrix, reference.matrix), "");
            }
        }
    }

    // With checks by stretch: another program's write was taken in by the
    // last read; the check of the old rows runs a stretch at a time, with
    // this program's matches, deletes and corrections and another program's
    // appends between the steps, and the whole matrix and the last 30 answer
    // as the statements do after every step (unless old rows were changed
    // elsewhere: the answers then wait for the check). Whether it found a change.
    bool CheckOldRowsBetweenWrites(bool answersHold) {
        if (!GetParam().byStretch) return false;
        // The write was taken in, not built again from the table.
        EXPECT_TRUE(OldRowCheckWaiting());
        bool changed = false;
        for (int step = 0; step < 1000 && OldRowCheckWaiting(); ++step) {
            SCOPED_TRACE("check step " + std::to_string(step));
            OldRowCheckStep found = CheckOldRowStretch();
            if (found == OldRowsChanged) {
                changed = true;
                continue;
            }
            if (step == 1) EXPECT_TRUE(Insert(OwnRecord()));
            if (step == 3) {
                std::vector<int64_t> stamps = StampsOf(-1);
                int64_t newest = *std::max_element(stamps.begin(), stamps.end());
                used_.insert(newest + 1);
                InsertElsewhere(newest + 1, OwnCharacter(), Pick(kCharacterCount), 2, 0);
            }
            if (step == 5) {
                std::vector<int64_t> stamps = StampsOf(-1);
                BeginTransaction(TestStore());
                EXPECT_TRUE(DeleteRecord(stamps[Pick(static_cast<int>(stamps.size()))], TestStore()));
                EndTransaction(false, TestStore());
                MatchRecord correction = MakeRecord(FreshTimestamp(), "", OwnCharacter(), 2, "", Pick(kCharacterCount), 0);
                EXPECT_TRUE(Insert(correction));
                PushCorrection(correction);
            }
            if (!answersHold) continue;
            CheckOne("during the check", {}, 0);
            CheckOne("during the check", {}, 30);
        }
        EXPECT_FALSE(OldRowCheckWaiting());
        return changed;
    }

    std::mt19937 random_;
    std::set<int64_t> used_;
    sqlite3* other_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
};

TEST_P(MatchupCacheTest, AnswersAsTheStatementsDoThroughEveryKindOfWrite) {
    BuildHistory(800);
    ASSERT_TRUE(Switch(path_));
    CheckEverything("as opened");

    // Matches of this program, one of them rolled back.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(Insert(OwnRecord()));
    BeginTransaction(TestStore());
    ASSERT_TRUE(InsertRecord(OwnRecord(), TestStore()));
    EndTransaction(true, TestStore());
    if (GetParam().oddIds) {
        ASSERT_TRUE(Insert(MakeRecord(FreshTimestamp(), "me", 2, 2, "O'K", 15, 0)));
    }
    CheckEverything("after this program's inserts");

    // Deletes anywhere in the history, then so many of the newest rows of
    // the most played character that the rows kept for it run out.
    std::vector<int64_t> all = StampsOf(-1);
    BeginTransaction(TestStore());
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(DeleteRecord(all[Pick(static_cast<int>(all.size()))], TestStore()));
    EndTransaction(false, TestStore());
    std::vector<int64_t> own0 = StampsOf(0);
    std::sort(own0.rbegin(), own0.rend());
    BeginTransaction(TestStore());
    for (int i = 0; i < 150 && i < static_cast<int>(own0.size()); ++i) ASSERT_TRUE(DeleteRecord(own0[i], TestStore()));
    EndTransaction(false, TestStore());
    CheckEverything("after deletes");

    // Corrections, two taken back, one put back again.
    for (int i = 0; i < 4; ++i) {
        MatchRecord correction = MakeRecord(FreshTimestamp(), "", OwnCharacter(), Pick(2) ? -2 : 2, "",
                                            Pick(kCharacterCount), 0);
        ASSERT_TRUE(Insert(correction));
        PushCorrection(correction);
    }
    ASSERT_TRUE(UndoCorrection(TestStore()));
    ASSERT_TRUE(UndoCorrection(TestStore()));
    ASSERT_TRUE(RedoCorrection(TestStore()));
    CheckEverything("after undo and redo");

    // A second recorder appends matches after the newest row, now and then
    // between this program's own; the kept sums take them in as they come.
    for (int round = 0; round < 3; ++round) {
        std::vector<int64_t> stamps = StampsOf(-1);
        int64_t newest = *std::max_element(stamps.begin(), stamps.end());
        OtherExec("BEGIN");
        for (int i = 1; i <= 4; ++i) {
            int p1win, p2win;
            Rounds(p1win, p2win);
            used_.insert(newest + i);
            InsertElsewhere(newest + i, OwnCharacter(), Pick(kCharacterCount), p1win, p2win);
        }
        OtherExec("COMMIT");
        if (round == 1) {
            ASSERT_TRUE(Insert(OwnRecord()));
        }
        CheckEverything("after another connection's appends, round " + std::to_string(round));
        EXPECT_FALSE(CheckOldRowsBetweenWrites(true)) << "round " << round;
        CheckEverything("after the check of the old rows, round " + std::to_string(round));
    }

    // Another client adds, deletes and changes rows while this connection stays open.
    OtherExec("BEGIN");
    for (int i = 0; i < 5; ++i) InsertElsewhere(FreshTimestamp(), OwnCharacter(), Pick(kCharacterCount), 2, 0);
    OtherExec("COMMIT");
    all = StampsOf(-1);
    for (int i = 0; i < 3; ++i) {
        OtherExec("DELETE FROM trackrecord WHERE timestamp = " + std::to_string(all[Pick(static_cast<int>(all.size()))]));
    }
    OtherExec("UPDATE trackrecord SET p2name = '0123', p1win = -2 WHERE timestamp = " + std::to_string(all[Pick(static_cast<int>(all.size()))]));
    if (GetParam().byStretch) {
        // The read that finds the writes takes in what came after the newest
        // row; the rest waits for the check.
        MatchupMatrix ignored;
        CachedMatchups(nullptr, 0, ignored, TestStore());
        EXPECT_TRUE(CheckOldRowsBetweenWrites(false));
    }
    CheckEverything("after another connection's writes");

    ASSERT_TRUE(Insert(OwnRecord()));
    CheckEverything("after a match that followed them");
}

INSTANTIATE_TEST_SUITE_P(Histories, MatchupCacheTest,
                         ::testing::Values(Seed{1, false, false, false}, Seed{2, false, false, false},
                                           Seed{3, true, false, false}, Seed{4, false, true, false},
                                           Seed{5, false, false, true}, Seed{6, true, false, true}),
                         [](const ::testing::TestParamInfo<Seed>& info) {
                             return "Seed" + std::to_string(info.param.seed) + (info.param.oddIds ? "OddIds" : "") +
                                    (info.param.irregular ? "RealRounds" : "") +
                                    (info.param.byStretch ? "ByStretch" : "");
                         });

// The sums built a slice at a time (slices of 16 rows, one slice read at
// once), from the open on and again after another program's change of old
// rows, with this program's matches, deletes and corrections and another
// program's appends and changes between the slices: every answer the kept
// sums give while the build goes on is the statements' answer, and after it
// every filter answers.
class SlicedBuildTest : public MatchupCacheTest {
protected:
    void SetUp() override {
        MatchupCacheTest::SetUp();
        SetDerivedBuildSizes(16, 1);
        SetOldRowCheckSizes(16, 1);
    }
    void TearDown() override {
        SetDerivedBuildSizes(0, 0);
        MatchupCacheTest::TearDown();
    }

    // The filters of the open windows: the whole matrix, a day, a name.
    std::vector<Filter> Shown() {
        std::vector<Filter> periods = Periods();
        return {periods[0], periods[1], periods[7]};
    }

    // Asks as the windows do; an answer still building is no answer.
    void AskDuringTheBuild(const std::string& what) {
        for (const Filter& f : Shown()) {
            for (int limit : {0, 30}) {
                MatchupMatrix cached;
                CacheAnswer answer = limit == 0
                                         ? CachedMatchups(f.data(), static_cast<uint32_t>(f.size()), cached, TestStore())
                                         : CachedRecentMatchups(f.data(), static_cast<uint32_t>(f.size()), limit, cached, TestStore());
                EXPECT_EQ(CountsStillBuilding(), answer == CacheBuilding);
                if (answer == CacheBuilding) {
                    building_ += 1;
                    EXPECT_TRUE(DerivedBuildWaiting()) << what << ": building with nothing to build";
                    continue;
                }
                answered_ += 1;
                Compare(what + (limit ? " last 30" : " matrix"), ScanOutcome(f, limit), answer, cached);
            }
        }
    }

    // Between slices: this program's writes now and then, another
    // program's at the steps given.
    void WriteBetweenSlices(int step, int outsideAppendAt, int outsideChangeAt) {
        switch (step % 5) {
            case 1: ASSERT_TRUE(Insert(OwnRecord())); break;
            case 3: {
                std::vector<int64_t> stamps = StampsOf(-1);
                BeginTransaction(TestStore());
                ASSERT_TRUE(DeleteRecord(stamps[Pick(static_cast<int>(stamps.size()))], TestStore()));
                EndTransaction(false, TestStore());
                break;
            }
            case 4: {
                MatchRecord correction = MakeRecord(FreshTimestamp(), "", OwnCharacter(), Pick(2) ? -2 : 2, "",
                                                    Pick(kCharacterCount), 0);
                ASSERT_TRUE(Insert(correction));
                PushCorrection(correction);
                break;
            }
            default: break;
        }
        // Once the feed's baseline is whole, another program's append while
        // the sums build is taken in at once.
        if (!appendedWhileSumsBuild_ && LeftOutRowCount() >= 0 && DerivedBuildWaiting()) {
            appendedWhileSumsBuild_ = true;
            std::vector<int64_t> stamps = StampsOf(-1);
            int64_t newest = *std::max_element(stamps.begin(), stamps.end());
            used_.insert(newest + 3);
            InsertElsewhere(newest + 3, OwnCharacter(), Pick(kCharacterCount), 0, 2);
        }
        if (step == outsideAppendAt) {
            std::vector<int64_t> stamps = StampsOf(-1);
            int64_t newest = *std::max_element(stamps.begin(), stamps.end());
            used_.insert(newest + 1);
            InsertElsewhere(newest + 1, OwnCharacter(), Pick(kCharacterCount), 2, 0);
        }
        if (step == outsideChangeAt) {
            std::vector<int64_t> stamps = StampsOf(-1);
            OtherExec("UPDATE trackrecord SET p2name = 'O''K', p1win = -2 WHERE timestamp = " +
                      std::to_string(stamps[Pick(static_cast<int>(stamps.size()))]));
        }
    }

    // Every filter, with the program's own sizes: a filter not asked for
    // before is built whole by the read that asks on a table this small.
    void CheckEverythingBuilt(const std::string& step) {
        SetDerivedBuildSizes(0, 0);
        CheckEverything(step);
        SetDerivedBuildSizes(16, 1);
    }

    // Slices until the build is done, asking before each one.
    void BuildBetweenWrites(const std::string& what, int outsideAppendAt, int outsideChangeAt) {
        int step = 0;
        for (; step < 5000 && DerivedBuildWaiting(); ++step) {
            AskDuringTheBuild(what + ", step " + std::to_string(step));
            if (HasFailure()) return;
            WriteBetweenSlices(step, outsideAppendAt, outsideChangeAt);
            ASSERT_NE(BuildDerivedSlice(), DerivedBuildLater);
        }
        EXPECT_FALSE(DerivedBuildWaiting()) << what << ": the build never ended";
    }

    int building_ = 0;
    int answered_ = 0;
    bool appendedWhileSumsBuild_ = false;
};

TEST_P(SlicedBuildTest, EveryAnswerDuringTheBuildIsTheStatementsAnswer) {
    BuildHistory(300);
    ASSERT_TRUE(Switch(path_));
    BuildBetweenWrites("from the open", 12, 30);
    CheckEverythingBuilt("after the build from the open");
    // Some answers waited, and some came before the build was over.
    EXPECT_GT(building_, 0);
    EXPECT_GT(answered_, 0);
    EXPECT_TRUE(appendedWhileSumsBuild_);

    // Another program changes an old row and appends: the check finds the
    // change, and the build from the table starts again, slice by slice.
    std::vector<int64_t> all = StampsOf(-1);
    OtherExec("DELETE FROM trackrecord WHERE timestamp = " + std::to_string(*std::min_element(all.begin(), all.end())));
    OtherExec("INSERT INTO trackrecord VALUES (" + std::to_string(*std::max_element(all.begin(), all.end()) + 7) +
              ", 'x', 1, 2, 'y', 2, 0)");
    TakeOutsideAppends();
    // The append was taken in; the old rows wait for the check.
    EXPECT_TRUE(OldRowCheckWaiting());
    bool changed = false;
    for (int i = 0; i < 1000 && OldRowCheckWaiting(); ++i) changed = CheckOldRowStretch() == OldRowsChanged || changed;
    EXPECT_TRUE(changed);
    building_ = 0;
    appendedWhileSumsBuild_ = false;
    BuildBetweenWrites("after another program's change", 7, -1);
    EXPECT_GT(building_, 0);
    EXPECT_TRUE(appendedWhileSumsBuild_);
    CheckEverythingBuilt("after the build that followed another program's change");
}

INSTANTIATE_TEST_SUITE_P(Histories, SlicedBuildTest,
                         ::testing::Values(Seed{7, false, false, true}, Seed{8, true, false, true},
                                           Seed{9, false, true, true}),
                         [](const ::testing::TestParamInfo<Seed>& info) {
                             return "Seed" + std::to_string(info.param.seed) + (info.param.oddIds ? "OddIds" : "") +
                                    (info.param.irregular ? "RealRounds" : "");
                         });

// The build from the table read by six workers on read-only connections
// of their own, over ranges of the key that start below the oldest row, on
// a row, between two rows, hold one row, hold none, and start above the
// newest. With this program's and another program's writes landing before
// the hand-off, while the workers read, and after their sums are in, every
// answer given is the statements' answer; afterwards the feed knows the
// table exactly: the rows no count includes are the statement's, and the
// check of the old rows finds nothing where nothing changed and finds a
// change where one was made.
struct WorkerCase {
    const char* name;
    bool ownBefore;       // this program's match, delete and correction before the hand-off
    bool ownBeforeKnown;  // the same after it, before the workers' reads are known to have begun
    bool ownWhileRead;    // the same once they are
    bool appendWhileRead;   // another program appends once the workers are done, before their sums are in
    bool changeWhileRead;   // another program changes an old row then
    bool ownAfter;        // this program's writes once the sums are in
};

const WorkerCase kWorkerCases[] = {
    {"nothing written", false, false, false, false, false, false},
    {"own writes before the hand-off", true, false, false, false, false, false},
    {"own writes before the workers' reads are known", false, true, false, false, false, false},
    {"own writes while the workers read", false, false, true, false, false, false},
    {"another program appends while they read", false, false, false, true, false, false},
    {"another program changes an old row while they read", false, false, false, false, true, false},
    {"own writes on both sides, then after", true, false, true, false, false, true},
};

class WorkerBuildTest : public SlicedBuildTest {
protected:
    void SetUp() override {
        SlicedBuildTest::SetUp();
        // One range each: every worker's sums count.
        SetBuildWorkers(6);
    }
    void TearDown() override {
        SetBuildWorkers(0);
        SetWorkerBuildRanges(nullptr, 0);
        SlicedBuildTest::TearDown();
    }

    void SplitAtEveryKind() {
        std::vector<int64_t> s = StampsOf(-1);
        std::sort(s.begin(), s.end());
        size_t n = s.size();
        ASSERT_GT(n, 40u);
        firsts_ = {INT64_MIN, s[3], s[4], s[4], s[n / 2] + 1, s[n - 1] + 1};
        SetWorkerBuildRanges(firsts_.data(), static_cast<int>(firsts_.size()));
    }

    int64_t LeftOutByStatement() {
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(other_,
                                     "SELECT count(*) - (SELECT count(*) FROM trackrecord WHERE " COUNTED_ROW_SQL
                                     ") FROM trackrecord",
                                     -1, &s, nullptr),
                  SQLITE_OK);
        int64_t n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
        sqlite3_finalize(s);
        return n;
    }

    void OwnWrites() {
        for (int step : {1, 3, 4}) WriteBetweenSlices(step, -1, -1);
    }

    // Whether the check of the old rows, run to its end, finds a change.
    bool CheckFindsAChange() {
        bool changed = false;
        for (int i = 0; i < 1000 && OldRowCheckWaiting(); ++i) changed = CheckOldRowStretch() == OldRowsChanged || changed;
        EXPECT_FALSE(OldRowCheckWaiting());
        return changed;
    }

    // The windows' filters answer, and as the statements do.
    void CheckShown(const std::string& what) {
        for (const Filter& f : Shown()) {
            for (int limit : {0, 30}) {
                MatchupMatrix cached;
                CacheAnswer answer = limit == 0
                                         ? CachedMatchups(f.data(), static_cast<uint32_t>(f.size()), cached, TestStore())
                                         : CachedRecentMatchups(f.data(), static_cast<uint32_t>(f.size()), limit, cached, TestStore());
                EXPECT_NE(answer, CacheBuilding) << what;
                Compare(what + (limit ? " last 30" : " matrix"), ScanOutcome(f, limit), answer, cached);
            }
        }
    }

    void WaitForWorkersDone() {
        DWORD deadline = GetTickCount() + 10000;
        while (!WorkerBuildFinished() && static_cast<int32_t>(deadline - GetTickCount()) > 0) Sleep(1);
        ASSERT_TRUE(WorkerBuildFinished());
    }

    void RunCase(const WorkerCase& c) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Switch(path_));
        // The windows ask first: their sets are what the workers count.
        AskDuringTheBuild(std::string(c.name) + ", at the open");
        if (c.ownBefore) OwnWrites();
        ASSERT_EQ(BuildDerivedSlice(), DerivedBuildLater);
        ASSERT_TRUE(WorkersBuilding()) << "the build was not handed to the workers";
        AskDuringTheBuild(std::string(c.name) + ", while the workers read");
        if (c.ownBeforeKnown) OwnWrites();
        DWORD begun = GetTickCount() + 10000;
        while (WorkerReadsBegun() == 0 && static_cast<int32_t>(begun - GetTickCount()) > 0) Sleep(1);
        ASSERT_EQ(WorkerReadsBegun(), 1);
        // A write since the hand-off calls them off; else they read one state of the file.
        EXPECT_EQ(ConfirmWorkersRead(), !c.ownBeforeKnown);
        // This program's writes wait for the workers' reads to end.
        if (c.ownWhileRead) OwnWrites();
        if (c.appendWhileRead || c.changeWhileRead) {
            WaitForWorkersDone();
            std::vector<int64_t> stamps = StampsOf(-1);
            if (c.appendWhileRead) {
                int64_t newest = *std::max_element(stamps.begin(), stamps.end());
                used_.insert(newest + 5);
                InsertElsewhere(newest + 5, OwnCharacter(), Pick(kCharacterCount), 2, 1);
            } else {
                std::sort(stamps.begin(), stamps.end());
                OtherExec("UPDATE trackrecord SET p1id = 9, p2win = 2 WHERE timestamp = " + std::to_string(stamps[4]));
            }
        }
        int handOffs = 1;
        bool wasHanded = WorkersBuilding();
        DWORD deadline = GetTickCount() + 20000;
        // Until the workers' sums are in (the baseline is known then).
        while (DerivedBuildWaiting() && (WorkersBuilding() || LeftOutRowCount() < 0) &&
               static_cast<int32_t>(deadline - GetTickCount()) > 0) {
            BuildDerivedSlice();
            if (WorkersBuilding() && !wasHanded) handOffs += 1;
            wasHanded = WorkersBuilding();
            if (!WorkersBuilding() && LeftOutRowCount() >= 0) break;
            AskDuringTheBuild(std::string(c.name) + ", between steps");
            if (HasFailure()) return;
        }
        // Every set the windows asked for answers from the workers' sums, none is read again.
        EXPECT_FALSE(DerivedBuildWaiting()) << "the build did not end with the workers' sums";
        CheckShown(std::string(c.name) + ", as the workers' sums are in");
        // Another program's write found after the workers read makes them read again.
        EXPECT_EQ(handOffs, c.ownBeforeKnown || c.appendWhileRead || c.changeWhileRead ? 2 : 1);
        if (c.ownAfter) OwnWrites();
        CheckEverythingBuilt(std::string(c.name) + ", built");
        EXPECT_EQ(LeftOutRowCount(), LeftOutByStatement());

        // An append: taken in, and the old rows are as the feed knows them.
        std::vector<int64_t> stamps = StampsOf(-1);
        std::sort(stamps.begin(), stamps.end());
        used_.insert(stamps.back() + 9);
        InsertElsewhere(stamps.back() + 9, OwnCharacter(), Pick(kCharacterCount), 0, 2);
        EXPECT_TRUE(TakeOutsideAppends());
        EXPECT_FALSE(CheckFindsAChange());
        CheckShown(std::string(c.name) + ", after another program's append");
        // A change of a row inside a range's first stretch is found.
        OtherExec("UPDATE trackrecord SET p2name = 'changed " + std::to_string(++changes_) + "' WHERE timestamp = " +
                  std::to_string(stamps[5]));
        TakeOutsideAppends();
        EXPECT_TRUE(CheckFindsAChange());
    }

    std::vector<int64_t> firsts_;
    int changes_ = 0;
};

TEST_P(WorkerBuildTest, EveryAnswerIsTheStatementsAnswerWheneverTheWritesLand) {
    BuildHistory(300);
    SplitAtEveryKind();
    for (const WorkerCase& c : kWorkerCases) {
        RunCase(c);
        if (HasFailure()) return;
        // The last case's change is built again in slices.
        SetBuildWorkers(0);
        for (int i = 0; i < 5000 && DerivedBuildWaiting(); ++i) BuildDerivedSlice();
        SetBuildWorkers(6);
    }
}

INSTANTIATE_TEST_SUITE_P(Histories, WorkerBuildTest,
                         ::testing::Values(Seed{11, false, false, true}, Seed{12, true, false, true},
                                           Seed{13, false, true, true}),
                         [](const ::testing::TestParamInfo<Seed>& info) {
                             return "Seed" + std::to_string(info.param.seed) + (info.param.oddIds ? "OddIds" : "") +
                                    (info.param.irregular ? "RealRounds" : "");
                         });

// The kept sums, where they answer, against the statements.
void ExpectSameAsStatements(const Filter& f, int limit) {
    MatchupMatrix cached;
    CacheAnswer answer = limit == 0 ? CachedMatchups(f.data(), static_cast<uint32_t>(f.size()), cached, TestStore())
                                    : CachedRecentMatchups(f.data(), static_cast<uint32_t>(f.size()), limit, cached, TestStore());
    ASSERT_NE(answer, CacheCannot);
    Scanned scanned = Scan(f, limit);
    EXPECT_EQ(answer == CacheFilled, scanned.ok);
    if (scanned.ok) {
        EXPECT_EQ(Describe(cached, scanned.matrix), "");
    }
}

class KeptRowsTest : public StoreTest {};

// Each round takes the newest row of own character 1 away and adds one older
// than any before: the newest rows must never take in a row from behind
// those that were let go.
TEST_F(KeptRowsTest, RowsArrivingFromLongAgoNeverJumpRowsThatWereLetGo) {
    const int64_t base = 1000000000000LL;
    BeginTransaction(TestStore());
    for (int i = 0; i < 400; ++i) ASSERT_TRUE(InsertRecord(MakeRecord(base + i * 10000LL, "", 1, 2, "", i % 15, 0), TestStore()));
    EndTransaction(false, TestStore());
    for (int round = 0; round < 250; ++round) {
        SCOPED_TRACE(round);
        BeginTransaction(TestStore());
        ASSERT_TRUE(DeleteRecord(base + (399 - round) * 10000LL, TestStore()));
        ASSERT_TRUE(InsertRecord(MakeRecord(base - (round + 1) * 10000LL, "", 1, 0, "", 14 - round % 15, 2), TestStore()));
        EndTransaction(false, TestStore());
        ExpectSameAsStatements({}, 100);
        ExpectSameAsStatements({IdCondition(P2Id, 4), IdCondition(P1Id, 1)}, 30);
        if (HasFailure()) return;
    }
}

// A write taken back must leave no trace, even when a query ran before the
// rollback and saw the row.
TEST_F(KeptRowsTest, AWriteRolledBackAfterAQueryLeavesNoTrace) {
    ASSERT_TRUE(Insert(MakeRecord(10000, "", 2, 2, "", 3, 0)));
    ExpectSameAsStatements({}, 0);
    BeginTransaction(TestStore());
    ASSERT_TRUE(InsertRecord(MakeRecord(20000, "", 2, 2, "", 3, 0), TestStore()));
    EXPECT_EQ(QueriedWinsOfTwoAgainstThree(), 2);
    EndTransaction(true, TestStore());
    ExpectSameAsStatements({}, 0);
    ExpectSameAsStatements({}, 30);
    EXPECT_EQ(QueriedWinsOfTwoAgainstThree(), 1);
}

// However many rows this program writes between two refreshes, and whether
// they are taken in from the log or the sums are built again, the answers
// stay those of the statements.
// After more own writes than the log keeps, everything is built again from
// the table, stretches of the old rows with it; another program's append
// after that is taken in at once, and what else it did is found by the check.
TEST_F(KeptRowsTest, AfterABuildFromTheTableAnotherProgramsWriteIsTakenInAndChecked) {
    const struct {
        const char* what;
        const char* outside;
        bool changed;
    } cases[] = {
        {"another program appends", "INSERT INTO trackrecord VALUES (900000000, 'x', 4, 2, 'y', 5, 0)", false},
        {"another program appends and changes an old row",
         "INSERT INTO trackrecord VALUES (900000000, 'x', 4, 2, 'y', 5, 0);"
         "UPDATE trackrecord SET p1win = 0, p2win = 2 WHERE timestamp = 20000",
         true},
        {"another program appends and deletes a middle row",
         "INSERT INTO trackrecord VALUES (900000000, 'x', 4, 2, 'y', 5, 0);"
         "DELETE FROM trackrecord WHERE timestamp = 30010000",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetOldRowCheckSizes(100, 1);
        path_ = dir_.File("ride-" + std::to_string(&c - cases) + ".db");
        ASSERT_TRUE(Switch(path_));
        ExpectSameAsStatements({}, 0);
        BeginTransaction(TestStore());
        // Every tenth row has an own character outside the characters.
        for (int i = 1; i <= 6000; ++i) {
            ASSERT_TRUE(InsertRecord(MakeRecord(i * 10000, "", i % 10 == 0 ? 15 : i % 15, 2, "", i % 7, i % 3), TestStore()));
        }
        EndTransaction(false, TestStore());
        ExpectSameAsStatements({}, 0);
        EXPECT_EQ(LeftOutRowCount(),
                  testing_support::ScalarElsewhere(path_, "SELECT count(*) FROM trackrecord WHERE NOT (" COUNTED_ROW_SQL ")"));
        ASSERT_TRUE(ExecElsewhere(path_, c.outside));
        EXPECT_TRUE(TakeOutsideAppends());
        ASSERT_TRUE(OldRowCheckWaiting());
        // The appended row counts at once; the old ones wait for the check.
        ExpectSameAsStatements({IdCondition(P1Id, 4)}, 0);
        bool changed = false;
        for (int i = 0; i < 1000 && OldRowCheckWaiting(); ++i) changed = CheckOldRowStretch() == OldRowsChanged || changed;
        EXPECT_EQ(changed, c.changed);
        ExpectSameAsStatements({}, 0);
        ExpectSameAsStatements({}, 100);
    }
    SetOldRowCheckSizes(0, 0);
}

TEST_F(KeptRowsTest, FewOrVeryManyOwnWritesBetweenTwoRefreshes) {
    int64_t t = 10000;
    for (int rows : {1, 200, 6000}) {
        SCOPED_TRACE(rows);
        ExpectSameAsStatements({}, 0);
        ExpectSameAsStatements({}, 100);
        BeginTransaction(TestStore());
        for (int i = 0; i < rows; ++i) ASSERT_TRUE(InsertRecord(MakeRecord(t += 10000, "", i % 15, 2, "", i % 7, i % 3), TestStore()));
        EndTransaction(false, TestStore());
        ExpectSameAsStatements({}, 0);
        ExpectSameAsStatements({}, 100);
        ExpectSameAsStatements({IdCondition(P2Id, 3), IdCondition(P1Id, 10)}, 30);
    }
}

// Sums past 32 bits reach the windows as the statements' text of them is
// parsed; the kept sums give the same numbers.
TEST_F(KeptRowsTest, SumsPastThirtyTwoBitsReadAsTheStatementsReadThem) {
    BeginTransaction(TestStore());
    for (int i = 1; i <= 5; ++i) {
        ASSERT_TRUE(InsertRecord(MakeRecord(i * 10000LL, "", 6, INT32_MAX, "", 9, i % 2 ? INT32_MIN : 0), TestStore()));
    }
    EndTransaction(false, TestStore());
    for (int limit : {0, 3, 30}) {
        SCOPED_TRACE(limit);
        ExpectSameAsStatements({}, limit);
    }
}

// The largest map SQLite may use for the file now: 0 when it maps none.
sqlite3_int64 MapLimit() {
    sqlite3_int64 limit = -1;
    sqlite3_file_control(TestStore().db, "main", SQLITE_FCNTL_MMAP_SIZE, &limit);
    return limit;
}

// On Windows no program can shorten a file another process holds mapped,
// so the sums are read through a map that never outlives the read.
TEST_F(KeptRowsTest, ReadingTheTableForTheSumsLeavesTheFileUnmapped) {
    ASSERT_TRUE(Insert(MakeRecord(10000, "", 2, 2, "", 3, 0)));
    BeginTransaction(TestStore());
    EXPECT_EQ(QueriedWinsOfTwoAgainstThree(), 1);
    EXPECT_EQ(MapLimit(), 0);
    EndTransaction(false, TestStore());
    ASSERT_TRUE(ExecElsewhere(path_, "INSERT INTO trackrecord VALUES (20000, '', 2, 2, '', 3, 0)"));
    BeginTransaction(TestStore());
    EXPECT_EQ(QueriedWinsOfTwoAgainstThree(), 2);
    EXPECT_EQ(MapLimit(), 0);
    EndTransaction(false, TestStore());
    EXPECT_EQ(MapLimit(), 0);
}

}  // namespace
