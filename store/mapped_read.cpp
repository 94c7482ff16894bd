/*
 * Wraps SQLite's default VFS so that pages of the main database file can be served from a few
 * read-only memory maps, while other file work goes on to the wrapped file. BeginMappedRead sets
 * mmap_size, which reaches FileControl as a limit; while it is above 0, Fetch hands out pointers
 * into windows and counts them, and Unfetch takes them back. EndMappedRead sets the limit to 0,
 * which drops the windows without pages out; the others go with their last page. MappedReadVfs
 * must have registered the wrapper before a database is opened by its name. Window size setting
 * and counters are shared by all open files.
 */
#include "store/mapped_read.h"

#include <windows.h>

#include "base/base.h"

namespace {

const char kVfsName[] = "lmbv-windows";

// One mapped stretch of the file. refs counts the pages Fetch handed out that are not yet back;
// while it is above 0, SQLite holds pointers into the view, so the slot must not be reused.
struct MapWindow {
    int64_t start;
    uint32_t length;
    uint8_t* view;  // null: the slot is free
    int refs;
    uint32_t lastUse;
};

// The wrapper of one open file; the system VFS's own file follows it.
struct WindowedFile {
    // Must stay the first member: SQLite passes a pointer to it, and Windowed casts that to the
    // whole struct.
    sqlite3_file base;
    sqlite3_file* real;
    bool mainDb;
    // SQLite's mmap_size: above 0, pages may come from the windows.
    sqlite3_int64 limit;
    // Taken from the setting at open and again whenever a limit is set, so a new size takes effect
    // at the next BeginMappedRead.
    uint32_t windowBytes;
    // Grows with each page served from a window; its value in lastUse shows which window was used
    // longest ago.
    uint32_t useClock;
    MapWindow windows[kMappedWindowCount];
};

sqlite3_vfs* RealVfs = nullptr;
sqlite3_vfs WindowedVfs;
uint32_t WindowBytesSetting = kMappedWindowBytes;
MappedReadStats Counts;

WindowedFile* Windowed(sqlite3_file* file) { return reinterpret_cast<WindowedFile*>(file); }

void CountMapped(int32_t bytes) {
    Counts.bytesMappedNow += bytes;
    if (Counts.bytesMappedNow > Counts.bytesMappedPeak) Counts.bytesMappedPeak = Counts.bytesMappedNow;
}

// Does not look at refs: apart from Close, callers make sure first that no page of the window is
// out.
void Unmap(MapWindow& w) {
    if (!w.view) return;
    UnmapViewOfFile(w.view);
    CountMapped(-static_cast<int32_t>(w.length));
    w.view = nullptr;
    w.refs = 0;
}

void UnmapUnused(WindowedFile* f) {
    for (MapWindow& w : f->windows) {
        if (w.refs == 0) Unmap(w);
    }
}

HANDLE FileHandle(WindowedFile* f) {
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (f->real->pMethods->xFileControl(f->real, SQLITE_FCNTL_WIN32_GET_HANDLE, &handle) != SQLITE_OK) {
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

// A view of [start, start + length) in a free slot, or null. The section is
// closed at once: the view keeps it alive as long as it is needed.
MapWindow* MakeWindow(WindowedFile* f, int64_t start, uint32_t length) {
    MapWindow* slot = nullptr;
    for (MapWindow& w : f->windows) {
        if (w.refs > 0) continue;
        // Prefers a free slot, else takes the least recently used window without pages out. With
        // lastUse 7, 3, 9, 5 and a page out in the second, the fourth is chosen.
        if (!slot || !w.view || (slot->view && w.lastUse < slot->lastUse)) slot = &w;
        if (!w.view) break;
    }
    if (!slot) return nullptr;
    // The old view goes before the new one is made, so the slots bound the address space in use.
    // If a later step fails, the slot is simply free.
    Unmap(*slot);
    HANDLE file = FileHandle(f);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    // Zero sizes make the section as long as the file is now, so the view asked for must end
    // within the file; Fetch cuts the length to that.
    OwnedHandle section(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!section.Valid()) return nullptr;
    void* view = MapViewOfFile(section.Get(), FILE_MAP_READ, static_cast<DWORD>(start >> 32),
                               static_cast<DWORD>(start & 0xFFFFFFFF), length);
    section.Reset();
    if (!view) return nullptr;
    slot->start = start;
    slot->length = length;
    slot->view = static_cast<uint8_t*>(view);
    slot->refs = 0;
    ++Counts.windowsMade;
    CountMapped(static_cast<int32_t>(length));
    return slot;
}

int Close(sqlite3_file* file) {
    WindowedFile* f = Windowed(file);
    for (MapWindow& w : f->windows) Unmap(w);
    return f->real->pMethods->xClose(f->real);
}
int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    sqlite3_file* real = Windowed(file)->real;
    return real->pMethods->xRead(real, buffer, amount, offset);
}
int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    sqlite3_file* real = Windowed(file)->real;
    return real->pMethods->xWrite(real, buffer, amount, offset);
}
int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    WindowedFile* f = Windowed(file);
    // A mapped file cannot be made shorter.
    UnmapUnused(f);
    return f->real->pMethods->xTruncate(f->real, size);
}
int Sync(sqlite3_file* file, int flags) {
    sqlite3_file* real = Windowed(file)->real;
    return real->pMethods->xSync(real, flags);
}
int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    sqlite3_file* real = Windowed(file)->real;
    return real->pMethods->xFileSize(real, size);
}
int Lock(sqlite3_file* file, int level) {
    sqlite3_file* real = Windowed(file)->real;
    return real->pMethods->xLock(real, level);
}
int Unlock(sqlite3_file* file, int level) {
    sqlite3_file* real = Windowed(file)->real;
    return real->pMethods->xUnlock(real, level);
}
int CheckReservedLock(sqlite3_file* file, int* out) {
    sqlite3_file* real = Windowed(file)->real;
    return real->pMethods->xCheckReservedLock(real, out);
}
int FileControl(sqlite3_file* file, int op, void* arg) {
    WindowedFile* f = Windowed(file);
    if (op == SQLITE_FCNTL_MMAP_SIZE && f->mainDb) {
        // The system VFS never sees the limit, so it never maps the file
        // as a whole; the windows answer instead.
        sqlite3_int64* value = static_cast<sqlite3_int64*>(arg);
        // The argument carries the new limit in and the previous one out: after a limit of 0,
        // passing 268435456 stores that and hands back 0. A negative value only asks.
        sqlite3_int64 previous = f->limit;
        if (*value >= 0) {
            f->limit = *value;
            f->windowBytes = WindowBytesSetting;
            // Windows with pages still out survive this; Unfetch unmaps each when its last page
            // returns.
            if (f->limit == 0) UnmapUnused(f);
        }
        *value = previous;
        return SQLITE_OK;
    }
    return f->real->pMethods->xFileControl(f->real, op, arg);
}
int SectorSize(sqlite3_file* file) {
    sqlite3_file* real = Windowed(file)->real;
    return real->pMethods->xSectorSize(real);
}
int DeviceCharacteristics(sqlite3_file* file) {
    sqlite3_file* real = Windowed(file)->real;
    return real->pMethods->xDeviceCharacteristics(real);
}
// This and the next three carry the shared memory of SQLite's WAL mode; the wrapper adds nothing
// to them.
int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    sqlite3_file* real = Windowed(file)->real;
    return real->pMethods->xShmMap(real, region, size, extend, out);
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
    sqlite3_file* real = Windowed(file)->real;
    return real->pMethods->xShmLock(real, offset, n, flags);
}
void ShmBarrier(sqlite3_file* file) {
    sqlite3_file* real = Windowed(file)->real;
    real->pMethods->xShmBarrier(real);
}
int ShmUnmap(sqlite3_file* file, int deleteFlag) {
    sqlite3_file* real = Windowed(file)->real;
    return real->pMethods->xShmUnmap(real, deleteFlag);
}

