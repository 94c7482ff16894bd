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
#include "store/pending_matches.h"
#include "tests/support/test_support.h"

using testing_support::ChildArgument;
using testing_support::RunChild;
using testing_support::TempDir;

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
    if (SaveMatch(Match(t + 10000)) != MatchQueued || SaveMatch(Match(t + 20000)) != MatchQueued) return 2;
    SendMessageA(window, WM_TIMER, kPendingRetryTimer, 0);
    if (!TipIs(title + "\n未保存の対戦 2 件（保存を再試行中）")) return 3;
    // Still locked: the next retry keeps them waiting.
    SendMessageA(window, WM_TIMER, kPendingRetryTimer, 0);
    if (!TipIs(title + "\n未保存の対戦 2 件（保存を再試行中）")) return 4;

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    SendMessageA(window, WM_TIMER, kPendingRetryTimer, 0);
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
