// The program's folder as the home of the files it names: paths kept in
// lmv.ini relative to it, so that a moved or copied folder (a new PC, another
// drive letter, a USB stick) still finds its databases; and the folder that
// takes what the program writes (settings, the queue of unsaved matches, new
// databases) when the program's own folder cannot be written.
#pragma once

#include <windows.h>

#include "base/settings.h"

// The form a path is stored in: relative to the program's folder when the
// file lies in that folder or below it ("Default.db", "db\Main.db"), else
// unchanged. out holds size bytes; the path is cut as lstrcpynA cuts.
void StoredPathForm(const char* programFolder, const char* path, char* out, DWORD size);
// The full path of a stored form: a relative one joined to the program's
// folder, an absolute one (drive, UNC or root) unchanged, so old settings
// keep working.
void ResolveStoredPath(const char* programFolder, const char* stored, char* out, DWORD size);

// True when a file can be created in the folder and removed again (the only
// honest test: attributes and rights say nothing of a read-only medium or a
// share that refuses writes).
bool FolderTakesFiles(const char* folder);

// Decides where the settings' data folder and file point, and keeps the
// answer in dataChoice. When the program's folder does not take files,
// perUserFolder (made when missing) takes them; an lmv.ini beside the
// program that the per-user folder lacks is copied there as its starting
// point.
DataFolderChoice ChooseDataFolder(ProgramSettings* settings, const char* perUserFolder);
