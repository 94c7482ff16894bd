// The shortcut editor: a list view holding a working copy of the shortcut
// list; OK makes the rows the new list, cancel drops them.
#include <windows.h>
#include <commctrl.h>

#include <new>

#include "base/program_instance.h"
#include "base/sjis_text.h"
#include "base/texts.h"
#include "base/window_messages.h"
#include "res/resource.h"
#include "ui/common/dialog_reply.h"
#include "ui/common/list_view.h"
#include "ui/common/shown_text.h"
#include "ui/common/window_state.h"
#include "ui/shortcuts/key_name.h"
#include "ui/shortcuts/shortcut_dialogs.h"
#include "ui/shortcuts/shortcuts.h"

namespace {

// An editor's rows, held behind its window. They keep their paths as the
// Shift_JIS bytes they came with: the list shows them in UTF-16, and a path
// read back from the list could come back as other bytes for the same
// characters.
struct EditorState {
    ShortcutEntry rows[kMaxShortcuts];
    int count;
    StateLife life;
};
const char kStateProperty[] = "lmbvShortcutEditor";

// One editor at a time; it runs modeless in the main message loop. Opening
// is set while it is being made, before its handle is known.
struct OpenEditor {
    bool opening;
    HWND window;
};
OpenEditor Current;

EditorState* StateOf(HWND editor) { return static_cast<EditorState*>(GetPropA(editor, kStateProperty)); }

HWND ListOf(HWND editor) { return GetDlgItem(editor, IDL_SHORTCUTS); }

int RowCount(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

uint16_t RowKey(const EditorState& state, int row) {
    return row >= 0 && row < state.count ? state.rows[row].key : 0;
}

const char* RowPath(const EditorState& state, int row) {
    return row >= 0 && row < state.count ? state.rows[row].path : "";
}

// Sets the key text, the key and the path of a row; append adds one at the end.
void WriteRow(HWND list, EditorState& state, int row, uint16_t key, const char* path, bool append) {
    if (append) {
        if (state.count >= kMaxShortcuts) return;
        row = state.count;
    } else if (row < 0 || row >= state.count) {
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
        ++state.count;
    } else {
        SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    ShortcutEntry& kept = state.rows[row];
    kept.key = key;
    if (kept.path != path) lstrcpynA(kept.path, path, sizeof kept.path);
    Utf16Text shown(path);
    LVITEMW sub = {};
    sub.iSubItem = 1;
    sub.pszText = const_cast<wchar_t*>(shown.Get());
    SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&sub));
}

void DeleteRow(HWND list, EditorState& state, int row) {
    if (row < 0 || row >= state.count) return;
    SendMessageW(list, LVM_DELETEITEM, row, 0);
    memmove(&state.rows[row], &state.rows[row + 1], sizeof state.rows[0] * (state.count - row - 1));
    --state.count;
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
    void* block = HeapNew(sizeof(EditorState));
    if (!block) return;
    ZeroFill(block, sizeof(EditorState));
    EditorState& state = *new (block) EditorState();
    SetPropA(editor, kStateProperty, &state);
    ApplyDialogTexts(editor, kDialogTexts);
    HWND list = ListOf(editor);
    SetUpList(list, kColumns, sizeof kColumns / sizeof kColumns[0]);
    int count = start ? start->count : ShortcutCount();
    for (int i = 0; i < count; ++i) {
        ShortcutEntry entry;
        if (start) {
            entry = start->rows[i];
        } else {
            ShortcutAt(i, &entry);
        }
        WriteRow(list, state, i, entry.key, entry.path, true);
    }
    ShowWindow(editor, SW_SHOW);
}

void OnAdd(HWND editor, EditorState& state) {
    HWND list = ListOf(editor);
    if (RowCount(list) >= kMaxShortcuts) return;
    ShortcutEntryValues values = {};
    if (!AskShortcutEntry(editor, &values)) return;
    WriteRow(list, state, RowCount(list), values.currentKey, values.editPath, true);
}

void OnEdit(HWND editor, EditorState& state) {
    HWND list = ListOf(editor);
    int row = SelectionMark(list);
    if (row < 0) return;
    ShortcutEntryValues values = {};
    lstrcpynA(values.editPath, RowPath(state, row), sizeof values.editPath);
    values.currentKey = RowKey(state, row);
    values.editMode = true;
    if (!AskShortcutEntry(editor, &values)) return;
    WriteRow(list, state, row, values.currentKey, values.editPath, false);
}

void OnDelete(HWND editor, EditorState& state) {
    HWND list = ListOf(editor);
    DeleteRow(list, state, SelectionMark(list));
}

// The rebuild's answer does not matter here: when no table can be made the
// previous shortcuts stay in force and the editor closes all the same.
void OnOk(HWND editor, const EditorState& state) {
    HWND list = ListOf(editor);
    LocalArray<ShortcutEntry> entries;
    int count = RowCount(list);
    for (int i = 0; i < count; ++i) {
        ShortcutEntry entry;
        ZeroFill(&entry, sizeof entry);
        entry.key = RowKey(state, i);
        lstrcpynA(entry.path, RowPath(state, i), sizeof entry.path);
        entries.Push(entry);
    }
    RebuildShortcuts(entries.data, static_cast<int>(entries.count));
    DestroyWindow(editor);
}

void OnCommand(HWND editor, EditorState& state, WORD id) {
    switch (id) {
    case IDB_SHORTCUT_ADD: OnAdd(editor, state); break;
    case IDB_SHORTCUT_EDIT: OnEdit(editor, state); break;
    case IDB_SHORTCUT_DELETE: OnDelete(editor, state); break;
    case IDOK: OnOk(editor, state); break;
    case IDCANCEL: DestroyWindow(editor); break;
    default: break;
    }
}

// A predecessor destroyed after its successor was made leaves the place to
// it. The rows go once no handler of the window runs any more.
void OnNcDestroy(HWND editor, EditorState& state) {
    RemovePropA(editor, kStateProperty);
    state.life.ended = true;
    if (editor != Current.window) return;
    Current.opening = false;
    Current.window = nullptr;
}

// A change of language: the editor again, holding the rows as they are now
// (edits not yet confirmed included).
void Remake(HWND editor, const EditorState& state, HWND* made) {
    LocalArray<ShortcutEntry> rows;
    for (int i = 0; i < state.count; ++i) rows.Push(state.rows[i]);
    EditorStart start = {rows.data, static_cast<int>(rows.count)};
    HWND again = CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(IDD_SHORTCUT_EDITOR), GetWindow(editor, GW_OWNER),
                                    ShortcutEditorDlg, reinterpret_cast<LPARAM>(&start));
    if (again) Current.window = again;
    *made = again;
}

