#include "app/start_notices.h"

#include "base/base.h"
#include "base/program_folder.h"
#include "base/settings.h"
#include "base/settings_keys.h"
#include "app/tray_icon.h"

namespace {

void TellWhereFilesGo(HWND mainWindow) {
    LocalString text("このプログラムのフォルダーには書き込めません。\r\n");
    text.Append(AppDirectory.data);
    text.Append("\r\n\r\n設定（lmv.ini）、保存を待つ対戦結果、新しいプロファイルは、次のフォルダーに保存します。\r\n");
    text.Append(DataDirectory.data);
    text.Append("\r\n\r\nプログラムのフォルダーに保存したいときは、フォルダーごと書き込める場所"
                "（たとえばドキュメントの中）に移してから起動してください。");
    MessageBoxA(mainWindow, text.data, nullptr, MB_ICONINFORMATION);
}

void TellNothingIsSaved(HWND mainWindow) {
    LocalString text("このプログラムのフォルダーにも、ユーザーごとのフォルダーにも書き込めません。\r\n");
    text.Append(AppDirectory.data);
    text.Append("\r\n\r\n設定は保存されません。フォルダーごと書き込める場所（たとえばドキュメントの中）に"
                "移してから起動してください。");
    MessageBoxA(mainWindow, text.data, nullptr, MB_ICONWARNING);
}

}  // namespace

bool IsFirstStart() {
    char profile[8];
    IniReadString(SettingsPath, INI_GENERAL, INI_PROFILE, "?", profile, sizeof profile);
    return lstrcmpA(profile, "?") == 0;
}

void PostStartNotices(HWND mainWindow, bool firstStart) {
    PostMessageA(mainWindow, WMU_STARTNOTICES, firstStart ? 1 : 0, 0);
}

void ShowStartNotices(HWND mainWindow, WPARAM firstStart) {
    // A balloon the start already showed (matches that could not be saved)
    // matters more, and a new one would replace it; it points at the icon too.
    if (firstStart && !TrayBalloonShown()) {
        ShowTrayBalloon("記録を始めました",
                        "通知領域（画面の右下。隠れているときは「^」の中）のこのアイコンが対戦を記録します。\n"
                        "ダブルクリックで対戦表が開き、右クリックでメニューが出ます。",
                        false);
    }
    DataFolderChoice choice = CurrentDataFolderChoice();
    if (choice == DataPerUserFirst) TellWhereFilesGo(mainWindow);
    if (choice == DataNowhere) TellNothingIsSaved(mainWindow);
}
