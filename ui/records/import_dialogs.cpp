/*
 * Runs both kinds of import, from another database and from CSV logs, through one sequence: refuse
 * if the current database cannot be written, read the source, compare it under a progress window,
 * ask in a modal preview, then write under a second progress window. PreviewAnswer carries the
 * comparison into the preview and the conflict choice back out. Preview and write fill separate
 * ImportSummary objects: the first feeds the dialog, the second only tells whether rows were
 * written. Undo and redo have no preview and wrap one journal step in the same progress window.
 */
#include "ui/records/import_dialogs.h"
#include "base/texts.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlwapi.h>

#include "base/settings.h"
#include "base/settings_keys.h"
#include "base/sjis_text.h"
#include "res/resource.h"
#include "store/local_time.h"
#include "store/record_import.h"
#include "store/trackrecord_db.h"
#include "ui/common/dialog_answer.h"
#include "ui/common/file_dialogs.h"
#include "ui/common/list_view.h"
#include "ui/common/shown_text.h"
#include "ui/records/import_progress.h"

namespace {

// Lives on the importing function's stack while the modal preview runs. The pointers are borrowed,
// so the summary and the source text must outlive the dialog. Only takeConflicts travels back to
// the caller.
struct PreviewAnswer {
    const ImportSummary* summary;
    const char* source;  // what is imported, as the user chose it
    bool fromLogs;
    bool takeConflicts;
};

// The order is tied to the column numbers 0 to 7 that AppendRecordRow fills. Character and wins
// appear twice, once for each side of the match.
const ListColumn kConflictColumns[] = {
    {LVCFMT_LEFT, 70, kTextImportColumnRow},        {LVCFMT_LEFT, 150, kTextImportColumnTime},
    {LVCFMT_LEFT, 90, kTextImportColumnOwn},        {LVCFMT_LEFT, 60, kTextImportColumnCharacter},
    {LVCFMT_RIGHT, 30, kTextImportColumnWins},      {LVCFMT_LEFT, 90, kTextImportColumnOpponent},
    {LVCFMT_LEFT, 60, kTextImportColumnCharacter},  {LVCFMT_RIGHT, 30, kTextImportColumnWins},
};
const ListColumn kProblemColumns[] = {
    {LVCFMT_LEFT, 300, kTextImportColumnFile},
    {LVCFMT_RIGHT, 50, kTextImportColumnLine},
    {LVCFMT_LEFT, 260, kTextImportColumnReason},
};

// Milliseconds are shown because a conflicting match may be placed only one millisecond later:
// 15:00:02.000 and 15:00:02.001 would otherwise look the same. The buffer needs 24 bytes for a
// four-digit year, the terminator included.
char* TimeText(char* text, int64_t ticks) {
    SYSTEMTIME t = LocalTimeOfTicks(ticks);
    return FormatText(text, "%04d/%02d/%02d %02d:%02d:%02d.%03d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                      t.wSecond, t.wMilliseconds);
}

// For a known id the result is the character's name and the buffer stays untouched; for any other
// id it is the number written into the buffer, so -1 shows as "-1". Use the returned pointer, not
// the buffer.
const char* CharacterText(char* text, int32_t id) {
    if (id >= 0 && id < kCharacterCount) return CharacterShortName(id);
    return FormatText(text, "%d", id);
}

// A cell, and its column made wide enough to show it whole: the font, and so
// a text's width, changes with the system's language.
void SetWholeCell(HWND list, int row, int column, const char* text) {
    SetCellText(list, row, column, text);
    WidenColumnToHold(list, column, text);
}

// The time is a parameter of its own because the third row of a conflict shows the incoming record
// at a time other than its timestamp. The item count taken before the append is the index of the
// new last row.
void AppendRecordRow(HWND list, TextId label, const MatchRecord& record, int64_t shownTime) {
    int row = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    AppendListRow(list, Text(label));
    WidenColumnToHold(list, 0, Text(label));
    // One buffer serves all formatted cells in turn: each text is handed to its cell before the
    // next one overwrites it.
    char text[1000];
    SetWholeCell(list, row, 1, TimeText(text, shownTime));
    SetWholeCell(list, row, 2, record.p1name);
    SetWholeCell(list, row, 3, CharacterText(text, record.p1id));
    SetWholeCell(list, row, 4, FormatText(text, "%d", record.p1win));
    SetWholeCell(list, row, 5, record.p2name);
    SetWholeCell(list, row, 6, CharacterText(text, record.p2id));
    SetWholeCell(list, row, 7, FormatText(text, "%d", record.p2win));
}

// Adds three rows for each conflict, so conflict i begins at row 3 * i: the incoming match, the
// stored match with the same time, and the incoming match at the time it would get. Two conflicts
// fill rows 0 to 5.
void FillConflicts(HWND list, const ImportSummary& summary) {
    SetUpList(list, kConflictColumns, sizeof kConflictColumns / sizeof kConflictColumns[0]);
    for (uint32_t i = 0; i < summary.conflicts.count; ++i) {
        const ImportConflict& c = summary.conflicts.data[i];
        AppendRecordRow(list, kTextImportRowSource, c.incoming, c.incoming.timestamp);
        AppendRecordRow(list, kTextImportRowStored, c.stored, c.stored.timestamp);
        // The same record as in the first of the three rows; only the time differs.
        AppendRecordRow(list, kTextImportRowPlaced, c.incoming, c.placed);
    }
}

// Adds one row for each unusable log line, with the file as it was given to the import and the
// line number counted from 1. Unlike the conflict list, these columns keep the widths of the
// table.
void FillProblems(HWND list, const ImportSummary& summary) {
    SetUpList(list, kProblemColumns, sizeof kProblemColumns / sizeof kProblemColumns[0]);
    for (uint32_t i = 0; i < summary.problems.count; ++i) {
        const ImportLineProblem& p = summary.problems.data[i];
        int row = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        AppendListRow(list, p.file);
        char text[1000];
        SetCellText(list, row, 1, FormatText(text, "%u", p.line));
        SetCellText(list, row, 2, Text(p.reason));
    }
}

// 取り込む is offered only when something would be written.
void EnableWrite(HWND dialog, const PreviewAnswer& answer) {
    // New rows alone are enough to enable the button. With newRows 0 and conflictRows 1 it follows
    // the checkbox, and with both 0 it stays disabled whatever the checkbox says. This has to run
    // again whenever the checkbox changes.
    bool conflicts = IsDlgButtonChecked(dialog, IDX_IMPORT_CONFLICTS) == BST_CHECKED;
    const ImportSummary& s = *answer.summary;
    EnableWindow(GetDlgItem(dialog, IDOK), s.newRows != 0 || (conflicts && s.conflictRows != 0));
}

// Item 0 stands for the dialog's own caption. The summary and the list title are missing here
// because OnPreviewInit chooses or formats them from the answer.
const DialogText kPreviewTexts[] = {
    {0, kTextImportPreviewCaption},
    {IDX_IMPORT_CONFLICTS, kTextImportTakeConflicts},
    {IDOK, kTextImportWrite},
    {IDCANCEL, kTextRecordsCancel},
};

// Fills the dialog from the answer. The write button is set last, from the checkbox as it stands
// when the dialog opens.
void OnPreviewInit(HWND dialog, const PreviewAnswer& answer) {
    ApplyDialogTexts(dialog, kPreviewTexts);
    const ImportSummary& s = *answer.summary;
    const char* unit = Text(answer.fromLogs ? kTextImportUnitLines : kTextImportUnitMatches);
    char text[1000];
    // The arguments must keep the order of the placeholders in the summary text of each language,
    // with the unit passed twice. Three matches read, of which one is new, one identical and one
    // conflicting, give 3, 1, 1, 1 and 0 unusable.
    SetItemShownText(dialog, IDC_IMPORT_SUMMARY,
                     FormatText(text, Text(kTextImportSummary), answer.source, unit, s.sourceRows, s.newRows,
                                s.identicalRows, s.conflictRows, unit, s.unusableRows));
    HWND list = GetDlgItem(dialog, IDL_IMPORT_ROWS);
    // A log preview lists unusable lines and hides the conflict checkbox; a database preview lists
    // conflicts and keeps the checkbox visible.
    if (answer.fromLogs) {
        SetItemShownText(dialog, IDC_IMPORT_LIST_TITLE, kTextImportProblemsTitle);
        FillProblems(list, s);
        ShowWindow(GetDlgItem(dialog, IDX_IMPORT_CONFLICTS), SW_HIDE);
    } else {
        // conflictRows counts all conflicts, while conflicts holds those that can be listed. When
        // the count is larger, the title says that only the first ones are shown; otherwise an
        // empty text fills the placeholder.
        SetItemShownText(dialog, IDC_IMPORT_LIST_TITLE,
                         FormatText(text, Text(kTextImportConflictsTitle),
                                    s.conflictRows > s.conflicts.count ? Text(kTextImportConflictsFirstOnly) : ""));
        FillConflicts(list, s);
        EnableWindow(GetDlgItem(dialog, IDX_IMPORT_CONFLICTS), s.conflictRows != 0);
    }
    EnableWrite(dialog, answer);
}

// lParam of WM_INITDIALOG is the PreviewAnswer given to AskDialog. Later messages do not carry it,
// so they fetch it with AnswerOf.
INT_PTR CALLBACK ImportPreviewDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // Has to come first: the next line already reads the answer back from the dialog.
        KeepAnswer(dialog, lParam);
        OnPreviewInit(dialog, AnswerOf<PreviewAnswer>(dialog));
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDX_IMPORT_CONFLICTS:
            EnableWrite(dialog, AnswerOf<PreviewAnswer>(dialog));
            return TRUE;
        case IDOK:
            // The checkbox is gone once the dialog closes, so its state is copied out here.
            // Cancelling skips this and leaves takeConflicts as the caller set it.
            AnswerOf<PreviewAnswer>(dialog).takeConflicts =
                IsDlgButtonChecked(dialog, IDX_IMPORT_CONFLICTS) == BST_CHECKED;
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

// Meant for states other than ImportSourceReady. That state is listed only to complete the switch
// and shares the final text with ImportSourceNoCurrent.
TextId SourceRefusal(ImportSourceState state) {
    switch (state) {
    case ImportSourceMissing:
        return kTextImportSourceMissing;
    case ImportSourceNotDatabase:
        return kTextImportSourceNotDatabase;
    case ImportSourceDamaged:
        return kTextImportSourceDamaged;
    case ImportSourceForeign:
        return kTextImportSourceForeign;
    case ImportSourceBusy:
        return kTextImportSourceBusy;
    case ImportSourceSameFile:
        return kTextImportSourceSameFile;
    case ImportSourceNoCurrent:
    case ImportSourceReady:
        break;
    }
    return kTextImportNoProfile;
}

// True means that the import must stop and the user has already been told why. Both imports ask
// this before they touch a source, so nobody works through a preview that could not be written.
bool RefuseUnwritable(HWND owner) {
    if (TrackrecordWritable(ProgramStore())) return false;
    ShowMessage(owner, kTextImportUnwritable, MB_ICONWARNING);
    return true;
}

// A busy or locked source gets a text of its own, apart from every other SQLite result.
void ShowReadFailure(HWND owner, int sqliteResult) {
    ShowMessage(owner,
                sqliteResult == SQLITE_BUSY || sqliteResult == SQLITE_LOCKED ? kTextImportSourceLocked
                                                                             : kTextImportSourceCut,
                MB_ICONERROR);
}

void ShowWriteFailure(HWND owner) { ShowMessage(owner, kTextImportNotWritten, MB_ICONERROR); }

}  // namespace

// True only if the write finished and stored at least one row. A refusal, a failure, a cancel, or
// a write that added nothing gives false.
bool ImportDatabaseFile(HWND owner, const char* path) {
    if (RefuseUnwritable(owner)) return false;
    ImportDatabase source;
    ImportSourceState state = OpenImportDatabase(path, source, ProgramStore());
    if (state != ImportSourceReady) {
        ShowMessage(owner, SourceRefusal(state), MB_ICONWARNING);
        return false;
    }
    ImportSummary look;
    InitImportSummary(look);
    ImportProgressWindow progress;
    OpenImportProgress(progress, owner, kTextImportReadingSource);
    ImportOutcome outcome = PreviewDatabaseImport(source, &progress.progress, look, ProgramStore());
    // Closing enables the owner again before a message box or the preview opens over it.
    CloseImportProgress(progress);
    bool written = false;
    if (outcome == ImportFailed) ShowReadFailure(owner, source.failure);
    PreviewAnswer answer = {&look, path, false, false};
    // An outcome that is neither ImportFailed nor ImportDone shows no message and goes straight to
    // the release below.
    if (outcome == ImportDone && AskDialog(owner, IDD_IMPORT_PREVIEW, ImportPreviewDlg, &answer)) {
        ImportSummary wrote;
        InitImportSummary(wrote);
        // The progress object is used a second time; opening it resets the cancel flag and creates
        // a new window.
        OpenImportProgress(progress, owner, kTextImportWriting);
        // Reads the source again through the connection that the preview used, which is why the
        // source is closed only at the end.
        outcome = WriteDatabaseImport(source, answer.takeConflicts, &progress.progress, wrote, ProgramStore());
        CloseImportProgress(progress);
        // A result other than SQLITE_OK in source.failure puts the failure on the source's side;
        // with SQLITE_OK it was the write to the current database that failed.
        if (outcome == ImportFailed) {
            if (source.failure != SQLITE_OK) ShowReadFailure(owner, source.failure);
            else ShowWriteFailure(owner);
        }
        written = outcome == ImportDone && wrote.writtenRows != 0;
        ReleaseImportSummary(wrote);
    }
    ReleaseImportSummary(look);
    CloseImportDatabase(source);
    return written;
}

bool ImportFromDatabaseFile(HWND owner) {
    char path[kPathBufferSize] = "";
    if (!AskFileName(owner, false, kDatabaseFileFilter, "db", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
                     path)) {
        return false;
    }
    return ImportDatabaseFile(owner, path);
}

// All files are read before anything is compared. One unreadable file ends the whole import with
// nothing written, even if earlier files were read.
bool ImportCsvLogFiles(HWND owner, const char* const* paths, int count) {
    if (RefuseUnwritable(owner)) return false;
    LogRows rows;
    InitLogRows(rows);
    for (int i = 0; i < count; ++i) {
        if (!ReadLogFile(paths[i], rows)) {
            char text[1000];
            ShowMessage(owner, FormatText(text, Text(kTextImportLogUnreadable), paths[i]), nullptr, MB_ICONWARNING);
            ReleaseLogRows(rows);
            return false;
        }
    }
    // Sorts once over the rows of all files; the preview and the write then work on the same
    // sorted rows.
    SortLogRows(rows);
    char source[1000];
    // A single file is shown by its path, several by their count. lstrcpynA cuts a path longer
    // than 999 bytes and still terminates it.
    if (count == 1) lstrcpynA(source, paths[0], sizeof source);
    else FormatText(source, Text(kTextImportLogFiles), count);
    ImportSummary look;
    InitImportSummary(look);
    ImportProgressWindow progress;
    OpenImportProgress(progress, owner, kTextImportMatchingLogs);
    ImportOutcome outcome = PreviewLogImport(rows, &progress.progress, look, ProgramStore());
    CloseImportProgress(progress);
    bool written = false;
    PreviewAnswer answer = {&look, source, true, false};
    // The log lines are in memory by now, so a failure here is reported as one of the current
    // database.
    if (outcome == ImportFailed) ShowWriteFailure(owner);
    if (outcome == ImportDone && AskDialog(owner, IDD_IMPORT_PREVIEW, ImportPreviewDlg, &answer)) {
        ImportSummary wrote;
        InitImportSummary(wrote);
        OpenImportProgress(progress, owner, kTextImportWriting);
        // takeConflicts is not passed on: a log preview hides that choice.
        outcome = WriteLogImport(rows, &progress.progress, wrote, ProgramStore());
        CloseImportProgress(progress);
        if (outcome == ImportFailed) ShowWriteFailure(owner);
        written = outcome == ImportDone && wrote.writtenRows != 0;
        ReleaseImportSummary(wrote);
    }
    ReleaseImportSummary(look);
    ReleaseLogRows(rows);
    return written;
}

namespace {

// The log folder of the current profile, Log\<its base name> beside the
// program, in UTF-16: the names are split as
// characters, so a trail byte 0x5C of a Shift_JIS name is never taken for a
// separator.
wchar_t* LogFolderOfProfile(const char* programFolder) {
    // The returned buffer belongs to the caller, who releases it with DefaultAllocator.Free.
    Utf16Text program(programFolder);
    Utf16Text database(GetDatabasePath(ProgramStore()));
    // Enough for every case, since the base name is never longer than the database path it comes
    // from; the 8 covers the five characters of "\Log\".
    int length = program.Length() + database.Length() + 8;
    wchar_t* folder = static_cast<wchar_t*>(DefaultAllocator.Allocate((length + 1) * sizeof(wchar_t)));
    wchar_t* base = static_cast<wchar_t*>(DefaultAllocator.Allocate((database.Length() + 1) * sizeof(wchar_t)));
    lstrcpyW(base, database.Get());
    // Leaves the bare name in two steps: "C:\data\here.db" becomes "here.db", then "here".
    PathStripPathW(base);
    PathRemoveExtensionW(base);
    lstrcpyW(folder, program.Get());
    lstrcatW(folder, L"\\Log\\");
    lstrcatW(folder, base);
    DefaultAllocator.Free(base);
    return folder;
}

// The chosen files as Shift_JIS paths, the form every path of the program
// has: one file is its full path, several are the folder and then each name.
// False when a path has a character without a Shift_JIS form.
bool ChosenPaths(const wchar_t* choice, LocalArray<char*>& paths) {
    // The Explorer-style chooser separates its parts with nulls. One file is "C:\Log\a.csv" and an
    // empty string; two are "C:\Log", "a.csv", "b.csv" and an empty string. So an empty second
    // string means that the first is already a full path.
    const wchar_t* folder = choice;
    const wchar_t* name = folder + lstrlenW(folder) + 1;
    bool single = *name == L'\0';
    if (single) name = L"";
    do {
        int length = lstrlenW(folder) + 1 + lstrlenW(name);
        wchar_t* full = static_cast<wchar_t*>(DefaultAllocator.Allocate((length + 1) * sizeof(wchar_t)));
        lstrcpyW(full, folder);
        if (!single) {
            lstrcatW(full, L"\\");
            lstrcatW(full, name);
        }
        LocalString path;
        bool held = SjisFromUtf16(full, -1, &path);
        DefaultAllocator.Free(full);
        // Paths pushed before this one stay in the array; the caller frees them in either case.
        if (!held) return false;
        char* copy = static_cast<char*>(DefaultAllocator.Allocate(path.length + 1));
        lstrcpyA(copy, path.data);
        paths.Push(copy);
        // Steps over the name and its null. Standing on another null then means the end of the
        // list.
        if (!single) name += lstrlenW(name) + 1;
    } while (!single && *name);
    return true;
}

}  // namespace

bool ImportFromCsvLogs(HWND owner, const char* programFolder) {
    wchar_t* folder = LogFolderOfProfile(programFolder);
    const uint32_t kChoiceChars = 64 * 1024;
    wchar_t* choice = static_cast<wchar_t*>(DefaultAllocator.Allocate(kChoiceChars * sizeof(wchar_t)));
    // A null first character tells the chooser that no file name is preset.
    ZeroFill(choice, kChoiceChars * sizeof(wchar_t));
    OPENFILENAMEW dialog;
    ZeroFill(&dialog, sizeof dialog);
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    // Pairs of label and pattern, ended by two nulls: the written one and the one the literal
    // adds.
    dialog.lpstrFilter = L"CSV log (*.csv)\0*.csv\0";
    dialog.lpstrFile = choice;
    dialog.nMaxFile = kChoiceChars;
    dialog.lpstrInitialDir = folder;
    dialog.lpstrTitle = WideText(kTextImportChooseLogs);
    dialog.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    bool written = false;
    if (GetOpenFileNameW(&dialog)) {
        LocalArray<char*> paths;
        if (!ChosenPaths(choice, paths)) {
            ShowNoShiftJisForm(owner);
        } else {
            written = ImportCsvLogFiles(owner, paths.data, static_cast<int>(paths.count));
        }
        // The array holds separately allocated copies, so each is freed here, also after a failed
        // conversion.
        for (uint32_t i = 0; i < paths.count; ++i) DefaultAllocator.Free(paths.data[i]);
    }
    DefaultAllocator.Free(choice);
    DefaultAllocator.Free(folder);
    return written;
}

namespace {

// Shows the failure message only when the step failed without a cancel; a cancelled step returns
// false silently.
bool MoveImport(HWND owner, TextId step, bool undo) {
    ImportProgressWindow progress;
    OpenImportProgress(progress, owner, step);
    bool done = undo ? UndoCorrection(&progress.progress, ProgramStore()) : RedoCorrection(&progress.progress, ProgramStore());
    bool cancelled = progress.cancelled;
    CloseImportProgress(progress);
    if (!done && !cancelled) ShowMessage(owner, undo ? kTextImportNotUndone : kTextImportNotRedone, MB_ICONWARNING);
    return done;
}

}  // namespace

// The journal is asked first, so if its next step is not an import, no window opens and the result
// is false.
bool UndoImport(HWND owner) { return UndoIsImport() && MoveImport(owner, kTextImportUndoing, true); }

bool RedoImport(HWND owner) { return RedoIsImport() && MoveImport(owner, kTextImportRedoing, false); }
