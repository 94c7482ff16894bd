// The history filter dialog (template 114): which matches a new history
// window lists. Its confirmed answer is left in HistoryFilterInput.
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

// Written by OK; read by the history window right after the dialog returns IDOK.
extern HistoryFilterAnswer HistoryFilterInput;

// What the count box offers when the dialog opens.
const int kInitialMaxCount = 100;

// Modal, owned by the statistics window; ends with IDOK or IDCANCEL.
INT_PTR CALLBACK HistoryFilterDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
