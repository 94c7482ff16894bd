// How a change of the stored matches reaches the windows without the writer
// naming any: every writer (match capture, the queue's retry, corrections,
// undo and redo, a database switch, an import, another program's write found
// at a refresh) announces what kind of change it made; the announcement is
// posted to one listener, the shell's main window, which tells every open
// window that shows data. Announcements made before the listener has had its
// message are merged, so a burst of changes costs each window one refresh.
#pragma once

#include <windows.h>

// The kinds, as bits: a window that keeps rows in memory may add new rows
// cheaply, and must read everything again after any other change.
const WPARAM kRowsAdded = 1;       // new matches at the end of the table
const WPARAM kRowsRewritten = 2;   // rows removed or inserted anywhere, or another file

// The window that receives WMU_DATACHANGE; null: announcements are dropped.
void SetDataChangeListener(HWND window);
// Merges the kind into what is waiting and posts WMU_DATACHANGE to the
// listener unless one is already on its way.
void AnnounceDataChange(WPARAM kind);
// For the listener, at WMU_DATACHANGE: every kind announced since the last
// take (0 when none), and nothing waits any more.
WPARAM TakeDataChanges();
