#include "ui/browsers/dialog_fields.h"

#include <commctrl.h>

#include "res/resource.h"
#include "store/local_time.h"
#include "ui/common/dialog_reply.h"

namespace {

int64_t PickerTicks(HWND dialog, int pickerId, WORD hour, WORD minute, WORD second, WORD millisecond) {
    SYSTEMTIME day = {};
    SendDlgItemMessageA(dialog, pickerId, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&day));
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
        WarnRefused(dialog, "始点は終点より前にしてください");
        return false;
    }
    return true;
}

const char kOverlongNameMessage[] = "プロファイル名は31バイト（全角15文字）以内にしてください";

void LimitToProfileName(HWND dialog, int editId) {
    SendDlgItemMessageA(dialog, editId, EM_LIMITTEXT, kProfileNameSize - 1, 0);
}

bool ReadProfileName(HWND dialog, int editId, char (&name)[kProfileNameSize]) {
    // The box's limit counts characters on some platforms, so a pasted
    // Japanese name can hold more bytes than a name has: such a name is
    // refused, never cut without a word.
    char text[256] = {};
    GetDlgItemTextA(dialog, editId, text, sizeof text);
    if (lstrlenA(text) > kProfileNameSize - 1) {
        WarnRefused(dialog, kOverlongNameMessage);
        return false;
    }
    lstrcpynA(name, text, kProfileNameSize);
    return true;
}

void WarnRefused(HWND dialog, const char* text) { MessageBoxA(dialog, text, nullptr, MB_ICONWARNING); }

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

