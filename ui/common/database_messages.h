// What the user is told when a database file (profile) is opened: why it
// could not be, or that it opened but cannot be written.
#pragma once

#include <windows.h>

// After a failed OpenTrackrecord: that another program keeps the file
// locked, or else "プロファイルのマッピングに失敗しました。"; error icon.
void ShowDatabaseOpenFailure(HWND owner);
// After a successful open of a file that can only be read: matches will
// wait in the queue until it can be written. Says nothing otherwise.
void WarnIfDatabaseReadOnly(HWND owner);
