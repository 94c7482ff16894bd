// The shortcut editor: a list view holding a working copy of the shortcut
// list; OK makes the rows the new list, cancel drops them.
#include <windows.h>
#include <commctrl.h>

#include "base/program_instance.h"
#include "res/resource.h"
#include "ui/common/dialog_reply.h"
#include "ui/common/list_view.h"
#include "ui/shortcuts/key_name.h"
#include "ui/shortcuts/shortcut_dialogs.h"
#include "ui/shortcuts/shortcuts.h"

namespace {

// One editor at a time; it runs modeless in the main message loop.
struct EditorState {
    bool open;
    HWND window;
};

EditorState Editor;

const ListColumn kColumns[] = {
    {LVCFMT_LEFT, 100, "短縮キー"},
    {LVCFMT_LEFT, 200, "プロファイル"},
};

HWND ListOf(HWND editor) { return GetDlgItem(editor, IDL_SHORTCUTS); }

int RowCount(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

uint16_t RowKey(HWND list, int row) {
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    return static_cast<uint16_t>(item.lParam);
}

void RowPath(HWND list, int row, char* path) {
    LVITEMA item = {};
    item.iSubItem = 1;
    item.pszText = path;
    item.cchTextMax = static_cast<int>(kPathBufferSize);
    path[0] = '\0';
    SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
}

// Sets the key text, the key and the path of a row; row = the count appends one.
void WriteRow(HWND list, int row, uint16_t key, const char* path, bool append) {
    char keyText[kKeyNameTextSize];
    ShortcutKeyName(key, keyText);  // a name not found leaves a shorter text
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = row;
    item.pszText = keyText;
    item.lParam = key;
    if (append) {
        row = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
        if (row < 0) return;
    } else {
        SendMessageA(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    LVITEMA sub = {};
    sub.iSubItem = 1;
    sub.pszText = const_cast<char*>(path);
    SendMessageA(list, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&sub));
}

int SelectionMark(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETSELECTIONMARK, 0, 0)); }

void OnInitDialog(HWND editor) {
    HWND list = ListOf(editor);
    SetUpList(list, kColumns, sizeof kColumns / sizeof kColumns[0]);
    int count = ShortcutCount();
    for (int i = 0; i < count; ++i) {
        ShortcutEntry entry;
        ShortcutAt(i, &entry);
        WriteRow(list, i, entry.key, entry.path, true);
    }
    ShowWindow(editor, SW_SHOW);
}

void OnAdd(HWND editor) {
    HWND list = ListOf(editor);
    if (RowCount(list) >= kMaxShortcuts) return;
    ShortcutEntryValues values = {};
    if (!AskShortcutEntry(editor, &values)) return;
    WriteRow(list, RowCount(list), values.currentKey, values.editPath, true);
}

void OnEdit(HWND editor) {
    HWND list = ListOf(editor);
    int row = SelectionMark(list);
    if (row < 0) return;
    ShortcutEntryValues values = {};
    RowPath(list, row, values.editPath);
    values.currentKey = RowKey(list, row);
    values.editMode = true;
    if (!AskShortcutEntry(editor, &values)) return;
    WriteRow(list, row, values.currentKey, values.editPath, false);
}

void OnDelete(HWND editor) {
    HWND list = ListOf(editor);
    int row = SelectionMark(list);
    if (row >= 0) SendMessageA(list, LVM_DELETEITEM, row, 0);
}

// The rebuild's answer does not matter here: when no table can be made the
// previous shortcuts stay in force and the editor closes all the same.
void OnOk(HWND editor) {
    HWND list = ListOf(editor);
    LocalArray<ShortcutEntry> entries;
    int count = RowCount(list);
    for (int i = 0; i < count; ++i) {
        ShortcutEntry entry;
        ZeroFill(&entry, sizeof entry);
        entry.key = RowKey(list, i);
        RowPath(list, i, entry.path);
        entries.Push(entry);
    }
    RebuildShortcuts(entries.data, static_cast<int>(entries.count));
    DestroyWindow(editor);
}

void OnCommand(HWND editor, WORD id) {
    switch (id) {
    case IDB_SHORTCUT_ADD: OnAdd(editor); break;
    case IDB_SHORTCUT_EDIT: OnEdit(editor); break;
    case IDB_SHORTCUT_DELETE: OnDelete(editor); break;
    case IDOK: OnOk(editor); break;
    case IDCANCEL: DestroyWindow(editor); break;
    default: break;
    }
}

void OnDestroy() {
    Editor.open = false;
    Editor.window = nullptr;
}

}  // namespace

bool ShortcutEditorHasKey(HWND editor, uint16_t key) {
    HWND list = ListOf(editor);
    int count = RowCount(list);
    for (int i = 0; i < count; ++i) {
        if (RowKey(list, i) == key) return true;
    }
    return false;
}

HWND ShortcutEditorWindow() { return Editor.window; }

INT_PTR CALLBACK ShortcutEditorDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        OnCommand(dialog, LOWORD(wParam));
        return DialogReply(dialog, 0);
    case WM_DESTROY:
        OnDestroy();
        return FALSE;
    default:
        return FALSE;
    }
}

void OpenShortcutEditor(HWND mainWindow) {
    if (Editor.open) return;  // not brought forward either
    Editor.open = true;
    Editor.window = CreateDialogParamA(ProgramInstance(), MAKEINTRESOURCEA(IDD_SHORTCUT_EDITOR), mainWindow,
                                       ShortcutEditorDlg, reinterpret_cast<LPARAM>(mainWindow));
    if (!Editor.window) Editor.open = false;
}
