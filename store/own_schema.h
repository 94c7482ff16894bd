// Whether the current file's trackrecord is the program's own table.
#pragma once

// True when its stored CREATE text is the program's own: the timestamp is
// the rowid, the names compare byte-wise, the counts are INTEGER columns.
// Derived data is built only for such tables; a table another tool made
// with another text is always read by the full statements.
bool TrackrecordIsOwnTable();
