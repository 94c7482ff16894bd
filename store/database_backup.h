// Daily copies of the current database, made with SQLite's online backup
// API into a Backup folder beside the file: <name>-YYYYMMDD.db. A copy is
// made a few pages at a time, so that nothing the program does waits for it;
// pages this connection changes meanwhile reach the copy at once, and a
// change by another program makes SQLite start the copy again. The database
// itself is only read. The copy is written under a temporary name and takes
// its own name only when it is complete.
#pragma once

#include <windows.h>

#include "base/match_record.h"
#include "store/store.h"

// Whole days since 1 January 1601 (a Monday), so day / 7 numbers the weeks
// from Monday to Sunday.
int32_t DayNumber(const SYSTEMTIME& day);
SYSTEMTIME DayOfNumber(int32_t day);

struct BackupCopy {
    char path[1100];
    int32_t day;
};

// <folder of the database>\Backup; false when the path has no folder part.
bool BackupFolderOf(const char* databasePath, char* folder, uint32_t capacity);
// The copies of this database in its Backup folder, newest first; files of
// other names are never counted.
void ListBackups(const char* databasePath, FixedArray<BackupCopy>& copies);
// Whether a copy is due on this day: none is there for the day itself or
// later (a clock set back does not make copies pile up).
bool BackupDueOn(const char* databasePath, int32_t today);

// Which copies to keep, given their days newest first: the newest keepDaily,
// and of the others the newest of each week, for keepWeekly weeks.
void ChooseBackupsToKeep(const int32_t* days, uint32_t count, int keepDaily, int keepWeekly, bool* keep);
// Deletes the copies of this database that are not kept; the number deleted.
uint32_t RotateBackups(const char* databasePath, int keepDaily, int keepWeekly);

// BackupFlushing: every page is copied (what is written from now on is not
// in this copy); the copy is being written to the disk and named.
enum BackupState { BackupIdle, BackupCopying, BackupFlushing, BackupFinished, BackupFailed };

// Begins the copy of the current database for the day; false (BackupFailed,
// LastBackupError tells why) when its folder or file cannot be made.
bool StartBackup(int32_t day, const Store& store);
// Copies up to 'pages' pages; BackupFinished once, when the copy is complete
// under its own name; BackupFailed when the copy cannot go on (its partial
// file is removed). BackupIdle when no copy is under way.
BackupState StepBackup(int pages, Store& store);
bool BackupInProgress();
// Drops a copy under way (its partial file is removed); the open and the
// close of the database call it before the connection goes.
void AbortBackup();
// SQLite's result, or a Windows error code, of the last failure.
int LastBackupError();
// The file the last finished copy went to.
const char* LastBackupPath();
