// The answer of a dialog procedure to a message whose sender reads a result
// (WM_NOTIFY, WM_COMMAND, WM_DESTROY): the result goes to DWLP_MSGRESULT,
// since a dialog procedure's own return value only says "handled".
#pragma once

#include <windows.h>

// Returns TRUE, for the procedure to return.
INT_PTR DialogReply(HWND dialog, LRESULT result);
