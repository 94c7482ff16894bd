// The history filter dialog (template 114): which matches a new history
// window lists.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "ui/browsers/dialog_fields.h"

struct HistoryFilterAnswer {
    bool ownNameUsed;
    bool opponentNameUsed;
    bool ownCharacterUsed;
    bool opponentCharacterUsed;
    bool firstDayUsed;
    bool lastDayUsed;
    bool maxCountUsed;
    char ownName[kProfileNameSize];
    char opponentName[kProfileNameSize];
    int8_t ownCharacter;       // the list index, which is the CharacterId
    int8_t opponentCharacter;
    int64_t firstDay;          // 00:00:00.000 of the first day
    int64_t lastDay;           // 23:59:59.999 of the last day
    int32_t maxCount;
};

// What the count box offers when the dialog opens.
const int kInitialMaxCount = 100;

// Modal, owned by the statistics window; ends with IDOK or IDCANCEL. The
// creation parameter is the HistoryFilterAnswer that OK writes.
INT_PTR CALLBACK HistoryFilterDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the dialog owned by the statistics window. True when the user
// confirmed it; the answer is then written, and left alone otherwise.
bool AskHistoryFilter(HWND owner, HistoryFilterAnswer* answer);
