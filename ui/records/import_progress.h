// The progress window of a long import: a bar, what is being done, and a
// cancel button. It runs inside the import's own loop: while it is shown,
// only its own messages are handled, so no other window of the program can
// start a write in the middle of the import's transaction.
#pragma once

#include <windows.h>

#include "base/texts.h"
#include "store/record_import.h"

struct ImportProgressWindow {
    HWND dialog;
    HWND owner;
    bool cancelled;
    ImportProgress progress;  // hand this to the store
};

// Shows the window over owner with the step's text.
void OpenImportProgress(ImportProgressWindow& window, HWND owner, TextId step);
void SetImportProgressStep(ImportProgressWindow& window, TextId step);
void CloseImportProgress(ImportProgressWindow& window);
