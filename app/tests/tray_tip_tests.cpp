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
    std::string tips = std::string(TrayTip()) + kSeparator;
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
        if (SaveMatch(r) != MatchStored) return 101;
    }
    for (const SYSTEMTIME& now : {At(20, 23, 59, 59, 999), At(21, 0, 0, 0, 0), At(22, 0, 0, 0, 0)}) {
        RefreshTrayDayRecordAt(now);
        tips += std::string(TrayTip()) + kSeparator;
    }
    SendMessageA(window, WMU_GAMEEVENT, MAKEWPARAM(0, 1), 0);
    tips += std::string(TrayTip()) + kSeparator;
    SendMessageA(window, WM_COMMAND, IDM_NOAUTOCOUNT, 0);
    tips += std::string(TrayTip()) + kSeparator;
    // A new loss after the wins: the streak turns.
    MatchRecord loss = Row(At(21, 0, 30, 0, 0), "Dave", 0, 2);
    if (SaveMatch(loss) != MatchStored) return 102;
    RefreshTrayDayRecordAt(At(21, 12, 0, 0, 0));
    tips += std::string(TrayTip()) + kSeparator;
    DestroyWindow(window);
    return WriteFileBytes(folder + "\\tips.txt", tips) ? 0 : 103;
}

TEST(TrayTipTest, TellsTheGameAndTheRecordOfTheDayAcrossMidnight) {
    TempDir dir;
    ASSERT_EQ(RunChild("TipsAroundMidnight", dir.path()), 0u);
    std::vector<std::string> tips;
    std::string all = ReadFileBytes(dir.File("tips.txt"));
    for (size_t at = 0, end; (end = all.find(kSeparator, at)) != std::string::npos; at = end + 1)
        tips.push_back(all.substr(at, end - at));
    const char* const expected[] = {
        "Lumbreval\nゲーム未検出（起動を待っています）\n今日 0勝 0敗",
        "Lumbreval\nゲーム未検出（起動を待っています）\n今日 0勝 1敗・2連勝",
        "Lumbreval\nゲーム未検出（起動を待っています）\n今日 3勝 0敗・2連勝",
        "Lumbreval\nゲーム未検出（起動を待っています）\n今日 0勝 0敗・2連勝",
        "Lumbreval\nゲームを検出（記録しています）\n今日 0勝 0敗・2連勝",
        "Lumbreval\n自動カウントしない（記録を止めています）\n今日 0勝 0敗・2連勝",
        "Lumbreval\n自動カウントしない（記録を止めています）\n今日 3勝 1敗・1連敗",
    };
    ASSERT_EQ(tips.size(), sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < tips.size(); ++i) EXPECT_EQ(tips[i], expected[i]) << "step " << i;
}

TEST(TrayTipTest, StaysWithinItsBytesAndCutsAtAWholeCharacter) {
    // Each line as long as a line can be, of double-byte characters after one
    // single-byte one, so that a cut by bytes would split a character.
    std::string line = "x";
    while (line.size() + 2 < 64) line += "あ";
    for (TipLine part : {TipGame, TipDay, TipPending}) SetTrayTipLine(part, line.c_str());
    std::string tip = TrayTip();
    EXPECT_LE(tip.size(), 127u);
    EXPECT_EQ(tip.compare(0, 10 + line.size(), "Lumbreval\n" + line), 0);
    // The cut falls after a whole あ (82 A0): the text ends in a trail byte.
    ASSERT_GT(tip.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(tip[tip.size() - 2]), 0x82u);
    EXPECT_EQ(static_cast<unsigned char>(tip.back()), 0xA0u);
    for (TipLine part : {TipGame, TipDay, TipPending}) SetTrayTipLine(part, nullptr);
    EXPECT_EQ(std::string(TrayTip()), "Lumbreval");
}
