// The standard window's state and operations shared by its files: the dialog
// procedure, the refresh, the count cells and the tab dragging.
#pragma once

#include <windows.h>

#include "store/period.h"
#include "store/queries.h"
#include "store/record_filter.h"

// One DefaultDlg exists at a time, so its state exists once.
struct StandardWindowState {
    // 0: the 全体 tab; 1..15: CharacterId + 1 of the selected character tab.
    int tabValue;
    // true: 自分別 (tabs select the own character); false: 相手別.
    bool ownDirection;
    Period period;
    // Rebuilt on every confirmation of the custom period dialog.
    RecordFilter customFilter;
    HMENU systemMenu;
    // The counts of the last refresh that succeeded, which the cells show:
    // the HTML export writes these, so the page is what this window shows.
    MatchupMatrix matrix;
};
extern StandardWindowState StandardWindow;

// Re-queries the matrix for the period and rewrites title, captions and cells;
// false (display unchanged) when the query failed.
bool RefreshStandardWindow(HWND dialog, int tabValue);

// 画像をコピー (save false) and 画像を保存… (save true) of the system menu.
void ShareStandardPicture(HWND dialog, bool save);

// Double-click corrections on the cells 2000..2029 and dragging of the tabs.
void InstallCountCells(HWND dialog);
void RemoveCountCells(HWND dialog);
void InstallTabDragging(HWND dialog);
void RemoveTabDragging(HWND dialog);
// Row captions too long for their place get a smaller size of the dialog's
// font: the sizes are made with the window and removed with it.
void MakeCaptionFonts(HWND dialog);
void RemoveCaptionFonts();
// The label is one of RowLabel's, which stay put while the window lives.
void FitRowCaption(HWND caption, const char* label);
// Selects the tab that many places on, round from the last to the first.
void StepTab(HWND tabs, int step);
