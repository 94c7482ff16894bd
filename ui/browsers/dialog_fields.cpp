#include "ui/browsers/dialog_fields.h"

#include <commctrl.h>

namespace {

int64_t PickerTicks(HWND dialog, int pickerId, WORD hour, WORD minute, WORD second, WORD millisecond) {
    SYSTEMTIME day = {};
    SendDlgItemMessageA(dialog, pickerId, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&day));
    day.wHour = hour;
    day.wMinute = minute;
    day.wSecond = second;
    day.wMilliseconds = millisecond;
    FILETIME ticks = {};
    SystemTimeToFileTime(&day, &ticks);
    return static_cast<int64_t>((static_cast<uint64_t>(ticks.dwHighDateTime) << 32) | ticks.dwLowDateTime);
}

}  // namespace

bool Ticked(HWND dialog, int box) { return IsDlgButtonChecked(dialog, box) == BST_CHECKED; }

int64_t PickerDayStart(HWND dialog, int pickerId) { return PickerTicks(dialog, pickerId, 0, 0, 0, 0); }

int64_t PickerDayEnd(HWND dialog, int pickerId) { return PickerTicks(dialog, pickerId, 23, 59, 59, 999); }

void LimitToProfileName(HWND dialog, int editId) {
    SendDlgItemMessageA(dialog, editId, EM_LIMITTEXT, kProfileNameSize - 1, 0);
}

void ReadProfileName(HWND dialog, int editId, char (&name)[kProfileNameSize]) {
    // Read more than fits, then cut: a cut inside the platform's copy could
    // leave half of a double-byte character at the end.
    char text[256] = {};
    GetDlgItemTextA(dialog, editId, text, sizeof text);
    int length = 0;
    while (text[length]) {
        int step = (IsDBCSLeadByte(static_cast<BYTE>(text[length])) && text[length + 1]) ? 2 : 1;
        if (length + step > kProfileNameSize - 1) break;
        length += step;
    }
    memcpy(name, text, length);
    name[length] = '\0';
}

void WarnRefused(HWND dialog, const char* text) { MessageBoxA(dialog, text, nullptr, MB_ICONWARNING); }

INT_PTR DialogResult(HWND dialog, LRESULT result) {
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, result);
    return TRUE;
}
