// Where the start database is: the file lmv.ini names (relative to the
// program's folder or absolute), else Default.db; and the file of the same
// name beside the program, offered when the named one is missing.
#pragma once

#include <windows.h>

#include "base/settings.h"

// Fills out (kPathBufferSize bytes); true when lmv.ini named the file, false
// for Default.db. Where the program's folder cannot be written, a new
// Default.db goes to the data folder, but one already beside the program
// (its records) is still the one used.
bool StartDatabasePath(const ProgramSettings& settings, char* out);
// The file of path's name in the program's folder, when that is another
// file than path and exists (the folder was moved).
bool FileBesideProgram(const ProgramSettings& settings, const char* path, char* out);
