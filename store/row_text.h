// How a row read as text becomes a MatchRecord. Every reader of trackrecord
// rows goes through these, so a statement read through sqlite3_exec and the
// same row read by a prepared statement give the very same record.
#pragma once

#include <sqlite3.h>

#include "base/match_record.h"

// Decimal text as the row readers parse it: NULL and text that does not
// parse read as 0.
int32_t ParseStoredInt(const char* text);
int64_t ParseStoredInt64(const char* text);
// Names longer than the field are cut; NULL reads as the empty name.
void CopyStoredName(char (&field)[36], const char* text);

// The seven columns of trackrecord in their stored order.
void HistoryRecordFromText(char** values, MatchRecord& record);
// A name and its two sums: p2name, p1win = wins, p2win = losses.
void OpponentRecordFromText(char** values, MatchRecord& record);
// The seven columns of trackrecord from a prepared statement, from column
// 'first' on: the very record HistoryRecordFromText makes of their text,
// without printing the integers that text parsing would only read back.
void HistoryRecordFromStatement(sqlite3_stmt* statement, int first, MatchRecord& record);
// One column of them (1 p1name ... 6 p2win) from a function's argument, as
// HistoryRecordFromStatement reads it.
void HistoryFieldFromValue(sqlite3_value* value, int column, MatchRecord& record);
