// An opponent's page (dialog 118): what the matches against one opponent
// name say in one of the program's periods (the totals and every pair of own
// and opponent character that has matches), buttons for that opponent's
// history and trend, and a note about the player kept in the database's own
// notes file. It joins the data windows, so it follows new matches,
// corrections, undo/redo and a switch of database (reading the new file's
// note after a switch).
#pragma once

#include <windows.h>

#include "ui/common/program_parts.h"

// Shows the page of the name, owned by owner; a page already open for the
// name comes to the front instead. Null when it could not be made.
HWND OpenOpponentPage(HWND owner, const char* name, const ProgramParts& parts);

INT_PTR CALLBACK OpponentPageDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
