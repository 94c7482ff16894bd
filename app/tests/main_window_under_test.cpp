#include "app/tests/main_window_under_test.h"

#include "base/program_instance.h"
#include "base/settings.h"
#include "app/main_window.h"

HWND MakeMainWindowIn(const std::string& folder) {
    SetProgramDirectory(folder.c_str());
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = ProgramInstance();
    windowClass.lpszClassName = "BrennartUnderTest";
    RegisterClassA(&windowClass);
    return CreateWindowExA(0, "BrennartUnderTest", nullptr, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, nullptr, nullptr, ProgramInstance(), nullptr);
}
