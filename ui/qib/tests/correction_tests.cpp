// Count corrections by double-clicking the win and loss cells of a detail
// window: what is stored, what both windows show, and undo and redo. The
// window reads the cursor position, so these tests move the real cursor.
#include <gtest/gtest.h>

#include "store/local_time.h"
#include "store/record_journal.h"
#include "tests/support/list_view.h"
#include "ui/qib/detail_dlg.h"
#include "ui/qib/tests/qib_fixture.h"
#include "tests/support/test_store.h"

using namespace testing_support;
using qib_fixture::DayTicks;
using qib_fixture::Row;
using qib_fixture::RightClickCaption;
using testing_support::WaitFor;

namespace {

class CorrectionTest : public qib_fixture::QibTest {
protected:
    // アリス (3): 2 wins and 1 loss against 妖夢 (5), nothing against 紫 (8).
    void SetUp() override {
        QibTest::SetUp();
        path_ = UseDatabase({{DayTicks(1, 8, 0, 0), 3, 2, 5, 0, "x"},
                             {DayTicks(1, 8, 0, 1), 3, 2, 5, 1, "x"},
                             {DayTicks(1, 8, 0, 2), 3, 0, 5, 2, "x"}});
        ASSERT_TRUE(OpenQib());
        ShowWindow(qib_, SW_SHOW);
    }
    HWND OpenDetail(int own) {
        SendMessageA(qibList(), LVM_SETSELECTIONMARK, 0, own);
        NMHDR click = {qibList(), IDC_QIB_LIST, static_cast<UINT>(NM_DBLCLK)};
        SendMessageA(qib_, WM_NOTIFY, IDC_QIB_LIST, reinterpret_cast<LPARAM>(&click));
        std::vector<HWND> owned = testing_support::OwnedWindows(qib_, false);
        return owned.empty() ? nullptr : owned.back();
    }
    // Puts the cursor on the cell and double-clicks it with the button.
    void DoubleClick(HWND detail, int row, int column, bool right) {
        // A correction is keyed by the millisecond it is made in.
        int64_t stamp = CurrentLocalTicks();
        WaitFor([&] { return CurrentLocalTicks() != stamp; }, 1000);
        HWND list = GetDlgItem(detail, IDC_QIB_LIST);
        RECT cell = {};
        cell.top = column;
        cell.left = LVIR_BOUNDS;
        SendMessageA(list, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&cell));
        POINT centre = {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
        if (column == 0) centre.x = cell.left + 10;  // the bounds of sub-item 0 span the whole row
        POINT screen = centre;
        ClientToScreen(list, &screen);
        SetCursorPos(screen.x, screen.y);
        WaitFor([&] {
            POINT now;
            GetCursorPos(&now);
            return now.x == screen.x && now.y == screen.y;
        }, 2000);
        SendMessageA(list, right ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK, right ? MK_RBUTTON : MK_LBUTTON,
                     MAKELPARAM(centre.x, centre.y));
        // The correction reaches the windows as the shell hands it on.
        ShellStandIn::Deliver();
    }
    long long Count(const char* where) {
        std::string sql = std::string("SELECT count(*) FROM trackrecord WHERE ") + where;
        return testing_support::ScalarElsewhere(path_, sql);
    }
    // Lets the Q-IB window take the WMU_REFRESH a detail window posted.
    bool QibRowBecomes(int row, const std::string& text) {
        return WaitFor([&] { return RowText(qibList(), row, 6) == text; }, 3000);
    }
    std::string path_;
};

}  // namespace

