// The standard and Q-SR windows by keyboard alone: Tab through every cell,
// the character tabs by arrows and Ctrl+Tab, Esc, and the corrections and
// undo through a cell's context menu.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <vector>

#include "res/resource.h"
#include "tests/support/keyboard.h"
#include "ui/standard/standard_window.h"
#include "ui/standard/tests/standard_fixture.h"

using namespace testing_support;

namespace {

const int kReimu = 0, kSakuya = 2;

// Every count cell in reading order of the template, the read-only total pair last.
std::vector<int> CellOrder() {
    std::vector<int> order;
    for (int id = IDC_FIRST_CELL; id < IDC_FIRST_CELL + 30; ++id) order.push_back(id);
    order.push_back(IDC_TOTAL_WON);
    order.push_back(IDC_TOTAL_LOST);
    return order;
}

class StandardKeyboardTest : public StandardWindowTest, public ::testing::WithParamInterface<int> {
protected:
    HWND OpenShown(int templateId) {
        HWND dialog = Open(templateId);
        if (!dialog) return nullptr;
        ShowWindow(dialog, SW_SHOW);
        SetForegroundWindow(dialog);
        SetFocus(Tabs());
        return dialog;
    }
    HWND Tabs() const { return GetDlgItem(dialog_, IDC_TABS); }
    int Selected() const { return TabCtrl_GetCurSel(Tabs()); }
};

}  // namespace

TEST_P(StandardKeyboardTest, TabVisitsTheTabsAndEveryCellInOrderBothWays) {
    ASSERT_TRUE(OpenShown(GetParam()));
    std::vector<int> forward = CellOrder();
    EXPECT_EQ(TabWalk(), forward);
    ASSERT_EQ(GetFocus(), Tabs());
    std::vector<int> backward(forward.rbegin(), forward.rend());
    EXPECT_EQ(TabWalk(kShift), backward);
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, StandardKeyboardTest, ::testing::Values(101, 102));

struct TabKeyCase {
    const char* name;
    int start;  // selected tab before the keys
    bool fromCell;  // the focus on cell 2000 instead of the tabs
    std::vector<std::pair<UINT, unsigned>> keys;
    int selected;  // afterwards
};

class TabKeyTest : public StandardKeyboardTest {};

TEST_F(TabKeyTest, ArrowsAndCtrlTabSelectTheCharacterTab) {
    const TabKeyCase cases[] = {
        {"right", 0, false, {{VK_RIGHT, kNoModifier}}, 1},
        {"right twice", 0, false, {{VK_RIGHT, kNoModifier}, {VK_RIGHT, kNoModifier}}, 2},
        {"left at the first stays", 0, false, {{VK_LEFT, kNoModifier}}, 0},
        {"left", 5, false, {{VK_LEFT, kNoModifier}}, 4},
        {"down a line", 2, false, {{VK_DOWN, kNoModifier}}, 10},
        {"up a line", 10, false, {{VK_UP, kNoModifier}}, 2},
        {"down at the last line stays", 12, false, {{VK_DOWN, kNoModifier}}, 12},
        {"end", 3, false, {{VK_END, kNoModifier}}, 15},
        {"home", 9, false, {{VK_HOME, kNoModifier}}, 0},
        {"ctrl+tab", 0, false, {{VK_TAB, kControl}}, 1},
        {"ctrl+tab from a cell", 4, true, {{VK_TAB, kControl}}, 5},
        {"ctrl+tab round the end", 15, true, {{VK_TAB, kControl}}, 0},
        {"ctrl+shift+tab round the start", 0, true, {{VK_TAB, kControl | kShift}}, 15},
    };
    ASSERT_TRUE(OpenShown(101));
    for (const TabKeyCase& c : cases) {
        ClickTab(c.start);
        HWND focus = c.fromCell ? GetDlgItem(dialog_, IDC_FIRST_CELL) : Tabs();
        SetFocus(focus);
        for (const auto& key : c.keys) PressKey(key.first, key.second);
        EXPECT_EQ(Selected(), c.selected) << c.name;
        // The window shows the selected tab: the default arrangement holds value n at tab n.
        ASSERT_NE(StandardWindowOf(dialog_), nullptr) << c.name;
        EXPECT_EQ(StandardWindowOf(dialog_)->tabValue, c.selected) << c.name;
        EXPECT_EQ(GetFocus(), focus) << c.name;
    }
}

