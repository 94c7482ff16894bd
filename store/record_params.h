// How a MatchRecord goes into a statement: its seven values as parameters
// 1 to 7 in trackrecord's column order. The insert and the look-up of a
// queued match bind alike, so a stored row and the match it came from
// compare equal under the columns' affinity.
#pragma once

#include <sqlite3.h>

#include "base/match_record.h"

// Names go in as the game's Shift_JIS bytes, untouched, up to their
// terminator and never past the 36-byte field; the record must outlive the
// statement's step, as SQLite does not copy them.
void BindRecordValues(sqlite3_stmt* statement, const MatchRecord& record);
