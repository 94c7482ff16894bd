// The import commands of the tray menu: another database file, the daily CSV
// logs, and (through the same import) a backup copy. Each asks for its
// source, shows what the import would do, and writes only after 取り込む.
#pragma once

#include <windows.h>

#include "store/store.h"

// Each returns true when rows were written; the caller then refreshes.
// Asks for a .db file with the file dialog.
bool ImportFromDatabaseFile(HWND owner, Store& store);
// Imports the given file: the checks, the preview, the write.
bool ImportDatabaseFile(HWND owner, const char* path, Store& store);
// Asks for one or more YYYYMMDD.csv files of the current profile's log folder.
bool ImportFromCsvLogs(HWND owner, const char* programFolder, Store& store);
// Reads the given log files (a list of full paths) and imports their lines.
bool ImportCsvLogFiles(HWND owner, const char* const* paths, int count, Store& store);
// Takes back, or puts back, the import that is the journal's next step,
// with the progress window (a large import takes seconds); true when done.
bool UndoImport(HWND owner, Store& store);
bool RedoImport(HWND owner, Store& store);
