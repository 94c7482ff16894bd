#include "app/tray_icon.h"

#include "base/base.h"
#include "base/program_instance.h"
#include "base/sjis_text.h"
#include "base/window_messages.h"
#include "res/resource.h"

namespace {

// The wide record, so that the tip and the balloons read right whatever the
// system's code page; all zero until AddTrayIcon fills it.
NOTIFYICONDATAW TrayIconRecord;

// The record of shell version 5 (no GUID, no balloon icon), which every shell takes.
const DWORD kTrayRecordSize = NOTIFYICONDATAW_V2_SIZE;
static_assert(NOTIFYICONDATAW_V2_SIZE == 936, "tray record size");

// The shell's small-icon size: 16 at 100 %, 20, 24 or 32 pixels at higher
// scaling; the icon holds an image drawn for each, so none is stretched.
HICON LoadTrayImage(int resourceId) {
    int size = GetSystemMetrics(SM_CXSMICON);
    return static_cast<HICON>(
        LoadImageW(ProgramInstance(), MAKEINTRESOURCEW(resourceId), IMAGE_ICON, size, size, LR_SHARED));
}

bool TrayRecordFilled() { return TrayIconRecord.cbSize != 0; }

// The tip's first line; the long title of the windows would leave too little
// of the tip's 127 characters for what the user looks for.
const wchar_t kTipTitle[] = L"Lumbreval";
// Each line as Shift_JIS bytes (the texts' own form), made wide when the tip is composed.
char TipLines[kTipLineCount][64];
// A balloon replaces the one before it: set once any was shown.
bool BalloonShown;

// The name, then every line that has a text, cut where the record's room
// ends (never between the two halves of a surrogate pair).
void ComposeTip(wchar_t* tip) {
    const int room = ARRAYSIZE(TrayIconRecord.szTip) - 1;
    int length = 0;
    auto append = [&](const wchar_t* text) {
        for (const wchar_t* at = text; *at;) {
            int size = IS_HIGH_SURROGATE(at[0]) && IS_LOW_SURROGATE(at[1]) ? 2 : 1;
            if (length + size > room) return false;
            for (int i = 0; i < size; ++i) tip[length++] = *at++;
        }
        return true;
    };
    append(kTipTitle);
    for (int line = 0; line < kTipLineCount; ++line) {
        if (TipLines[line][0] == '\0') continue;
        Utf16Text wide(TipLines[line]);
        if (!append(L"\n") || !append(wide.Get())) break;
    }
    tip[length] = L'\0';
}

// A Shift_JIS text into a wide field of the record, cut where the field ends.
template <int N>
void CopyWide(wchar_t (&field)[N], const char* sjis) {
    Utf16Text wide(sjis);
    lstrcpynW(field, wide.Get(), N);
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
    return Shell_NotifyIconW(NIM_ADD, &TrayIconRecord) != FALSE;
}

void RestoreTrayIcon() {
    if (TrayRecordFilled()) Shell_NotifyIconW(NIM_ADD, &TrayIconRecord);
}

void RemoveTrayIcon() {
    if (!TrayRecordFilled()) return;
    Shell_NotifyIconW(NIM_DELETE, &TrayIconRecord);
    ZeroFill(&TrayIconRecord, sizeof TrayIconRecord);
}

void UpdateTrayIcon(int linkState) {
    if (linkState == 0) TrayIconRecord.hIcon = LoadTrayImage(IDI_NOGAME);
    if (linkState == 1) TrayIconRecord.hIcon = LoadTrayImage(IDI_GAME);
    Shell_NotifyIconW(NIM_MODIFY, &TrayIconRecord);
}

void SetTrayTipLine(TipLine line, const char* text) {
    lstrcpynA(TipLines[line], text ? text : "", FittingLength(text ? text : "", sizeof TipLines[line] - 1) + 1);
    wchar_t tip[ARRAYSIZE(TrayIconRecord.szTip)];
    ComposeTip(tip);
    if (lstrcmpW(tip, TrayIconRecord.szTip) == 0) return;
    lstrcpynW(TrayIconRecord.szTip, tip, ARRAYSIZE(TrayIconRecord.szTip));
    if (TrayRecordFilled()) Shell_NotifyIconW(NIM_MODIFY, &TrayIconRecord);
}

const wchar_t* TrayTip() { return TrayIconRecord.szTip; }

bool TrayBalloonShown() { return BalloonShown; }

void ShowTrayBalloon(const char* title, const char* text, bool warning) {
    if (!TrayRecordFilled()) return;
    BalloonShown = true;
    NOTIFYICONDATAW balloon = TrayIconRecord;
    balloon.uFlags = NIF_INFO;
    CopyWide(balloon.szInfoTitle, title);
    CopyWide(balloon.szInfo, text);
    balloon.uTimeout = 10000;
    balloon.dwInfoFlags = warning ? NIIF_WARNING : NIIF_INFO;
    Shell_NotifyIconW(NIM_MODIFY, &balloon);
}

void ShowTrayBalloon(TextId title, TextId text, bool warning) { ShowTrayBalloon(Text(title), Text(text), warning); }
