// The Q-IB window, its matchup detail windows and the opponent-profile table
// by keyboard alone: Enter opens a row's detail, Esc closes as the close box
// does, and a detail row's corrections and undo come from its menu (Enter,
// Shift+F10 or the menu key).
#include <gtest/gtest.h>

#include "tests/support/keyboard.h"
#include "tests/support/list_view.h"
#include "ui/qib/opponent_profile_dlg.h"
#include "ui/qib/tests/qib_fixture.h"
#include "tests/support/test_store.h"

using namespace testing_support;
using qib_fixture::DayTicks;
using qib_fixture::Row;

namespace {

// Zero-based, after the name (0) and the matches (1), so the fixture's row 5 reads 3, 2, 1 in
// columns 1 to 3.
const int kWinsColumn = 2, kLossesColumn = 3;

// アリス (3) against 妖夢 (5): 2 won, 1 lost.
std::vector<Row> KeyboardFixture() {
    // In each row the side with 2 took the match: 2-0 and 2-1 are アリス's wins, 0-2 is her loss.
    return {{DayTicks(1, 8, 0, 0), 3, 2, 5, 0, "x"},
            {DayTicks(1, 8, 0, 1), 3, 2, 5, 1, "x"},
            {DayTicks(1, 8, 0, 2), 3, 0, 5, 2, "x"}};
}

class QibKeyboardTest : public qib_fixture::QibTest {
protected:
    // Sets the selection mark along with the focus and selection, because a double-click in the
    // Q-IB list goes by the mark and not by the item in the notification.
    void FocusRow(HWND list, int row) {
        SetFocus(list);
        LVITEMA state = {};
        state.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
        state.state = LVIS_FOCUSED | LVIS_SELECTED;
        SendMessageA(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
        SendMessageA(list, LVM_SETSELECTIONMARK, 0, row);
    }
    // Returns null when the window did not open, for the caller to assert on. It is brought to the
    // foreground because real key input goes to the foreground window.
    HWND ShownQib() {
        if (!OpenQib()) return nullptr;
        ShowWindow(qib_, SW_SHOW);
        SetForegroundWindow(qib_);
        return qib_;
    }
    // The detail window of the own character on that Q-IB row, opened by Enter.
    HWND EnterOnRow(int row) {
        // Noted before the keys are pressed, so that a detail window already open is not taken for
        // the new one.
        std::vector<HWND> before = OwnedWindows(qib_, false);
        // Starts at the top and walks down with the arrow key as a user would: row 3 takes three
        // presses, and row 16 passes over the blank row 15.
        FocusRow(qibList(), 0);
        for (int i = 0; i < row; ++i) PressKey(VK_DOWN);
        PressKey(VK_RETURN);
        return NewOwnedWindow(qib_, before, true);
    }
};

}  // namespace

TEST_F(QibKeyboardTest, EnterOnACharacterRowOpensItsDetailAsADoubleClickDoes) {
    UseDatabase(KeyboardFixture());
    ASSERT_TRUE(ShownQib());
    const struct {
        int row;
        // Rows 0 to 14 are characters; 15 is blank and 16 holds the totals.
        const char* caption;  // null: nothing opens
    } cases[] = {{0, "詳細 - 1P(霊夢) "}, {3, "詳細 - 1P(アリス) "}, {14, "詳細 - 1P(天子) "}, {15, nullptr}, {16, nullptr}};
    for (const auto& c : cases) {
        HWND detail = EnterOnRow(c.row);
        if (!c.caption) {
            EXPECT_EQ(detail, nullptr) << c.row;
            continue;
        }
        ASSERT_TRUE(detail) << c.row;
        EXPECT_EQ(WindowText(detail), c.caption);
        // Leaves the Q-IB window alone again before the next row is tried.
        DestroyWindow(detail);
    }
}

TEST_F(QibKeyboardTest, EscClosesEachWindowAsItsCloseBoxDoes) {
    UseDatabase(KeyboardFixture());
    ASSERT_TRUE(ShownQib());
    HWND detail = EnterOnRow(3);
    ASSERT_TRUE(detail);
    HWND table = OpenOpponentProfileTable(qib_, TestParts());
    ASSERT_TRUE(table);
    // The Q-IB window comes last because it owns the other two and should still be showing while
    // they are closed.
    const struct {
        const char* name;
        HWND window;
        bool kept;  // hidden and kept, as the Q-IB window is; otherwise destroyed
    } cases[] = {{"detail", detail, false}, {"opponent table", table, false}, {"Q-IB", qib_, true}};
    for (const auto& c : cases) {
        // The three windows use the same control id for their list, so one lookup serves them all.
        SetFocus(GetDlgItem(c.window, IDC_QIB_LIST));
        PressKey(VK_ESCAPE);
        EXPECT_EQ(IsWindow(c.window) != FALSE, c.kept) << c.name;
        if (c.kept) {
            EXPECT_FALSE(IsWindowVisible(c.window)) << c.name;
        }
    }
}

// Each case starts from 2 wins and 1 loss and compares both counts, so a choice that changed the
// wrong column would fail too.
TEST_F(QibKeyboardTest, ADetailRowMenuCorrectsAndUndoesAsTheDoubleClicksDo) {
    UseDatabase(KeyboardFixture());
    ASSERT_TRUE(ShownQib());
    HWND detail = EnterOnRow(3);
    ASSERT_TRUE(detail);
    HWND list = GetDlgItem(detail, IDC_QIB_LIST);
    const struct {
        const char* name;
        UINT key;
        unsigned modifiers;
        // W, U, R opens three menus in turn and takes the wins from 2 to 3, back to 2 and to 3
        // again.
        std::vector<UINT> choices;  // one menu per key
        const char* wins;
        const char* losses;
    } cases[] = {
        {"enter, add a win", VK_RETURN, kNoModifier, {'W'}, "3", "1"},
        {"menu key, take a win", VK_APPS, kNoModifier, {'E'}, "1", "1"},
        {"shift+f10, add a loss", VK_F10, kShift, {'L'}, "2", "2"},
        {"take a loss", VK_APPS, kNoModifier, {'K'}, "2", "0"},
        {"add a win, undo", VK_APPS, kNoModifier, {'W', 'U'}, "2", "1"},
        {"add a win, undo, redo", VK_APPS, kNoModifier, {'W', 'U', 'R'}, "3", "1"},
        {"esc", VK_RETURN, kNoModifier, {VK_ESCAPE}, "2", "1"},
    };
    for (const auto& c : cases) {
        FocusRow(list, 5);  // 妖夢
        for (UINT choice : c.choices) PressKeyThen(c.key, c.modifiers, {choice});
        EXPECT_EQ(CellText(list, 5, kWinsColumn), c.wins) << c.name;
        EXPECT_EQ(CellText(list, 5, kLossesColumn), c.losses) << c.name;
        // Matters most for the Esc case, where the key must close the menu and not the detail
        // window.
        EXPECT_TRUE(IsWindow(detail)) << c.name;
        while (CanUndo()) SysCommand(detail, IDM_DETAIL_UNDO);
        // The loop has put the row back to 2 and 1, but what it undid could still be redone;
        // clearing the journal keeps that out of the next case.
        ClearJournal();
    }
}

namespace {

std::vector<std::string> Rows(HWND list) {
    std::vector<std::string> rows;
    for (int r = 0; r < RowCount(list); ++r) rows.push_back(RowText(list, r, 3));
    return rows;
}

// Sends the parent the notification a header click causes, so neither the cursor nor the focus
// matters.
void ClickHeader(HWND list, int column) {
    NMLISTVIEW click = {};
    click.hdr.hwndFrom = list;
    click.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list));
    click.hdr.code = LVN_COLUMNCLICK;
    click.iItem = -1;
    click.iSubItem = column;
    SendMessageA(GetParent(list), WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
}

}  // namespace

