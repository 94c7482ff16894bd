#include "ui/browsers/dialog_fields.h"

#include <commctrl.h>

#include "res/resource.h"
#include "base/base.h"
#include "store/local_time.h"
#include "ui/common/shown_text.h"
#include "ui/common/dialog_reply.h"

namespace {

int64_t PickerTicks(HWND dialog, int pickerId, WORD hour, WORD minute, WORD second, WORD millisecond) {
    SYSTEMTIME day = {};
    SendDlgItemMessageW(dialog, pickerId, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&day));
    day.wHour = hour;
    day.wMinute = minute;
    day.wSecond = second;
    day.wMilliseconds = millisecond;
    return LocalTicks(day);
}

}  // namespace

bool Ticked(HWND dialog, int box) { return IsDlgButtonChecked(dialog, box) == BST_CHECKED; }

bool ReadDayRange(HWND dialog, bool firstUsed, bool lastUsed, int64_t* firstDay, int64_t* lastDay) {
    if (firstUsed) *firstDay = PickerTicks(dialog, IDC_FIRST_DAY, 0, 0, 0, 0);
    if (!lastUsed) return true;
    *lastDay = PickerTicks(dialog, IDC_LAST_DAY, 23, 59, 59, 999);
    if (firstUsed && *firstDay > *lastDay) {
        WarnRefused(dialog, kTextRangeFirstAfterLast);
        return false;
    }
    return true;
}

void LimitToProfileName(HWND dialog, int editId) {
    SendDlgItemMessageW(dialog, editId, EM_LIMITTEXT, kProfileNameSize - 1, 0);
}

bool ReadProfileName(HWND dialog, int editId, char (&name)[kProfileNameSize]) {
    // What was typed is kept as its Shift_JIS bytes, the form names have in
    // the game and the file, whatever the system's code page; a character
    // that has no such form could never match a stored name.
    LocalString text;
    if (!ReadItemShownText(dialog, editId, &text)) {
        ShowNoShiftJisForm(dialog);
        return false;
    }
    // The box's limit counts characters, so a Japanese name can hold more
    // bytes than a name has: such a name is refused, never cut without a word.
    if (text.length > kProfileNameSize - 1) {
        WarnRefused(dialog, kTextProfileNameTooLong);
        return false;
    }
    lstrcpynA(name, text.data, kProfileNameSize);
    return true;
}

void WarnRefused(HWND dialog, TextId text) { ShowMessage(dialog, text, MB_ICONWARNING); }

INT_PTR OnFilterCommand(HWND dialog, int id, void (*onOk)(HWND), const BoxPartner* boxes, int boxCount,
                        void (*onBoxClicked)(HWND, const BoxPartner&)) {
    if (id == IDOK) {
        onOk(dialog);
    } else if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
    } else {
        for (int i = 0; i < boxCount; ++i) {
            if (boxes[i].box == id) onBoxClicked(dialog, boxes[i]);
        }
    }
    return DialogReply(dialog, 0);
}

