/*
 * Answers why a database file could not be opened and puts that into a message box.
 * ProblemAfterFailedOpen looks for the file on disk once the open has failed and picks a problem,
 * which ShowDatabaseProblem words through ProblemText below the path. The remaining functions show
 * texts of their own, and OfferFileBesideProgram also returns the user's choice.
 */
#include "ui/common/database_messages.h"

#include "base/base.h"
#include "base/file_path.h"
#include "store/trackrecord_db.h"
#include "ui/common/shown_text.h"

namespace {

TextId ProblemText(DatabaseProblem problem) {
    switch (problem) {
    case ProblemNotFound:
        return kTextDatabaseNotFound;
    case ProblemBusy:
        return kTextDatabaseBusy;
    case ProblemNotDatabase:
        return kTextDatabaseNotTrackrecord;
    case ProblemCannotCreate:
        return kTextDatabaseCannotCreate;
    }
    // Reached only by a value outside the four named ones.
    return kTextDatabaseNotTrackrecord;
}

}  // namespace

bool DatabaseFileExists(const char* path) {
    FilePath file;
    if (!file.Assign(path)) return false;
    // A failed read of the attributes answers false for whatever reason, not just for a missing
    // file.
    DWORD attributes = GetFileAttributesW(file.Get());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

DatabaseProblem ProblemAfterFailedOpen(const char* path, OpenFailure failure) {
    // The file is looked for first, so a missing one gives ProblemCannotCreate even when failure
    // is OpenBusy.
    if (!DatabaseFileExists(path)) return ProblemCannotCreate;
    return failure == OpenBusy ? ProblemBusy : ProblemNotDatabase;
}

void ShowDatabaseProblem(HWND owner, const char* path, DatabaseProblem problem) {
    LocalString text(Text(kTextMappingFailed));
    text.Append("\r\n\r\n").Append(path).Append("\r\n").Append(Text(ProblemText(problem)));
    ShowMessage(owner, text.data, nullptr, MB_ICONERROR);
}

void ShowDatabaseOpenFailure(HWND owner, OpenFailure failure) {
    ShowMessage(owner, failure == OpenBusy ? kTextDatabaseBusy : kTextMappingFailed, MB_ICONERROR);
}

bool OfferFileBesideProgram(HWND owner, const char* path, const char* beside) {
    LocalString text(Text(kTextMappingFailed));
    text.Append("\r\n\r\n").Append(path).Append("\r\n").Append(Text(kTextDatabaseNotFound));
    text.Append("\r\n\r\n").Append(Text(kTextFileBesideProgram)).Append(beside);
    text.Append("\r\n\r\n").Append(Text(kTextOpenFileBesideProgram));
    return ShowMessage(owner, text.data, nullptr, MB_ICONWARNING | MB_YESNO) == IDYES;
}

void WarnIfDatabaseReadOnly(HWND owner, const Store& store) {
    if (TrackrecordWritable(store)) return;
    ShowMessage(owner, kTextDatabaseReadOnly, MB_ICONWARNING);
}
