// The common file dialogs the program shows.
#pragma once

#include <windows.h>

// An open (or, with save, a save) dialog owned by owner. filter holds pairs of
// zero-terminated texts; path (at least 1025 bytes) gives the starting name
// and receives the choice, in Shift_JIS; a bare name starts in initialFolder
// (when given). False when cancelled, and when the chosen path has a
// character without a Shift_JIS form or is longer than the buffer (the user
// is told why).
bool AskFileName(HWND owner, bool save, const char* filter, const char* defaultExtension, DWORD flags, char* path,
                 const char* initialFolder = nullptr);

// The filter of every dialog that asks for a database file.
extern const char kDatabaseFileFilter[];

// The open dialog for "*.db" files; a name that does not exist is accepted
// after the dialog's question (the file is then created).
bool ChooseDatabaseFile(HWND owner, char* path, const char* initialFolder = nullptr);
