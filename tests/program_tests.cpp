// The whole program under Wine: start-up, the single instance, refused
// starts, the database dialog loop, quitting, mode switches, the tray
// commands and the shortcut keys, each checked by the windows it leaves and
// the files it writes.
#include <gtest/gtest.h>
#include <windows.h>

#include <sqlite3.h>

#include "tests/support/dialog_input.h"
#include "tests/support/fixture_database.h"
#include "tests/support/running_program.h"
#include "tests/support/test_support.h"

using testing_support::AnswerFileDialog;
using testing_support::WindowText;
using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WaitFor;
using testing_support::WriteFileBytes;

namespace {

// An exit code of -1, as the unsigned DWORD that Windows reports.
const DWORD kRefused = 0xFFFFFFFF;
// Equals WM_APP + 1. The tests send it to the main window with the mouse message in lParam, as the
// tray icon would.
const UINT kTrayIconMessage = 0x8001;
// Control holding the count of won matches; the tests read the count of lost ones from the next
// id.
const int kTotalWonCell = 2030;

// A settings file whose every key a refused start could overwrite.
const char kFullSettings[] =
    "[General]\r\nProfile=C:\\users\\keep\\mine.db\r\nMode=%s\r\ntcgLimit=7\r\n"
    "[Shortcut]\r\nKey0=116\r\nPath0=C:\\users\\keep\\other.db\r\n"
    "[DefaultDlg.Display]\r\nX=11\r\nY=12\r\n";

// Fills in the mode first and swaps the profile path afterwards, so the caller's path never passes
// through wsprintfA, where its length would count against the 1024-byte buffer. The 21 is the
// length of the path being replaced and must change with it.
std::string Settings(const char* mode, const std::string& profile = "") {
    char text[1024];
    wsprintfA(text, kFullSettings, mode);
    std::string s = text;
    if (!profile.empty()) s.replace(s.find("C:\\users\\keep\\mine.db"), 21, profile);
    return s;
}

// The start-up's message that the database cannot be opened: checked and
// closed; the file dialog that follows it is returned.
HWND DismissMappingError(RunningProgram& program) {
    HWND box = program.WaitForOwnedBox();
    EXPECT_TRUE(box);
    // EXPECT does not leave the function, and ASSERT cannot be used in one that returns a value,
    // so the missing box is handled by hand. Callers check for null.
    if (!box) return nullptr;
    EXPECT_NE(StaticTexts(box).find("プロファイルのマッピングに失敗しました。"), std::string::npos);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    // The message must be gone before the next search for an owned box, or that search could
    // return the same message instead of the file dialog.
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(box); }, 10000));
    HWND fileDialog = program.WaitForOwnedBox();
    EXPECT_TRUE(fileDialog);
    return fileDialog;
}

}  // namespace

TEST(ProgramTest, FirstStartCreatesDefaultDbAndQuitWritesTheSettings) {
    TempDir dir;
    RunningProgram program(dir.path());
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForMainWindow());
    EXPECT_TRUE(FileExists(dir.File("Default.db")));
    HWND display = program.DisplayWindow();
    EXPECT_FALSE(IsWindowVisible(display)) << "the display window starts hidden";
    EXPECT_EQ(WindowText(display), "Lumbreval Rev.1008 Test 勝手に改造Ver - Default");
    // Paired with the reads after Quit: the settings file has to come into being during the
    // shutdown.
    EXPECT_FALSE(FileExists(program.Ini())) << "nothing is written while running";

    EXPECT_EQ(program.Quit(), 0u);
    std::string ini = program.Ini();
    // Stored relative to the program's folder, so that a moved folder finds it.
    EXPECT_EQ(ReadIni(ini, "General", "Profile"), "Default.db");
    EXPECT_EQ(ReadIni(ini, "General", "Mode"), "0");
    EXPECT_EQ(ReadIni(ini, "General", "tcgLimit"), "0");
    EXPECT_EQ(ReadIni(ini, "Shortcut", "Key0"), "<absent>");
    // The first and last keys of the tab order are sampled; an untouched arrangement maps each of
    // them to itself.
    EXPECT_EQ(ReadIni(ini, "DefaultDlg.Tab.Arrangement", "0"), "0");
    EXPECT_EQ(ReadIni(ini, "DefaultDlg.Tab.Arrangement", "15"), "15");
    // Only the presence of the position is checked, since its value depends on the desktop.
    EXPECT_NE(ReadIni(ini, "DefaultDlg.Display", "X"), "<absent>");
    EXPECT_NE(ReadIni(ini, "DefaultDlg.Display", "Y"), "<absent>");
}

