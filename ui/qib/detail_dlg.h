// The matchup detail window (dialog 108): one own character's results per
// opponent character within the filter it was opened with, and the place to
// correct those counts by hand. Any number can be open at once.
#pragma once

#include <windows.h>

#include "store/record_filter.h"
#include "ui/common/program_parts.h"

INT_PTR CALLBACK DetailDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Creates a detail window owned by the Q-IB window and shows it. The filter,
// a HeapNew block whose conditions start with the own character, becomes the
// window's: it is freed when the window is destroyed. The window counts
// from and corrects the parts' store.
HWND OpenDetailWindow(HWND owner, RecordFilter* filter, const ProgramParts& parts);
