// The tray icon's account of matches that wait in the queue, read inside
// the program's own process (the shell keeps icon data per process).
#include <gtest/gtest.h>
#include <windows.h>

#include <sqlite3.h>

#include <string>

#include "base/program_instance.h"
#include "base/settings.h"
#include "app/main_window.h"
#include "app/tests/main_window_under_test.h"
#include "app/pending_notice.h"
#include "app/tray_icon.h"
#include "base/window_messages.h"
#include "res/resource.h"
#include "store/change_feed.h"
#include "store/background_commit.h"
#include "store/pending_matches.h"
#include "store/trackrecord_db.h"
#include "tests/support/test_support.h"
#include "tests/support/test_store.h"

using testing_support::TestStore;
using testing_support::ChildArgument;
using testing_support::RunChild;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

namespace {

MatchRecord Match(int64_t timestamp) {
    MatchRecord r;
    ZeroFill(&r, sizeof r);
    r.timestamp = timestamp;
    lstrcpynA(r.p1name, "\x97\xEC\x96\xB2", sizeof r.p1name);
    r.p1id = 0;
    r.p1win = 2;
    r.p2id = 3;
    r.p2win = 1;
    return r;
}

int CountRows(sqlite3* db) {
    int count = -1;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM trackrecord", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
        count = sqlite3_column_int(s, 0);
    }
    sqlite3_finalize(s);
    return count;
}

bool TipIs(const std::string& expected) { return TipText() == expected; }

}  // namespace

