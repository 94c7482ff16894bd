// Reading and writing lmv.ini (and reading SwrAddr.ini) in the layout the
// platform's INI functions use, in Shift_JIS on any system (settings_file.h).
// Failures are silent: a missing file or key gives the default, a failed
// write is ignored.
#pragma once

#include "base/base.h"

// Where the program's own folder, its data folder and lmv.ini are: decided
// once at start, owned by the shell, and handed to every part that reads or
// writes a setting or names a file beside the program.
enum DataFolderChoice {
    DataBesideProgram,  // the program's folder takes files
    DataPerUser,        // the per-user folder, used before
    DataPerUserFirst,   // the per-user folder, taken just now: the user is to be told once
    DataNowhere,        // neither folder takes files; settings stay beside the program, unwritten
};

struct ProgramSettings {
    // Directory of the program file, no trailing backslash.
    LocalString programFolder;
    // The folder that takes what the program writes: programFolder, or the
    // per-user folder when programFolder cannot be written (ChooseDataFolder).
    LocalString dataFolder;
    // lmv.ini in dataFolder; empty until a folder is set, and then nothing is
    // written (the platform would write into win.ini).
    LocalString file;
    // What ChooseDataFolder decided; DataBesideProgram before it ran.
    DataFolderChoice dataChoice = DataBesideProgram;
};

// Makes the folder the program's directory, the data folder, and its lmv.ini the settings file.
void SetProgramFolder(ProgramSettings* settings, const char* directory);

// The buffer receives at most size - 1 characters and a terminator.
void IniReadString(const OwnedString& path, const char* section, const char* key,
                   const char* defaultText, char* buffer, DWORD size);
UINT IniReadInt(const OwnedString& path, const char* section, const char* key, int defaultValue);

// lmv.ini of the settings, read as the two above read any file.
void SettingsReadString(const ProgramSettings& settings, const char* section, const char* key,
                        const char* defaultText, char* buffer, DWORD size);
UINT SettingsReadInt(const ProgramSettings& settings, const char* section, const char* key, int defaultValue);
// A null text deletes the key.
void SettingsWriteString(const ProgramSettings& settings, const char* section, const char* key, const char* text);
// A file path kept relative to the program's folder where it lies inside it
// (program_folder.h): read as a full path, written in its stored form.
void SettingsReadPath(const ProgramSettings& settings, const char* section, const char* key, char* buffer,
                      DWORD size);
void SettingsWritePath(const ProgramSettings& settings, const char* section, const char* key, const char* path);
void SettingsWriteInt(const ProgramSettings& settings, const char* section, const char* key, int value);
