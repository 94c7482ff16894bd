// The win-rate trend window (dialog 116): the rolling and the cumulative win
// rate of the opener's rows over time, narrowed by own and opponent
// character. Any number can be open; each is owned by the window that opened
// it and is destroyed with it.
#pragma once

#include <windows.h>

#include "store/period.h"
#include "store/record_filter.h"
#include "ui/common/program_parts.h"
#include "ui/common/shown_text.h"
#include "ui/trend/trend_series.h"

// What an opener hands over; everything is copied, so the window keeps the
// conditions it was opened with whatever the opener does next.
struct TrendOpening {
    const FilterCondition* items;
    uint32_t count;
    // Above 0: only each own character's newest rows, as the last-N tables count.
    int perOwnLimit;
    // How the caption names the period: a text id names it in the language
    // of the moment, also after a change of language; no text: the
    // conditions are described.
    TextRef periodLabel;
    // The narrowing shown first: a CharacterId, or -1 for 全体.
    int own;
    int opponent;
    // The store the rows come from and the settings, passed on by the opener.
    ProgramParts parts;
};

HWND OpenTrendWindow(HWND owner, const TrendOpening& opening);

// For the statistics windows' system menus: the rows of the period as the
// window counts them now (its custom filter for Custom), first narrowed to
// own / opponent (a CharacterId or -1 for 全体).
void OpenPeriodTrend(HWND owner, Period period, const RecordFilter& customFilter, int own, int opponent,
                     const ProgramParts& parts);
// The narrowing a standard window's tab suggests: the character of a
// character tab on the side the tabs select.
int TabOwnCharacter(int tabValue, bool ownDirection);
int TabOpponentCharacter(int tabValue, bool ownDirection);
// The detail window's own character becomes the first narrowing, and the
// selected opponent row, if any, the second.
void OpenDetailTrend(HWND owner, const RecordFilter& filter, HWND list, const ProgramParts& parts);

// Every trend window is one of the data windows (ui/common/data_windows.h):
// after new matches it reads the rows newer than its last one and adds their
// points; after any other change it reads its rows again.

// What the two image buttons do once the file is chosen: the plot at its
// size on the screen, on the clipboard or as a PNG file. False on failure.
bool CopyTrendWindowImage(HWND trend);
bool SaveTrendWindowPng(HWND trend, const char* path);

INT_PTR CALLBACK TrendDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
