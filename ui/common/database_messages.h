// What the user is told when a database file (profile) is opened: why it
// could not be, or that it opened but cannot be written.
#pragma once

#include <windows.h>

#include "store/trackrecord_db.h"

// Why a database file could not be opened, in the terms the user acts on.
enum DatabaseProblem { ProblemNotFound, ProblemBusy, ProblemNotDatabase, ProblemCannotCreate };

// True when a file (not a folder) is at the path; long paths included.
bool DatabaseFileExists(const char* path);
// After an OpenTrackrecord of path that failed as it answered: a missing file
// could not be created, another program keeps it locked, or it is no
// trackrecord database.
DatabaseProblem ProblemAfterFailedOpen(const char* path, OpenFailure failure);

// "プロファイルのマッピングに失敗しました。" followed by the path and the
// reason; error icon.
void ShowDatabaseProblem(HWND owner, const char* path, DatabaseProblem problem);
// After a failed switch of database: that another program keeps the file
// locked, or else "プロファイルのマッピングに失敗しました。"; error icon.
void ShowDatabaseOpenFailure(HWND owner, OpenFailure failure);
// The configured file is missing but one of that name lies beside the
// program (the folder was moved): says so and offers it. True when the user
// takes it.
bool OfferFileBesideProgram(HWND owner, const char* path, const char* beside);
// After a successful open of a file that can only be read: matches will
// wait in the queue until it can be written. Says nothing otherwise.
void WarnIfDatabaseReadOnly(HWND owner, const Store& store);
