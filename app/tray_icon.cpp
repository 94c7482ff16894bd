#include "app/tray_icon.h"

#include "base/base.h"
#include "base/program_instance.h"
#include "base/program_title.h"
#include "base/window_messages.h"
#include "res/resource.h"

namespace {

// The record in its 488-byte form (128-byte tip); all zero until AddTrayIcon fills it.
NOTIFYICONDATAA TrayIconRecord;

// The record of shell version 5 (no GUID, no balloon icon), which every shell takes.
const DWORD kTrayRecordSize = 488;
static_assert(NOTIFYICONDATAA_V2_SIZE == kTrayRecordSize, "tray record size");

HICON LoadTrayImage(int resourceId) {
    return static_cast<HICON>(
        LoadImageA(ProgramInstance(), MAKEINTRESOURCEA(resourceId), IMAGE_ICON, 16, 16, LR_SHARED));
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

void SetTrayTip(const char* note) {
    char tip[sizeof TrayIconRecord.szTip];
    if (note && note[0]) {
        char line[1000];
        lstrcpynA(tip, FormatText(line, "%s\n%s", PROGRAM_TITLE, note), sizeof tip);
    } else {
        lstrcpynA(tip, PROGRAM_TITLE, sizeof tip);
    }
    if (lstrcmpA(tip, TrayIconRecord.szTip) == 0) return;
    lstrcpynA(TrayIconRecord.szTip, tip, sizeof TrayIconRecord.szTip);
    if (TrayRecordFilled()) Shell_NotifyIconA(NIM_MODIFY, &TrayIconRecord);
}

const char* TrayTip() { return TrayIconRecord.szTip; }

void ShowTrayBalloon(const char* title, const char* text, bool warning) {
    if (!TrayRecordFilled()) return;
    NOTIFYICONDATAA balloon = TrayIconRecord;
    balloon.uFlags = NIF_INFO;
    lstrcpynA(balloon.szInfoTitle, title, sizeof balloon.szInfoTitle);
    lstrcpynA(balloon.szInfo, text, sizeof balloon.szInfo);
    balloon.uTimeout = 10000;
    balloon.dwInfoFlags = warning ? NIIF_WARNING : NIIF_INFO;
    Shell_NotifyIconA(NIM_MODIFY, &balloon);
}
