// A user's hand on a dialog's controls, and what the dialog shows.
#pragma once

#include <windows.h>

#include <string>

namespace testing_support {

// A click on a button or check box (delivered synchronously).
void Click(HWND dialog, int id);
// Presses OK or Cancel without waiting for the end: OK may show a message box.
void PostOk(HWND dialog);
void PostCancel(HWND dialog);
// True once the window is destroyed or hidden.
bool WaitUntilClosed(HWND window, DWORD timeoutMs = 10000);

// Puts a date (at noon) into a date picker.
void SetDate(HWND dialog, int pickerId, WORD year, WORD month, WORD day);
void SetText(HWND dialog, int id, const std::string& text);
// Types text the way a user does: the edit box's length limit applies.
void Type(HWND dialog, int id, const std::string& text);

std::string WindowText(HWND window);
std::string ItemText(HWND dialog, int id);
bool Enabled(HWND dialog, int id);

// Puts the path into a file dialog's name box and presses OK; an empty path cancels.
void AnswerFileDialog(HWND dialog, const std::string& path);
// The same with any characters, also those without a Shift_JIS form.
void AnswerFileDialog(HWND dialog, const std::wstring& path);

}  // namespace testing_support
