// The real main window made in a test's child process, with the program's
// folder and settings file set to a folder of the test's own.
#pragma once

#include <windows.h>

#include <string>

#include "base/settings.h"
#include "ui/common/program_parts.h"

// Null when the window could not be made.
HWND MakeMainWindowIn(const std::string& folder);
// The settings the window was made with.
const ProgramSettings& MainWindowSettings();
// What the window hands the windows it opens: the test store and those settings.
ProgramParts MainWindowParts();

// One tick of the queue's retry timer, as the window's own timer gives it,
// and then the store's notice that a chunk's commit handed to its worker is
// over, dispatched as the message loop would (other messages stay queued).
// False when that notice did not come within 30 s.
bool SendRetryTick(HWND window);

// The tray tip as the user reads it, in Shift_JIS bytes (the form the tests'
// texts are written in), so that a tip is compared character for character.
std::string TipText();
