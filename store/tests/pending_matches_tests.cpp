// The queue of matches a database did not take: its lines keep every field
// byte for byte, survive a crash at any point of a retry without losing or
// doubling a match, and damaged lines are set aside, not written.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/possible_match.h"
#include "store/background_commit.h"
#include "store/trackrecord_db.h"
#include "store/change_feed.h"
#include "store/pending_matches.h"
#include "tests/support/lock_holder.h"
#include "tests/support/sealed_folder.h"
#include "store/tests/store_fixture.h"
#include "store/trackrecord_db.h"
#include "tests/support/test_store.h"

using testing_support::TestStore;
using testing_support::ChildArgument;
using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::RunChild;
using testing_support::WriteFileBytes;

namespace {

// A time of day in 2009: queued lines stamped before 2000 are no match of the game.
const int64_t kT = 128850000000000000LL;

bool SameRow(const StoredRow& row, const MatchRecord& r) {
    return row.timestamp == r.timestamp && row.p1name == r.p1name && row.p1id == r.p1id && row.p1win == r.p1win &&
           row.p2name == r.p2name && row.p2id == r.p2id && row.p2win == r.p2win;
}

// Every row is one of the matches, each match is there exactly once.
void ExpectRowsAre(const std::string& path, std::vector<MatchRecord> matches) {
    std::vector<StoredRow> rows = ReadRowsElsewhere(path);
    ASSERT_EQ(rows.size(), matches.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_TRUE(SameRow(rows[i], matches[i])) << "row " << i << ": " << rows[i].timestamp << " " << rows[i].p1name
                                                  << " / " << rows[i].p2name;
    }
}

class PendingTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        SetPendingFallbackFolder(dir_.File("fallback").c_str());
        CreateDirectoryA(dir_.File("fallback").c_str(), nullptr);
    }
    std::string Queue() const { return path_ + ".pending"; }
};