// The second copy lives in a folder of its own: had it set anything up
// before noticing the first, that folder would hold a new Default.db.
TEST(ProgramTest, SecondInstanceCreatesNothingAndEndsWithZero) {
    TempDir first, second;
    RunningProgram running(first.path());
    ASSERT_TRUE(running.Start());
    ASSERT_TRUE(running.WaitForMainWindow());
    // Taken while the window is still hidden, so the checks below can tell that this same window
    // was shown and not a new one.
    HWND display = running.DisplayWindow();

    RunningProgram another(second.path());
    ASSERT_TRUE(another.Start());
    // Zero, not the -1 of a refused start: finding a running copy is not an error.
    EXPECT_EQ(another.WaitForExit(), 0u);
    EXPECT_FALSE(FileExists(second.File("Default.db")));
    EXPECT_FALSE(FileExists(second.File("lmv.ini")));

    // The user looked for the running copy: its window comes forward.
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(display) && GetForegroundWindow() == display; }, 10000));
    EXPECT_TRUE(running.Running());
    DWORD_PTR answer = 0;
    // WM_NULL does nothing, but it is answered only if the first copy's window thread still
    // handles messages; the timeout keeps a hung program from hanging the test.
    EXPECT_TRUE(SendMessageTimeoutA(running.main(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer));
    EXPECT_EQ(running.DisplayWindow(), display);
    EXPECT_EQ(running.Quit(), 0u);
}

namespace {

// One cause for which the program must give up at the start. The database case has no message of
// its own here, because the mapping error was already shown and checked on the way.
struct RefusedStart {
    const char* name;
    const char* mode;
    bool unopenableDatabase;
    // The message that names the bad setting, or null.
    const char* message;
};

}  // namespace

class RefusedStartTest : public ::testing::TestWithParam<RefusedStart> {};

