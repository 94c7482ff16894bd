// The Q-IB window's commands served by the record browsers: the custom
// period chosen in the real dialog as a user does (and the detail windows
// opened under it), and the history filter the history command asks for.
#include <gtest/gtest.h>

#include "res/resource.h"
#include "store/record_filter.h"
#include "ui/browsers/tests/dialog_driver.h"
#include "ui/qib/tests/list_probe.h"
#include "ui/qib/tests/qib_fixture.h"

using namespace list_probe;
using browsers_testing::Ticks;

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
    // Chooses カスタム対戦 and lets the steps answer the dialog; true when it appeared.
    bool ChooseCustom(const std::function<void(HWND)>& answer) {
        bool asked = false;
        {
            browsers_testing::ModalDriver driver(qib_, [&] {
                HWND dialog = browsers_testing::WaitForOwnedDialog(qib_);
                if (!dialog) return false;
                asked = true;
                answer(dialog);
                return browsers_testing::WaitUntilClosed(dialog);
            });
            SysCommand(qib_, IDM_QIB_PERIOD_CUSTOM);
        }
        return asked;
    }
};

void NameAndDays(HWND dialog) {
    browsers_testing::Click(dialog, IDX_OPPONENT_NAME);
    browsers_testing::Type(dialog, IDE_OPPONENT_NAME, "x");
    browsers_testing::Click(dialog, IDX_FIRST_DAY);
    browsers_testing::SetDate(dialog, IDC_FIRST_DAY, 2009, 5, 1);
    browsers_testing::Click(dialog, IDX_LAST_DAY);
    browsers_testing::SetDate(dialog, IDC_LAST_DAY, 2009, 5, 3);
    browsers_testing::PostOk(dialog);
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
    std::vector<HWND> owned = qib_fixture::OwnedWindows(qib_);
    ASSERT_EQ(owned.size(), 1u);
    EXPECT_EQ(qib_fixture::WindowText(owned[0]), "詳細 - 1P(アリス) 2P[x] 2009/05/01から2009/05/03まで");
    EXPECT_EQ(RowText(GetDlgItem(owned[0], IDC_QIB_LIST), 5, 6), "妖夢|2|1|1|50%|(50%)");

    // Asked again although custom is current; cancelling changes nothing.
    EXPECT_TRUE(ChooseCustom([](HWND dialog) { browsers_testing::PostCancel(dialog); }));
    EXPECT_EQ(MenuState(menu, IDM_QIB_PERIOD_CUSTOM), static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(RowText(qibList(), 3, 6), "アリス|2|1|1|50%|(50%)");
    // Back to all.
    SysCommand(qib_, IDM_QIB_PERIOD_ALL);
    EXPECT_EQ(MenuState(menu, IDM_QIB_PERIOD_CUSTOM), 0u);
    EXPECT_EQ(RowText(qibList(), 3, 6), "アリス|4|2|2|50%|(50%)");
}

TEST_F(QibBrowserCommandsTest, HistoryCommandAsksForTheHistoryFilterOwnedByTheWindow) {
    std::string caption;
    {
        browsers_testing::ModalDriver driver(qib_, [&] {
            HWND dialog = browsers_testing::WaitForOwnedDialog(qib_);
            if (!dialog) return false;
            caption = qib_fixture::WindowText(dialog);
            browsers_testing::PostCancel(dialog);
            return browsers_testing::WaitUntilClosed(dialog);
        });
        SysCommand(qib_, IDM_QIB_HISTORY);
    }
    EXPECT_EQ(caption, "対戦履歴フィルタの設定");
    // Cancelled: no history window stays.
    EXPECT_TRUE(browsers_testing::OwnedWindows(qib_, true).empty());
}
