#include "app/tray_icon.h"

#include "base/base.h"
#include "base/program_instance.h"
#include "base/window_messages.h"
#include "res/resource.h"

namespace {

// The record in its 488-byte form (128-byte tip); all zero until AddTrayIcon fills it.
NOTIFYICONDATAA TrayIconRecord;

// The record of shell version 5 (no GUID, no balloon icon), which every shell takes.
const DWORD kTrayRecordSize = 488;
static_assert(NOTIFYICONDATAA_V2_SIZE == kTrayRecordSize, "tray record size");

// The shell's small-icon size: 16 at 100 %, 20, 24 or 32 pixels at higher
// scaling; the icon holds an image drawn for each, so none is stretched.
HICON LoadTrayImage(int resourceId) {
    int size = GetSystemMetrics(SM_CXSMICON);
    return static_cast<HICON>(
        LoadImageA(ProgramInstance(), MAKEINTRESOURCEA(resourceId), IMAGE_ICON, size, size, LR_SHARED));
}

bool TrayRecordFilled() { return TrayIconRecord.cbSize != 0; }

// The tip's first line; the long title of the windows would leave too little
// of the tip's 127 bytes for what the user looks for.
const char kTipTitle[] = "Lumbreval";
char TipLines[kTipLineCount][64];
// A balloon replaces the one before it: set once any was shown.
bool BalloonShown;

// The name, then every line that has a text, cut at a whole character so
// that no half of a double-byte character ends the tip.
void ComposeTip(char* tip) {
    const int room = sizeof TrayIconRecord.szTip - 1;
    int length = 0;
    auto append = [&](const char* text) {
        for (const char* at = text; *at;) {
            const char* next = CharNextA(at);
            if (length + (next - at) > room) return false;
            while (at < next) tip[length++] = *at++;
        }
        return true;
    };
    append(kTipTitle);
    for (int line = 0; line < kTipLineCount; ++line) {
        if (TipLines[line][0] == '\0') continue;
        if (!append("\n") || !append(TipLines[line])) break;
    }
    tip[length] = '\0';
}

}  // namespace

bool AddTrayIcon(HWND mainWindow) {
    TrayIconRecord.cbSize = kTrayRecordSize;
    TrayIconRecord.hWnd = mainWindow;
    TrayIconRecord.uID = 0;
    TrayIconRecord.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    TrayIconRecord.uCallbackMessage = WMU_TRAYICON;
    TrayIconRecord.hIcon = LoadTrayImage(IDI_NOGAME);
    ComposeTip(TrayIconRecord.szTip);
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

void SetTrayTipLine(TipLine line, const char* text) {
    lstrcpynA(TipLines[line], text ? text : "", sizeof TipLines[line]);
    char tip[sizeof TrayIconRecord.szTip];
    ComposeTip(tip);
    if (lstrcmpA(tip, TrayIconRecord.szTip) == 0) return;
    lstrcpynA(TrayIconRecord.szTip, tip, sizeof TrayIconRecord.szTip);
    if (TrayRecordFilled()) Shell_NotifyIconA(NIM_MODIFY, &TrayIconRecord);
}

const char* TrayTip() { return TrayIconRecord.szTip; }

bool TrayBalloonShown() { return BalloonShown; }

void ShowTrayBalloon(const char* title, const char* text, bool warning) {
    if (!TrayRecordFilled()) return;
    BalloonShown = true;
    NOTIFYICONDATAA balloon = TrayIconRecord;
    balloon.uFlags = NIF_INFO;
    lstrcpynA(balloon.szInfoTitle, title, sizeof balloon.szInfoTitle);
    lstrcpynA(balloon.szInfo, text, sizeof balloon.szInfo);
    balloon.uTimeout = 10000;
    balloon.dwInfoFlags = warning ? NIIF_WARNING : NIIF_INFO;
    Shell_NotifyIconA(NIM_MODIFY, &balloon);
}