// Writes a complete settings file, lets the start fail, then compares that file byte for byte.
// This covers the shortcut and window keys as well as the mode, which a normal exit would write
// back.
TEST_P(RefusedStartTest, EndsWithMinusOneAndLeavesTheSettingsAsTheyWere) {
    const RefusedStart& c = GetParam();
    TempDir dir;
    RunningProgram program(dir.path());
    // SQLite can create a missing file but not a missing folder, so the first path cannot be
    // opened while Mine.db can.
    std::string profile = c.unopenableDatabase ? dir.File("no such folder\\x.db") : dir.File("Mine.db");
    std::string settings = Settings(c.mode, profile);
    ASSERT_TRUE(WriteFileBytes(program.Ini(), settings));
    ASSERT_TRUE(program.Start());
    if (c.unopenableDatabase) {
        HWND fileDialog = DismissMappingError(program);
        ASSERT_TRUE(fileDialog);
        AnswerFileDialog(fileDialog, "");
    }
    if (c.message) {
        HWND box = program.WaitForOwnedBox();
        ASSERT_TRUE(box) << "the start ended without a word";
        EXPECT_NE(StaticTexts(box).find(c.message), std::string::npos) << StaticTexts(box);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
    EXPECT_EQ(program.WaitForExit(), kRefused);
    EXPECT_EQ(ReadFileBytes(program.Ini()), settings);
    EXPECT_TRUE(program.Dialogs().empty());
}

// The modes lie on both sides of the valid range: -1 below it, 3 and the largest signed 32-bit
// value above. The space that ends each message text keeps "Mode=3 " from matching a longer number
// such as 30.
INSTANTIATE_TEST_SUITE_P(Causes, RefusedStartTest,
                         ::testing::Values(RefusedStart{"ModeThree", "3", false, "[General] Mode=3 "},
                                           RefusedStart{"ModeNegative", "-1", false, "[General] Mode=-1 "},
                                           RefusedStart{"ModeHuge", "2147483647", false, "Mode=2147483647 "},
                                           RefusedStart{"DatabaseDialogCancelled", "0", true, nullptr}),
                         [](const ::testing::TestParamInfo<RefusedStart>& info) {
                             return std::string(info.param.name);
                         });

// Two failures come before the success: the path in the settings, whose folder does not exist, and
// then a file that is no database. Each has to bring the error and the file dialog back.
TEST(ProgramTest, DatabaseDialogRepeatsUntilAFileOpens) {
    TempDir dir;
    RunningProgram program(dir.path());
    ASSERT_TRUE(WriteFileBytes(program.Ini(), "[General]\r\nProfile=" + dir.File("gone\\a.db") + "\r\n"));
    // Not a database at all.
    ASSERT_TRUE(WriteFileBytes(dir.File("Text.db"), std::string(4096, 'x')));
    ASSERT_TRUE(program.Start());
    // The first answer leads to another mapping error, which the next round dismisses; the second
    // answer ends the loop. DismissMappingError therefore runs once for the settings' path and
    // once for Text.db.
    for (const std::string& answer : {dir.File("Text.db"), dir.File("Chosen.db")}) {
        HWND fileDialog = DismissMappingError(program);
        ASSERT_TRUE(fileDialog);
        AnswerFileDialog(fileDialog, answer);
        if (answer == dir.File("Chosen.db")) {
            // A new file is created after the dialog's question.
            HWND question = WaitForBoxOwnedBy(fileDialog);
            ASSERT_TRUE(question);
            PostMessageA(question, WM_COMMAND, IDYES, 0);
        }
        // Without this wait the next round could find the dialog just answered instead of the new
        // message.
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(fileDialog); }, 10000));
    }
    ASSERT_TRUE(program.WaitForMainWindow());
    EXPECT_EQ(WindowText(program.DisplayWindow()), "Lumbreval Rev.1008 Test 勝手に改造Ver - Chosen");
    EXPECT_EQ(program.Quit(), 0u);
    // Shows that the file chosen in the dialog, not the one from the settings, is remembered, and
    // relative to the program's folder.
    EXPECT_EQ(ReadIni(program.Ini(), "General", "Profile"), "Chosen.db");
}

TEST(ProgramTest, ModeSwitchesKeepOneDisplayWindowAndItsPosition) {
    TempDir dir;
    RunningProgram program(dir.path());
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForMainWindow());
    HWND standard = program.DisplayWindow();
    // Moves the window without resizing it; the zero width and height are ignored because of
    // SWP_NOSIZE.
    SetWindowPos(standard, nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT standardRect;
    GetWindowRect(standard, &standardRect);

    // Sent, not posted: the call returns when the command has been handled, so the checks that
    // follow need no waiting.
    SendMessageA(program.main(), WM_COMMAND, 41001, 0);
    ASSERT_EQ(program.Dialogs().size(), 1u);
    HWND qsr = program.DisplayWindow();
    // The switch replaces the window rather than changing it, so a handle kept from before is dead
    // and has to be fetched again.
    EXPECT_FALSE(IsWindow(standard));
    RECT qsrRect;
    GetWindowRect(qsr, &qsrRect);
    EXPECT_EQ(qsrRect.left, 40);
    EXPECT_EQ(qsrRect.top, 50);
    EXPECT_GT(qsrRect.right - qsrRect.left, standardRect.right - standardRect.left) << "the wider Q-SR layout";
    EXPECT_FALSE(IsWindowVisible(qsr));

    SendMessageA(program.main(), WM_COMMAND, 41001, 0);
    EXPECT_EQ(program.DisplayWindow(), qsr) << "choosing the current mode changes nothing";

    SendMessageA(program.main(), WM_COMMAND, 41002, 0);
    ASSERT_EQ(program.Dialogs().size(), 1u);
    HWND qib = program.DisplayWindow();
    EXPECT_NE(qib, qsr);
    // Read while the program is still running, so the position must be saved by the switch itself
    // and not just on quitting.
    EXPECT_EQ(ReadIni(program.Ini(), "DefaultDlg.Display", "X"), "40");

    SendMessageA(program.main(), WM_COMMAND, 41000, 0);
    ASSERT_EQ(program.Dialogs().size(), 1u);
    RECT back;
    GetWindowRect(program.DisplayWindow(), &back);
    EXPECT_EQ(back.left, 40);
    EXPECT_EQ(program.Quit(), 0u);
    // The mode chosen last is the one stored; the two visited on the way leave no trace.
    EXPECT_EQ(ReadIni(program.Ini(), "General", "Mode"), "0");
}

