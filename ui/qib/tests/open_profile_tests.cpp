// プロファイルを読み込む in the Q-IB window, answered in the real file dialog.
#include <gtest/gtest.h>

#include <windows.h>

#include <sqlite3.h>

#include "tests/support/dialog_input.h"
#include "tests/support/list_view.h"
#include "tests/support/modal_dialog.h"
#include "ui/qib/tests/qib_fixture.h"
#include "tests/support/test_store.h"

using namespace testing_support;
using qib_fixture::DayTicks;

namespace {

class OpenProfileTest : public qib_fixture::QibTest {
protected:
    // Chooses the command and answers the file dialog with the path, or
    // cancels it; true when the file dialog was shown.
    bool OpenProfile(const std::string* path) {
        // Set as soon as the dialog is found, so the result tells that it appeared, not that the
        // answer was accepted.
        bool asked = false;
        ModalDriver driver(qib_);
        // The first callable issues the command, and the second answers the dialog that the
        // command puts up. Both capture locals by reference, so they must not outlive this call.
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

// Cancel is tried first, while the first file is still the profile and a correction can be undone.
// The same two facts are then checked again after a real choice, where both must change.
TEST_F(OpenProfileTest, ChosenFileBecomesTheProfileAndCancelKeepsTheOld) {
    std::string first = UseDatabase({{DayTicks(0, 1, 0, 0), 1, 2, 0, 0, "a"}}, "first.db");
    std::string second = dir_.File("second.db");
    // Only written here, not made the profile: the store must stay on the first file until the
    // dialog is answered.
    qib_fixture::WriteTrackrecord(second, {{DayTicks(0, 1, 0, 0), 6, 0, 0, 2, "a"}});
    ASSERT_TRUE(OpenQib());
    MatchRecord correction = {};
    // An empty record is enough, since the test only asks whether there is something to undo.
    PushCorrection(correction);

    EXPECT_TRUE(OpenProfile(nullptr));
    EXPECT_EQ(GetDatabasePath(TestStore()), first);
    EXPECT_TRUE(CanUndo());

    EXPECT_TRUE(OpenProfile(&second));
    EXPECT_EQ(GetDatabasePath(TestStore()), second);
    EXPECT_EQ(qib_fixture::WindowText(qib_), "Lumbreval Rev.1008 Test 勝手に改造Ver - second");
    // Rows follow the character id, here 6. Wins are stored doubled, so the row's p2win of 2 is
    // one loss: 1 match, 0 wins, 1 loss, 0%.
    EXPECT_EQ(RowText(qibList(), 6, 6), "レミリア|1|0|1|0%|(0%)");
    // Character 1 had its one win in the first file. Zeros here show that no count was carried
    // over.
    EXPECT_EQ(RowText(qibList(), 1, 6), "魔理沙|0|0|0|0%|(0%)");
    EXPECT_FALSE(CanUndo());
}

namespace {

// A file as another program may hold it when it is chosen.
struct HeldFile {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    bool exclusiveLock;  // else: open, nobody else may write it (SQLite then opens it read-only)
    // Whether the store ends up on the chosen file, or stays on the first one.
    bool switches;
    // A part of the expected text, not the whole of it.
    const char* message;
    LPCSTR icon;
};

// The test drives the dialogs itself instead of calling OpenProfile, because a message box follows
// the file dialog within the same command.
class HeldProfileTest : public OpenProfileTest, public ::testing::WithParamInterface<HeldFile> {};

}  // namespace

TEST_P(HeldProfileTest, TheChoiceSaysWhatIsWrongWithTheFile) {
    const HeldFile& c = GetParam();
    std::string first = UseDatabase({{DayTicks(0, 1, 0, 0), 1, 2, 0, 0, "a"}}, "first.db");
    std::string held = dir_.File("held.db");
    qib_fixture::WriteTrackrecord(held, {{DayTicks(0, 1, 0, 0), 6, 0, 0, 2, "a"}});
    ASSERT_TRUE(OpenQib());
    sqlite3* other = nullptr;
    // CreateFileA reports failure with this value, not null, so it also serves as "not opened" in
    // the cleanup below.
    HANDLE reader = INVALID_HANDLE_VALUE;
    if (c.exclusiveLock) {
        ASSERT_EQ(sqlite3_open_v2(held.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // The transaction stays open on this second connection, keeping its lock on the file until
        // the ROLLBACK after the dialogs.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    } else {
        // Sharing only reading makes every later open that asks for write access fail while this
        // handle lives, though opens for reading still succeed.
        reader = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    }
    SeenMessageBox message;
    ModalDriver driver(qib_);
    driver.Run([&] { SysCommand(qib_, IDM_QIB_OPEN_PROFILE); },
               [&] {
                   HWND files = driver.WaitForDialog();
                   if (!files) return false;
                   AnswerFileDialog(files, held);
                   // The file dialog must be gone before the message box is looked for, or the two
                   // could be confused.
                   if (!WaitUntilClosed(files)) return false;
                   message = driver.TakeMessageBox();
                   return message.shown;
               });
    // The hold has to last through the whole command, and is released before the checks so that a
    // failing one cannot leave the file open.
    if (other) {
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
    if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
    EXPECT_TRUE(message.shown);
    EXPECT_NE(message.text.find(c.message), std::string::npos) << message.text;
    EXPECT_TRUE(message.ShowsIcon(c.icon));
    // The locked file leaves the store on first.db, while the one that can only be read is
    // switched to despite its warning.
    EXPECT_EQ(GetDatabasePath(TestStore()), c.switches ? held : first);
}

INSTANTIATE_TEST_SUITE_P(Holds, HeldProfileTest,
                         ::testing::Values(HeldFile{"Locked", true, false, "他のプログラムが使用中", IDI_HAND},
                                           HeldFile{"OpenForReadingOnly", false, true, "書き込めません",
                                                    IDI_WARNING}),
                         [](const ::testing::TestParamInfo<HeldFile>& info) { return std::string(info.param.name); });
