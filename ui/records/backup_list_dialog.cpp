/*
 * Lets the user pick one of the database's backup copies from a list and hands its path to the
 * import. RestoreFromBackup owns the array of copies while the dialog runs; the dialog reaches it
 * through a BackupChoice passed as its init parameter. Rows are added in array order, so the
 * selected row number is also the array index, and that index is what comes back.
 */
#include "ui/records/backup_list_dialog.h"

#include <commctrl.h>

#include "res/resource.h"
#include "store/database_backup.h"
#include "store/record_import.h"
#include "store/trackrecord_db.h"
#include "ui/common/dialog_answer.h"
#include "ui/common/list_view.h"
#include "ui/common/shown_text.h"
#include "ui/records/import_dialogs.h"

namespace {

// Borrows the array, so the caller must keep it alive until the dialog closes. chosen stays -1
// unless OK finds a selected row.
struct BackupChoice {
    const FixedArray<BackupCopy>* copies;
    int chosen;
};

const ListColumn kBackupColumns[] = {
    {LVCFMT_LEFT, 110, kTextBackupColumnDate},
    {LVCFMT_RIGHT, 80, kTextBackupColumnMatches},
    {LVCFMT_LEFT, 300, kTextBackupColumnFile},
};

const DialogText kTexts[] = {
    {0, kTextBackupCaption},
    {IDC_BACKUP_EXPLANATION, kTextBackupExplanation},
    {IDOK, kTextBackupImport},
    {IDCANCEL, kTextRecordsCancel},
};

// The file name of a Shift_JIS path: a trail byte 0x5C (表, ソ) is no
// separator, whatever the system's code page.
const char* FileNameOf(const char* path) {
    const char* name = path;
    for (const char* c = path; *c; ++c) {
        // The bytes 95 5C (表) are passed as a pair, so the 5C is not taken for a backslash.
        // Testing c[1] keeps a lone lead byte at the end from skipping the terminator.
        if (IsDBCSLeadByteEx(932, static_cast<BYTE>(*c)) && c[1]) {
            ++c;
        } else if (*c == '\\' || *c == '/') {
            name = c + 1;
        }
    }
    return name;
}

// Read through a read-only connection of its own, as the import reads it.
char* MatchCountText(char* text, const char* path) {
    ImportDatabase copy;
    // A copy that fails to open keeps its row, with a text in place of the count.
    if (OpenImportDatabase(path, copy, ProgramStore()) != ImportSourceReady) return lstrcpyA(text, Text(kTextBackupUnreadable));
    FormatText(text, "%u", copy.total);
    CloseImportDatabase(copy);
    return text;
}

void OnBackupListInit(HWND dialog, const BackupChoice& choice) {
    ApplyDialogTexts(dialog, kTexts);
    HWND list = GetDlgItem(dialog, IDL_BACKUPS);
    SetUpList(list, kBackupColumns, sizeof kBackupColumns / sizeof kBackupColumns[0]);
    char text[1000];
    // Row i must stay copy i: sorting or skipping rows here would make OK return the wrong copy.
    for (uint32_t i = 0; i < choice.copies->count; ++i) {
        const BackupCopy& copy = choice.copies->data[i];
        SYSTEMTIME d = DayOfNumber(copy.day);
        AppendListRow(list, FormatText(text, "%04d/%02d/%02d", d.wYear, d.wMonth, d.wDay));
        SetCellText(list, static_cast<int>(i), 1, MatchCountText(text, copy.path));
        SetCellText(list, static_cast<int>(i), 2, FileNameOf(copy.path));
    }
    // Preselects row 0, so OK works at once.
    LVITEMW item;
    ZeroFill(&item, sizeof item);
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
}

INT_PTR CALLBACK BackupListDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // Must come first, since AnswerOf reads back what is kept here.
        KeepAnswer(dialog, lParam);
        OnBackupListInit(dialog, AnswerOf<BackupChoice>(dialog));
        return TRUE;
    case WM_NOTIFY: {
        NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
        // Posted, so this notification returns before the OK branch can end the dialog.
        if (header->idFrom == IDL_BACKUPS && header->code == NM_DBLCLK) PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        return FALSE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            int chosen = static_cast<int>(
                SendDlgItemMessageW(dialog, IDL_BACKUPS, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
            // With no row selected the message returns -1, and the dialog stays open.
            if (chosen < 0) return TRUE;
            AnswerOf<BackupChoice>(dialog).chosen = chosen;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

}  // namespace

bool RestoreFromBackup(HWND owner) {
    LocalArray<BackupCopy> copies;
    ListBackups(GetDatabasePath(ProgramStore()), copies);
    if (copies.count == 0) {
        ShowMessage(owner, kTextBackupNone, MB_ICONWARNING);
        return false;
    }
    BackupChoice choice = {&copies, -1};
    if (!AskDialog(owner, IDD_BACKUP_LIST, BackupListDlg, &choice) || choice.chosen < 0) return false;
    return ImportDatabaseFile(owner, copies.data[choice.chosen].path);
}
