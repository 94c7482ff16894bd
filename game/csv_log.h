// The optional daily CSV log of recorded matches:
// <program folder>\Log\<database base name>\YYYYMMDD.csv, one line per match,
//   "hh:mm:ss","p1name",p1id,p1win,"p2name",p2id,p2win CR LF
// in the system code page, no header, no byte-order mark. A double quote
// inside a name is doubled, so every CSV reader gets the same seven fields.
#pragma once

#include <windows.h>

#include "base/match_record.h"

// Appends the record's line to the log of the database at databasePath,
// dated and timed by the record's own timestamp;
// false when the folder, the file or the line could not be written (the
// caller tells the user; nothing else changes).
bool AppendCsvLog(const char* programFolder, const char* databasePath, const MatchRecord& record);
// The same for a given clock reading: both the file's day and the line's
// time come from it, not from the record's timestamp.
bool AppendCsvLogAt(const char* programFolder, const char* databasePath, const MatchRecord& record,
                    const SYSTEMTIME& now);
