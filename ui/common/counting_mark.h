// While the counts are built again from the whole table (another program
// changed old rows, this program wrote more than the change log keeps, the
// file was just opened), the windows keep the counts they show, and the
// caption says "集計中…" over them until the new ones are shown: the
// refresh's own title afterwards takes the mark away. On a large table the
// build goes a slice at a time between messages, and the windows are told
// when it is done.
#pragma once

#include <windows.h>

#include "store/store.h"

// Adds "集計中…" to the caption and paints the frame at once, when the next
// read of the counts builds them again (true then); otherwise does nothing.
bool ShowCountingMarkIfBuilding(HWND window, const Store& store);
// After a refresh's query gave no counts: true when that is because they are
// still being built (the caption then carries the mark, and the window keeps
// what it shows); false for a failure.
bool KeepCountsWhileBuilding(HWND window, const Store& store);
