// The open windows that show stored data: each joins when it is made and
// leaves when it is destroyed, and after a change of data every one of them
// receives WMU_REFRESH once, wParam the kinds of change (base/data_change.h).
// Writers never call this: they announce the change, and the shell's main
// window hands what was announced to TellDataWindows.
#pragma once

#include <windows.h>

void JoinDataWindows(HWND window);
void LeaveDataWindows(HWND window);
// Sends WMU_REFRESH to every window that has joined, in the order they
// joined; one that leaves meanwhile (a refresh may close another window) is
// skipped. Nothing for kinds 0.
void TellDataWindows(WPARAM kinds);
// What the main window does at WMU_DATACHANGE: the changes announced since
// the last time, told to every window.
void DeliverDataChanges();
