// The keyboard of the program's windows driven as a user's keys reach them:
// a key press posted to the focused control and taken through the program's
// own key translation (the one its message loop runs), on this thread.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace testing_support {

enum KeyModifier : unsigned { kNoModifier = 0, kShift = 1, kControl = 2, kAlt = 4 };

// Down and up of one key with Shift and/or Ctrl held, then every message it
// led to, until the queue is empty.
void PressKey(UINT key, unsigned modifiers = kNoModifier);
// Like PressKey, with more keys queued behind it for whatever modal loop
// the first one opens (a popup menu's item letters, Enter, Esc).
void PressKeyThen(UINT key, unsigned modifiers, const std::vector<UINT>& following);
// Runs the thread's queue through the program's key translation until empty.
void PumpMessages();

// The control ids Tab (Shift+Tab with kShift) gives the focus to, from the
// focused control on, until the focus is back at the start or a step leaves
// it where it was; the start is not repeated. At most 64 steps.
std::vector<int> TabWalk(unsigned modifiers = kNoModifier);

// TabWalk for a window of another thread (a modal dialog in its own loop):
// Tab posted to the thread's focused window, and each new focus waited for.
std::vector<int> TabWalkOfThread(DWORD thread);

// The window that has the focus in a thread, as another thread or process sees it.
HWND FocusOf(DWORD thread);

}  // namespace testing_support