TEST_F(TabKeyTest, AClickOnATabGivesItTheFocus) {
    ASSERT_TRUE(OpenShown(101));
    SetFocus(GetDlgItem(dialog_, IDC_FIRST_CELL + 7));
    ClickTab(3);
    EXPECT_EQ(GetFocus(), Tabs());
    EXPECT_EQ(Selected(), 3);
}

// The dialog manager posts an IDCANCEL after every close: a window shown
// again before it arrives (the tray's command) must stay shown.
TEST_F(TabKeyTest, ClosedAndShownAgainAtOnceStaysShown) {
    ASSERT_TRUE(OpenShown(101));
    SysCommand(SC_CLOSE);
    EXPECT_FALSE(IsWindowVisible(dialog_));
    // The IDCANCEL the close posts on Windows (Wine sends none) still in the queue.
    PostMessageA(dialog_, WM_COMMAND, IDCANCEL, 0);
    ShowWindow(dialog_, SW_SHOW);
    PumpMessages();
    EXPECT_TRUE(IsWindowVisible(dialog_));
}

TEST_F(TabKeyTest, EscHidesTheWindowAndKeepsIt) {
    ASSERT_TRUE(OpenShown(101));
    SetFocus(GetDlgItem(dialog_, IDC_FIRST_CELL + 3));
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(IsWindow(dialog_));
    EXPECT_FALSE(IsWindowVisible(dialog_));
}

struct CellMenuCase {
    const char* name;
    UINT menuKey;
    unsigned modifiers;
    std::vector<UINT> choices;  // keys in the menu, one menu per letter
    int lostCell;  // 0: the won cell of 咲夜 (2 won), 1: its lost cell (1 lost)
    const char* count;  // the cell afterwards
    int added;  // correction rows added to the table
};

TEST_F(TabKeyTest, TheCellMenuCorrectsAndUndoesAsTheDoubleClicksDo) {
    const CellMenuCase cases[] = {
        {"menu key, add a win", VK_APPS, kNoModifier, {'A'}, 0, "3", 1},
        {"shift+f10, add a loss", VK_F10, kShift, {'A'}, 1, "2", 1},
        {"take a win", VK_APPS, kNoModifier, {'S'}, 0, "1", 1},
        {"take a loss", VK_APPS, kNoModifier, {'S'}, 1, "0", 1},
        {"add, then undo", VK_APPS, kNoModifier, {'A', 'U'}, 0, "2", 0},
        {"add, undo, redo", VK_APPS, kNoModifier, {'A', 'U', 'R'}, 0, "3", 1},
        {"esc leaves the cell", VK_APPS, kNoModifier, {VK_ESCAPE}, 0, "2", 0},
    };
    AddMatches(kReimu, kSakuya, 2, 1);
    ASSERT_TRUE(OpenShown(101));
    ClickTab(1);  // 霊夢 in the default arrangement
    int slot = SlotOf(kSakuya);
    for (const CellMenuCase& c : cases) {
        int before = RowCount();
        int id = IDC_FIRST_CELL + 2 * slot + c.lostCell;
        SetFocus(GetDlgItem(dialog_, id));
        for (UINT choice : c.choices) PressKeyThen(c.menuKey, c.modifiers, {choice});
        EXPECT_EQ(Text(id), c.count) << c.name;
        EXPECT_EQ(RowCount() - before, c.added) << c.name;
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog_, id)) << c.name;
        // Back to 2 won and 1 lost for the next case, by the window's own undo.
        while (RowCount() > before) SysCommand(IDM_UNDO);
    }
}

TEST_F(TabKeyTest, TheCellMenuCorrectsNothingOnTheAllTab) {
    AddMatches(kReimu, kSakuya, 2, 1);
    ASSERT_TRUE(OpenShown(101));
    int before = RowCount();
    SetFocus(GetDlgItem(dialog_, IDC_FIRST_CELL));
    PressKeyThen(VK_APPS, kNoModifier, {'A', VK_ESCAPE});
    EXPECT_EQ(RowCount(), before);
}
