// Choosing a database file (profile) and telling that one could not be opened;
// shared by the main window's start and the statistics windows.
#pragma once

#include <windows.h>

// The open-file dialog for "*.db" files, owned by owner. path (at least 1025
// bytes) gives the starting file name and receives the choice; a name that
// does not exist is accepted after the dialog's question (the file is then
// created). False when cancelled.
bool ChooseDatabaseFile(HWND owner, char* path);

// "プロファイルのマッピングに失敗しました。" with the error icon, owned by owner.
void ShowProfileMappingError(HWND owner);
