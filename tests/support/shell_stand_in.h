// What the shell's main window does with announced changes of data, for tests
// that make windows without the shell: while one lives, announcements go to
// its message-only window, which tells every open data window, as the main
// window does. Deliver hands over the announcements posted so far, and
// nothing else: other messages waiting in the queue (paints, timers) stay
// where they are, as a test that counts them expects.
#pragma once

#include <windows.h>

namespace testing_support {

class ShellStandIn {
public:
    ShellStandIn();
    ~ShellStandIn();
    ShellStandIn(const ShellStandIn&) = delete;
    ShellStandIn& operator=(const ShellStandIn&) = delete;

    HWND window() const { return window_; }
    // Dispatches the stand-in's waiting notices, so that the announcements
    // made so far have reached the windows.
    static void Deliver();

private:
    HWND window_ = nullptr;
};

}  // namespace testing_support
