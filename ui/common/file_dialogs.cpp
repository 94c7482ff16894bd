#include "ui/common/file_dialogs.h"

#include <commdlg.h>

#include "base/base.h"
#include "base/settings_keys.h"

bool AskFileName(HWND owner, bool save, const char* filter, const char* defaultExtension, DWORD flags, char* path,
                 const char* initialFolder) {
    OPENFILENAMEA dialog;
    ZeroFill(&dialog, sizeof dialog);
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter;
    dialog.lpstrFile = path;
    dialog.nMaxFile = kPathBufferSize;
    dialog.lpstrDefExt = defaultExtension;
    dialog.lpstrInitialDir = initialFolder;
    dialog.Flags = flags;
    return (save ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog)) != FALSE;
}

const char kDatabaseFileFilter[] = "Trackrecord Database (*.db)\0*.db\0";

bool ChooseDatabaseFile(HWND owner, char* path, const char* initialFolder) {
    return AskFileName(owner, false, kDatabaseFileFilter, "db", OFN_CREATEPROMPT | OFN_NOCHANGEDIR, path,
                       initialFolder);
}

void ShowProfileMappingError(HWND owner) {
    MessageBoxA(owner, "プロファイルのマッピングに失敗しました。", nullptr, MB_ICONERROR);
}
