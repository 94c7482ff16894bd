// The standard window's state and operations shared by its files: the dialog
// procedure, the refresh, the count cells and the tab dragging.
#pragma once

#include <windows.h>

#include "store/period.h"
#include "store/queries.h"
#include "store/record_filter.h"
#include "store/store.h"
#include "ui/common/program_parts.h"
#include "ui/common/window_state.h"
#include "ui/standard/row_labels.h"

// The smaller sizes of the dialog's font for row captions too long for their
// place, and the size chosen for each label once it was measured.
struct CaptionFonts {
    static const int kSmallerCount = 3;
    // Both label sets.
    static const int kLabelCount = 2 * kRowLabelCount;
    struct Fitted {
        const char* text;
        HFONT font;
    };
    HFONT dialogFont;
    HFONT smaller[kSmallerCount];
    Fitted fitted[kLabelCount];
    int fittedCount;
};

// A tab being dragged to another position.
struct TabDrag {
    bool active;
    HCURSOR keptCursor;
    int source;
};

// The controls a refresh writes, found once when the window is made: under
// Wine every GetDlgItem asks the server for the dialog's children, which
// cost a refresh more than writing its texts.
struct StandardControls {
    // The 15 slots, then the total row.
    HWND won[kRowLabelCount];
    HWND lost[kRowLabelCount];
    HWND rates[kRowLabelCount];
    HWND captions[kRowLabelCount];
};

// Everything one standard or Q-SR window keeps, held behind its handle from
// WM_INITDIALOG to WM_NCDESTROY.
struct StandardWindowState {
    // The store the window counts from and the settings it keeps its
    // choices in, handed over at its creation and on to what it opens.
    Store* store;
    const ProgramSettings* settings;
    // 0: the 全体 tab; 1..15: CharacterId + 1 of the selected character tab.
    int tabValue;
    // true: 自分別 (tabs select the own character); false: 相手別.
    bool ownDirection;
    Period period;
    // Rebuilt on every confirmation of the custom period dialog.
    RecordFilter customFilter;
    HMENU systemMenu;
    StandardControls controls;
    // The counts of the last refresh that succeeded, which the cells show:
    // the HTML export writes these, so the page is what this window shows.
    MatchupMatrix matrix;
    CaptionFonts fonts;
    TabDrag drag;
    // The tab control's own procedure, which the dragging hands on to.
    WNDPROC previousTabProc;
    StateLife life;
};

// The window's state; null before its WM_INITDIALOG and after it is gone,
// and for any window that is not a standard window.
StandardWindowState* StandardWindowOf(HWND dialog);
inline ProgramParts PartsOf(const StandardWindowState& state) { return {state.store, state.settings}; }

// Re-queries the matrix for the period and rewrites title, captions and cells;
// false (display unchanged) when the query failed.
bool RefreshStandardWindow(HWND dialog, StandardWindowState& state);

// 画像をコピー (save false) and 画像を保存… (save true) of the system menu.
void ShareStandardPicture(HWND dialog, const StandardWindowState& state, bool save);

// Double-click corrections on the cells 2000..2029 and dragging of the tabs.
void InstallCountCells(HWND dialog);
void RemoveCountCells(HWND dialog);
void InstallTabDragging(HWND dialog, StandardWindowState& state);
void RemoveTabDragging(HWND dialog, StandardWindowState& state);
// Row captions too long for their place get a smaller size of the dialog's
// font: the sizes are made with the window and removed with it.
void MakeCaptionFonts(HWND dialog, CaptionFonts& fonts);
void RemoveCaptionFonts(CaptionFonts& fonts);
// The label is one of RowLabel's, which stay put while the window lives.
void FitRowCaption(CaptionFonts& fonts, HWND caption, const char* label);
// Selects the tab that many places on, round from the last to the first.
void StepTab(HWND tabs, int step);
