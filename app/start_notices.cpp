#include "app/start_notices.h"

#include "base/base.h"
#include "base/program_folder.h"
#include "base/settings.h"
#include "base/settings_keys.h"
#include "app/tray_icon.h"
#include "ui/common/shown_text.h"

namespace {

void TellWhereFilesGo(HWND mainWindow, const ProgramSettings& settings) {
    LocalString text(Text(kTextFolderNotWritable));
    text.Append("\r\n");
    text.Append(settings.programFolder.data);
    text.Append("\r\n\r\n");
    text.Append(Text(kTextFilesGoTo));
    text.Append("\r\n");
    text.Append(settings.dataFolder.data);
    text.Append("\r\n\r\n");
    text.Append(Text(kTextMoveToKeepBeside));
    ShowMessage(mainWindow, text.data, nullptr, MB_ICONINFORMATION);
}

void TellNothingIsSaved(HWND mainWindow, const ProgramSettings& settings) {
    LocalString text(Text(kTextNowhereWritable));
    text.Append("\r\n");
    text.Append(settings.programFolder.data);
    text.Append("\r\n\r\n");
    text.Append(Text(kTextNothingSaved));
    ShowMessage(mainWindow, text.data, nullptr, MB_ICONWARNING);
}

}  // namespace

bool IsFirstStart(const ProgramSettings& settings) {
    char profile[8];
    SettingsReadString(settings, INI_GENERAL, INI_PROFILE, "?", profile, sizeof profile);
    return lstrcmpA(profile, "?") == 0;
}

void PostStartNotices(HWND mainWindow, bool firstStart) {
    PostMessageA(mainWindow, WMU_STARTNOTICES, firstStart ? 1 : 0, 0);
}

void ShowStartNotices(HWND mainWindow, const ProgramSettings& settings, WPARAM firstStart) {
    // A balloon the start already showed (matches that could not be saved)
    // matters more, and a new one would replace it; it points at the icon too.
    if (firstStart && !TrayBalloonShown()) {
        ShowTrayBalloon(kTextBalloonFirstStartTitle, kTextBalloonFirstStart, false);
    }
    if (settings.dataChoice == DataPerUserFirst) TellWhereFilesGo(mainWindow, settings);
    if (settings.dataChoice == DataNowhere) TellNothingIsSaved(mainWindow, settings);
}
