// Reading and writing lmv.ini (and reading SwrAddr.ini) through the
// platform's INI functions. Failures are silent: a missing file or key gives
// the default, a failed write is ignored.
#pragma once

#include "base/base.h"

// Directory of the program file, no trailing backslash.
extern OwnedString AppDirectory;
// AppDirectory joined with lmv.ini.
extern OwnedString SettingsPath;
// Static construction of both paths (empty), each with its exit function.
void ConstructSettingsPaths();
// Makes the folder the program's directory and its lmv.ini the settings file.
void SetProgramDirectory(const char* directory);

// The buffer receives at most size - 1 characters and a terminator.
void IniReadString(const OwnedString& path, const char* section, const char* key,
                   const char* defaultText, char* buffer, DWORD size);
UINT IniReadInt(const OwnedString& path, const char* section, const char* key, int defaultValue);

// Writes to SettingsPath; a null text deletes the key.
void SettingsWriteString(const char* section, const char* key, const char* text);
void SettingsWriteInt(const char* section, const char* key, int value);
