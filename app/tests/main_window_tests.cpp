// The main window's creation and destruction in a process of their own.
#include <gtest/gtest.h>
#include <windows.h>

#include "app/main_routine.h"
#include "app/main_window.h"
#include "app/settings.h"
#include "tests/test_support.h"

using testing_support::ChildArgument;
using testing_support::ReadFileBytes;
using testing_support::RunChild;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

namespace {

// Windows follows a creation refused with -1 by WM_DESTROY (Wine does not),
// so the destruction sequence meets whatever the creation had set up.
LRESULT CALLBACK DestroyAfterRefusal(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = MainWindowProc(window, message, wParam, lParam);
    if (message == WM_CREATE && result == -1) MainWindowProc(window, WM_DESTROY, 0, 0);
    return result;
}

}  // namespace

LUMB_CHILD(CreateMainWindowIn) {
    AppDirectory.Assign(ChildArgument().c_str());
    SettingsPath.Assign((ChildArgument() + "\\lmv.ini").c_str());
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DestroyAfterRefusal;
    windowClass.hInstance = AppInstance;
    windowClass.lpszClassName = "BrennartUnderTest";
    if (!RegisterClassA(&windowClass)) return 2;
    HWND window = CreateWindowExA(0, "BrennartUnderTest", nullptr, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, AppInstance, nullptr);
    return window ? 1 : 0;
}

TEST(MainWindowTest, RefusedCreationWritesNoSetting) {
    // Every key the destruction sequence writes, with values a default would change.
    for (const char* mode : {"3", "-2", "2147483647"}) {
        SCOPED_TRACE(mode);
        TempDir dir;
        std::string settings = std::string("[General]\r\nProfile=") + dir.File("Mine.db") + "\r\nMode=" + mode +
                               "\r\ntcgLimit=5\r\n[Shortcut]\r\nKey0=116\r\nPath0=C:\\x.db\r\n";
        ASSERT_TRUE(WriteFileBytes(dir.File("lmv.ini"), settings));
        EXPECT_EQ(RunChild("CreateMainWindowIn", dir.path()), 0u) << "creation is refused";
        EXPECT_EQ(ReadFileBytes(dir.File("lmv.ini")), settings);
    }
}
