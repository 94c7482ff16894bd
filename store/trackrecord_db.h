// The one SQLite connection of the program and the file it is connected to,
// the transaction helpers every writer and multi-query reader uses, and the
// two row writers. Nothing here shows anything: callers decide what to tell.
#pragma once

#include <sqlite3.h>

#include "app/base/match_record.h"

// The current connection; null before the first successful open and after close.
extern sqlite3* TrackrecordDb;

// The schema of a new file; existing files keep whatever text they were made with.
extern const char kCreateTrackrecordSql[];

// Static construction of the path (empty), with its exit function.
void ConstructDatabasePath();

// Stores the path (system code page) and its UTF-8 form for SQLite; false
// when the UTF-8 form could not be made (only an empty path).
bool SetDatabasePath(const char* path);
const char* GetDatabasePath();

// Opens the file at the current path and makes it current. A new file, or an
// existing file without any schema, is given the trackrecord table; a file
// with trackrecord is used unchanged. Refuses (false, the previous connection
// stays current) a file SQLite cannot read, or one that holds other tables
// but no trackrecord, so matches are never written into a file that cannot
// take them.
bool OpenTrackrecord();
void CloseTrackrecord();

// Both do nothing without a connection; EndTransaction then returns 0.
void BeginTransaction();
int EndTransaction(bool rollback);

// Inserts one row; false without a connection or when the row is refused
// (a timestamp that already exists, for one). Callers hold a transaction.
bool InsertRecord(const MatchRecord& record);
// Deletes the row with this timestamp; a timestamp no row has is no error.
bool DeleteRecord(int64_t timestamp);