TEST(ProgramTest, TrayCommandsShowTheWindowAndTheLimiterIsWrittenBack) {
    TempDir dir;
    RunningProgram program(dir.path());
    // A limit of 7 is neither of the two values the program writes in this test, so what is read
    // back shows how it was taken.
    ASSERT_TRUE(WriteFileBytes(program.Ini(), "[General]\r\ntcgLimit=7\r\nMode=1\r\n"));
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForMainWindow());
    HWND display = program.DisplayWindow();
    SendMessageA(program.main(), kTrayIconMessage, 0, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(IsWindowVisible(display));
    // Closing hides the window but must not destroy it: the next command shows the same handle
    // again.
    SendMessageA(display, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindowVisible(display));
    EXPECT_TRUE(IsWindow(display));
    SendMessageA(program.main(), WM_COMMAND, 40003, 0);
    EXPECT_TRUE(IsWindowVisible(display));
    // Other mouse messages at the icon do nothing.
    SendMessageA(display, WM_SYSCOMMAND, SC_CLOSE, 0);
    SendMessageA(program.main(), kTrayIconMessage, 0, WM_LBUTTONUP);
    EXPECT_FALSE(IsWindowVisible(display));
    EXPECT_EQ(program.Quit(), 0u);
    // The 7 was read as "on" and is written back as 1.
    EXPECT_EQ(ReadIni(program.Ini(), "General", "tcgLimit"), "1");
    EXPECT_EQ(ReadIni(program.Ini(), "General", "Mode"), "1");

    // The first copy has ended by now, so this one is not turned away as a second instance. It
    // starts from the settings the first one wrote, with the limiter at 1.
    RunningProgram again(dir.path());
    ASSERT_TRUE(again.Start());
    ASSERT_TRUE(again.WaitForMainWindow());
    // Command 40008 flips the limiter, so the stored 1 becomes 0.
    SendMessageA(again.main(), WM_COMMAND, 40008, 0);
    EXPECT_EQ(again.Quit(), 0u);
    EXPECT_EQ(ReadIni(again.Ini(), "General", "tcgLimit"), "0");
}

// The accelerator table sends the key to the display window, whichever
// window of the program the key message was meant for.
TEST(ProgramTest, ShortcutKeyLoadsItsProfileInTheDisplayWindow) {
    TempDir dir;
    RunningProgram program(dir.path());
    std::string other = dir.File("Other.db");
    // Key 116 is VK_F5, the key posted below.
    ASSERT_TRUE(WriteFileBytes(program.Ini(), "[Shortcut]\r\nKey0=116\r\nPath0=" + other + "\r\n"));
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForMainWindow());
    HWND display = program.DisplayWindow();
    // Aimed at a child control to show that the receiver does not matter. It must be posted,
    // because accelerators are translated from messages taken off the queue, which a sent message
    // would bypass. In lParam, 0x3F is the scan code of F5 and the low word a repeat count of 1;
    // the key-up also sets the two top bits.
    PostMessageA(GetDlgItem(display, 2000), WM_KEYDOWN, VK_F5, 0x003F0001);
    PostMessageA(GetDlgItem(display, 2000), WM_KEYUP, VK_F5, 0xC03F0001);
    EXPECT_TRUE(WaitFor([&] { return WindowText(display) == "Lumbreval Rev.1008 Test 勝手に改造Ver - Other"; }, 10000))
        << WindowText(display);
    EXPECT_EQ(program.Quit(), 0u);
    // Loading by shortcut also changes the profile remembered for the next start, while the
    // shortcut itself is kept with its path made relative.
    EXPECT_EQ(ReadIni(program.Ini(), "General", "Profile"), "Other.db");
    EXPECT_EQ(ReadIni(program.Ini(), "Shortcut", "Key0"), "116");
    EXPECT_EQ(ReadIni(program.Ini(), "Shortcut", "Path0"), "Other.db");
}

