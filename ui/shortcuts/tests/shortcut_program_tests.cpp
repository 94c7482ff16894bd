// Lumbreval.exe with shortcuts in its settings, driven by real key presses:
// a bound key switches the display window's database whether the display
// window or the shortcut editor has the focus, and a file that cannot be
// opened leaves the database in use.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/support/dialog_input.h"
#include "tests/support/running_program.h"
#include "tests/support/test_support.h"

using testing_support::WindowText;
using testing_support::FileExists;
using testing_support::TempDir;
using testing_support::WaitFor;
using testing_support::WriteFileBytes;

namespace {

const UINT kTrayIconMessage = 0x8001;
const WORD kShortcutEditorCommand = 40017;
const char* const kTitle = "Lumbreval Rev.1008 Test 勝手に改造Ver - ";

void PressCtrl(BYTE virtualKey) {
    keybd_event(VK_CONTROL, 0, 0, 0);
    keybd_event(virtualKey, 0, 0, 0);
    keybd_event(virtualKey, 0, KEYEVENTF_KEYUP, 0);
    keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
}

bool BringForward(HWND window) {
    return WaitFor([&] {
        if (GetForegroundWindow() == window) return true;
        SetForegroundWindow(window);
        return false;
    }, 10000);
}

HWND EditorOf(const RunningProgram& program) {
    for (HWND w : program.Dialogs()) {
        if (WindowText(w) == "プロファイル短縮キーの設定" && IsWindowVisible(w)) return w;
    }
    return nullptr;
}

}  // namespace

// Every display mode: 0 Standard, 1 Q-SR, 2 Q-IB.
class ShortcutProgramTest : public ::testing::TestWithParam<int> {};

TEST_P(ShortcutProgramTest, BoundKeysSwitchTheDatabaseFromTheDisplayWindowAndTheEditor) {
    TempDir dir;
    RunningProgram program(dir.path());
    std::string first = dir.File("First.db"), second = dir.File("対戦表.db"), broken = dir.File("Broken.db");
    ASSERT_TRUE(WriteFileBytes(broken, std::string(4096, 'x')));  // a file, but no database
    ASSERT_TRUE(WriteFileBytes(first, ""));                      // an empty file takes the table
    // Ctrl+F2, Ctrl+F3, Ctrl+F4 as stored: FCONTROL 0x08 in the high byte.
    ASSERT_TRUE(WriteFileBytes(program.Ini(), "[General]\r\nMode=" + std::to_string(GetParam()) +
                                                  "\r\nProfile=" + first +
                                                  "\r\n[Shortcut]\r\nKey0=2161\r\nPath0=" + second +
                                                  "\r\nKey1=2162\r\nPath1=" + broken +
                                                  "\r\nKey2=2163\r\nPath2=" + first + "\r\n"));
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForMainWindow());
    HWND display = program.DisplayWindow();
    ASSERT_EQ(WindowText(display), std::string(kTitle) + "First");
    PostMessageA(program.main(), kTrayIconMessage, 0, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(display); }, 10000));
    ASSERT_TRUE(BringForward(display));

    PressCtrl(VK_F2);
    EXPECT_TRUE(WaitFor([&] { return WindowText(display) == std::string(kTitle) + "対戦表"; }, 10000))
        << WindowText(display);
    EXPECT_TRUE(FileExists(second)) << "a missing database file is created";

    PostMessageA(program.main(), WM_COMMAND, kShortcutEditorCommand, 0);
    HWND editor = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (editor = EditorOf(program)) != nullptr; }, 10000));
    // The tray command again, sent so that it has been handled on return: still one editor.
    DWORD_PTR answer = 0;
    ASSERT_TRUE(SendMessageTimeoutA(program.main(), WM_COMMAND, kShortcutEditorCommand, 0, SMTO_NORMAL, 10000,
                                    &answer));
    int editors = 0;
    for (HWND w : program.Dialogs()) editors += WindowText(w) == "プロファイル短縮キーの設定";
    EXPECT_EQ(editors, 1);
    ASSERT_TRUE(BringForward(editor));

    // The unopenable file: the failure is told and the database stays.
    PressCtrl(VK_F3);
    HWND box = WaitForBoxOwnedBy(display);
    ASSERT_NE(box, nullptr) << "no message for the file that cannot be opened";
    EXPECT_NE(StaticTexts(box).find("プロファイルのマッピングに失敗しました。"), std::string::npos);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }, 10000));
    EXPECT_EQ(WindowText(display), std::string(kTitle) + "対戦表");

    ASSERT_TRUE(BringForward(editor));
    PressCtrl(VK_F4);
    EXPECT_TRUE(WaitFor([&] { return WindowText(display) == std::string(kTitle) + "First"; }, 10000))
        << WindowText(display);
    EXPECT_TRUE(IsWindow(editor)) << "the editor stays open";

    EXPECT_EQ(program.Quit(), 0u);
    // Files of the program's folder are kept relative to it.
    EXPECT_EQ(ReadIni(program.Ini(), "General", "Profile"), "First.db");
    EXPECT_EQ(ReadIni(program.Ini(), "Shortcut", "Path0"), "対戦表.db");
    EXPECT_EQ(ReadIni(program.Ini(), "Shortcut", "Key1"), "2162");
    EXPECT_EQ(ReadIni(program.Ini(), "Shortcut", "Path2"), "First.db");
    EXPECT_EQ(ReadIni(program.Ini(), "Shortcut", "Key3"), "<absent>");
}

INSTANTIATE_TEST_SUITE_P(Modes, ShortcutProgramTest, ::testing::Values(0, 1, 2));
