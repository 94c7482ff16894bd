#include "store/mapped_read.h"

// Past this, a larger file is read the ordinary way; the map must leave
// room in a 32-bit address space.
void BeginMappedRead(sqlite3* db) { sqlite3_exec(db, "PRAGMA mmap_size = 268435456", nullptr, nullptr, nullptr); }

void EndMappedRead(sqlite3* db) { sqlite3_exec(db, "PRAGMA mmap_size = 0", nullptr, nullptr, nullptr); }
