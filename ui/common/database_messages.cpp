#include "ui/common/database_messages.h"

#include "base/base.h"
#include "store/trackrecord_db.h"

namespace {

const char kMappingFailed[] = "プロファイルのマッピングに失敗しました。";

const char* ProblemText(DatabaseProblem problem) {
    switch (problem) {
    case ProblemNotFound:
        return "このファイルが見つかりません。フォルダーを移した、またはドライブの文字が変わったときは、"
               "ファイルを選び直してください。";
    case ProblemBusy:
        return "他のプログラムが使用中（ロック中）のため開けませんでした。"
               "そのプログラムを閉じてから、もう一度お試しください。";
    case ProblemNotDatabase:
        return "戦績のデータベースではないか、壊れています。";
    case ProblemCannotCreate:
        return "ファイルを作れません（フォルダーがないか、書き込めません）。";
    }
    return "";
}

}  // namespace

bool DatabaseFileExists(const char* path) {
    wchar_t wide[kLongPathChars];
    if (MultiByteToWideChar(932, 0, path, -1, wide, kLongPathChars) <= 0) return false;
    DWORD attributes = GetFileAttributesW(wide);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

DatabaseProblem ProblemAfterFailedOpen(const char* path) {
    if (!DatabaseFileExists(path)) return ProblemCannotCreate;
    return LastOpenFailure() == OpenBusy ? ProblemBusy : ProblemNotDatabase;
}

void ShowDatabaseProblem(HWND owner, const char* path, DatabaseProblem problem) {
    LocalString text(kMappingFailed);
    text.Append("\r\n\r\n").Append(path).Append("\r\n").Append(ProblemText(problem));
    MessageBoxA(owner, text.data, nullptr, MB_ICONERROR);
}

void ShowDatabaseOpenFailure(HWND owner) {
    if (LastOpenFailure() != OpenBusy) {
        MessageBoxA(owner, kMappingFailed, nullptr, MB_ICONERROR);
        return;
    }
    MessageBoxA(owner, ProblemText(ProblemBusy), nullptr, MB_ICONERROR);
}

bool OfferFileBesideProgram(HWND owner, const char* path, const char* beside) {
    LocalString text(kMappingFailed);
    text.Append("\r\n\r\n").Append(path).Append("\r\n").Append(ProblemText(ProblemNotFound));
    text.Append("\r\n\r\nプログラムのフォルダーに同じ名前のファイルがあります。\r\n").Append(beside);
    text.Append("\r\n\r\nこのファイルを開きますか？（［いいえ］でファイルを選べます）");
    return MessageBoxA(owner, text.data, nullptr, MB_ICONWARNING | MB_YESNO) == IDYES;
}

void WarnIfDatabaseReadOnly(HWND owner) {
    if (TrackrecordWritable()) return;
    MessageBoxA(owner,
                "このプロファイルには書き込めません（読み取り専用）。戦績は表示できますが、"
                "対戦結果は書き込めるようになるまで保留され、その後自動で保存されます。",
                nullptr, MB_ICONWARNING);
}
