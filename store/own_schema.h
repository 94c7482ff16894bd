// Whether a store's file holds the program's own trackrecord table.
#pragma once

#include "store/store.h"

// True when its stored CREATE text is the program's own: the timestamp is
// the rowid, the names compare byte-wise, the counts are INTEGER columns.
// Derived data is built only for such tables; a table another tool made
// with another text is always read by the full statements.
bool TrackrecordIsOwnTable(const Store& store);
