// The notification-area icon of the main window.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include "base/texts.h"

// Fills the record (icon 110, the tip, WMU_TRAYICON) and adds the icon.
bool AddTrayIcon(HWND mainWindow);
// After the shell restarts: the icon again with its current image and tip.
void RestoreTrayIcon();
// Removes the icon when the record was ever filled.
void RemoveTrayIcon();
// 0: icon 110 (no game), 1: icon 111 (game attached); other values change nothing.
void UpdateTrayIcon(int linkState);
// The tip: the program's name, then one line per part that has a text, in
// this order, within the tip's 127 characters.
enum TipLine { TipGame, TipDay, TipPending, kTipLineCount };
// The line's text in Shift_JIS (a table text or made from one); null or
// empty removes the line.
void SetTrayTipLine(TipLine line, const char* text);
// What the tip says now.
const wchar_t* TrayTip();
// A balloon at the icon, shown once (the record forgets it at once, so a
// later change of image or tip does not show it again).
// Title and text in Shift_JIS.
void ShowTrayBalloon(const char* title, const char* text, bool warning);
void ShowTrayBalloon(TextId title, TextId text, bool warning);
// Whether any balloon was shown since the program started.
bool TrayBalloonShown();
