// The Q-IB window's commands served by the record browsers: the custom
// period chosen in the real dialog as a user does (and the detail windows
// opened under it), and the history command with its filter dialog.
#include <gtest/gtest.h>

#include "res/resource.h"
#include "store/record_filter.h"
#include "tests/support/dialog_input.h"
#include "tests/support/fixture_database.h"
#include "tests/support/list_view.h"
#include "tests/support/modal_dialog.h"
#include "ui/qib/tests/qib_fixture.h"

using namespace testing_support;

namespace {

class QibBrowserCommandsTest : public qib_fixture::QibTest {
protected:
    void SetUp() override {
        QibTest::SetUp();
        // アリス (3) against 妖夢 (5) as "x": a loss at the first millisecond of
        // 2009-05-01, a win on 05-02, a win on 05-04; as "y" a loss on 05-02.
        UseDatabase({{Ticks(2009, 5, 1), 3, 0, 5, 2, "x"},
                     {Ticks(2009, 5, 2, 12), 3, 2, 5, 0, "x"},
                     {Ticks(2009, 5, 4, 12), 3, 2, 5, 0, "x"},
                     {Ticks(2009, 5, 2, 13), 3, 0, 5, 2, "y"}});
        ASSERT_TRUE(OpenQib());
    }
    // Chooses カスタム対戦 and lets the steps answer the dialog; true when it
    // appeared. Windows already open (a detail window, a modeless dialog the
    // Q-IB window owns as well) are never taken for it.
    bool ChooseCustom(const std::function<void(HWND)>& answer) {
        bool asked = false;
        ModalDriver driver(qib_);
        driver.Run([&] { SysCommand(qib_, IDM_QIB_PERIOD_CUSTOM); },
                   [&] {
                       HWND dialog = driver.WaitForDialog();
                       if (!dialog) return false;
                       asked = true;
                       answer(dialog);
                       return WaitUntilClosed(dialog);
                   });
        return asked;
    }
};

void NameAndDays(HWND dialog) {
    Click(dialog, IDX_OPPONENT_NAME);
    Type(dialog, IDE_OPPONENT_NAME, "x");
    Click(dialog, IDX_FIRST_DAY);
    SetDate(dialog, IDC_FIRST_DAY, 2009, 5, 1);
    Click(dialog, IDX_LAST_DAY);
    SetDate(dialog, IDC_LAST_DAY, 2009, 5, 3);
    PostOk(dialog);
}

}  // namespace

TEST_F(QibBrowserCommandsTest, ConfirmedPeriodSelectsCustomAndReachesNewDetailWindows) {
    EXPECT_EQ(RowText(qibList(), 3, 6), "アリス|4|2|2|50%|(50%)");
    ASSERT_TRUE(ChooseCustom(NameAndDays));
    HMENU menu = GetSystemMenu(qib_, FALSE);
    EXPECT_EQ(MenuState(menu, IDM_QIB_PERIOD_CUSTOM), static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(MenuState(menu, IDM_QIB_PERIOD_ALL), 0u);
    EXPECT_EQ(RowText(qibList(), 3, 6), "アリス|2|1|1|50%|(50%)");
    EXPECT_EQ(RowText(qibList(), 16, 5), "総合|2|1|1|50%");
    // The summary rows ignore the period.
    EXPECT_EQ(RowText(qibList(), 17, 5), "過去30戦|4|2|2|50%");

    SendMessageA(qibList(), LVM_SETSELECTIONMARK, 0, 3);
    NMHDR click = {qibList(), IDC_QIB_LIST, static_cast<UINT>(NM_DBLCLK)};
    SendMessageA(qib_, WM_NOTIFY, IDC_QIB_LIST, reinterpret_cast<LPARAM>(&click));
    std::vector<HWND> owned = OwnedWindows(qib_, false);
    ASSERT_EQ(owned.size(), 1u);
    EXPECT_EQ(qib_fixture::WindowText(owned[0]), "詳細 - 1P(アリス) 2P[x] 2009/05/01から2009/05/03まで");
    EXPECT_EQ(RowText(GetDlgItem(owned[0], IDC_QIB_LIST), 5, 6), "妖夢|2|1|1|50%|(50%)");

    // Asked again although custom is current; cancelling changes nothing.
    std::string asked;
    EXPECT_TRUE(ChooseCustom([&](HWND dialog) {
        asked = WindowText(dialog);
        PostCancel(dialog);
    }));
    EXPECT_EQ(asked, "カスタム戦績");
    EXPECT_TRUE(IsWindowVisible(owned[0])) << "the detail window stays";
    EXPECT_EQ(MenuState(menu, IDM_QIB_PERIOD_CUSTOM), static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(RowText(qibList(), 3, 6), "アリス|2|1|1|50%|(50%)");
    // Back to all.
    SysCommand(qib_, IDM_QIB_PERIOD_ALL);
    EXPECT_EQ(MenuState(menu, IDM_QIB_PERIOD_CUSTOM), 0u);
    EXPECT_EQ(RowText(qibList(), 3, 6), "アリス|4|2|2|50%|(50%)");
}

TEST_F(QibBrowserCommandsTest, HistoryCommandAsksForTheHistoryFilterOwnedByTheWindow) {
    std::string caption;
    ModalDriver driver(qib_);
    driver.Run([&] { SysCommand(qib_, IDM_QIB_HISTORY); },
               [&] {
                   HWND dialog = driver.WaitForDialog();
                   if (!dialog) return false;
                   caption = qib_fixture::WindowText(dialog);
                   PostCancel(dialog);
                   return WaitUntilClosed(dialog);
               });
    EXPECT_EQ(caption, "対戦履歴フィルタの設定");
    // Cancelled: no history window stays.
    EXPECT_TRUE(OwnedWindows(qib_, true).empty());
}

namespace {

class QibHistoryCommandTest : public qib_fixture::QibTest {};

}  // namespace

TEST_F(QibHistoryCommandTest, ConfirmedFilterOpensAHistoryWindowOwnedByTheQibWindow) {
    UseDatabase({{Ticks(2009, 5, 3, 12), 0, 2, 1, 0, "x"}, {Ticks(2009, 5, 3, 13), 3, 0, 4, 2, "y"}});
    ASSERT_TRUE(OpenQib());
    bool asked = false;
    ModalDriver driver(qib_);
    driver.Run([&] { SysCommand(qib_, IDM_QIB_HISTORY); },
               [&] {
                   HWND dialog = driver.WaitForDialog();
                   if (!dialog) return false;
                   asked = true;
                   Click(dialog, IDX_OPPONENT_NAME);
                   Type(dialog, IDE_OPPONENT_NAME, "y");
                   PostOk(dialog);
                   return WaitUntilClosed(dialog);
               });
    ASSERT_TRUE(asked);
    std::vector<HWND> windows = OwnedWindows(qib_, true);
    ASSERT_EQ(1u, windows.size());
    HWND list = GetDlgItem(windows[0], IDC_HISTORY_LIST);
    ASSERT_EQ(1, RowCount(list));
    EXPECT_EQ("2009/05/03 13:00:00|me|アリス|0|y|パチュリー|2", RowText(list, 0, 7));
}
