// While the counts are built again from the whole table (another program
// changed old rows, or this program wrote more than the change log keeps),
// a refresh holds the window for as long as the passes take. The caption
// says so over the previous counts until the new ones are shown: the
// refresh's own title afterwards takes the mark away.
#pragma once

#include <windows.h>

// Adds "集計中…" to the caption and paints the frame at once, when the next
// read of the counts builds them again (true then); otherwise does nothing.
bool ShowCountingMarkIfBuilding(HWND window);
