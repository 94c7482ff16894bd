// The tray tip: what it says about the game and today's record, read inside
// the program's own process (the shell keeps icon data per process).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/tests/main_window_under_test.h"
#include "app/tray_icon.h"
#include "app/tray_status.h"
#include "base/window_messages.h"
#include "res/resource.h"
#include "store/local_time.h"
#include "store/pending_matches.h"
#include "tests/support/test_support.h"
#include "tests/support/test_store.h"

using testing_support::TestStore;
using testing_support::ChildArgument;
using testing_support::ReadFileBytes;
using testing_support::RunChild;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

namespace {

SYSTEMTIME At(int day, int hour, int minute, int second, int ms) {
    SYSTEMTIME t = {};
    t.wYear = 2026;
    t.wMonth = 12;
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = static_cast<WORD>(second);
    t.wMilliseconds = static_cast<WORD>(ms);
    return t;
}

MatchRecord Row(const SYSTEMTIME& when, const char* p2name, int p1win, int p2win) {
    MatchRecord r;
    ZeroFill(&r, sizeof r);
    r.timestamp = LocalTicks(when);
    lstrcpynA(r.p1name, p2name[0] ? "me" : "", sizeof r.p1name);
    lstrcpynA(r.p2name, p2name, sizeof r.p2name);
    r.p1id = 0;
    r.p2id = 3;
    r.p1win = p1win;
    r.p2win = p2win;
    return r;
}

const char kSeparator[] = "\x01";

}  // namespace

// Plays through the day around a midnight in the real main window and
// writes the tip after each step into tips.txt, separated by 0x01.
LUMB_CHILD(TipsAroundMidnight) {
    const std::string folder = ChildArgument();
    HWND window = MakeMainWindowIn(folder);
    if (!window) return 100;
    std::string tips = TipText() + kSeparator;
    // The last match of the 20th, lost; two won after midnight, a correction
    // of one more win, and a match without a winner further back.
    const MatchRecord rows[] = {
        Row(At(20, 23, 0, 0, 0), "Bob", 1, 1),
        Row(At(20, 23, 59, 59, 999), "Bob", 1, 2),
        Row(At(21, 0, 0, 0, 0), "Bob", 2, 0),
        Row(At(21, 0, 10, 0, 0), "Carol", 2, 1),
        Row(At(21, 0, 20, 0, 0), "", 2, 0),
    };
    for (const MatchRecord& r : rows) {
        if (SaveMatch(r, TestStore()) != MatchStored) return 101;
    }
    for (const SYSTEMTIME& now : {At(20, 23, 59, 59, 999), At(21, 0, 0, 0, 0), At(22, 0, 0, 0, 0)}) {
        RefreshTrayDayRecordAt(now, TestStore());
        tips += TipText() + kSeparator;
    }
    SendMessageA(window, WMU_GAMEEVENT, MAKEWPARAM(0, 1), 0);
    tips += TipText() + kSeparator;
    SendMessageA(window, WM_COMMAND, IDM_NOAUTOCOUNT, 0);
    tips += TipText() + kSeparator;
    // A new loss after the wins: the streak turns.
    MatchRecord loss = Row(At(21, 0, 30, 0, 0), "Dave", 0, 2);
    if (SaveMatch(loss, TestStore()) != MatchStored) return 102;
    RefreshTrayDayRecordAt(At(21, 12, 0, 0, 0), TestStore());
    tips += TipText() + kSeparator;
    DestroyWindow(window);
    return WriteFileBytes(folder + "\\tips.txt", tips) ? 0 : 103;
}

TEST(TrayTipTest, TellsTheGameAndTheRecordOfTheDayAcrossMidnight) {
    const struct {
        const char* language;
        std::vector<std::string> tips;
    } cases[] = {
        {"ja",
         {
             "Lumbreval\nゲーム未検出（起動を待っています）\n今日 0勝 0敗",
             "Lumbreval\nゲーム未検出（起動を待っています）\n今日 0勝 1敗・2連勝",
             "Lumbreval\nゲーム未検出（起動を待っています）\n今日 3勝 0敗・2連勝",
             "Lumbreval\nゲーム未検出（起動を待っています）\n今日 0勝 0敗・2連勝",
             "Lumbreval\nゲームを検出（記録しています）\n今日 0勝 0敗・2連勝",
             "Lumbreval\n自動カウントしない（記録を止めています）\n今日 0勝 0敗・2連勝",
             "Lumbreval\n自動カウントしない（記録を止めています）\n今日 3勝 1敗・1連敗",
         }},
        {"en",
         {
             "Lumbreval\nNo game (waiting for it to start)\nToday 0 W 0 L",
             "Lumbreval\nNo game (waiting for it to start)\nToday 0 W 1 L, 2 wins in a row",
             "Lumbreval\nNo game (waiting for it to start)\nToday 3 W 0 L, 2 wins in a row",
             "Lumbreval\nNo game (waiting for it to start)\nToday 0 W 0 L, 2 wins in a row",
             "Lumbreval\nGame found (recording)\nToday 0 W 0 L, 2 wins in a row",
             "Lumbreval\nRecording paused\nToday 0 W 0 L, 2 wins in a row",
             "Lumbreval\nRecording paused\nToday 3 W 1 L, 1 losses in a row",
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        TempDir dir;
        ASSERT_TRUE(WriteFileBytes(dir.File("lmv.ini"), std::string("[General]\r\nLanguage=") + c.language + "\r\n"));
        ASSERT_EQ(RunChild("TipsAroundMidnight", dir.path()), 0u);
        std::vector<std::string> tips;
        std::string all = ReadFileBytes(dir.File("tips.txt"));
        for (size_t at = 0, end; (end = all.find(kSeparator, at)) != std::string::npos; at = end + 1)
            tips.push_back(all.substr(at, end - at));
        ASSERT_EQ(tips.size(), c.tips.size());
        for (size_t i = 0; i < tips.size(); ++i) EXPECT_EQ(tips[i], c.tips[i]) << "step " << i;
    }
}

TEST(TrayTipTest, StaysWithinItsRoomAndKeepsWholeLinesFirst) {
    // Lines as long as a line can be: single-byte ones overflow the tip's 127
    // characters, double-byte ones (half as many characters) do not.
    const struct {
        std::string line;
        size_t lines;  // lines that are whole in the tip
    } cases[] = {
        {std::string(63, 'x'), 1},
        {"x" + [] { std::string s; while (s.size() + 2 < 63) s += "あ"; return s; }(), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        for (TipLine part : {TipGame, TipDay, TipPending}) SetTrayTipLine(part, c.line.c_str());
        std::wstring tip = TrayTip();
        EXPECT_LE(tip.size(), 127u);
        std::string shown = TipText();
        std::string whole = "Lumbreval";
        for (size_t n = 0; n < c.lines; ++n) whole += "\n" + c.line;
        EXPECT_EQ(shown.compare(0, whole.size(), whole), 0) << shown;
        // What follows the whole lines is the start of the next one, cut where the room ends.
        if (c.lines < 3) {
            EXPECT_EQ(tip.size(), 127u);
            EXPECT_EQ(("\n" + c.line).compare(0, shown.size() - whole.size(), shown.substr(whole.size())), 0);
        }
    }
    for (TipLine part : {TipGame, TipDay, TipPending}) SetTrayTipLine(part, nullptr);
    EXPECT_EQ(TipText(), "Lumbreval");
}
