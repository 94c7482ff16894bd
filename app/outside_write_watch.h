// Another program's writes shown without anything else happening: a timer
// of the main window looks at the file's data version four times a second,
// a few microseconds a look, and tells the windows when it moved.
#pragma once

#include <windows.h>

const UINT_PTR kOutsideWriteTimer = 2;
const UINT kOutsideWriteLookMs = 250;

void StartOutsideWriteWatch(HWND mainWindow);
void StopOutsideWriteWatch(HWND mainWindow);
// The timer's work; true when a write was found and announced.
bool LookForOutsideWrite(HWND displayWindow);
