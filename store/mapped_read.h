// Long reads of the table through a memory map of the file. Through the map
// a pass over pages not in the page cache costs about what one over cached
// pages does, and it fills no cache. The map goes again at the end: on
// Windows no program can shorten a file that another process holds mapped.
#pragma once

#include <sqlite3.h>

void BeginMappedRead(sqlite3* db);
void EndMappedRead(sqlite3* db);
