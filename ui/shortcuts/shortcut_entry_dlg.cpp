// The entry dialog: one shortcut's key (a hot key control) and database path.
#include <windows.h>
#include <commctrl.h>
#include <shlwapi.h>

#include "res/resource.h"
#include "ui/common/dialog_answer.h"
#include "ui/common/dialog_reply.h"
#include "ui/common/file_dialogs.h"
#include "ui/shortcuts/shortcut_dialogs.h"

namespace {

// The hot key control's modifier bits (HOTKEYF_*) sit two bits lower than
// the accelerator flags the key stores.
uint16_t KeyFromHotKey(WORD hotKey) {
    return static_cast<uint16_t>((((HIBYTE(hotKey) << 2) & 0xFF) << 8) | LOBYTE(hotKey));
}

WORD HotKeyFromKey(uint16_t key) { return MAKEWORD(key & 0xFF, (key >> 8) >> 2); }

void Refuse(HWND dialog, const char* text) { MessageBoxA(dialog, text, nullptr, MB_ICONWARNING); }

void OnInitDialog(HWND dialog, LPARAM values) {
    KeepAnswer(dialog, values);
    const ShortcutEntryValues& entry = AnswerOf<ShortcutEntryValues>(dialog);
    if (entry.currentKey == 0) return;
    SendDlgItemMessageA(dialog, IDC_SHORTCUT_HOTKEY, HKM_SETHOTKEY, HotKeyFromKey(entry.currentKey), 0);
    SetDlgItemTextA(dialog, IDE_SHORTCUT_PATH, entry.editPath);
}

void OnConfirm(HWND dialog) {
    ShortcutEntryValues& entry = AnswerOf<ShortcutEntryValues>(dialog);
    WORD hotKey = static_cast<WORD>(SendDlgItemMessageA(dialog, IDC_SHORTCUT_HOTKEY, HKM_GETHOTKEY, 0, 0));
    if (hotKey == 0) return Refuse(dialog, "短縮キーを設定してください");
    uint16_t key = KeyFromHotKey(hotKey);
    bool keepsItsKey = entry.editMode && key == entry.currentKey;
    if (!keepsItsKey && ShortcutEditorHasKey(GetWindow(dialog, GW_OWNER), key)) {
        return Refuse(dialog, "既に登録されているキーです");
    }
    // Taken before the path is looked at: a later refusal keeps the new key.
    entry.currentKey = key;
    char path[kPathBufferSize];
    GetDlgItemTextA(dialog, IDE_SHORTCUT_PATH, path, sizeof path);
    if (path[0] == '\0') return Refuse(dialog, "プロファイルパスを指定してください");
    if (PathAttributes(path) == INVALID_FILE_ATTRIBUTES) return Refuse(dialog, "存在するパスを指定してください");
    lstrcpynA(entry.editPath, path, sizeof entry.editPath);
    EndDialog(dialog, IDOK);
}

void OnBrowse(HWND dialog) {
    char path[kPathBufferSize] = "";
    if (AskFileName(dialog, false, kDatabaseFileFilter, "db", OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR, path)) {
        SetDlgItemTextA(dialog, IDE_SHORTCUT_PATH, path);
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
