#include "ui/records/import_dialogs.h"
#include "base/texts.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlwapi.h>

#include "base/settings.h"
#include "base/settings_keys.h"
#include "res/resource.h"
#include "store/local_time.h"
#include "store/record_import.h"
#include "store/trackrecord_db.h"
#include "ui/common/dialog_answer.h"
#include "ui/common/file_dialogs.h"
#include "ui/common/list_view.h"
#include "ui/records/import_progress.h"

namespace {

struct PreviewAnswer {
    const ImportSummary* summary;
    const char* source;  // what is imported, as the user chose it
    bool fromLogs;
    bool takeConflicts;
};

const ListColumn kConflictColumns[] = {
    {LVCFMT_LEFT, 70, "行"},       {LVCFMT_LEFT, 150, "日時"},    {LVCFMT_LEFT, 90, "自分"},
    {LVCFMT_LEFT, 60, "キャラ"},   {LVCFMT_RIGHT, 30, "勝"},      {LVCFMT_LEFT, 90, "相手"},
    {LVCFMT_LEFT, 60, "キャラ"},   {LVCFMT_RIGHT, 30, "勝"},
};
const ListColumn kProblemColumns[] = {
    {LVCFMT_LEFT, 300, "ファイル"},
    {LVCFMT_RIGHT, 50, "行"},
    {LVCFMT_LEFT, 260, "理由"},
};

char* TimeText(char* text, int64_t ticks) {
    SYSTEMTIME t = LocalTimeOfTicks(ticks);
    return FormatText(text, "%04d/%02d/%02d %02d:%02d:%02d.%03d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                      t.wSecond, t.wMilliseconds);
}

const char* CharacterText(char* text, int32_t id) {
    if (id >= 0 && id < kCharacterCount) return CharacterShortName(id);
    return FormatText(text, "%d", id);
}

void AppendRecordRow(HWND list, const char* label, const MatchRecord& record, int64_t shownTime) {
    int row = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    AppendListRow(list, label);
    char text[1000];
    SetCellText(list, row, 1, TimeText(text, shownTime));
    SetCellText(list, row, 2, record.p1name);
    SetCellText(list, row, 3, CharacterText(text, record.p1id));
    SetCellText(list, row, 4, FormatText(text, "%d", record.p1win));
    SetCellText(list, row, 5, record.p2name);
    SetCellText(list, row, 6, CharacterText(text, record.p2id));
    SetCellText(list, row, 7, FormatText(text, "%d", record.p2win));
}

void FillConflicts(HWND list, const ImportSummary& summary) {
    SetUpList(list, kConflictColumns, sizeof kConflictColumns / sizeof kConflictColumns[0]);
    for (uint32_t i = 0; i < summary.conflicts.count; ++i) {
        const ImportConflict& c = summary.conflicts.data[i];
        AppendRecordRow(list, "取り込み元", c.incoming, c.incoming.timestamp);
        AppendRecordRow(list, "この記録", c.stored, c.stored.timestamp);
        AppendRecordRow(list, "入れる時刻", c.incoming, c.placed);
    }
}

void FillProblems(HWND list, const ImportSummary& summary) {
    SetUpList(list, kProblemColumns, sizeof kProblemColumns / sizeof kProblemColumns[0]);
    for (uint32_t i = 0; i < summary.problems.count; ++i) {
        const ImportLineProblem& p = summary.problems.data[i];
        int row = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        AppendListRow(list, p.file);
        char text[1000];
        SetCellText(list, row, 1, FormatText(text, "%u", p.line));
        SetCellText(list, row, 2, p.reason);
    }
}

// 取り込む is offered only when something would be written.
void EnableWrite(HWND dialog, const PreviewAnswer& answer) {
    bool conflicts = IsDlgButtonChecked(dialog, IDX_IMPORT_CONFLICTS) == BST_CHECKED;
    const ImportSummary& s = *answer.summary;
    EnableWindow(GetDlgItem(dialog, IDOK), s.newRows != 0 || (conflicts && s.conflictRows != 0));
}

void OnPreviewInit(HWND dialog, const PreviewAnswer& answer) {
    const ImportSummary& s = *answer.summary;
    char text[1000];
    SetDlgItemTextA(dialog, IDC_IMPORT_SUMMARY,
                    FormatText(text,
                               "取り込み元: %s\r\n\r\n"
                               "読み込んだ%s: %u 件\r\n"
                               "新しい対戦（取り込みます）: %u 件\r\n"
                               "同じ内容で既にある対戦（取り込みません）: %u 件\r\n"
                               "時刻が同じで内容の違う対戦: %u 件\r\n"
                               "読めない%s（取り込みません）: %u 件",
                               answer.source, answer.fromLogs ? "行" : "対戦", s.sourceRows, s.newRows,
                               s.identicalRows, s.conflictRows, answer.fromLogs ? "行" : "対戦", s.unusableRows));
    HWND list = GetDlgItem(dialog, IDL_IMPORT_ROWS);
    if (answer.fromLogs) {
        SetDlgItemTextA(dialog, IDC_IMPORT_LIST_TITLE, "読めない行（ファイル、行、理由）:");
        FillProblems(list, s);
        ShowWindow(GetDlgItem(dialog, IDX_IMPORT_CONFLICTS), SW_HIDE);
    } else {
        SetDlgItemTextA(dialog, IDC_IMPORT_LIST_TITLE,
                        FormatText(text, "時刻が同じで内容の違う対戦（取り込み元の行、この記録の行、入れる時刻）%s:",
                                   s.conflictRows > s.conflicts.count ? "（先頭の分のみ）" : ""));
        FillConflicts(list, s);
        EnableWindow(GetDlgItem(dialog, IDX_IMPORT_CONFLICTS), s.conflictRows != 0);
    }
    EnableWrite(dialog, answer);
}

INT_PTR CALLBACK ImportPreviewDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        KeepAnswer(dialog, lParam);
        OnPreviewInit(dialog, AnswerOf<PreviewAnswer>(dialog));
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDX_IMPORT_CONFLICTS:
            EnableWrite(dialog, AnswerOf<PreviewAnswer>(dialog));
            return TRUE;
        case IDOK:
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

const char* SourceRefusal(ImportSourceState state) {
    switch (state) {
    case ImportSourceMissing:
        return "ファイルを開けませんでした。";
    case ImportSourceNotDatabase:
        return "このファイルは戦績データベース（SQLite）ではありません。";
    case ImportSourceDamaged:
        return "このファイルは壊れているため読み込めません。";
    case ImportSourceForeign:
        return "このファイルには戦績の表（trackrecord）がありません。";
    case ImportSourceBusy:
        return "このファイルは他のプログラムが使用中（ロック中）のため読み込めませんでした。"
               "そのプログラムを閉じてから、もう一度お試しください。";
    case ImportSourceSameFile:
        return "いま開いているプロファイルと同じファイルです。取り込むものはありません。";
    case ImportSourceNoCurrent:
    case ImportSourceReady:
        break;
    }
    return "プロファイルが開かれていません。";
}

bool RefuseUnwritable(HWND owner) {
    if (TrackrecordWritable()) return false;
    MessageBoxA(owner, "いま開いているプロファイルには書き込めません（読み取り専用）。取り込めませんでした。", nullptr,
                MB_ICONWARNING);
    return true;
}

void ShowReadFailure(HWND owner, int sqliteResult) {
    MessageBoxA(owner,
                sqliteResult == SQLITE_BUSY || sqliteResult == SQLITE_LOCKED
                    ? "取り込み元のファイルが他のプログラムにロックされたため、読み込めませんでした。"
                    : "取り込み元のファイルを最後まで読めませんでした（壊れている可能性があります）。",
                nullptr, MB_ICONERROR);
}

void ShowWriteFailure(HWND owner) {
    MessageBoxA(owner,
                "取り込みを書き込めませんでした（プロファイルが他のプログラムにロックされているか、"
                "ディスクに空きがありません）。何も書き込まれていません。",
                nullptr, MB_ICONERROR);
}

}  // namespace

bool ImportDatabaseFile(HWND owner, const char* path) {
    if (RefuseUnwritable(owner)) return false;
    ImportDatabase source;
    ImportSourceState state = OpenImportDatabase(path, source);
    if (state != ImportSourceReady) {
        MessageBoxA(owner, SourceRefusal(state), nullptr, MB_ICONWARNING);
        return false;
    }
    ImportSummary look;
    InitImportSummary(look);
    ImportProgressWindow progress;
    OpenImportProgress(progress, owner, "取り込み元を読んでいます…");
    ImportOutcome outcome = PreviewDatabaseImport(source, &progress.progress, look);
    CloseImportProgress(progress);
    bool written = false;
    if (outcome == ImportFailed) ShowReadFailure(owner, source.failure);
    PreviewAnswer answer = {&look, path, false, false};
    if (outcome == ImportDone && AskDialog(owner, IDD_IMPORT_PREVIEW, ImportPreviewDlg, &answer)) {
        ImportSummary wrote;
        InitImportSummary(wrote);
        OpenImportProgress(progress, owner, "取り込んでいます…");
        outcome = WriteDatabaseImport(source, answer.takeConflicts, &progress.progress, wrote);
        CloseImportProgress(progress);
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

bool ImportCsvLogFiles(HWND owner, const char* const* paths, int count) {
    if (RefuseUnwritable(owner)) return false;
    LogRows rows;
    InitLogRows(rows);
    for (int i = 0; i < count; ++i) {
        if (!ReadLogFile(paths[i], rows)) {
            char text[1000];
            MessageBoxA(owner, FormatText(text, "ログファイル %s を読めませんでした（名前が YYYYMMDD.csv でないか、開けません）。", paths[i]),
                        nullptr, MB_ICONWARNING);
            ReleaseLogRows(rows);
            return false;
        }
    }
    SortLogRows(rows);
    char source[1000];
    if (count == 1) lstrcpynA(source, paths[0], sizeof source);
    else FormatText(source, "CSVログ %d ファイル", count);
    ImportSummary look;
    InitImportSummary(look);
    ImportProgressWindow progress;
    OpenImportProgress(progress, owner, "ログを照らし合わせています…");
    ImportOutcome outcome = PreviewLogImport(rows, &progress.progress, look);
    CloseImportProgress(progress);
    bool written = false;
    PreviewAnswer answer = {&look, source, true, false};
    if (outcome == ImportFailed) ShowWriteFailure(owner);
    if (outcome == ImportDone && AskDialog(owner, IDD_IMPORT_PREVIEW, ImportPreviewDlg, &answer)) {
        ImportSummary wrote;
        InitImportSummary(wrote);
        OpenImportProgress(progress, owner, "取り込んでいます…");
        outcome = WriteLogImport(rows, &progress.progress, wrote);
        CloseImportProgress(progress);
        if (outcome == ImportFailed) ShowWriteFailure(owner);
        written = outcome == ImportDone && wrote.writtenRows != 0;
        ReleaseImportSummary(wrote);
    }
    ReleaseImportSummary(look);
    ReleaseLogRows(rows);
    return written;
}

bool ImportFromCsvLogs(HWND owner) {
    // The log of the current profile lies in Log\<its base name> beside the program.
    char title[1100];
    FileTitleOf(GetDatabasePath(), title, sizeof title);
    LocalString folder(AppDirectory.data);
    folder.AppendPath("Log");
    folder.AppendPath(title);

    LocalArray<char*> paths;
    bool written = false;
    if (AskFileNames(owner, "CSV log (*.csv)\0*.csv\0", "取り込むCSVログを選んでください（複数選べます）", folder.data,
                     OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR, paths)) {
        written = ImportCsvLogFiles(owner, paths.data, static_cast<int>(paths.count));
    }
    for (uint32_t i = 0; i < paths.count; ++i) HeapDelete(paths.data[i]);
    return written;
}

namespace {

bool MoveImport(HWND owner, const char* step, bool undo) {
    ImportProgressWindow progress;
    OpenImportProgress(progress, owner, step);
    bool done = undo ? UndoCorrection(&progress.progress) : RedoCorrection(&progress.progress);
    bool cancelled = progress.cancelled;
    CloseImportProgress(progress);
    if (!done && !cancelled) {
        MessageBoxA(owner,
                    undo ? "取り込みを元に戻せませんでした（プロファイルが他のプログラムにロックされているか、"
                           "ディスクに空きがありません）。"
                         : "取り込みをやり直せませんでした（その間に同じ時刻の対戦が記録されたか、プロファイルが"
                           "他のプログラムにロックされています）。",
                    nullptr, MB_ICONWARNING);
    }
    return done;
}

}  // namespace

bool UndoImport(HWND owner) { return UndoIsImport() && MoveImport(owner, "取り込みを元に戻しています…", true); }

bool RedoImport(HWND owner) { return RedoIsImport() && MoveImport(owner, "取り込みをやり直しています…", false); }
