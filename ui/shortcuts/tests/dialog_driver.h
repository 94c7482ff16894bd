// Driving modal dialogs from a helper thread while the test thread sits in
// their modal loop: finding them, filling them in, answering message boxes.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <thread>

namespace dialog_driver {

// A visible dialog of the given thread owned by owner, with that caption
// (any caption when null); null when there is none.
HWND FindOwnedDialog(DWORD thread, HWND owner, const char* caption);
HWND WaitForOwnedDialog(DWORD thread, HWND owner, const char* caption, DWORD timeoutMs = 10000);

// The text of a message box.
std::string MessageBoxText(HWND box);

// What pressing OK in a dialog led to: kClosed when the dialog ended, the
// text of the message box it showed (which is then answered), or kTimeout.
extern const char* const kClosed;
extern const char* const kTimeout;
std::string PressOk(DWORD thread, HWND dialog);

// Runs the script on a helper thread while the trigger runs here and enters
// a modal loop. Whatever the script leaves open under owner is cancelled
// afterwards, so the trigger always returns.
void RunModal(DWORD thread, HWND owner, const std::function<void()>& trigger,
              const std::function<void()>& script);

}  // namespace dialog_driver
