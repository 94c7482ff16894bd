// Long reads of the table through memory maps of the file. Through a map a
// pass over pages not in the page cache costs about what one over cached
// pages does, and it fills no cache.
//
// The file is mapped in windows of bounded size, a few at a time, never as a
// whole: a 32-bit process has 2 GB of address space, and a file of twenty
// million matches is about 900 MB. A read that finds every window in use
// (each holding a page SQLite still uses) reads that page the ordinary way.
// The windows go again at the end of a read: on Windows no program can
// shorten a file that another process holds mapped.
#pragma once

#include <stdint.h>

#include <sqlite3.h>

// The name of the VFS that maps in windows (it wraps the system's own); the
// program opens its database through it. Registered at the first call.
const char* MappedReadVfs();

void BeginMappedRead(sqlite3* db);
void EndMappedRead(sqlite3* db);

// Window size and count: 8 MB, four at a time. A test shrinks the windows
// to see reads cross many of them; 0 restores the size.
const uint32_t kMappedWindowBytes = 8u << 20;
const int kMappedWindowCount = 4;
void SetMappedWindowBytes(uint32_t bytes);

// What the maps did since the last reset, over every file opened through
// the VFS.
struct MappedReadStats {
    uint64_t pagesMapped;   // pages handed out from a window
    uint64_t pagesRefused;  // pages left to the ordinary read
    uint32_t windowsMade;
    uint32_t bytesMappedNow;
    uint32_t bytesMappedPeak;
};
MappedReadStats MappedReadCounts();
void ResetMappedReadCounts();
