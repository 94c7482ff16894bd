// The shortcut editor: a list view holding a working copy of the shortcut
// list; OK makes the rows the new list, cancel drops them.
#include <windows.h>
#include <commctrl.h>

#include "base/program_instance.h"
#include "base/sjis_text.h"
#include "base/texts.h"
#include "base/window_messages.h"
#include "res/resource.h"
#include "ui/common/dialog_reply.h"
#include "ui/common/list_view.h"
#include "ui/common/shown_text.h"
#include "ui/shortcuts/key_name.h"
#include "ui/shortcuts/shortcut_dialogs.h"
#include "ui/shortcuts/shortcuts.h"

namespace {

// One editor at a time; it runs modeless in the main message loop. Its rows
// keep their paths here as the Shift_JIS bytes they came with: the list
// shows them in UTF-16, and a path read back from the list could come back
// as other bytes for the same characters.
struct EditorState {
    bool open;
    HWND window;
    ShortcutEntry rows[kMaxShortcuts];
    int count;
};

EditorState Editor;

HWND ListOf(HWND editor) { return GetDlgItem(editor, IDL_SHORTCUTS); }

int RowCount(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

uint16_t RowKey(int row) { return row >= 0 && row < Editor.count ? Editor.rows[row].key : 0; }

const char* RowPath(int row) { return row >= 0 && row < Editor.count ? Editor.rows[row].path : ""; }

// Sets the key text, the key and the path of a row; append adds one at the end.
void WriteRow(HWND list, int row, uint16_t key, const char* path, bool append) {
    if (append) {
        if (Editor.count >= kMaxShortcuts) return;
        row = Editor.count;
    } else if (row < 0 || row >= Editor.count) {
        return;
    }
    wchar_t keyText[kKeyNameTextSize];
    ShortcutKeyName(key, keyText);  // a name not found leaves a shorter text
    LVITEMW item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = row;
    item.pszText = keyText;
    item.lParam = key;
    if (append) {
        row = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        if (row < 0) return;
        ++Editor.count;
    } else {
        SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    ShortcutEntry& kept = Editor.rows[row];
    kept.key = key;
    if (kept.path != path) lstrcpynA(kept.path, path, sizeof kept.path);
    Utf16Text shown(path);
    LVITEMW sub = {};
    sub.iSubItem = 1;
    sub.pszText = const_cast<wchar_t*>(shown.Get());
    SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&sub));
}

void DeleteRow(HWND list, int row) {
    if (row < 0 || row >= Editor.count) return;
    SendMessageW(list, LVM_DELETEITEM, row, 0);
    memmove(&Editor.rows[row], &Editor.rows[row + 1], sizeof Editor.rows[0] * (Editor.count - row - 1));
    --Editor.count;
}

int SelectionMark(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0)); }

const ListColumn kColumns[] = {
    {LVCFMT_LEFT, 100, kTextShortcutKeyColumn},
    {LVCFMT_LEFT, 200, kTextShortcutProfileColumn},
};

const DialogText kDialogTexts[] = {
    {0, kTextShortcutEditorCaption},
    {IDB_SHORTCUT_ADD, kTextShortcutAdd},
    {IDB_SHORTCUT_EDIT, kTextShortcutEdit},
    {IDB_SHORTCUT_DELETE, kTextShortcutDelete},
    {IDOK, kTextShortcutOk},
    {IDCANCEL, kTextShortcutCancel},
};

// The rows an editor starts with when it is made again after a change of
// language: those its predecessor held. Null: the shortcut list.
struct EditorStart {
    const ShortcutEntry* rows;
    int count;
};

void OnInitDialog(HWND editor, const EditorStart* start) {
    ApplyDialogTexts(editor, kDialogTexts);
    HWND list = ListOf(editor);
    SetUpList(list, kColumns, sizeof kColumns / sizeof kColumns[0]);
    Editor.count = 0;
    int count = start ? start->count : ShortcutCount();
    for (int i = 0; i < count; ++i) {
        ShortcutEntry entry;
        if (start) {
            entry = start->rows[i];
        } else {
            ShortcutAt(i, &entry);
        }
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
    lstrcpynA(values.editPath, RowPath(row), sizeof values.editPath);
    values.currentKey = RowKey(row);
    values.editMode = true;
    if (!AskShortcutEntry(editor, &values)) return;
    WriteRow(list, row, values.currentKey, values.editPath, false);
}

void OnDelete(HWND editor) {
    HWND list = ListOf(editor);
    DeleteRow(list, SelectionMark(list));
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
        entry.key = RowKey(i);
        lstrcpynA(entry.path, RowPath(i), sizeof entry.path);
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

// A predecessor destroyed after its successor was made leaves the state to it.
void OnDestroy(HWND editor) {
    if (editor != Editor.window) return;
    Editor.open = false;
    Editor.window = nullptr;
    Editor.count = 0;
}

// A change of language: the editor again, holding the rows as they are now
// (edits not yet confirmed included).
void Remake(HWND editor, HWND* made) {
    LocalArray<ShortcutEntry> rows;
    for (int i = 0; i < Editor.count; ++i) rows.Push(Editor.rows[i]);
    EditorStart start = {rows.data, static_cast<int>(rows.count)};
    HWND again = CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(IDD_SHORTCUT_EDITOR), GetWindow(editor, GW_OWNER),
                                    ShortcutEditorDlg, reinterpret_cast<LPARAM>(&start));
    if (again) Editor.window = again;
    *made = again;
}

}  // namespace

bool ShortcutEditorHasKey(HWND editor, uint16_t key) {
    HWND list = ListOf(editor);
    int count = RowCount(list);
    for (int i = 0; i < count; ++i) {
        if (RowKey(i) == key) return true;
    }
    return false;
}

HWND ShortcutEditorWindow() { return Editor.window; }

INT_PTR CALLBACK ShortcutEditorDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(dialog, reinterpret_cast<const EditorStart*>(lParam));
        return TRUE;
    case WMU_REMAKE:
        if (dialog == Editor.window) Remake(dialog, reinterpret_cast<HWND*>(lParam));
        return DialogReply(dialog, 0);
    case WM_COMMAND:
        OnCommand(dialog, LOWORD(wParam));
        return DialogReply(dialog, 0);
    case WM_DESTROY:
        OnDestroy(dialog);
        return FALSE;
    default:
        return FALSE;
    }
}

void OpenShortcutEditor(HWND mainWindow) {
    if (Editor.open) return;  // not brought forward either
    Editor.open = true;
    Editor.window = CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(IDD_SHORTCUT_EDITOR), mainWindow,
                                       ShortcutEditorDlg, 0);
    if (!Editor.window) Editor.open = false;
}
