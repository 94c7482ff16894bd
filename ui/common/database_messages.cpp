#include "ui/common/database_messages.h"

#include "store/trackrecord_db.h"
#include "ui/common/file_dialogs.h"

void ShowDatabaseOpenFailure(HWND owner) {
    if (LastOpenFailure() != OpenBusy) {
        ShowProfileMappingError(owner);
        return;
    }
    MessageBoxA(owner,
                "プロファイルは他のプログラムが使用中（ロック中）のため開けませんでした。"
                "そのプログラムを閉じてから、もう一度お試しください。",
                nullptr, MB_ICONERROR);
}

void WarnIfDatabaseReadOnly(HWND owner) {
    if (TrackrecordWritable()) return;
    MessageBoxA(owner,
                "このプロファイルには書き込めません（読み取り専用）。戦績は表示できますが、"
                "対戦結果は書き込めるようになるまで保留され、その後自動で保存されます。",
                nullptr, MB_ICONWARNING);
}
