#include "app/tray_icon.h"

#include "app/base/base.h"
#include "app/base/program_instance.h"
#include "app/base/program_title.h"
#include "app/base/window_messages.h"
#include "res/resource.h"

namespace {

// The record in its 488-byte form (128-byte tip); all zero until AddTrayIcon fills it.
NOTIFYICONDATAA TrayIconRecord;

// The record of shell version 5 (no GUID, no balloon icon), which every shell takes.
const DWORD kTrayRecordSize = 488;
static_assert(NOTIFYICONDATAA_V2_SIZE == kTrayRecordSize, "tray record size");

HICON LoadTrayImage(int resourceId) {
    return static_cast<HICON>(LoadImageA(ProgramInstance(), MAKEINTRESOURCEA(resourceId), IMAGE_ICON, 16, 16, LR_SHARED));
}

bool TrayRecordFilled() { return TrayIconRecord.cbSize != 0; }

}  // namespace

bool AddTrayIcon(HWND mainWindow) {
    TrayIconRecord.cbSize = kTrayRecordSize;
    TrayIconRecord.hWnd = mainWindow;
    TrayIconRecord.uID = 0;
    TrayIconRecord.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    TrayIconRecord.uCallbackMessage = WMU_TRAYICON;
    TrayIconRecord.hIcon = LoadTrayImage(IDI_NOGAME);
    lstrcpynA(TrayIconRecord.szTip, PROGRAM_TITLE, sizeof TrayIconRecord.szTip);
    return Shell_NotifyIconA(NIM_ADD, &TrayIconRecord) != FALSE;
}

void RestoreTrayIcon() {
    if (TrayRecordFilled()) Shell_NotifyIconA(NIM_ADD, &TrayIconRecord);
}

void RemoveTrayIcon() {
    if (!TrayRecordFilled()) return;
    Shell_NotifyIconA(NIM_DELETE, &TrayIconRecord);
    ZeroFill(&TrayIconRecord, sizeof TrayIconRecord);
}

void UpdateTrayIcon(int linkState) {
    if (linkState == 0) TrayIconRecord.hIcon = LoadTrayImage(IDI_NOGAME);
    if (linkState == 1) TrayIconRecord.hIcon = LoadTrayImage(IDI_GAME);
    Shell_NotifyIconA(NIM_MODIFY, &TrayIconRecord);
}