// Names as the game may deliver them: Shift_JIS with trail bytes 0x5C and
// 0x7C, spaces, quotes, a line-end byte pair, the longest name a row takes.
const MatchRecord kOddMatches[] = {
    MakeRecord(kT + 30000, "\x95\x5C\x8E\xA6 \x83\x5C\x83\x74\x83\x67", 14, 2, "", 0, 0),  // 表示 ソフト
    MakeRecord(kT + 10000, "a b\r\nc\"d'e,f", 0, 0, "\x7C\x5C%x", 1, 2),
    MakeRecord(kT + 20000, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678", 3, -2, "\xB1\xB2\xB3", 4, 0),
    MakeRecord(kEarliestMatchTicks, "", 0, 0, "", 14, 2),
    MakeRecord(kT - 864000000000LL, "", 7, 1, "", 8, 2),
    MakeRecord(kLatestMatchTicks - 1, "z", 1, 1, "z", 1, 1),
};

TEST_F(PendingTest, QueuedMatchesGoInInTimeOrderWithEveryByteKept) {
    for (const MatchRecord& m : kOddMatches) ASSERT_TRUE(QueueMatch(m, TestStore()));
    EXPECT_EQ(PendingMatchCount(TestStore()), 6);
    EXPECT_TRUE(StoredTimestamps(path_).empty());
    int written = 0;
    EXPECT_EQ(RetryPendingMatches(&written, TestStore()), RetrySaved);
    EXPECT_EQ(written, 6);
    ExpectRowsAre(path_, {kOddMatches[3], kOddMatches[4], kOddMatches[1], kOddMatches[2], kOddMatches[0],
                          kOddMatches[5]});
    EXPECT_FALSE(FileExists(Queue()));
    EXPECT_FALSE(FileExists(Queue() + ".bad"));
    EXPECT_EQ(PendingMatchCount(TestStore()), 0);
}

TEST_F(PendingTest, DamagedLinesAreSetAsideAndTheOthersWritten) {
    const MatchRecord a = MakeRecord(kT + 10000, "a", 0, 2, "b", 1, 0);
    const MatchRecord b = MakeRecord(kT + 20000, "c", 2, 0, "d", 3, 2);
    ASSERT_TRUE(QueueMatch(a, TestStore()));
    std::string good = ReadFileBytes(Queue());
    ASSERT_EQ(good.substr(good.size() - 2), "\r\n");
    std::string line = good.substr(0, good.size() - 2);
    std::string flipped = line;
    flipped[flipped.find(" 0 2 ") + 3] = '1';  // p1win 2 -> 1, the check no longer fits
    const std::vector<std::string> damaged = {
        flipped,
        line.substr(0, line.size() / 2),          // torn by a crash
        std::string("\x01\xFFgarbage\0bytes", 14),
        line + " extra",
    };
    std::string content;
    for (const std::string& d : damaged) content += d + "\r\n";
    // The last line is torn without its line end; a new match must not be glued to it.
    content += line.substr(0, 10);
    ASSERT_TRUE(WriteFileBytes(Queue(), good + content));
    ASSERT_TRUE(QueueMatch(b, TestStore()));
    EXPECT_EQ(PendingMatchCount(TestStore()), 2);

    EXPECT_EQ(RetryPendingMatches(nullptr, TestStore()), RetrySaved);
    ExpectRowsAre(path_, {a, b});
    std::string expectedBad;
    for (const std::string& d : damaged) expectedBad += d + "\r\n";
    expectedBad += line.substr(0, 10) + "\r\n";
    EXPECT_EQ(ReadFileBytes(Queue() + ".bad"), expectedBad);
    EXPECT_FALSE(FileExists(Queue()));
}

TEST_F(PendingTest, AMatchWhoseTimestampHoldsAnotherRowIsSetAsideNotLost) {
    ASSERT_TRUE(Insert(MakeRecord(kT + 10000, "already", 0, 2, "", 1, 0)));
    const MatchRecord clash = MakeRecord(kT + 10000, "late", 5, 0, "", 6, 2);
    const MatchRecord later = MakeRecord(kT + 20000, "later", 5, 0, "", 6, 2);
    ASSERT_TRUE(QueueMatch(clash, TestStore()));
    ASSERT_TRUE(QueueMatch(later, TestStore()));
    std::string clashLine = ReadFileBytes(Queue()).substr(0, ReadFileBytes(Queue()).find("\r\n") + 2);
    EXPECT_EQ(RetryPendingMatches(nullptr, TestStore()), RetrySaved);
    ExpectRowsAre(path_, {MakeRecord(kT + 10000, "already", 0, 2, "", 1, 0), later});
    EXPECT_EQ(ReadFileBytes(Queue() + ".bad"), clashLine);
    EXPECT_FALSE(FileExists(Queue()));
}

TEST_F(PendingTest, AQueueThatCannotLieBesideItsDatabaseGoesToTheFallbackFolder) {
    ASSERT_TRUE(CreateDirectoryA(Queue().c_str(), nullptr));
    const MatchRecord m = MakeRecord(kT + 10000, "x", 0, 2, "y", 1, 0);
    ASSERT_TRUE(QueueMatch(m, TestStore()));
    EXPECT_EQ(PendingMatchCount(TestStore()), 1);
    // Another database's queue is not this one's.
    std::string second = dir_.File("second.db");
    ASSERT_TRUE(Switch(second));
    EXPECT_EQ(PendingMatchCount(TestStore()), 0);
    ASSERT_TRUE(Switch(path_));
    // The open took the queue in.
    ExpectRowsAre(path_, {m});
    EXPECT_EQ(PendingMatchCount(TestStore()), 0);
    EXPECT_TRUE(StoredTimestamps(second).empty());
}

// SQLite opens a file it may not write for reading only, without a word:
// here another program keeps the file open and lets nobody else write it,
// which (unlike the read-only attribute, which the test account's rights
// override under Wine) SQLite meets exactly as it meets a read-only file.
TEST_F(PendingTest, AMatchNoQueueCanTakeIsCountedLost) {
    ASSERT_TRUE(CreateDirectoryA(Queue().c_str(), nullptr));
    SetPendingFallbackFolder(dir_.File("no such folder").c_str());
    LockHolder writer;
    ASSERT_TRUE(writer.Take(path_, kHoldReserved));
    int lostBefore = LostMatches();
    DWORD wait = SetBusyWait(0, TestStore());
    EXPECT_EQ(SaveMatch(MakeRecord(kT + 10000, "x", 0, 2, "y", 1, 0), TestStore()), MatchLost);
    SetBusyWait(wait, TestStore());
    EXPECT_EQ(LostMatches(), lostBefore + 1);
    EXPECT_EQ(PendingMatchCount(TestStore()), 0);
}

TEST_F(PendingTest, AFileThatOpensReadOnlyQueuesItsMatchesUntilItCanBeWritten) {
    const MatchRecord first = MakeRecord(kT + 10000, "a", 0, 2, "b", 1, 0);
    ASSERT_TRUE(Insert(first));
    std::string other = dir_.File("other.db");
    ASSERT_TRUE(Switch(other));
    HANDLE reader = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(Switch(path_));
    EXPECT_FALSE(TrackrecordWritable(TestStore()));
    const MatchRecord m = MakeRecord(kT + 20000, "c", 2, 2, "d", 3, 1);
    EXPECT_EQ(SaveMatch(m, TestStore()), MatchQueued);
    EXPECT_EQ(QueueWaitReason(), SQLITE_READONLY);
    EXPECT_EQ(PendingMatchCount(TestStore()), 1);
    EXPECT_EQ(RetryPendingMatches(nullptr, TestStore()), RetryFailed);
    EXPECT_EQ(PendingMatchCount(TestStore()), 1);

    CloseHandle(reader);
    ASSERT_TRUE(Switch(path_));
    EXPECT_TRUE(TrackrecordWritable(TestStore()));
    ExpectRowsAre(path_, {first, m});
    EXPECT_EQ(PendingMatchCount(TestStore()), 0);
}

// --- a crash in the middle of a retry ----------------------------------------

const MatchRecord kQueued[] = {
    MakeRecord(kT + 10000, "\x88\xEA", 0, 2, "one", 1, 0),
    MakeRecord(kT + 20000, "\x93\xF1", 2, 0, "two", 3, 2),
    MakeRecord(kT + 30000, "\x8E\x4F", 4, 1, "three", 5, 2),
};
const DWORD kKilled = 77;

int DieBeforeTheCommitEnds(void*) {
    TerminateProcess(GetCurrentProcess(), kKilled);
    return 0;
}

// Called when a statement has run to its end: after "COMMIT" the rows are
// on disk, and the queue has not been emptied yet.
int DieAfterTheCommit(unsigned, void*, void* statement, void*) {
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    if (sql && lstrcmpiA(sql, "COMMIT") == 0) TerminateProcess(GetCurrentProcess(), kKilled);
    return 0;
}

// Argument: "<before|after> <database>".
LUMB_CHILD(RetryKilled) {
    std::string argument = ChildArgument();
    bool after = argument.compare(0, 6, "after ") == 0;
    std::string path = argument.substr(after ? 6 : 7);
    SetDatabasePath(path.c_str(), TestStore());
    if (!OpenTrackrecord(TestStore())) return 2;
    for (const MatchRecord& m : kQueued) {
        if (!QueueMatch(m, TestStore())) return 3;
    }
    if (after) {
        sqlite3_trace_v2(TestStore().db, SQLITE_TRACE_PROFILE, DieAfterTheCommit, nullptr);
    } else {
        sqlite3_commit_hook(TestStore().db, DieBeforeTheCommitEnds, nullptr);
    }
    RetryPendingMatches(nullptr, TestStore());
    return 4;
}

class KilledRetryTest : public PendingTest, public ::testing::WithParamInterface<bool> {};

TEST_P(KilledRetryTest, LosesAndDoublesNothing) {
    bool afterCommit = GetParam();
    CloseTrackrecord(TestStore());
    EXPECT_EQ(RunChild("RetryKilled", std::string(afterCommit ? "after " : "before ") + path_), kKilled);
    // The queue is still whole; the rows are there only if the COMMIT was.
    EXPECT_TRUE(FileExists(Queue()));
    EXPECT_EQ(StoredTimestamps(path_).size(), afterCommit ? 3u : 0u);

    ASSERT_TRUE(Switch(path_));
    ExpectRowsAre(path_, {kQueued[0], kQueued[1], kQueued[2]});
    EXPECT_FALSE(FileExists(Queue()));
    EXPECT_FALSE(FileExists(Queue() + ".bad"));
}

INSTANTIATE_TEST_SUITE_P(Cases, KilledRetryTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "AfterTheCommit" : "BeforeTheCommit");
                         });

}  // namespace