// A page from the window that holds it, made when needed. A range across
// two windows, a file shorter than the range, or every slot in use leave
// *out null: SQLite then reads the page into its cache.
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    WindowedFile* f = Windowed(file);
    *out = nullptr;
    if (!f->mainDb) return f->real->pMethods->xFetch(f->real, offset, amount, out);
    if (f->limit <= 0 || amount <= 0 || offset < 0) return SQLITE_OK;
    // Windows start at multiples of their size, so an offset belongs to exactly one. With 8 MB
    // windows, offset 20000000 lies in the one starting at 16777216.
    int64_t start = offset - offset % f->windowBytes;
    int64_t end = offset + amount;
    // SQLite's page sizes are powers of two up to 64 KB and windows are multiples of 64 KB, so a
    // whole page at its own offset does not trip this.
    if (end > start + f->windowBytes) {
        ++Counts.pagesRefused;
        return SQLITE_OK;
    }
    MapWindow* window = nullptr;
    for (MapWindow& w : f->windows) {
        // The end is tested too: a window made at the end of the file is short, and once the file
        // has grown it may not reach the page. A second window with the same start is then made.
        if (w.view && w.start == start && w.start + w.length >= end) {
            window = &w;
            break;
        }
    }
    if (!window) {
        sqlite3_int64 size = 0;
        if (f->real->pMethods->xFileSize(f->real, &size) != SQLITE_OK || size < end) {
            ++Counts.pagesRefused;
            return SQLITE_OK;
        }
        // The last window is cut at the end of the file, since a read-only section cannot reach
        // past it: a 20 MB file gets windows of 8, 8 and 4 MB.
        int64_t length = size - start < f->windowBytes ? size - start : f->windowBytes;
        window = MakeWindow(f, start, static_cast<uint32_t>(length));
        if (!window) {
            ++Counts.pagesRefused;
            return SQLITE_OK;
        }
    }
    // Counted before the pointer goes out; from here until Unfetch, MakeWindow passes this slot
    // over.
    ++window->refs;
    window->lastUse = ++f->useClock;
    ++Counts.pagesMapped;
    *out = window->view + (offset - window->start);
    return SQLITE_OK;
}

