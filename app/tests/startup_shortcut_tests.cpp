// The Startup folder's shortcut: written through the shell's link object,
// read back, replaced when it starts another copy, and removed.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "app/main_window.h"
#include "app/startup_shortcut.h"
#include "app/tests/main_window_under_test.h"
#include "res/resource.h"
#include "tests/support/test_support.h"

using testing_support::ChildArgument;
using testing_support::RunChild;
using testing_support::TempDir;
using testing_support::ThisProgram;

namespace {

std::wstring Wide(const std::string& text) {
    wchar_t wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide, MAX_PATH);
    return wide;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

TEST(StartupShortcutTest, AShortcutIsWrittenReadBackAndOnlyOneToThisProgramCountsAsOn) {
    TempDir dir;
    const std::wstring link = Wide(dir.File("Lumbreval.lnk"));
    // A Japanese folder name: the link keeps UTF-16 paths.
    const std::string copyFolder = dir.File("\x83\x51\x81\x5b\x83\x80");
    ASSERT_TRUE(CreateDirectoryA(copyFolder.c_str(), nullptr));
    const std::wstring program = Wide(copyFolder + "\\Lumbreval.exe");
    const std::wstring other = Wide(dir.File("old\\Lumbreval.exe"));
    ASSERT_TRUE(CopyFileA(ThisProgram().c_str(), (copyFolder + "\\Lumbreval.exe").c_str(), FALSE));

    EXPECT_FALSE(ShortcutStartsProgram(link.c_str(), program.c_str())) << "no shortcut yet";
    ASSERT_TRUE(WriteShortcut(link.c_str(), other.c_str()));
    EXPECT_FALSE(ShortcutStartsProgram(link.c_str(), program.c_str())) << "one to another copy is off";
    ASSERT_TRUE(WriteShortcut(link.c_str(), program.c_str()));
    wchar_t target[MAX_PATH], folder[MAX_PATH];
    ASSERT_TRUE(ReadShortcut(link.c_str(), target, folder));
    EXPECT_EQ(std::wstring(target), program);
    EXPECT_EQ(std::wstring(folder), Wide(copyFolder)) << "started in the program's own folder";
    EXPECT_TRUE(ShortcutStartsProgram(link.c_str(), program.c_str()));
    EXPECT_FALSE(ReadShortcut(Wide(dir.File("none.lnk")).c_str(), target, folder));
}

// The tray command in the real main window, with the real Startup folder of
// the prefix: answers 0, or the number of the step that went wrong.
LUMB_CHILD(StartupCommandTogglesTheShortcut) {
    wchar_t link[MAX_PATH];
    if (!StartupShortcutFile(link)) return 100;
    DeleteFileW(link);
    HWND window = MakeMainWindowIn(ChildArgument());
    if (!window) return 101;
    auto checked = [] { return (GetMenuState(TrayMenuHandle(), IDM_STARTUP, MF_BYCOMMAND) & MF_CHECKED) != 0; };
    int failed = 0;
    SendMessageA(window, WM_COMMAND, IDM_STARTUP, 0);
    if (!failed && (!Exists(link) || !StartsWithWindows())) failed = 1;
    if (!failed && !checked()) failed = 2;
    // A shortcut to another copy is shown as off and replaced when turned on.
    if (!failed && !WriteShortcut(link, L"C:\\elsewhere\\Lumbreval.exe")) failed = 3;
    if (!failed && StartsWithWindows()) failed = 4;
    // The menu's check is read from the folder, not remembered.
    SendMessageA(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(TrayMenuHandle()), 0);
    if (!failed && checked()) failed = 8;
    SendMessageA(window, WM_COMMAND, IDM_STARTUP, 0);
    if (!failed && !StartsWithWindows()) failed = 5;
    SendMessageA(window, WM_COMMAND, IDM_STARTUP, 0);
    if (!failed && Exists(link)) failed = 6;
    if (!failed && checked()) failed = 7;
    DestroyWindow(window);
    DeleteFileW(link);
    return failed;
}

TEST(StartupShortcutTest, TheTrayCommandAddsAndRemovesTheShortcut) {
    TempDir dir;
    EXPECT_EQ(RunChild("StartupCommandTogglesTheShortcut", dir.path()), 0u);
}
