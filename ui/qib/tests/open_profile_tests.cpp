// プロファイルを読み込む in the Q-IB window, answered in the real file dialog.
#include <gtest/gtest.h>

#include <windows.h>

#include "tests/support/dialog_input.h"
#include "tests/support/list_view.h"
#include "tests/support/modal_dialog.h"
#include "ui/qib/tests/qib_fixture.h"

using namespace testing_support;
using qib_fixture::DayTicks;

namespace {

class OpenProfileTest : public qib_fixture::QibTest {
protected:
    // Chooses the command and answers the file dialog with the path, or
    // cancels it; true when the file dialog was shown.
    bool OpenProfile(const std::string* path) {
        bool asked = false;
        ModalDriver driver(qib_);
        driver.Run([&] { SysCommand(qib_, IDM_QIB_OPEN_PROFILE); },
                   [&] {
                       HWND files = driver.WaitForDialog();
                       if (!files) return false;
                       asked = true;
                       AnswerFileDialog(files, path ? *path : std::string());
                       return WaitUntilClosed(files);
                   });
        return asked;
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

    EXPECT_TRUE(OpenProfile(nullptr));
    EXPECT_EQ(GetDatabasePath(), first);
    EXPECT_TRUE(CanUndo());

    EXPECT_TRUE(OpenProfile(&second));
    EXPECT_EQ(GetDatabasePath(), second);
    EXPECT_EQ(qib_fixture::WindowText(qib_), "Lumbreval Rev.1008 Test 勝手に改造Ver - second");
    EXPECT_EQ(RowText(qibList(), 6, 6), "レミリア|1|0|1|0%|(0%)");
    EXPECT_EQ(RowText(qibList(), 1, 6), "魔理沙|0|0|0|0%|(0%)");
    EXPECT_FALSE(CanUndo());
}
