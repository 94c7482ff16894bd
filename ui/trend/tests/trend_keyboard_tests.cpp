// The trend window by keyboard alone: Tab reaches the three lists and both
// image buttons, each label's access key its list, and Esc closes it.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "res/resource.h"
#include "tests/support/keyboard.h"
#include "ui/trend/tests/trend_fixture.h"
#include "ui/trend/trend_window.h"

using namespace testing_support;

namespace {

class TrendKeyboardTest : public trend_fixture::TrendTest {
protected:
    HWND OpenTrend() {
        UseRows({{Ticks(2025, 1, 1), "me", 0, 2, "you", 1, 0}});
        TrendOpening opening = {nullptr, 0, 0, nullptr, -1, -1};
        trend_ = OpenTrendWindow(nullptr, opening);
        if (trend_) SetForegroundWindow(trend_);
        return trend_;
    }
    void TearDown() override {
        if (IsWindow(trend_)) DestroyWindow(trend_);
        TrendTest::TearDown();
    }
    HWND trend_ = nullptr;
};

}  // namespace

TEST_F(TrendKeyboardTest, TabReachesEveryListAndButtonInReadingOrder) {
    ASSERT_TRUE(OpenTrend());
    SetFocus(GetDlgItem(trend_, IDL_TREND_OWN));
    const std::vector<int> forward = {IDL_TREND_OPPONENT, IDL_TREND_WIDTH, IDB_TREND_COPY, IDB_TREND_SAVE};
    EXPECT_EQ(TabWalk(), forward);
    const std::vector<int> backward = {IDB_TREND_SAVE, IDB_TREND_COPY, IDL_TREND_WIDTH, IDL_TREND_OPPONENT};
    EXPECT_EQ(TabWalk(kShift), backward);
}

TEST_F(TrendKeyboardTest, AccessKeysReachTheirControls) {
    ASSERT_TRUE(OpenTrend());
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

TEST_F(TrendKeyboardTest, EscClosesTheWindow) {
    ASSERT_TRUE(OpenTrend());
    SetFocus(GetDlgItem(trend_, IDL_TREND_WIDTH));
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(IsWindow(trend_));
}
