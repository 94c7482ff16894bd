// The program as a portable tool: its folder moved between two starts, a
// folder it cannot write, and a second start while it runs.
#include <gtest/gtest.h>
#include <windows.h>
#include <dlgs.h>
#include <shlobj.h>

#include <string>

#include "tests/support/dialog_input.h"
#include "tests/support/fixture_database.h"
#include "tests/support/running_program.h"
#include "tests/support/sealed_folder.h"
#include "tests/support/test_support.h"

using testing_support::FileExists;
using testing_support::FixtureDatabase;
using testing_support::ReadFileBytes;
using testing_support::RemoveTree;
using testing_support::SealedFolder;
using testing_support::TempDir;
using testing_support::WaitFor;
using testing_support::WindowText;
using testing_support::WriteFileBytes;

namespace {

// Each test prepares a temporary folder with databases and an ini file, starts the real program on
// it and drives it from outside with posted window messages. What happened is then read from
// window titles, message texts and files. The settings have to be in place before Start, and they
// are read back only after Quit. The title ends in the profile's bare name, so db\Main.db shows as
// "Main", which is how a test tells which database was opened.
const char kTitle[] = "Lumbreval Rev.1008 Test 勝手に改造Ver - ";

// An empty result means the lookup failed. The caller must check for it before it deletes the tree
// at this path.
std::string PerUserFolder() {
    char base[MAX_PATH];
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, base))) return "";
    return std::string(base) + "\\Lumbreval";
}

std::string DialogItemText(HWND dialog, int id) {
    char text[1100] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

}  // namespace

TEST(PortableProgramTest, AMovedFolderOpensTheSameDatabaseAtTheNextStart) {
    TempDir root;
    const std::string before = root.File("Lumbreval"), after = root.File("Moved");
    ASSERT_TRUE(CreateDirectoryA(before.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((before + "\\db").c_str(), nullptr));
    {
        // The block ends both fixture objects before the program starts on their files.
        FixtureDatabase main(before + "\\db\\Main.db");
        FixtureDatabase old(before + "\\Trackrecord.db");
    }
    {
        RunningProgram program(before);
        // Written by an older version: absolute paths into the folder as it was.
        ASSERT_TRUE(WriteFileBytes(program.Ini(), "[General]\r\nProfile=" + before + "\\db\\Main.db\r\n"));
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(program.WaitForMainWindow());
        EXPECT_EQ(WindowText(program.DisplayWindow()), std::string(kTitle) + "Main");
        // This has to succeed before the move: a program still running could hold files in the
        // folder open, and the rename would then fail.
        ASSERT_EQ(program.Quit(), 0u);
        // The absolute path has been rewritten relative to the program's folder. Without that, the
        // stored path would still point into the old folder after the move.
        EXPECT_EQ(ReadIni(program.Ini(), "General", "Profile"), "db\\Main.db");
    }
    ASSERT_TRUE(MoveFileA(before.c_str(), after.c_str()));
    {
        RunningProgram program(after);
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(program.WaitForMainWindow());
        // Nobody touched the ini after the move, so this title shows that db\Main.db was resolved
        // against the new folder.
        EXPECT_EQ(WindowText(program.DisplayWindow()), std::string(kTitle) + "Main");
        EXPECT_EQ(program.Quit(), 0u);
    }
    // An old absolute path into the folder that is gone: the file of that name
    // beside the program is named and offered.
    RunningProgram program(after);
    // This replaces the whole ini, so the relative path saved by the earlier starts cannot help.
    // Trackrecord.db itself moved along with the folder.
    ASSERT_TRUE(WriteFileBytes(program.Ini(), "[General]\r\nProfile=" + before + "\\Trackrecord.db\r\n"));
    ASSERT_TRUE(program.Start());
    HWND offer = program.WaitForOwnedBox();
    ASSERT_TRUE(offer);
    std::string text = StaticTexts(offer);
    EXPECT_NE(text.find(before + "\\Trackrecord.db"), std::string::npos) << text;
    EXPECT_NE(text.find("見つかりません"), std::string::npos) << text;
    EXPECT_NE(text.find(after + "\\Trackrecord.db"), std::string::npos) << text;
    PostMessageA(offer, WM_COMMAND, IDYES, 0);
    ASSERT_TRUE(program.WaitForMainWindow());
    EXPECT_EQ(WindowText(program.DisplayWindow()), std::string(kTitle) + "Trackrecord");
    EXPECT_EQ(program.Quit(), 0u);
    EXPECT_EQ(ReadIni(program.Ini(), "General", "Profile"), "Trackrecord.db");
}

TEST(PortableProgramTest, AMissingFileIsNamedAndTheDialogStartsInTheProgramsFolderWithItsName) {
    const struct {
        const char* name;
        std::string file;      // relative to the folder; written when contents are given
        const char* contents;  // null: no file
        const char* reason;
    } cases[] = {
        {"missing", "gone\\Mine.db", nullptr, "見つかりません"},
        {"no database", "Text.db", "just some text, long enough to be no database header at all", "データベースではない"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        RunningProgram program(dir.path());
        // The padding makes the file longer than SQLite's 100-byte header, so it is refused for
        // its contents and not for being short or empty.
        if (c.contents) ASSERT_TRUE(WriteFileBytes(dir.File(c.file), std::string(c.contents) + std::string(4096, 'x')));
        ASSERT_TRUE(WriteFileBytes(program.Ini(), "[General]\r\nProfile=" + c.file + "\r\n"));
        ASSERT_TRUE(program.Start());
        HWND box = program.WaitForOwnedBox();
        ASSERT_TRUE(box);
        std::string text = StaticTexts(box);
        EXPECT_NE(text.find("プロファイルのマッピングに失敗しました。"), std::string::npos) << text;
        EXPECT_NE(text.find(dir.File(c.file)), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        // The first box must be gone before the next wait, which could otherwise return the same
        // box again instead of the file dialog.
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }, 10000));
        HWND fileDialog = program.WaitForOwnedBox();
        ASSERT_TRUE(fileDialog);
        // For "gone\Mine.db" the backslash is at 4, so the name starts at 5. "Text.db" has none:
        // npos + 1 wraps to 0 and the whole string is kept.
        std::string name = c.file.substr(c.file.rfind('\\') + 1);
        EXPECT_TRUE(WaitFor([&] {
            // The dialog may keep its file name in a combo box or in a plain edit field, so either
            // control will do.
            return DialogItemText(fileDialog, cmb13) == name || DialogItemText(fileDialog, edt1) == name;
        }, 10000)) << DialogItemText(fileDialog, cmb13);
        // A bare name is taken in the folder the dialog shows: the program's.
        testing_support::AnswerFileDialog(fileDialog, "Fresh.db");
        // Fresh.db does not exist yet, so a question follows, owned by the file dialog and not by
        // the main window.
        HWND question = WaitForBoxOwnedBy(fileDialog);
        ASSERT_TRUE(question);
        PostMessageA(question, WM_COMMAND, IDYES, 0);
        ASSERT_TRUE(program.WaitForMainWindow());
        EXPECT_TRUE(FileExists(dir.File("Fresh.db")));
        // This can fail only in the case without contents; Text.db was written by the test and is
        // expected to exist.
        EXPECT_FALSE(FileExists(dir.File(c.file)) && !c.contents) << "a missing file is not made anew";
        EXPECT_EQ(program.Quit(), 0u);
    }
}

