/*
 * Wraps the system's open-file dialog and an error box, both modal to the window passed as owner.
 */
#include "app/database_file_dialog.h"

#include <commdlg.h>

#include "app/base.h"
#include "app/settings_keys.h"

bool ChooseDatabaseFile(HWND owner, char* path) {
    OPENFILENAMEA dialog;
    ZeroFill(&dialog, sizeof dialog);
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = "Trackrecord Database (*.db)\0*.db\0";
    dialog.lpstrFile = path;
    dialog.nMaxFile = kPathBufferSize;
    dialog.lpstrDefExt = "db";
    // Without OFN_NOCHANGEDIR the user's browsing could change the process's current directory,
    // and with it what relative paths mean.
    dialog.Flags = OFN_CREATEPROMPT | OFN_NOCHANGEDIR;
    return GetOpenFileNameA(&dialog) != FALSE;
}

void ShowProfileMappingError(HWND owner) {
    MessageBoxA(owner, "プロファイルのマッピングに失敗しました。", nullptr, MB_ICONERROR);
}