namespace {

// Lines that are whole and intact but hold values the game never gives (a
// tampered file, another tool's queue): set aside with the damaged ones,
// never written, never counted as waiting.
TEST_F(PendingTest, LinesWithValuesTheGameCannotGiveAreSetAside) {
    const MatchRecord kImpossible[] = {
        MakeRecord(kT + 1, "", 99, 2, "", 3, 0),
        MakeRecord(kT + 2, "", 0, 2, "", -1, 0),
        MakeRecord(kT + 3, "", 0, 2, "", 15, 0),
        MakeRecord(kT + 4, "", 0, -5, "", 3, 2),
        MakeRecord(kT + 5, "", 0, 2000000000, "", 3, 0),
        MakeRecord(kT + 6, "", 0, 3, "", 3, 0),
        MakeRecord(kT + 7, "", 0, 2, "", 3, 2 - 4),  // -2 beside a win is no correction
        MakeRecord(0, "", 0, 2, "", 3, 0),
        MakeRecord(kEarliestMatchTicks - 1, "", 0, 2, "", 3, 0),
        MakeRecord(kLatestMatchTicks, "", 0, 2, "", 3, 0),
        MakeRecord(2650467743990000000LL, "", 0, 2, "", 3, 0),  // the year 9999
    };
    const MatchRecord kPossible[] = {
        MakeRecord(kT + 10, "a", 0, 2, "b", 14, 1),
        MakeRecord(kT + 11, "", 5, -2, "", 6, 0),  // a correction
        MakeRecord(kT + 12, "", 5, 0, "", 6, 2),
    };
    int asideBefore = SetAsideSoFar().lines;
    std::string expectedBad;
    for (const MatchRecord& m : kImpossible) {
        size_t before = FileExists(Queue()) ? ReadFileBytes(Queue()).size() : 0;
        ASSERT_TRUE(QueueMatch(m, TestStore()));
        expectedBad += ReadFileBytes(Queue()).substr(before);
    }
    for (const MatchRecord& m : kPossible) ASSERT_TRUE(QueueMatch(m, TestStore()));
    EXPECT_EQ(PendingMatchCount(TestStore()), 3);

    EXPECT_EQ(RetryPendingMatches(nullptr, TestStore()), RetrySaved);
    ExpectRowsAre(path_, {kPossible[0], kPossible[1], kPossible[2]});
    EXPECT_EQ(ReadFileBytes(Queue() + ".bad"), expectedBad);
    EXPECT_FALSE(FileExists(Queue()));
    SetAsideTally aside = SetAsideSoFar();
    EXPECT_EQ(aside.lines - asideBefore, 11);
    EXPECT_EQ(std::string(aside.lastFile), Queue() + ".bad");
}

// A queue larger than what one call reads: retried a slice at a time, each
// match written once, the count of what waits growing as it is counted and
// shrinking as slices are taken, and a match queued meanwhile taken too.
TEST_F(PendingTest, ALargeQueueIsTakenInSlicesAndEachMatchOnce) {
    // Reads of 4 KiB and counts of 32 KiB make these 170 KB a large queue.
    const int kMatches = 1000;
    SetPendingReadSizes(4096, 32768);
    struct Restore {
        ~Restore() { SetPendingReadSizes(0, 0); }
    } restore;
    for (int i = 0; i < kMatches; ++i) {
        ASSERT_TRUE(QueueMatch(MakeRecord(kT + i * 10000LL, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", i % 15, 2,
                                          "abcdefghijklmnopqrstuvwxyz01234", (i / 15) % 15, i % 2), TestStore()));
    }
    int first = PendingMatchCount(TestStore());
    EXPECT_FALSE(PendingCountComplete());
    EXPECT_GT(first, 0);
    EXPECT_LT(first, kMatches);
    int counted = first;
    for (int calls = 0; !PendingCountComplete() && calls < 10; ++calls) counted = PendingMatchCount(TestStore());
    EXPECT_TRUE(PendingCountComplete());
    EXPECT_EQ(counted, kMatches);

    int written = 0;
    bool more = false;
    EXPECT_EQ(RetryPendingSlice(0, &written, &more, TestStore()), RetrySaved);
    EXPECT_TRUE(more);
    EXPECT_GT(written, 0);
    EXPECT_LT(written, kMatches);
    EXPECT_EQ(PendingMatchCount(TestStore()), kMatches - written);
    const MatchRecord late = MakeRecord(kT - 5, "late", 3, 0, "", 4, 2);
    ASSERT_TRUE(QueueMatch(late, TestStore()));
    int total = written;
    for (int slices = 0; more && slices < 100000; ++slices) {
        ASSERT_NE(RetryPendingSlice(0, &written, &more, TestStore()), RetryFailed);
        total += written;
    }
    EXPECT_FALSE(more);
    EXPECT_EQ(total, kMatches + 1);
    EXPECT_EQ(PendingMatchCount(TestStore()), 0);
    EXPECT_FALSE(FileExists(Queue()));
    std::vector<StoredRow> rows = ReadRowsElsewhere(path_);
    ASSERT_EQ(rows.size(), static_cast<size_t>(kMatches + 1));
    EXPECT_EQ(rows[0].p1name, "late");
    for (int i = 0; i < kMatches; ++i) {
        ASSERT_EQ(rows[i + 1].timestamp, kT + i * 10000LL) << i;
    }
}

// A retry that meets a queue left by an earlier run after its matches were
// written (the program ended before the queue was removed) writes nothing twice.
TEST_F(PendingTest, AQueueWhoseMatchesAreStoredIsRemovedWithoutWritingThemAgain) {
    const MatchRecord a = MakeRecord(kT + 1, "a", 0, 2, "b", 1, 0);
    const MatchRecord b = MakeRecord(kT + 2, "c", 2, 0, "d", 3, 2);
    ASSERT_TRUE(QueueMatch(a, TestStore()));
    ASSERT_TRUE(QueueMatch(b, TestStore()));
    std::string queued = ReadFileBytes(Queue());
    EXPECT_EQ(RetryPendingMatches(nullptr, TestStore()), RetrySaved);
    ASSERT_TRUE(WriteFileBytes(Queue(), queued));
    int written = -1;
    EXPECT_EQ(RetryPendingMatches(&written, TestStore()), RetrySaved);
    EXPECT_EQ(written, 0);
    ExpectRowsAre(path_, {a, b});
    EXPECT_FALSE(FileExists(Queue()));
    EXPECT_FALSE(FileExists(Queue() + ".bad"));
}

}  // namespace

