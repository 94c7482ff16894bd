// Answering the program's modal dialogs as a user would: the test thread
// asks for the dialog and sits in its modal loop, while a helper thread finds
// the dialog, fills it in and closes it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// What a message box showed.
struct SeenMessageBox {
    bool shown = false;
    HWND owner = nullptr;
    std::string text;
    HICON icon = nullptr;
    // True when the box shows the system's icon (IDI_WARNING, IDI_HAND...).
    bool ShowsIcon(LPCSTR systemIcon) const { return icon && icon == LoadIconA(nullptr, systemIcon); }
};

// What pressing OK led to (see PressOk) besides a message box's text.
extern const char* const kClosed;
extern const char* const kTimeout;

class ModalDriver {
public:
    // Made on the test thread before the dialog is asked for. Every window
    // of this thread that exists now is never taken for the dialog, however
    // much it looks like one (a modeless dialog owned by the same window, a
    // box left from before). The dialogs looked for belong to owner; null:
    // to any window (an unowned one counts only when it is a message box).
    explicit ModalDriver(HWND owner = nullptr);
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    // Runs steps on a helper thread while trigger runs here. The steps return
    // true when they have closed what they were shown; otherwise whatever
    // new dialog or message box is still open is cancelled, innermost first,
    // so that trigger always returns.
    void Run(const std::function<void()>& trigger, const std::function<bool()>& steps);

    // A new visible dialog (window class #32770: message boxes and file
    // dialogs too) of the owner, with the caption when one is given; null
    // when none is there or none comes within the deadline.
    HWND FindDialog(const char* caption = nullptr) const;
    HWND WaitForDialog(const char* caption = nullptr, DWORD timeoutMs = 10000) const;
    // Waits for a new message box of the owner, reads it and answers it with OK.
    SeenMessageBox TakeMessageBox(DWORD timeoutMs = 10000) const;

private:
    void CancelWhatIsLeft() const;

    DWORD thread_;
    HWND owner_;
    std::vector<HWND> before_;
};

// For a dialog the driver found: everything it owns is new, so nothing needs
// to be ignored. A visible dialog or box the dialog owns, with the caption
// when one is given; null when there is none or none comes within the deadline.
HWND FindOwnedBy(HWND dialog, const char* caption = nullptr);
HWND WaitForOwnedBy(HWND dialog, const char* caption = nullptr, DWORD timeoutMs = 10000);
// Posts OK to the dialog and reports what followed: kClosed when the dialog
// ended, the text of the message box it showed instead (which is then
// answered with OK), or kTimeout.
std::string PressOk(HWND dialog);
// Waits for a message box the dialog owns, reads it and answers it with OK.
SeenMessageBox TakeMessageBox(HWND dialog, DWORD timeoutMs = 10000);

// Every top-level window of the owner's thread that it owns, or only the visible ones.
std::vector<HWND> OwnedWindows(HWND owner, bool visibleOnly);
// The first of those that is not among the earlier ones (a window an action
// opened); null when there is none.
HWND NewOwnedWindow(HWND owner, const std::vector<HWND>& earlier, bool visibleOnly);

// Reads a message box's text, icon and owner.
SeenMessageBox ReadMessageBox(HWND box);

}  // namespace testing_support