// The menu that a right click at the icon opens is menu 201: its last item,
// reached from the top by one step up, is 終了する.
TEST(ProgramTest, RightClickAtTheIconOpensTheTrayMenuWhoseLastItemQuits) {
    TempDir dir;
    RunningProgram program(dir.path());
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForMainWindow());
    // Posted because an open popup menu runs its own message loop; a sent message might not return
    // until the menu closed.
    PostMessageA(program.main(), kTrayIconMessage, 0, WM_RBUTTONDOWN);
    ASSERT_TRUE(WaitFor(
        [&] {
            // "#32768" is the window class that Windows gives to popup menus. The keys may be
            // posted only once the menu is visible, or nothing would take them as menu choices.
            for (HWND menu : program.Windows("#32768")) {
                if (IsWindowVisible(menu)) return true;
            }
            return false;
        },
        20000));
    PostMessageA(program.main(), WM_KEYDOWN, VK_UP, 0);
    PostMessageA(program.main(), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(program.WaitForExit(), 0u);
    EXPECT_EQ(ReadIni(program.Ini(), "General", "Mode"), "0") << "ended through its destruction";
}

namespace {

// The database as another program may hold it at the start.
struct HeldAtStart {
    const char* name;
    bool exclusiveLock;  // else: open, nobody else may write it (SQLite then opens it read-only)
    const char* message;
};

class HeldDatabaseTest : public ::testing::TestWithParam<HeldAtStart> {};

}  // namespace

// Both holds must bring a message that fits the cause, and both must end with the same database
// loaded. They differ in the middle: a locked file leads on to the file dialog, while one that
// cannot be written is opened after the message.
TEST_P(HeldDatabaseTest, StartSaysWhatIsWrongWithTheFile) {
    const HeldAtStart& c = GetParam();
    TempDir dir;
    RunningProgram program(dir.path());
    std::string database = dir.File("Default.db");
    sqlite3* other = nullptr;
    HANDLE reader = INVALID_HANDLE_VALUE;
    {
        // Creates the database and closes it at the end of the block, so the hold set up next is
        // the sole one when the program starts.
        testing_support::FixtureDatabase fixture(database);
    }
    if (c.exclusiveLock) {
        ASSERT_EQ(sqlite3_open_v2(database.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // An exclusive transaction keeps other connections from even reading a database in
        // rollback-journal mode, so the program cannot open it for viewing either.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    } else {
        // Sharing for reading alone makes Windows refuse any opening that asks for write access
        // while this handle lives.
        reader = CreateFileA(database.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    }
    ASSERT_TRUE(program.Start());
    HWND box = program.WaitForOwnedBox();
    ASSERT_TRUE(box);
    EXPECT_NE(StaticTexts(box).find(c.message), std::string::npos) << StaticTexts(box);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    if (c.exclusiveLock) {
        // Not taken for a wrong file: once the lock is gone, the same file opens.
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }, 10000));
        HWND fileDialog = program.WaitForOwnedBox();
        ASSERT_TRUE(fileDialog);
        // The lock is released before the dialog is answered, so choosing the very same path must
        // now succeed.
        ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        AnswerFileDialog(fileDialog, database);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(fileDialog); }, 10000));
    }
    // Read-only, the file still opens for viewing.
    ASSERT_TRUE(program.WaitForMainWindow());
    const std::string title = "Lumbreval Rev.1008 Test 勝手に改造Ver - Default";
    EXPECT_TRUE(WaitFor([&] { return WindowText(program.DisplayWindow()) == title; }, 20000))
        << WindowText(program.DisplayWindow());
    EXPECT_EQ(program.Quit(), 0u);
    // Closed after the program has quit, so the file was held for the whole run and the program
    // also had to shut down without writing to it.
    if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
    EXPECT_EQ(ReadIni(program.Ini(), "General", "Profile"), "Default.db");
}

INSTANTIATE_TEST_SUITE_P(Holds, HeldDatabaseTest,
                         ::testing::Values(HeldAtStart{"Locked", true, "他のプログラムが使用中"},
                                           HeldAtStart{"OpenForReadingOnly", false, "書き込めません"}),
                         [](const ::testing::TestParamInfo<HeldAtStart>& info) {
                             return std::string(info.param.name);
                         });