namespace {

// Lines set aside go to ".bad" once each, whatever happens meanwhile: a crash
// anywhere in a large queue, a COMMIT another program stops, a ".taken" left
// behind by an earlier queue in the same place.
//
// A queue of groups of two matches and one damaged line, read in chunks of
// about one group, so every chunk sets a line aside.
const DWORD kGroupChunk = 256;
const int kGroups = 12;

struct SetAsideQueue {
    std::string text;
    std::vector<MatchRecord> matches;
    std::string damaged;  // what ".bad" holds once every damaged line is set aside once
};

SetAsideQueue MakeSetAsideQueue(int64_t from) {
    SetAsideQueue q;
    for (int g = 0; g < kGroups; ++g) {
        for (int m = 0; m < 2; ++m) {
            MatchRecord r = MakeRecord(from + (g * 2 + m) * 10000LL, "player", g % 15, 2, "rival", m, 1);
            char line[256];
            q.text.append(line, PendingLineText(r, line));
            q.matches.push_back(r);
        }
        std::string bad = "XMQ1 damaged line " + std::to_string(g) + " of the queue";
        q.text += bad + "\r\n";
        q.damaged += bad + "\r\n";
    }
    return q;
}

struct ChunkSizes {
    explicit ChunkSizes(DWORD chunk) { SetPendingReadSizes(chunk, 0); }
    ~ChunkSizes() { SetPendingReadSizes(0, 0); }
};

// The kill: at the COMMIT of the n-th chunk, before or after it ends.
struct SetAsideKill {
    const char* name;
    bool afterTheCommit;
    int commit;
};

void PrintTo(const SetAsideKill& k, std::ostream* os) { *os << k.name; }

int CommitsToKill;

int DieAtTheNthCommit(void*) {
    if (--CommitsToKill == 0) TerminateProcess(GetCurrentProcess(), kKilled);
    return 0;
}

int DieAfterTheNthCommit(unsigned, void*, void* statement, void*) {
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    if (sql && lstrcmpiA(sql, "COMMIT") == 0 && --CommitsToKill == 0) TerminateProcess(GetCurrentProcess(), kKilled);
    return 0;
}

// Argument: "<before|after> <n> <database>".
LUMB_CHILD(SetAsideKilled) {
    std::string argument = ChildArgument();
    bool after = argument.compare(0, 6, "after ") == 0;
    std::string rest = argument.substr(after ? 6 : 7);
    CommitsToKill = atoi(rest.c_str());
    std::string path = rest.substr(rest.find(' ') + 1);
    SetDatabasePath(path.c_str(), TestStore());
    if (!OpenTrackrecord(TestStore())) return 2;
    if (!WriteFileBytes(path + ".pending", MakeSetAsideQueue(kT).text)) return 3;
    ChunkSizes chunks(kGroupChunk);
    if (after) {
        sqlite3_trace_v2(TestStore().db, SQLITE_TRACE_PROFILE, DieAfterTheNthCommit, nullptr);
    } else {
        sqlite3_commit_hook(TestStore().db, DieAtTheNthCommit, nullptr);
    }
    RetryPendingMatches(nullptr, TestStore());
    return 4;
}

class SetAsideKillTest : public PendingTest, public ::testing::WithParamInterface<SetAsideKill> {};

TEST_P(SetAsideKillTest, EachDamagedLineIsSetAsideOnceAfterTheRestart) {
    const SetAsideKill& k = GetParam();
    CloseTrackrecord(TestStore());
    std::string argument = std::string(k.afterTheCommit ? "after " : "before ") + std::to_string(k.commit) + " " + path_;
    ASSERT_EQ(RunChild("SetAsideKilled", argument), kKilled);
    ASSERT_TRUE(FileExists(Queue()));

    // The next start reads the rest in chunks of its own size.
    ASSERT_TRUE(Switch(path_));
    EXPECT_NE(RetryPendingMatches(nullptr, TestStore()), RetryFailed);
    SetAsideQueue q = MakeSetAsideQueue(kT);
    ExpectRowsAre(path_, q.matches);
    EXPECT_EQ(ReadFileBytes(Queue() + ".bad"), q.damaged);
    EXPECT_FALSE(FileExists(Queue()));
    EXPECT_FALSE(FileExists(Queue() + ".taken"));
}

INSTANTIATE_TEST_SUITE_P(Kills, SetAsideKillTest,
                         ::testing::Values(SetAsideKill{"InTheFirstCommit", false, 1},
                                           SetAsideKill{"InTheFourthCommit", false, 4},
                                           SetAsideKill{"AfterTheFourthCommit", true, 4},
                                           SetAsideKill{"AfterTheSixthCommit", true, 6}),
                         [](const ::testing::TestParamInfo<SetAsideKill>& info) { return std::string(info.param.name); });

// A reader's lock lets the inserts through and stops the COMMIT: the chunk
// is read again later and its lines are set aside then, once.
TEST_F(PendingTest, AChunkWhoseCommitIsStoppedSetsItsLinesAsideOnce) {
    ChunkSizes chunks(kGroupChunk);
    SetAsideQueue q = MakeSetAsideQueue(kT);
    ASSERT_TRUE(WriteFileBytes(Queue(), q.text));
    int written = 0;
    bool more = false;
    ASSERT_EQ(RetryPendingSlice(0, &written, &more, TestStore()), RetrySaved);
    {
        LockHolder reader;
        ASSERT_TRUE(reader.Take(path_, kHoldShared));
        for (int tries = 0; tries < 3; ++tries) EXPECT_EQ(RetryPendingSlice(0, &written, &more, TestStore()), RetryFailed);
    }
    EXPECT_EQ(RetryPendingMatches(nullptr, TestStore()), RetrySaved);
    ExpectRowsAre(path_, q.matches);
    EXPECT_EQ(ReadFileBytes(Queue() + ".bad"), q.damaged);
}

// What a crash can leave: the ".taken" of a queue that was emptied in place
// (it could not be removed) while new matches went into the same file. It
// says nothing of the new lines: every new match is stored, and ".bad" keeps
// every line it had.
TEST_F(PendingTest, ATakenFileOfAnEarlierQueueSkipsNothingOfTheNewOne) {
    ChunkSizes chunks(kGroupChunk);
    SetAsideQueue first = MakeSetAsideQueue(kT);
    ASSERT_TRUE(WriteFileBytes(Queue(), first.text));
    int written = 0;
    bool more = false;
    for (int slices = 0; slices < kGroups / 2; ++slices) ASSERT_EQ(RetryPendingSlice(0, &written, &more, TestStore()), RetrySaved);
    std::string taken = ReadFileBytes(Queue() + ".taken");
    ASSERT_FALSE(taken.empty());
    // Another program reading the queue keeps it from being removed.
    HANDLE reader = CreateFileA(Queue().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(RetryPendingMatches(nullptr, TestStore()), RetrySaved);
    CloseHandle(reader);
    ASSERT_TRUE(FileExists(Queue()));
    ASSERT_EQ(ReadFileBytes(Queue()), "") << "the queue was not emptied in place";
    ASSERT_EQ(ReadFileBytes(Queue() + ".bad"), first.damaged);

    SetAsideQueue second = MakeSetAsideQueue(kT + 1000000000LL);
    ASSERT_TRUE(WriteFileBytes(Queue(), second.text));
    ASSERT_TRUE(WriteFileBytes(Queue() + ".taken", taken));
    // The next start.
    ASSERT_TRUE(Switch(dir_.File("other.db")));
    ASSERT_TRUE(Switch(path_));
    EXPECT_NE(RetryPendingMatches(nullptr, TestStore()), RetryFailed);
    std::vector<MatchRecord> all = first.matches;
    all.insert(all.end(), second.matches.begin(), second.matches.end());
    ExpectRowsAre(path_, all);
    EXPECT_EQ(ReadFileBytes(Queue() + ".bad"), first.damaged + second.damaged);
}

}  // namespace

namespace {

// The database file made immutable, before it is opened or while it is
// open: a match goes to the queue, and once the file can be written again
// it is stored once, by the retry alone. A failing file operation is tried
// again for a short time only (the retries of SQLite's Windows layer):
// their sum is what a store on such a file holds up the main thread.
struct SealedCase {
    const char* name;
    bool beforeTheOpen;
};

void PrintTo(const SealedCase& c, std::ostream* os) { *os << c.name; }

class SealedDatabaseTest : public PendingTest, public ::testing::WithParamInterface<SealedCase> {};

TEST_P(SealedDatabaseTest, QueuesEveryMatchAndStoresItOnceTheFileCanBeWritten) {
    const SealedCase& c = GetParam();
    const MatchRecord before = MakeRecord(kT, "before", 0, 2, "", 1, 0);
    ASSERT_TRUE(Insert(before));
    const MatchRecord matches[] = {MakeRecord(kT + 10000, "first", 2, 2, "", 3, 1),
                                   MakeRecord(kT + 20000, "second", 4, 0, "", 5, 2)};
    {
        if (c.beforeTheOpen) CloseTrackrecord(TestStore());
        testing_support::SealedFile seal(path_);
        ASSERT_TRUE(seal.sealed());
        if (c.beforeTheOpen) {
            ASSERT_TRUE(OpenTrackrecord(TestStore()));
            EXPECT_FALSE(TrackrecordWritable(TestStore()));
        }
        int retry[2] = {-1, -1};
        ASSERT_EQ(sqlite3_file_control(TestStore().db, "main", SQLITE_FCNTL_WIN32_AV_RETRY, retry), SQLITE_OK);
        EXPECT_LE(retry[1] * retry[0] * (retry[0] + 1) / 2, 100) << retry[0] << " retries, " << retry[1] << " ms";
        for (const MatchRecord& m : matches) EXPECT_EQ(SaveMatch(m, TestStore()), MatchQueued);
        EXPECT_EQ(PendingMatchCount(TestStore()), 2);
        EXPECT_EQ(RetryPendingSlice(0, nullptr, nullptr, TestStore()), RetryFailed);
        EXPECT_FALSE(ReopenIfNowWritable(TestStore()) && c.beforeTheOpen);
    }
    ASSERT_TRUE(ReopenIfNowWritable(TestStore()));
    EXPECT_EQ(RetryPendingMatches(nullptr, TestStore()), c.beforeTheOpen ? RetryNothingQueued : RetrySaved)
        << "a reopen takes the queue in as it opens";
    ExpectRowsAre(path_, {before, matches[0], matches[1]});
    EXPECT_EQ(PendingMatchCount(TestStore()), 0);
    EXPECT_FALSE(FileExists(Queue()));
    EXPECT_FALSE(FileExists(Queue() + ".bad"));
}

INSTANTIATE_TEST_SUITE_P(Seals, SealedDatabaseTest,
                         ::testing::Values(SealedCase{"BeforeTheOpen", true}, SealedCase{"WhileOpen", false}),
                         [](const ::testing::TestParamInfo<SealedCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Every count the windows show follows the change log; a slice that logged
// more than the log takes would make the next refresh build every count
// again from the whole table. However long a slice may run, it stops while
// the log still has room, and the windows' read in between makes room again.
TEST_F(PendingTest, SlicesOfALargeQueueStayWithinTheChangeLogsRoom) {
    const int kMatches = 12000;
    std::string text;
    for (int i = 0; i < kMatches; ++i) {
        char line[256];
        text.append(line, PendingLineText(MakeRecord(kT + i * 10000LL, "", i % 15, 2, "", (i / 15) % 15, 0), line));
    }
    ASSERT_TRUE(WriteFileBytes(Queue(), text));
    ASSERT_GT(ChangeLogRoom(), 0);
    bool more = true;
    int total = 0, slices = 0;
    while (more && slices < 1000) {
        int written = 0;
        ASSERT_EQ(RetryPendingSlice(60000, &written, &more, TestStore()), RetrySaved);
        EXPECT_GT(written, 0);
        EXPECT_GT(ChangeLogRoom(), 0) << "slice " << slices << " logged past the room with " << written << " rows";
        total += written;
        ++slices;
        // What a refresh of the windows does between two slices.
        ASSERT_TRUE(BeginFeedRead(TestStore()));
        EndFeedRead();
    }
    EXPECT_GT(slices, 1);
    EXPECT_EQ(total, kMatches);
    EXPECT_EQ(StoredTimestamps(path_).size(), static_cast<size_t>(kMatches));
    EXPECT_FALSE(FileExists(Queue()));
}

}  // namespace


namespace {

// A chunk whose COMMIT runs on the store's worker: what the main thread
// does meanwhile (a quit, a switch, a match stored or queued) waits for it,
// finds it settled, and nothing is lost or doubled. The worker is held in
// its COMMIT for a while, so each step happens while the commit is really
// under way.
DWORD TestThread;
int HoldTheWorkersCommit(void*) {
    if (GetCurrentThreadId() != TestThread) Sleep(300);
    return 0;
}

enum InFlightStep { QuitMeanwhile, SwitchMeanwhile, MatchStoredMeanwhile, MatchQueuedMeanwhile };

struct InFlightCase {
    const char* name;
    InFlightStep step;
};

void PrintTo(const InFlightCase& c, std::ostream* os) { *os << c.name; }

class CommitInFlightTest : public PendingTest, public ::testing::WithParamInterface<InFlightCase> {};

TEST_P(CommitInFlightTest, WaitsForTheLastChunkAndTakesItOnce) {
    ChunkSizes chunks(kGroupChunk);
    SetAsideQueue q = MakeSetAsideQueue(kT);
    ASSERT_TRUE(WriteFileBytes(Queue(), q.text));
    // The other database has a queue of its own, which must not be taken for this one's.
    const std::string other = dir_.File("other.db");
    SetAsideQueue otherQueue = MakeSetAsideQueue(kT + 1000000000LL);
    ASSERT_TRUE(WriteFileBytes(other + ".pending", otherQueue.text));
    // Where the chunks end: the whole lines of each next kGroupChunk bytes.
    std::vector<size_t> ends;
    for (size_t at = 0; at < q.text.size();) {
        size_t end = q.text.size() - at <= kGroupChunk ? q.text.size() : q.text.rfind('\n', at + kGroupChunk - 1) + 1;
        ends.push_back(end);
        at = end;
    }
    ASSERT_GE(ends.size(), 3u);
    // All but the last chunk go in as usual; the last one's COMMIT is handed over.
    for (size_t c = 0; c + 1 < ends.size(); ++c) ASSERT_EQ(RetryPendingSlice(0, nullptr, nullptr, TestStore()), RetrySaved);
    const size_t lastStart = ends[ends.size() - 2];
    int lastMatches = 0;
    for (size_t at = lastStart; at < q.text.size(); at = q.text.find('\n', at) + 1) {
        lastMatches += q.text.compare(at, 4, "LMQ1") == 0 ? 1 : 0;
    }
    ASSERT_GT(lastMatches, 0);
    ASSERT_NE(q.text.find("XMQ1", lastStart), std::string::npos);
    ASSERT_EQ(StoredTimestamps(path_).size(), q.matches.size() - lastMatches);

    TestThread = GetCurrentThreadId();
    sqlite3_commit_hook(TestStore().db, HoldTheWorkersCommit, nullptr);
    // The first hand-off of a run starts the worker, the slowest to take
    // the connection: the main thread must not get in before it.
    StopCommitWorker(TestStore());
    int savedBefore = SavedFromQueue();
    bool more = false;
    ASSERT_EQ(RetryPendingChunkInBackground(nullptr, &more, TestStore()), RetryCommitting);
    EXPECT_TRUE(more);
    ASSERT_TRUE(CommitInFlight(TestStore()));
    std::vector<MatchRecord> expected = q.matches;
    const MatchRecord meanwhile = MakeRecord(kT + 900000000LL, "meanwhile", 4, 2, "", 5, 0);

    const InFlightStep step = GetParam().step;
    if (step == QuitMeanwhile) {
        CloseTrackrecord(TestStore());
    } else if (step == SwitchMeanwhile) {
        ASSERT_TRUE(Switch(other));
    } else if (step == MatchStoredMeanwhile) {
        EXPECT_EQ(SaveMatch(meanwhile, TestStore()), MatchStored);
        expected.push_back(meanwhile);
    } else {
        // A match queued needs nothing of the connection; the chunk is
        // settled when the worker's notice comes, and must not take the new
        // line for a part of what it read.
        ASSERT_TRUE(QueueMatch(meanwhile, TestStore()));
        EXPECT_TRUE(CommitInFlight(TestStore()));
        ASSERT_TRUE(SettleCommit(TestStore()));
        expected.push_back(meanwhile);
    }
    // The chunk is settled by now: its matches are in the file, its damaged
    // lines set aside, and the queue is gone unless a match came after it.
    // (After a switch the open took the other queue in: it counts more.)
    EXPECT_FALSE(CommitInFlight(TestStore()));
    if (step != SwitchMeanwhile) EXPECT_EQ(SavedFromQueue() - savedBefore, lastMatches);
    EXPECT_EQ(ReadFileBytes(Queue() + ".bad"), q.damaged);
    EXPECT_EQ(FileExists(Queue()), step == MatchQueuedMeanwhile);
    std::vector<MatchRecord> stored = q.matches;
    if (step == MatchStoredMeanwhile) stored.push_back(meanwhile);
    std::sort(stored.begin(), stored.end(),
              [](const MatchRecord& a, const MatchRecord& b) { return a.timestamp < b.timestamp; });
    ExpectRowsAre(path_, stored);

    if (step == SwitchMeanwhile) {
        EXPECT_NE(RetryPendingMatches(nullptr, TestStore()), RetryFailed);
        ExpectRowsAre(other, otherQueue.matches);
        EXPECT_EQ(ReadFileBytes(other + ".pending.bad"), otherQueue.damaged);
    }
    // A start after that takes whatever still waits, once.
    ASSERT_TRUE(Switch(path_));
    EXPECT_NE(RetryPendingMatches(nullptr, TestStore()), RetryFailed);
    std::sort(expected.begin(), expected.end(),
              [](const MatchRecord& a, const MatchRecord& b) { return a.timestamp < b.timestamp; });
    ExpectRowsAre(path_, expected);
    EXPECT_EQ(ReadFileBytes(Queue() + ".bad"), q.damaged);
    EXPECT_FALSE(FileExists(Queue()));
    EXPECT_FALSE(FileExists(Queue() + ".taken"));
}

INSTANTIATE_TEST_SUITE_P(Steps, CommitInFlightTest,
                         ::testing::Values(InFlightCase{"Quit", QuitMeanwhile},
                                           InFlightCase{"SwitchToAnotherDatabase", SwitchMeanwhile},
                                           InFlightCase{"AMatchStored", MatchStoredMeanwhile},
                                           InFlightCase{"AMatchQueued", MatchQueuedMeanwhile}),
                         [](const ::testing::TestParamInfo<InFlightCase>& info) { return std::string(info.param.name); });

// A COMMIT the worker cannot make (a reader's lock) is rolled back before
// the main thread can reach the connection again; the chunk is not taken as
// done, and once the lock goes every match is stored once.
TEST_F(PendingTest, AChunkWhoseCommitFailsOnTheWorkerIsReadAgain) {
    ChunkSizes chunks(kGroupChunk);
    SetAsideQueue q = MakeSetAsideQueue(kT);
    ASSERT_TRUE(WriteFileBytes(Queue(), q.text));
    {
        LockHolder reader;
        ASSERT_TRUE(reader.Take(path_, kHoldShared));
        for (int tries = 0; tries < 3; ++tries) {
            bool more = false;
            ASSERT_EQ(RetryPendingChunkInBackground(nullptr, &more, TestStore()), RetryCommitting);
            ASSERT_TRUE(SettleCommit(TestStore(), 30000));
            RetryOutcome outcome = RetrySaved;
            int written = -1;
            ASSERT_TRUE(TakeSettledChunk(&outcome, &written, &more));
            EXPECT_EQ(outcome, RetryFailed);
            EXPECT_EQ(written, 0);
            EXPECT_FALSE(TakeSettledChunk(&outcome, &written, &more));
            EXPECT_EQ(QueueWaitReason() & 0xFF, SQLITE_BUSY);
            // No transaction is left open for the main thread to fall into.
            EXPECT_NE(sqlite3_get_autocommit(TestStore().db), 0);
            EXPECT_EQ(PendingMatchCount(TestStore()), static_cast<int>(q.matches.size()));
        }
        EXPECT_TRUE(StoredTimestamps(path_).empty());
        EXPECT_FALSE(FileExists(Queue() + ".bad"));
    }
    int written = 0;
    for (bool more = true; more;) {
        RetryOutcome outcome = RetryPendingChunkInBackground(nullptr, &more, TestStore());
        if (outcome != RetryCommitting) break;
        ASSERT_TRUE(SettleCommit(TestStore(), 30000));
        int chunk = 0;
        ASSERT_TRUE(TakeSettledChunk(&outcome, &chunk, &more));
        ASSERT_EQ(outcome, RetrySaved);
        written += chunk;
    }
    EXPECT_EQ(written, static_cast<int>(q.matches.size()));
    ExpectRowsAre(path_, q.matches);
    EXPECT_EQ(ReadFileBytes(Queue() + ".bad"), q.damaged);
    EXPECT_FALSE(FileExists(Queue()));
}

}  // namespace
