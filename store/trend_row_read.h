// How the trend's statements read a row, shared by the reads of the table
// and the kept rows' reads of the table and of the change log, so that a row
// kept in memory is the very row a read of the table gives.
#pragma once

#include <sqlite3.h>

#include "store/row_count.h"
#include "store/trend_rows.h"

// The columns every trend statement selects first, in the order
// ReadTrendRow reads them. The halving is SQL's, so odd or negative round
// counts in files written by another program count exactly as in the
// tables' sums. The names are looked at in C, by type and length only:
// comparing them in SQL costs a third of the whole read of a long history.
#define TREND_COLUMNS \
    "timestamp, p1id, p2id, " COUNTED_WINS_SQL ", " COUNTED_LOSSES_SQL ", p1name, p2name, p1win, p2win"
const int kTrendColumnCount = 9;

// The current row of a statement that selects TREND_COLUMNS first. False
// for a character id outside the characters, which a counted clause never
// lets through.
bool ReadTrendRow(sqlite3_stmt* statement, TrendRow& row);