// Another program's insert shows in the open window by itself: no match, no
// click, no refresh of the program's own comes between.
// On a table large enough that the old rows are checked a stretch at a time
// between messages, another program's change of an old row, written together
// with an append, still reaches the window by itself.
TEST(ProgramTest, AnotherProgramsChangeOfAnOldRowShowsOnALargeTable) {
    // The window must follow a change that a look at the newest rows alone would miss. The row
    // changed is the seventh of 40000, far from the end where the new one is added.
    TempDir dir;
    RunningProgram program(dir.path());
    std::string db = dir.File("Large.db");
    ASSERT_TRUE(testing_support::WriteFixtureDatabase(db, {{1000, "me", 0, 2, "you", 1, 0}}));
    // The fixture wrote the row at 1000; this adds i = 2 to 40000 at i * 1000, up to 40000000.
    // With every match 2 to 0, the window has to reach 40000 won and none lost.
    ASSERT_TRUE(testing_support::ExecElsewhere(
        db, "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
            "INSERT INTO trackrecord SELECT i * 1000, 'me', 0, 2, 'you', 1, 0 FROM n"));
    ASSERT_TRUE(WriteFileBytes(program.Ini(), "[General]\r\nProfile=" + db + "\r\nMode=0\r\n"));
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForMainWindow());
    HWND display = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (display = program.DisplayWindow()) != nullptr; }, 20000));
    ASSERT_TRUE(WaitFor([&] { return testing_support::ItemText(display, kTotalWonCell) == "40000"; }, 20000))
        << testing_support::ItemText(display, kTotalWonCell);
    // Both writes share a transaction, so the program meets them as one change. 90000000 lies past
    // the last timestamp, which makes the insert an append.
    ASSERT_TRUE(testing_support::ExecElsewhere(db, "BEGIN;UPDATE trackrecord SET p1win = 0, p2win = 2 WHERE timestamp = 7000;"
                                                   "INSERT INTO trackrecord VALUES (90000000, 'me', 0, 2, 'you', 1, 0);COMMIT"));
    // The lost count is the one to wait for, since only the changed old row can raise it.
    EXPECT_TRUE(WaitFor([&] { return testing_support::ItemText(display, kTotalWonCell + 1) == "1"; }, 20000))
        << testing_support::ItemText(display, kTotalWonCell + 1);
    // One match turned from won to lost and one won match was added: 40000 - 1 + 1. Had just one
    // of the two writes been noticed, this would read 39999 or 40001.
    EXPECT_EQ(testing_support::ItemText(display, kTotalWonCell), "40000");
    EXPECT_EQ(program.Quit(), 0u);
}

TEST(ProgramTest, AnotherProgramsInsertShowsInTheWindowByItself) {
    TempDir dir;
    RunningProgram program(dir.path());
    std::string db = dir.File("Outside.db");
    ASSERT_TRUE(testing_support::WriteFixtureDatabase(db, {{100000, "me", 0, 2, "you", 1, 0}}));
    ASSERT_TRUE(WriteFileBytes(program.Ini(), "[General]\r\nProfile=" + db + "\r\nMode=0\r\n"));
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForMainWindow());
    HWND display = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (display = program.DisplayWindow()) != nullptr; }, 20000));
    // The single stored match must be counted first, so that a later 2 can come only from the
    // insert.
    ASSERT_TRUE(WaitFor([&] { return testing_support::ItemText(display, kTotalWonCell) == "1"; }, 20000));
    // Adds one match won 2 to 0 and one lost 0 to 2, so both counters must move. The single commit
    // means that no reader sees one row without the other.
    ASSERT_TRUE(testing_support::ExecElsewhere(db, "BEGIN;INSERT INTO trackrecord VALUES (200000, 'me', 0, 2, 'you', 1, 0);"
                                                   "INSERT INTO trackrecord VALUES (300000, 'me', 0, 0, 'you', 1, 2);COMMIT"));
    EXPECT_TRUE(WaitFor([&] { return testing_support::ItemText(display, kTotalWonCell) == "2"; }, 10000))
        << testing_support::ItemText(display, kTotalWonCell);
    // Read without a wait of its own, so the two counters are expected to be up to date together.
    EXPECT_EQ(testing_support::ItemText(display, kTotalWonCell + 1), "1");
    EXPECT_EQ(program.Quit(), 0u);
}
