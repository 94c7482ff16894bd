// The commands a window adds to its system menu, written as a table.
#pragma once

#include <windows.h>

#include "ui/common/period_menu.h"
#include "ui/common/shown_text.h"

struct SystemMenuItem {
    TextRef text;  // no text: a separator
    UINT id;
    UINT flags;        // MF_CHECKED, or 0
};

// Stands in an item table for the window's period items (a null text with
// this id): one item per period of its menu, labelled as the period is.
const UINT kPeriodItems = 0xFFFFFFFFu;

// Inserts the items by position above the menu's standard items; the item of
// the current period is checked.
void InsertSystemMenuItems(HMENU menu, const SystemMenuItem* items, int count, const PeriodMenu* periods = nullptr,
                           Period current = Period::All);

// Enables the undo and redo items as the correction journal allows, greys them
// otherwise; windows call it when their caption is right-clicked.
void EnableUndoItems(HMENU menu, UINT undoCommand, UINT redoCommand);
