// The opponent-profile table's sums kept with the connection, so the table
// answers without reading the history: a TEMP table of one row per opponent
// name (matches, wins, losses) built from one pass over trackrecord and kept
// current by the change feed's rows; when the feed says the file changed in
// another way, they are built again before they are read. Nothing is
// written into the file.
#pragma once

#include "store/queries.h"

// Builds the sums for the store's connection (the first read of them does it
// when nothing is kept). False (nothing kept, the reading falls back to the
// full statement) without a connection, on a file whose trackrecord was made
// by another text, or when SQLite refuses.
bool BuildOpponentSums(Store& store);
// The rows, order and failures of QueryOpponentProfiles, from the kept sums.
bool QueryKeptOpponentProfiles(RecordRowFunction rowFunction, void* context, Store& store);
