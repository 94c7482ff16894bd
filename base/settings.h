// Reading and writing lmv.ini (and reading SwrAddr.ini) in the layout the
// platform's INI functions use, in Shift_JIS on any system (settings_file.h).
// Failures are silent: a missing file or key gives the default, a failed
// write is ignored.
#pragma once

#include "base/base.h"

// Directory of the program file, no trailing backslash.
extern OwnedString AppDirectory;
// lmv.ini in DataDirectory.
extern OwnedString SettingsPath;
// The folder that takes what the program writes: AppDirectory, or the
// per-user folder when AppDirectory cannot be written (ChooseDataFolder).
extern OwnedString DataDirectory;
// Static construction of both paths (empty), each with its exit function.
void ConstructSettingsPaths();
// Makes the folder the program's directory, the data folder, and its lmv.ini the settings file.
void SetProgramDirectory(const char* directory);

// The buffer receives at most size - 1 characters and a terminator.
void IniReadString(const OwnedString& path, const char* section, const char* key,
                   const char* defaultText, char* buffer, DWORD size);
UINT IniReadInt(const OwnedString& path, const char* section, const char* key, int defaultValue);

// Writes to SettingsPath; a null text deletes the key.
void SettingsWriteString(const char* section, const char* key, const char* text);
// A file path kept relative to AppDirectory where it lies inside it
// (program_folder.h): read as a full path, written in its stored form.
void IniReadPath(const char* section, const char* key, char* buffer, DWORD size);
void SettingsWritePath(const char* section, const char* key, const char* path);
void SettingsWriteInt(const char* section, const char* key, int value);
