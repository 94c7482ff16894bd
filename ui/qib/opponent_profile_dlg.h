// The table of results per opponent profile name (dialog 117), opened from
// both statistics windows; every opening makes a new, independent window.
#pragma once

#include "ui/common/program_parts.h"

#include <windows.h>

INT_PTR CALLBACK OpponentProfileDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Creates a table owned by the window and shows it; null when it could not be made.
HWND OpenOpponentProfileTable(HWND owner, const ProgramParts& parts);
