// The standard window's state and operations shared by its files: the dialog
// procedure, the refresh, the count cells and the tab dragging.
#pragma once

#include <windows.h>

#include "store/record_filter.h"

// The period commands are 56992 + the Period number.
const int kStandardPeriodCount = 7;

// One DefaultDlg exists at a time, so its state exists once.
struct StandardWindowState {
    // 0: the 全体 tab; 1..15: CharacterId + 1 of the selected character tab.
    int tabValue;
    // true: 自分別 (tabs select the own character); false: 相手別.
    bool ownDirection;
    Period period;
    HMENU systemMenu;
};
extern StandardWindowState StandardWindow;

// Re-queries the matrix for the period and rewrites title, captions and cells;
// false (display unchanged) when the query failed.
bool RefreshStandardWindow(HWND dialog, int tabValue);
// Checks the period's menu item, unchecks the others, makes it current and refreshes.
void SelectStandardPeriod(HWND dialog, Period period);
// Switches the database file; on failure the previous one stays and the user is told.
void LoadStandardProfile(HWND dialog, const char* path);

// The win-rate text of the grid: "66.67%", or "--.--%" without games.
void FormatGridRate(char* out, int won, int lost);

// Double-click corrections on the cells 2000..2029 and dragging of the tabs.
void InstallCountCells(HWND dialog);
void RemoveCountCells(HWND dialog);
void InstallTabDragging(HWND dialog);
void RemoveTabDragging(HWND dialog);
