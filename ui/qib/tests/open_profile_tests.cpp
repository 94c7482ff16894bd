// プロファイルを読み込む in the Q-IB window, answered in the real file dialog.
#include <gtest/gtest.h>

#include <windows.h>
#include <dlgs.h>

#include "ui/browsers/tests/dialog_driver.h"
#include "ui/qib/tests/list_probe.h"
#include "ui/qib/tests/qib_fixture.h"

using namespace list_probe;
using qib_fixture::DayTicks;

namespace {

class OpenProfileTest : public qib_fixture::QibTest {
protected:
    // Chooses the command and answers the file dialog with the path, or cancels it.
    void OpenProfile(const std::string* path) {
        browsers_testing::ModalDriver driver(qib_, [&] {
            HWND files = browsers_testing::WaitForOwnedDialog(qib_);
            if (!files) return false;
            if (path) {
                // The file name box is edt1 or, in the newer layout, the combo cmb13.
                SetDlgItemTextA(files, edt1, path->c_str());
                SetDlgItemTextA(files, cmb13, path->c_str());
                browsers_testing::PostOk(files);
            } else {
                browsers_testing::PostCancel(files);
            }
            return browsers_testing::WaitUntilClosed(files);
        });
        SysCommand(qib_, IDM_QIB_OPEN_PROFILE);
    }
};

}  // namespace

TEST_F(OpenProfileTest, ChosenFileBecomesTheProfileAndCancelKeepsTheOld) {
    std::string first = UseDatabase({{DayTicks(0, 1, 0, 0), 1, 2, 0, 0, "a"}}, "first.db");
    std::string second = dir_.File("second.db");
    qib_fixture::WriteTrackrecord(second, {{DayTicks(0, 1, 0, 0), 6, 0, 0, 2, "a"}});
    ASSERT_TRUE(OpenQib());
    MatchRecord correction = {};
    PushCorrection(correction);

    OpenProfile(nullptr);
    EXPECT_EQ(GetDatabasePath(), first);
    EXPECT_TRUE(CanUndo());

    OpenProfile(&second);
    EXPECT_EQ(GetDatabasePath(), second);
    EXPECT_EQ(qib_fixture::WindowText(qib_), "Lumbreval Rev.1008 Test 勝手に改造Ver - second");
    EXPECT_EQ(RowText(qibList(), 6, 6), "レミリア|1|0|1|0%|(0%)");
    EXPECT_EQ(RowText(qibList(), 1, 6), "魔理沙|0|0|0|0%|(0%)");
    EXPECT_FALSE(CanUndo());
}