TEST_F(CorrectionTest, LeftDoubleClickOnWinsAddsOneWinThatUndoAndRedoMove) {
    HWND detail = OpenDetail(3);
    ASSERT_TRUE(detail);
    HWND list = GetDlgItem(detail, IDC_QIB_LIST);
    ASSERT_EQ(RowText(list, 5, 6), "妖夢|3|2|1|67%|(67%)");
    DoubleClick(detail, 5, 2, false);
    EXPECT_EQ(RowText(list, 5, 6), "妖夢|4|3|1|75%|(75%)");
    EXPECT_TRUE(QibRowBecomes(3, "アリス|4|3|1|75%|(75%)"));
    EXPECT_EQ(Count("p1name = '' AND p2name = '' AND p1id = 3 AND p2id = 5 AND p1win = 2 AND p2win = 0"), 1);
    EXPECT_EQ(Count("timestamp % 10000 <> 0"), 0);

    RightClickCaption(detail, DetailDlg);
    HMENU menu = GetSystemMenu(detail, FALSE);
    EXPECT_EQ(MenuState(menu, IDM_DETAIL_UNDO), 0u);
    EXPECT_EQ(MenuState(menu, IDM_DETAIL_REDO), static_cast<UINT>(MF_GRAYED));

    SysCommand(detail, IDM_DETAIL_UNDO);
    EXPECT_EQ(RowText(list, 5, 6), "妖夢|3|2|1|67%|(67%)");
    EXPECT_TRUE(QibRowBecomes(3, "アリス|3|2|1|67%|(67%)"));
    EXPECT_EQ(Count("p1win = 2 AND p2name = ''"), 0);
    RightClickCaption(detail, DetailDlg);
    EXPECT_EQ(MenuState(menu, IDM_DETAIL_UNDO), static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(MenuState(menu, IDM_DETAIL_REDO), 0u);

    // Redo from the Q-IB window acts on the same journal.
    SysCommand(qib_, IDM_QIB_REDO);
    EXPECT_EQ(RowText(qibList(), 3, 6), "アリス|4|3|1|75%|(75%)");
    RightClickCaption(qib_, QIBDlg);
    EXPECT_EQ(MenuState(GetSystemMenu(qib_, FALSE), IDM_QIB_UNDO), 0u);
    EXPECT_EQ(MenuState(GetSystemMenu(qib_, FALSE), IDM_QIB_REDO), static_cast<UINT>(MF_GRAYED));
    SysCommand(detail, IDM_DETAIL_REFRESH);
    EXPECT_EQ(RowText(list, 5, 6), "妖夢|4|3|1|75%|(75%)");
}

TEST_F(CorrectionTest, RightDoubleClickOnEmptyLossesIsStoredButShowsZero) {
    HWND detail = OpenDetail(3);
    ASSERT_TRUE(detail);
    HWND list = GetDlgItem(detail, IDC_QIB_LIST);
    DoubleClick(detail, 8, 3, true);
    EXPECT_EQ(Count("p1id = 3 AND p2id = 8 AND p1win = 0 AND p2win = -2"), 1);
    EXPECT_EQ(RowText(list, 8, 6), "紫|0|0|0|0%|(0%)");
    // The stored -2 takes back the next added loss.
    DoubleClick(detail, 8, 3, false);
    EXPECT_EQ(Count("p1id = 3 AND p2id = 8"), 2);
    EXPECT_EQ(RowText(list, 8, 6), "紫|0|0|0|0%|(0%)");
    DoubleClick(detail, 8, 3, false);
    EXPECT_EQ(RowText(list, 8, 6), "紫|1|0|1|0%|(0%)");
}

TEST_F(CorrectionTest, OnlyTheWinAndLossColumnsTakeCorrections) {
    HWND detail = OpenDetail(3);
    ASSERT_TRUE(detail);
    for (int column : {0, 1, 4, 5}) {
        for (bool right : {false, true}) {
            DoubleClick(detail, 5, column, right);
            EXPECT_EQ(Count("p2name = ''"), 0) << column << right;
        }
    }
    EXPECT_FALSE(CanUndo());
}

TEST_F(CorrectionTest, CorrectionOutsideTheFilterIsStoredWithoutChangingTheWindow) {
    RecordFilter* filter = static_cast<RecordFilter*>(HeapNew(sizeof(RecordFilter)));
    *filter = RecordFilter{&DefaultAllocator, nullptr, 0, 0};
    AddCondition(*filter, IdCondition(P1Id, 3));
    AddCondition(*filter, NameCondition(P2Name, "x"));
    HWND detail = OpenDetailWindow(qib_, filter, TestParts());
    ASSERT_TRUE(detail);
    HWND list = GetDlgItem(detail, IDC_QIB_LIST);
    DoubleClick(detail, 5, 2, false);
    EXPECT_EQ(Count("p2name = '' AND p1id = 3 AND p2id = 5"), 1);
    EXPECT_EQ(RowText(list, 5, 6), "妖夢|3|2|1|67%|(67%)");
    EXPECT_TRUE(QibRowBecomes(3, "アリス|4|3|1|75%|(75%)"));
}

// After a header click has moved the rows, a double-click still corrects the
// opponent of the row under the cursor, and the refresh writes each
// opponent's counts into that opponent's row.
TEST_F(CorrectionTest, SortedRowsKeepTheirOpponentForCorrectionsAndRefreshes) {
    HWND detail = OpenDetail(3);
    ASSERT_TRUE(detail);
    HWND list = GetDlgItem(detail, IDC_QIB_LIST);
    NMLISTVIEW click = {};
    click.hdr = {list, IDC_QIB_LIST, static_cast<UINT>(LVN_COLUMNCLICK)};
    click.iItem = -1;
    click.iSubItem = 1;  // matches
    SendMessageA(detail, WM_NOTIFY, IDC_QIB_LIST, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(CellText(list, 14, 0), "妖夢");  // fewest first
    SendMessageA(detail, WM_NOTIFY, IDC_QIB_LIST, reinterpret_cast<LPARAM>(&click));  // most first
    ASSERT_EQ(RowText(list, 0, 6), "妖夢|3|2|1|67%|(67%)");
    // The others have no matches and keep their id order below.
    EXPECT_EQ(CellText(list, 1, 0), "霊夢");
    EXPECT_EQ(CellText(list, 14, 0), "天子");
    DoubleClick(detail, 0, 2, false);
    EXPECT_EQ(Count("p1name = '' AND p2name = '' AND p1id = 3 AND p2id = 5 AND p1win = 2 AND p2win = 0"), 1);
    EXPECT_EQ(RowText(list, 0, 6), "妖夢|4|3|1|75%|(75%)");
    // A correction on 紫's row (now row 8) goes to 紫 (8), not to row 8's old owner.
    int row = -1;
    for (int i = 0; i < RowCount(list); ++i) {
        if (CellText(list, i, 0) == "紫") row = i;
    }
    ASSERT_GE(row, 0);
    DoubleClick(detail, row, 3, false);
    EXPECT_EQ(Count("p1name = '' AND p2name = '' AND p1id = 3 AND p2id = 8 AND p1win = 0 AND p2win = 2"), 1);
    EXPECT_EQ(RowText(list, row, 6), "紫|1|0|1|0%|(0%)");
}
