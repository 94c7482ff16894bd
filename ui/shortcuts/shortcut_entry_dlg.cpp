// The entry dialog: one shortcut's key (a hot key control) and database path.
#include <windows.h>
#include <commctrl.h>
#include <shlwapi.h>

#include "res/resource.h"
#include "ui/shortcuts/shortcut_dialogs.h"

namespace {

// The hot key control's modifier bits (HOTKEYF_*) sit two bits lower than
// the accelerator flags the key stores.
uint16_t KeyFromHotKey(WORD hotKey) {
    return static_cast<uint16_t>((((HIBYTE(hotKey) << 2) & 0xFF) << 8) | LOBYTE(hotKey));
}

WORD HotKeyFromKey(uint16_t key) { return MAKEWORD(key & 0xFF, (key >> 8) >> 2); }

void Refuse(HWND dialog, const char* text) { MessageBoxA(dialog, text, nullptr, MB_ICONWARNING); }

void OnInitDialog(HWND dialog) {
    if (EntryValues.currentKey == 0) return;
    SendDlgItemMessageA(dialog, IDC_SHORTCUT_HOTKEY, HKM_SETHOTKEY, HotKeyFromKey(EntryValues.currentKey), 0);
    SetDlgItemTextA(dialog, IDE_SHORTCUT_PATH, EntryValues.editPath);
}

void OnConfirm(HWND dialog) {
    WORD hotKey = static_cast<WORD>(SendDlgItemMessageA(dialog, IDC_SHORTCUT_HOTKEY, HKM_GETHOTKEY, 0, 0));
    if (hotKey == 0) return Refuse(dialog, "短縮キーを設定してください");
    uint16_t key = KeyFromHotKey(hotKey);
    bool keepsItsKey = EntryValues.editMode && key == EntryValues.currentKey;
    if (!keepsItsKey && ShortcutEditorHasKey(GetWindow(dialog, GW_OWNER), key)) {
        return Refuse(dialog, "既に登録されているキーです");
    }
    // Taken before the path is looked at: a later refusal keeps the new key.
    EntryValues.currentKey = key;
    char path[kPathBufferSize];
    GetDlgItemTextA(dialog, IDE_SHORTCUT_PATH, path, sizeof path);
    if (path[0] == '\0') return Refuse(dialog, "プロファイルパスを指定してください");
    if (!PathFileExistsA(path)) return Refuse(dialog, "存在するパスを指定してください");
    lstrcpynA(EntryValues.editPath, path, sizeof EntryValues.editPath);
    EndDialog(dialog, IDOK);
}

void OnBrowse(HWND dialog) {
    char path[kPathBufferSize] = "";
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = dialog;
    ofn.lpstrFilter = "Trackrecord Database (*.db)\0*.db\0";
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
    ofn.lpstrDefExt = "db";
    if (GetOpenFileNameA(&ofn)) SetDlgItemTextA(dialog, IDE_SHORTCUT_PATH, path);
}

}  // namespace

INT_PTR CALLBACK ShortcutEntryDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            OnConfirm(dialog);
            SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
            return TRUE;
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
