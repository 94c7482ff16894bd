// The entry dialog: one shortcut's key (a hot key control) and database path.
#include <windows.h>
#include <commctrl.h>
#include <shlwapi.h>

#include "base/base.h"
#include "base/sjis_text.h"
#include "base/texts.h"
#include "res/resource.h"
#include "ui/common/dialog_answer.h"
#include "ui/common/dialog_reply.h"
#include "ui/common/file_dialogs.h"
#include "ui/common/shown_text.h"
#include "ui/shortcuts/shortcut_dialogs.h"

namespace {

// The hot key control's modifier bits (HOTKEYF_*) sit two bits lower than
// the accelerator flags the key stores.
uint16_t KeyFromHotKey(WORD hotKey) {
    return static_cast<uint16_t>((((HIBYTE(hotKey) << 2) & 0xFF) << 8) | LOBYTE(hotKey));
}

WORD HotKeyFromKey(uint16_t key) { return MAKEWORD(key & 0xFF, (key >> 8) >> 2); }

void Refuse(HWND dialog, TextId text) { ShowMessage(dialog, text, MB_ICONWARNING); }

const DialogText kDialogTexts[] = {
    {0, kTextShortcutEntryCaption},
    {IDC_SHORTCUT_KEY_LABEL, kTextShortcutKeyLabel},
    {IDC_SHORTCUT_PATH_LABEL, kTextShortcutProfileLabel},
    {IDOK, kTextShortcutOk},
    {IDCANCEL, kTextShortcutCancel},
};

void OnInitDialog(HWND dialog, LPARAM values) {
    KeepAnswer(dialog, values);
    ApplyDialogTexts(dialog, kDialogTexts);
    const ShortcutEntryValues& entry = AnswerOf<ShortcutEntryValues>(dialog);
    if (entry.currentKey == 0) return;
    SendDlgItemMessageW(dialog, IDC_SHORTCUT_HOTKEY, HKM_SETHOTKEY, HotKeyFromKey(entry.currentKey), 0);
    SetItemShownText(dialog, IDE_SHORTCUT_PATH, entry.editPath);
}

// The path in the edit as Shift_JIS bytes. A path shown and left as it was
// keeps its own bytes: some characters have two Shift_JIS forms, and the
// conversion back gives only one. False when the text holds a character
// that Shift_JIS cannot hold.
bool ReadPath(HWND dialog, const char* shownPath, OwnedString* path) {
    HWND edit = GetDlgItem(dialog, IDE_SHORTCUT_PATH);
    int length = GetWindowTextLengthW(edit);
    wchar_t* typed = static_cast<wchar_t*>(DefaultAllocator.Allocate((length + 1) * sizeof(wchar_t)));
    int got = GetWindowTextW(edit, typed, length + 1);
    typed[got] = L'\0';
    Utf16Text shown(shownPath);
    bool ok;
    if (shownPath[0] != '\0' && lstrcmpW(typed, shown.Get()) == 0) {
        path->Assign(shownPath);
        ok = true;
    } else {
        ok = SjisFromUtf16(typed, got, path);
    }
    DefaultAllocator.Free(typed);
    return ok;
}

bool PathExists(const char* path) {
    Utf16Text wide(path);
    return PathFileExistsW(wide.Get()) != FALSE;
}

void OnConfirm(HWND dialog) {
    ShortcutEntryValues& entry = AnswerOf<ShortcutEntryValues>(dialog);
    WORD hotKey = static_cast<WORD>(SendDlgItemMessageW(dialog, IDC_SHORTCUT_HOTKEY, HKM_GETHOTKEY, 0, 0));
    if (hotKey == 0) return Refuse(dialog, kTextShortcutNoKey);
    uint16_t key = KeyFromHotKey(hotKey);
    bool keepsItsKey = entry.editMode && key == entry.currentKey;
    if (!keepsItsKey && ShortcutEditorHasKey(GetWindow(dialog, GW_OWNER), key)) {
        return Refuse(dialog, kTextShortcutKeyTaken);
    }
    // Taken before the path is looked at: a later refusal keeps the new key.
    entry.currentKey = key;
    LocalString path;
    if (!ReadPath(dialog, entry.editPath, &path)) return ShowNoShiftJisForm(dialog);
    if (path.data[0] == '\0') return Refuse(dialog, kTextShortcutNoPath);
    // Longer than any entry can hold: refused, never cut to another file's name.
    if (path.length >= sizeof entry.editPath || !PathExists(path.data)) return Refuse(dialog, kTextShortcutNoSuchPath);
    lstrcpynA(entry.editPath, path.data, sizeof entry.editPath);
    EndDialog(dialog, IDOK);
}

void OnBrowse(HWND dialog) {
    char path[kPathBufferSize] = "";
    if (AskFileName(dialog, false, kDatabaseFileFilter, "db", OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR, path)) {
        SetItemShownText(dialog, IDE_SHORTCUT_PATH, path);
    }
}

INT_PTR CALLBACK ShortcutEntryDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(dialog, lParam);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            OnConfirm(dialog);
            return DialogReply(dialog, 0);
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case IDB_SHORTCUT_BROWSE:
            OnBrowse(dialog);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

}  // namespace

bool AskShortcutEntry(HWND editor, ShortcutEntryValues* values) {
    return AskDialog(editor, IDD_SHORTCUT_ENTRY, ShortcutEntryDlg, values);
}
