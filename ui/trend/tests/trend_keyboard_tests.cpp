// The trend window by keyboard alone: Tab reaches the three lists, both
// image buttons and the plot, each label's access key its list, the arrow
// keys on the plot show each match's tip as the mouse does, and Esc closes it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <commctrl.h>

#include "res/resource.h"
#include "tests/support/keyboard.h"
#include "ui/trend/tests/trend_fixture.h"
#include "ui/trend/trend_window.h"
#include "tests/support/test_store.h"

using namespace testing_support;

namespace {

// Opens the trend window without an owner, on a database of a single won match unless the test
// writes its own rows.
class TrendKeyboardTest : public trend_fixture::TrendTest {
protected:
    HWND OpenTrend() {
        UseRows({{Ticks(2025, 1, 1), "me", 0, 2, "you", 1, 0}});
        TrendOpening opening = {nullptr, 0, 0, nullptr, -1, -1, testing_support::TestParts()};
        trend_ = OpenTrendWindow(nullptr, opening);
        if (trend_) SetForegroundWindow(trend_);
        return trend_;
    }
    void TearDown() override {
        // IsWindow rather than a null check, because the Esc test closes the window itself and
        // trend_ then still holds the old handle.
        if (IsWindow(trend_)) DestroyWindow(trend_);
        TrendTest::TearDown();
    }
    HWND trend_ = nullptr;
};

}  // namespace

// Each expected list leaves out the own list, where the walk starts. The backward walk begins at
// the plot, so it relies on the first walk having come round to the own list again.
TEST_F(TrendKeyboardTest, TabReachesEveryListAndButtonInReadingOrder) {
    ASSERT_TRUE(OpenTrend());
    SetFocus(GetDlgItem(trend_, IDL_TREND_OWN));
    const std::vector<int> forward = {IDL_TREND_OPPONENT, IDL_TREND_WIDTH, IDB_TREND_COPY, IDB_TREND_SAVE,
                                      IDC_TREND_PLOT};
    EXPECT_EQ(TabWalk(), forward);
    const std::vector<int> backward = {IDC_TREND_PLOT, IDB_TREND_SAVE, IDB_TREND_COPY, IDL_TREND_WIDTH,
                                       IDL_TREND_OPPONENT};
    EXPECT_EQ(TabWalk(kShift), backward);
}

TEST_F(TrendKeyboardTest, AccessKeysReachTheirControls) {
    ASSERT_TRUE(OpenTrend());
    // The order matters: each key is pressed with the focus left by the one before, and every
    // target differs from that control, so a key that does nothing fails its case.
    const struct {
        UINT letter;
        int focused;
    } cases[] = {{'O', IDL_TREND_OPPONENT}, {'N', IDL_TREND_WIDTH}, {'M', IDL_TREND_OWN}};
    SetFocus(GetDlgItem(trend_, IDB_TREND_SAVE));
    for (const auto& c : cases) {
        PressKey(c.letter, kAlt);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.focused) << static_cast<char>(c.letter);
    }
}

namespace {

// The text of the plot's tip while it shows; empty when it does not.
std::string ShownTip(HWND trend) {
    // A tooltip is a top-level window and not a child of the dialog, so the search goes through
    // the desktop's windows and keeps a visible one of this process. If several show, the last in
    // Z order is taken.
    HWND tip = nullptr;
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        char name[32] = "";
        GetClassNameA(w, name, sizeof name);
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == GetCurrentProcessId() && lstrcmpA(name, TOOLTIPS_CLASSA) == 0 && IsWindowVisible(w)) tip = w;
    }
    if (!tip) return "";
    char text[1024] = "";
    TOOLINFOA tool = {};
    tool.cbSize = sizeof tool;
    // The tooltip finds a tool by the pair of hwnd and uId; here uId is the plot's window handle,
    // not its control number. If nothing matches, text stays empty as initialised.
    tool.hwnd = trend;
    tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(trend, IDC_TREND_PLOT));
    tool.lpszText = text;
    SendMessageA(tip, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
    return text;
}

// The match number a tip starts with ("12戦目...").
int TipMatch(const std::string& tip) { return atoi(tip.c_str()); }

}  // namespace

TEST_F(TrendKeyboardTest, ArrowsOnThePlotShowEachMatchAsTheMouseDoes) {
    std::vector<FixtureRow> rows;
    for (int i = 0; i < 40; ++i) rows.push_back({Ticks(2025, 1, 1) + i * 10000000LL, "me", 0, i % 2 ? 2 : 0, "you", 1, i % 2 ? 0 : 2});
    UseRows(rows);
    TrendOpening opening = {nullptr, 0, 0, nullptr, -1, -1, testing_support::TestParts()};
    trend_ = OpenTrendWindow(nullptr, opening);
    ASSERT_TRUE(trend_);
    // The mouse pointer away from the plot: over it, its tip would follow the pointer.
    RECT frame;
    GetWindowRect(trend_, &frame);
    // Fifty pixels beyond the bottom right corner; pumping afterwards lets mouse messages already
    // queued be handled before the keys are tried.
    SetCursorPos(frame.right + 50, frame.bottom + 50);
    PumpMessages();
    SetForegroundWindow(trend_);
    // Starting one stop before the plot lets Tab itself bring the focus there, and that arrival
    // must show the tip of match 40.
    SetFocus(GetDlgItem(trend_, IDB_TREND_SAVE));
    PressKey(VK_TAB);
    ASSERT_EQ(GetDlgCtrlID(GetFocus()), IDC_TREND_PLOT);
    EXPECT_EQ(TipMatch(ShownTip(trend_)), 40) << "the focus shows the last match";
    // Each step goes on from the match the last one left. Left at match 1 and Right at match 40
    // stay put instead of wrapping round; Page Down moves four matches here, from 1 to 5, and Page
    // Up goes back to 1.
    const struct {
        UINT key;
        int match;
    } steps[] = {{VK_HOME, 1}, {VK_RIGHT, 2}, {VK_RIGHT, 3}, {VK_LEFT, 2}, {VK_LEFT, 1}, {VK_LEFT, 1},
                 {VK_NEXT, 5}, {VK_PRIOR, 1}, {VK_END, 40}, {VK_RIGHT, 40}};
    for (const auto& step : steps) {
        PressKey(step.key);
        EXPECT_EQ(TipMatch(ShownTip(trend_)), step.match) << step.key;
    }
    PressKey(VK_TAB);
    EXPECT_EQ(ShownTip(trend_), "") << "leaving the plot hides the tip";
}

TEST_F(TrendKeyboardTest, EscClosesTheWindow) {
    ASSERT_TRUE(OpenTrend());
    // Esc is pressed from inside a list, a control that takes keys of its own, and the window must
    // be destroyed, not just hidden.
    SetFocus(GetDlgItem(trend_, IDL_TREND_WIDTH));
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(IsWindow(trend_));
}