INT_PTR OnMessage(HWND dialog, EditorState& state, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WMU_REMAKE:
        if (dialog == Current.window) Remake(dialog, state, reinterpret_cast<HWND*>(lParam));
        return DialogReply(dialog, 0);
    case WM_COMMAND:
        OnCommand(dialog, state, LOWORD(wParam));
        return DialogReply(dialog, 0);
    case WM_NCDESTROY:
        OnNcDestroy(dialog, state);
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace

bool ShortcutEditorHasKey(HWND editor, uint16_t key) {
    const EditorState* state = StateOf(editor);
    if (!state) return false;
    int count = RowCount(ListOf(editor));
    for (int i = 0; i < count; ++i) {
        if (RowKey(*state, i) == key) return true;
    }
    return false;
}

HWND ShortcutEditorWindow() { return Current.window; }

// The rows are fetched once per message and handed to the handlers.
INT_PTR CALLBACK ShortcutEditorDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        OnInitDialog(dialog, reinterpret_cast<const EditorStart*>(lParam));
        return TRUE;
    }
    EditorState* state = StateOf(dialog);
    if (!state) return FALSE;
    EnterHandler(state->life);
    INT_PTR answer = OnMessage(dialog, *state, message, wParam, lParam);
    if (LeaveHandler(state->life)) {
        state->~EditorState();
        HeapDelete(state);
    }
    return answer;
}

void OpenShortcutEditor(HWND mainWindow) {
    if (Current.opening) return;  // not brought forward either
    Current.opening = true;
    Current.window = CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(IDD_SHORTCUT_EDITOR), mainWindow,
                                        ShortcutEditorDlg, 0);
    if (!Current.window) Current.opening = false;
}
