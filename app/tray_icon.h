// The notification-area icon of the main window.
#pragma once

#include <windows.h>
#include <shellapi.h>

// The record in its 488-byte form (128-byte tip); all zero until AddTrayIcon fills it.
extern NOTIFYICONDATAA TrayIconRecord;

// Fills the record (icon 110, the tip, WMU_TRAYICON) and adds the icon.
bool AddTrayIcon(HWND mainWindow);
// After the shell restarts: the icon again with its current image and tip.
void RestoreTrayIcon();
// Removes the icon when the record was ever filled.
void RemoveTrayIcon();
