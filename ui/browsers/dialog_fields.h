// Reading the fields the history filter and the custom period dialogs share.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "base/texts.h"

// Profile names are at most 31 bytes of Shift_JIS and a terminator.
const int kProfileNameSize = 32;

// A check box and the control it enables while ticked.
struct BoxPartner {
    int box;
    int partner;
};

bool Ticked(HWND dialog, int box);

// The ticked ends of the day range: 00:00:00.000 of the first day's picker,
// 23:59:59.999 of the last day's. False, after telling the user, when the
// first day lies after the last.
bool ReadDayRange(HWND dialog, bool firstUsed, bool lastUsed, int64_t* firstDay, int64_t* lastDay);

// Lets the edit box take a whole profile name.
void LimitToProfileName(HWND dialog, int editId);
// The box's text as the name's Shift_JIS bytes; false, after telling the
// user, when it has a character without a Shift_JIS form or more bytes than
// a name can hold.
bool ReadProfileName(HWND dialog, int editId, char (&name)[kProfileNameSize]);

// A refused input: a warning owned by the dialog, with the system's caption.
void WarnRefused(HWND dialog, TextId text);

// The commands of both dialogs: OK, Cancel (also Esc and the close box) and
// a click on one of their boxes. Every command gets the result 0.
INT_PTR OnFilterCommand(HWND dialog, int id, void (*onOk)(HWND), const BoxPartner* boxes, int boxCount,
                        void (*onBoxClicked)(HWND, const BoxPartner&));