// A page handed back, or (with no page) every window dropped: SQLite then
// no longer trusts what a map shows, for another program may have changed
// the file.
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    WindowedFile* f = Windowed(file);
    if (!f->mainDb) return f->real->pMethods->xUnfetch(f->real, offset, page);
    if (!page) {
        UnmapUnused(f);
        return SQLITE_OK;
    }
    // The window is found by the page's address, not by offset, as two windows may cover the same
    // offset.
    uint8_t* p = static_cast<uint8_t*>(page);
    for (MapWindow& w : f->windows) {
        if (w.view && p >= w.view && p < w.view + w.length) {
            // While the limit is above 0, an unused window stays mapped for the next Fetch; at 0
            // it goes at once, finishing what FileControl had to leave.
            if (--w.refs == 0 && f->limit == 0) Unmap(w);
            break;
        }
    }
    return SQLITE_OK;
}

// Filled by position, so the order must follow SQLite's struct. Version 3 is what makes SQLite
// look at Fetch and Unfetch.
const sqlite3_io_methods kWindowedMethods = {
    3,       Close,     Read,   Write,   Truncate, Sync,  FileSize,          Lock,
    Unlock,  CheckReservedLock, FileControl,       SectorSize, DeviceCharacteristics,
    ShmMap,  ShmLock,   ShmBarrier,      ShmUnmap, Fetch, Unfetch,
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    WindowedFile* f = Windowed(file);
    ZeroFill(f, sizeof *f);
    // The wrapped file's object lies right behind this one, in the room szOsFile asked SQLite to
    // allocate.
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    // Only the main database gets windows; for journals and other files Fetch and FileControl pass
    // everything on.
    f->mainDb = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    f->windowBytes = WindowBytesSetting;
    int rc = RealVfs->xOpen(RealVfs, name, f->real, flags, outFlags);
    // SQLite calls xClose only on a file whose methods are set.
    file->pMethods = f->real->pMethods ? &kWindowedMethods : nullptr;
    return rc;
}