// Sorting is a header click; the keyboard's way is the list's menu (the menu
// key or Shift+F10), one item per column, which must sort exactly as the
// click on that column does.
TEST_F(QibKeyboardTest, TheOpponentTableSortsByKeyboardAsByAHeaderClick) {
    std::vector<Row> rows;
    const char* names[] = {"bob", "alice", "carol", "dave"};
    for (int i = 0; i < 4; ++i) {
        // bob has 1 match, alice 2, carol 3 and dave 4, with odd m a win: 0, 1, 1 and 2 wins, so
        // sorting by wins also has to order a tie. Minute i and second m keep the timestamps
        // distinct.
        for (int m = 0; m <= i; ++m) rows.push_back({DayTicks(1, 8, i, m), 0, m % 2 ? 2 : 0, 1, m % 2 ? 0 : 2, names[i]});
    }
    UseDatabase(rows);
    ASSERT_TRUE(ShownQib());
    for (int column = 0; column < 3; ++column) {
        // A fresh pair for each column, so no sort starts from the order an earlier one left.
        HWND byClick = OpenOpponentProfileTable(qib_, TestParts());
        HWND byKey = OpenOpponentProfileTable(qib_, TestParts());
        ASSERT_TRUE(byClick && byKey);
        HWND clickList = GetDlgItem(byClick, IDC_QIB_LIST), keyList = GetDlgItem(byKey, IDC_QIB_LIST);
        std::vector<std::string> before = Rows(keyList);
        ClickHeader(clickList, column);
        SetForegroundWindow(byKey);
        SetFocus(keyList);
        // The keys 1, 2 and 3 choose columns 0, 1 and 2.
        PressKeyThen(VK_APPS, kNoModifier, {static_cast<UINT>('1' + column)});
        EXPECT_EQ(Rows(keyList), Rows(clickList)) << "column " << column;
        // Equal lists alone would also pass if neither way sorted. The table opens with most
        // matches first (dave, carol, alice, bob), which is not name order in either direction;
        // another column's sort might leave that order as it was.
        if (column == 0) EXPECT_NE(Rows(keyList), before) << "sorting by name changes the order";
        DestroyWindow(byClick);
        DestroyWindow(byKey);
    }
}