TEST(PortableProgramTest, AnUnwritableFolderSendsTheSettingsToThePerUserFolderAndSaysSoOnce) {
    const std::string perUser = PerUserFolder();
    ASSERT_FALSE(perUser.empty());
    // Leftovers of an earlier run could hide the notice or supply other settings. The removal at
    // the end is skipped when an ASSERT fails, so it is needed here too.
    RemoveTree(perUser);
    TempDir dir;
    RunningProgram program(dir.path());
    {
        FixtureDatabase records(dir.File("Default.db"));
    }
    const std::string settings = "[General]\r\nProfile=Default.db\r\nMode=1\r\n";
    // The database and the ini must be written before the folder is sealed.
    ASSERT_TRUE(WriteFileBytes(program.Ini(), settings));
    {
        // The seal lasts to the end of this block, so both starts meet the unwritable folder.
        SealedFolder seal(dir.path());
        ASSERT_TRUE(seal.sealed());
        ASSERT_TRUE(program.Start());
        HWND box = program.WaitForOwnedBox();
        ASSERT_TRUE(box) << "the user is told where the files go";
        std::string text = StaticTexts(box);
        EXPECT_NE(text.find(perUser), std::string::npos) << text;
        EXPECT_NE(text.find(dir.path()), std::string::npos) << text;
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(program.WaitForMainWindow());
        // The settings beside the program were the starting point: Q-SR mode.
        EXPECT_EQ(WindowText(program.DisplayWindow()), std::string(kTitle) + "Default");
        ASSERT_EQ(program.Quit(), 0u);
        EXPECT_EQ(ReadIni(perUser + "\\lmv.ini", "General", "Mode"), "1");
        EXPECT_EQ(ReadIni(perUser + "\\lmv.ini", "General", "Profile"), "Default.db");

        // The second start comes after the first has quit, when the per-user settings checked
        // above already exist.
        RunningProgram again(dir.path());
        ASSERT_TRUE(again.Start());
        ASSERT_TRUE(again.WaitForMainWindow());
        // Told once: the notice would come right after the creation.
        EXPECT_EQ(again.WaitForOwnedBox(3000), nullptr);
        EXPECT_EQ(again.Quit(), 0u);
    }
    // Comparing the whole file also catches a rewrite that keeps the same values but changes the
    // layout.
    EXPECT_EQ(ReadFileBytes(program.Ini()), settings) << "the settings beside the program stay as they were";
    RemoveTree(perUser);
}