// From here on each call passes RealVfs in place of the wrapper, since the system's methods expect
// their own VFS object.
int Delete(sqlite3_vfs*, const char* name, int syncDir) { return RealVfs->xDelete(RealVfs, name, syncDir); }
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return RealVfs->xAccess(RealVfs, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return RealVfs->xFullPathname(RealVfs, name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return RealVfs->xDlOpen(RealVfs, name); }
void DlError(sqlite3_vfs*, int size, char* out) { RealVfs->xDlError(RealVfs, size, out); }
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return RealVfs->xDlSym(RealVfs, handle, symbol); }
void DlClose(sqlite3_vfs*, void* handle) { RealVfs->xDlClose(RealVfs, handle); }
int Randomness(sqlite3_vfs*, int size, char* out) { return RealVfs->xRandomness(RealVfs, size, out); }
int Sleep(sqlite3_vfs*, int microseconds) { return RealVfs->xSleep(RealVfs, microseconds); }
int CurrentTime(sqlite3_vfs*, double* out) { return RealVfs->xCurrentTime(RealVfs, out); }
int GetLastError(sqlite3_vfs*, int size, char* out) { return RealVfs->xGetLastError(RealVfs, size, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return RealVfs->xCurrentTimeInt64(RealVfs, out); }

}  // namespace

const char* MappedReadVfs() {
    if (!RealVfs) {
        sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
        if (!real) return nullptr;
        ZeroFill(&WindowedVfs, sizeof WindowedVfs);
        // Version 2 covers xCurrentTimeInt64; the system call hooks of version 3 are not offered.
        WindowedVfs.iVersion = 2;
        // SQLite allocates this many bytes per file: the wrapper and, behind it, the wrapped VFS's
        // own file object.
        WindowedVfs.szOsFile = static_cast<int>(sizeof(WindowedFile)) + real->szOsFile;
        WindowedVfs.mxPathname = real->mxPathname;
        WindowedVfs.zName = kVfsName;
        WindowedVfs.xOpen = Open;
        WindowedVfs.xDelete = Delete;
        WindowedVfs.xAccess = Access;
        WindowedVfs.xFullPathname = FullPathname;
        WindowedVfs.xDlOpen = DlOpen;
        WindowedVfs.xDlError = DlError;
        WindowedVfs.xDlSym = DlSym;
        WindowedVfs.xDlClose = DlClose;
        WindowedVfs.xRandomness = Randomness;
        WindowedVfs.xSleep = Sleep;
        WindowedVfs.xCurrentTime = CurrentTime;
        WindowedVfs.xGetLastError = GetLastError;
        WindowedVfs.xCurrentTimeInt64 = CurrentTimeInt64;
        // The 0 leaves the system VFS as the default, so only databases opened by this name go
        // through the windows.
        if (sqlite3_vfs_register(&WindowedVfs, 0) != SQLITE_OK) return nullptr;
        // Set only after registration succeeded, so a failed call is tried again from the start
        // next time.
        RealVfs = real;
    }
    return kVfsName;
}

// Any limit above 0 lets pages come from the windows; how much is mapped at
// once is the windows' bound, not this number.
void BeginMappedRead(sqlite3* db) { sqlite3_exec(db, "PRAGMA mmap_size = 268435456", nullptr, nullptr, nullptr); }

// Call it after the long read even if that failed; otherwise idle windows stay mapped and hinder
// shortening the file.
void EndMappedRead(sqlite3* db) { sqlite3_exec(db, "PRAGMA mmap_size = 0", nullptr, nullptr, nullptr); }

void SetMappedWindowBytes(uint32_t bytes) {
    // A view starts at a multiple of the allocation granularity (64 KB).
    if (bytes == 0) bytes = kMappedWindowBytes;
    // Rounds up to a multiple of 64 KB: 100000 becomes 131072, and 65536 stays as it is.
    WindowBytesSetting = (bytes + 0xFFFF) & ~0xFFFFu;
}

MappedReadStats MappedReadCounts() { return Counts; }

void ResetMappedReadCounts() {
    // Windows may still be mapped at a reset. Their bytes are carried over, or a later Unmap would
    // take the unsigned count below zero; the peak starts again from them.
    uint32_t now = Counts.bytesMappedNow;
    ZeroFill(&Counts, sizeof Counts);
    Counts.bytesMappedNow = now;
    Counts.bytesMappedPeak = now;
}
