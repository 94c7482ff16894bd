// Reading the fields the history filter and the custom period dialogs share.
#pragma once

#include <windows.h>
#include <stdint.h>

// Profile names are at most 31 bytes of Shift_JIS and a terminator.
const int kProfileNameSize = 32;

// A check box and the control it enables while ticked.
struct BoxPartner {
    int box;
    int partner;
};

bool Ticked(HWND dialog, int box);

// Ticks of 00:00:00.000 and of 23:59:59.999 on the date of a date picker.
int64_t PickerDayStart(HWND dialog, int pickerId);
int64_t PickerDayEnd(HWND dialog, int pickerId);

// Lets the edit box take a whole profile name.
void LimitToProfileName(HWND dialog, int editId);
// The box's text, cut at a character boundary so that it fits the name.
void ReadProfileName(HWND dialog, int editId, char (&name)[kProfileNameSize]);

// A refused input: a warning owned by the dialog, with the system's caption.
void WarnRefused(HWND dialog, const char* text);

// The result of a handled dialog message.
INT_PTR DialogResult(HWND dialog, LRESULT result);