// Runs the real main window in the folder while another connection holds a
// write lock; answers 0, or the number of the first step that went wrong.
LUMB_CHILD(TipFollowsTheQueue) {
    std::string folder = ChildArgument();
    HWND window = MakeMainWindowIn(folder);
    if (!window) return 100;
    // The queue's line follows the game's and the day's.
    const std::string title = "Lumbreval\nゲーム未検出（起動を待っています）\n今日 0勝 0敗";
    if (!TipIs(title)) return 1;

    sqlite3* other = nullptr;
    if (sqlite3_open_v2((folder + "\\Default.db").c_str(), &other, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 101;
    if (sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return 102;
    // Two matches the capture could not write.
    // Times in 2009: the queue takes no match stamped before 2000.
    const int64_t t = 128850000000000000LL;
    if (SaveMatch(Match(t + 10000), TestStore()) != MatchQueued || SaveMatch(Match(t + 20000), TestStore()) != MatchQueued) return 2;
    if (!SendRetryTick(window)) return 7;
    if (!TipIs(title + "\n未保存の対戦 2 件（保存を再試行中）")) return 3;
    // Still locked: the next retry keeps them waiting.
    if (!SendRetryTick(window)) return 7;
    if (!TipIs(title + "\n未保存の対戦 2 件（保存を再試行中）")) return 4;

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    if (!SendRetryTick(window)) return 7;
    // Both went in: the streak counts them (they were played long ago, not today).
    if (!TipIs(title + "・2連勝")) return 5;
    if (CountRows(other) != 2) return 6;
    sqlite3_close(other);
    DestroyWindow(window);
    return 0;
}

TEST(PendingNoticeTest, TheTipCountsWaitingMatchesUntilTheyAreSaved) {
    TempDir dir;
    EXPECT_EQ(RunChild("TipFollowsTheQueue", dir.path()), 0u);
}

// A queue of many slices taken in through the main window's retry timer, as
// at a start beside a large queue: the windows are told of the new rows
// only now and then, yet the change log never runs past its room (past it,
// the next refresh would build every count again from the whole table), and
// once the queue is taken the display window shows every row.
LUMB_CHILD(LargeQueueTellsTheWindowsWithinTheLogsRoom) {
    std::string folder = ChildArgument();
    HWND window = MakeMainWindowIn(folder);
    if (!window) return 100;
    HWND display = CurrentDisplayWindow();
    if (!display) return 101;
    // Small chunks, so that a slice takes what a large queue's slices take.
    SetPendingReadSizes(4096, 4096);
    const int kMatches = 12000;
    const int64_t t = 128850000000000000LL;
    std::string text;
    for (int i = 0; i < kMatches; ++i) {
        MatchRecord r = Match(t + i * 10000LL);
        r.p1id = i % 15;
        r.p2id = (i / 15) % 15;
        // Every other match lost.
        r.p1win = i % 2 == 0 ? 2 : 1;
        r.p2win = i % 2 == 0 ? 1 : 2;
        char line[256];
        text.append(line, PendingLineText(r, line));
    }
    const std::string queue = folder + "\\Default.db.pending";
    if (!WriteFileBytes(queue, text)) return 102;
    int ticks = 0;
    while (GetFileAttributesA(queue.c_str()) != INVALID_FILE_ATTRIBUTES) {
        if (++ticks > 20000) return 1;
        if (!SendRetryTick(window)) return 6;
        // What the slice logged must still be what the refresh takes in as added rows.
        if (ChangeFeedBuildsAgain(TestStore())) return 2;
        // The announcements only (the window's own timer stays in the queue,
        // so every slice is one of these ticks).
        MSG message;
        while (PeekMessageA(&message, window, WMU_DATACHANGE, WMU_DATACHANGE, PM_REMOVE)) DispatchMessageA(&message);
    }
    if (ticks < 3) return 3;
    char won[16] = "", lost[16] = "";
    GetDlgItemTextA(display, IDC_TOTAL_WON, won, sizeof won);
    GetDlgItemTextA(display, IDC_TOTAL_LOST, lost, sizeof lost);
    if (lstrcmpA(won, "6000") != 0 || lstrcmpA(lost, "6000") != 0) return 4;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((folder + "\\Default.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 103;
    int rows = CountRows(db);
    sqlite3_close(db);
    if (rows != kMatches) return 5;
    DestroyWindow(window);
    return 0;
}

TEST(PendingNoticeTest, ALargeQueueTellsTheWindowsWithinTheChangeLogsRoomAndAtItsEnd) {
    TempDir dir;
    EXPECT_EQ(RunChild("LargeQueueTellsTheWindowsWithinTheLogsRoom", dir.path()), 0u);
}

// The program asked to quit while a chunk of a large queue commits on the
// store's worker: the quit waits for the commit and settles the chunk before
// the connection closes, and what is left is taken at the next start, every
// match once.
LUMB_CHILD(QuitWhileAChunkCommits) {
    std::string folder = ChildArgument();
    HWND window = MakeMainWindowIn(folder);
    if (!window) return 100;
    SetPendingReadSizes(4096, 4096);
    const int kMatches = 2000;
    const int64_t t = 128850000000000000LL;
    std::string text;
    for (int i = 0; i < kMatches; ++i) {
        MatchRecord r = Match(t + i * 10000LL);
        r.p1id = i % 15;
        char line[256];
        text.append(line, PendingLineText(r, line));
    }
    const std::string queue = folder + "\\Default.db.pending";
    if (!WriteFileBytes(queue, text)) return 101;
    int savedBefore = SavedFromQueue();
    SendMessageA(window, WM_TIMER, kPendingRetryTimer, 0);
    if (!CommitInFlight(TestStore())) return 1;
    // The quit, without the worker's notice ever being dispatched.
    DestroyWindow(window);
    if (CommitInFlight(TestStore()) || TestStore().db) return 2;
    int taken = SavedFromQueue() - savedBefore;
    if (taken <= 0 || taken >= kMatches) return 3;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((folder + "\\Default.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 102;
    int rows = CountRows(db);
    if (rows != taken) return 4;
    if (GetFileAttributesA(queue.c_str()) == INVALID_FILE_ATTRIBUTES) return 5;
    // The next start takes the rest.
    if (!OpenTrackrecord(TestStore())) return 103;
    if (RetryPendingMatches(nullptr, TestStore()) == RetryFailed) return 6;
    CloseTrackrecord(TestStore());
    sqlite3_stmt* s = nullptr;
    int distinct = -1;
    if (sqlite3_prepare_v2(db, "SELECT count(DISTINCT timestamp) FROM trackrecord", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
        distinct = sqlite3_column_int(s, 0);
    }
    sqlite3_finalize(s);
    rows = CountRows(db);
    sqlite3_close(db);
    if (rows != kMatches || distinct != kMatches) return 7;
    if (GetFileAttributesA(queue.c_str()) != INVALID_FILE_ATTRIBUTES) return 8;
    return 0;
}

TEST(PendingNoticeTest, AQuitWhileAChunkCommitsWaitsForItAndLosesOrDoublesNothing) {
    TempDir dir;
    EXPECT_EQ(RunChild("QuitWhileAChunkCommits", dir.path()), 0u);
}
