#include "store/trackrecord_db.h"

#include <shlwapi.h>

#include "store/background_commit.h"
#include "store/change_feed.h"
#include "store/database_backup.h"
#include "store/history_snapshot.h"
#include "store/mapped_read.h"
#include "store/matchup_cache.h"
#include "store/outside_writes.h"
#include "store/pending_matches.h"

// Older files were made with this very text (the tab, the padding, the
// STRING type of the names); other tools compare it, so it never changes.
const char kCreateTrackrecordSql[] =
    "CREATE TABLE trackrecord(\n"
    "timestamp\tINTEGER NOT NULL,\n"
    "p1name     STRING,\n"
    "p1id       INTEGER NOT NULL,\n"
    "p1win      INTEGER NOT NULL,\n"
    "p2name     STRING,\n"
    "p2id       INTEGER NOT NULL,\n"
    "p2win      INTEGER NOT NULL,\n"
    "PRIMARY KEY (timestamp)\n"
    ")";

// The page cache is bounded by bytes, whatever the file's page size: 1048576
// pages (4 GiB of 4 KiB pages) set no bound at all in a 32-bit process, and
// let one full read of a large history take as much of the 2 GiB address
// space as the file is big. The counts no longer need the table in the
// cache (they are kept with the connection and built through a memory map),
// so 32 MiB holds the pages that are read again and again.
static const char kTuningSql[] = "PRAGMA temp_store = MEMORY;PRAGMA cache_size = -32768;";

bool SetDatabasePath(const char* path, Store& store) {
    store.path.Assign(path);
    // SQLite names files in UTF-8; the path is Shift_JIS on any system.
    return Utf8PathOf(path, &store.pathUtf8);
}

const char* GetDatabasePath(const Store& store) { return store.path.data; }

namespace {

// What waits in the queue goes in at the open for this long; the rest on the
// main window's retries, so a huge queue does not hold the open up.
const DWORD kOpenSliceMs = 200;
// A write transaction shares one wait among all its statements, so that a
// lock met by the insert and again by the COMMIT costs one wait, not two.
int WaitForLock(void* context, int attempts) {
    Store& store = *static_cast<Store*>(context);
    DWORD now = GetTickCount();
    if (attempts == 0 && !store.waitShared) store.waitStart = now;
    DWORD waited = now - store.waitStart;
    if (waited >= store.busyWaitMs) return 0;
    DWORD left = store.busyWaitMs - waited;
    Sleep(left < 10 ? left : 10);
    return 1;
}

int CountSchemaRow(void* context, int columns, char** values, char** names) {
    int* counts = static_cast<int*>(context);
    counts[0] = columns == 2 && values[0] ? StrToIntA(values[0]) : 0;
    counts[1] = columns == 2 && values[1] ? StrToIntA(values[1]) : 0;
    return 0;
}

// The seven columns every insert names; a trackrecord lacking one of them
// would take no match at all.
const char* const kWrittenColumns[] = {"timestamp", "p1name", "p1id", "p1win", "p2name", "p2id", "p2win"};
const int kWrittenColumnCount = sizeof kWrittenColumns / sizeof kWrittenColumns[0];

int MarkColumn(void* context, int columns, char** values, char** names) {
    unsigned* found = static_cast<unsigned*>(context);
    for (int c = 0; c < columns; ++c) {
        if (lstrcmpiA(names[c], "name") != 0 || !values[c]) continue;
        for (int i = 0; i < kWrittenColumnCount; ++i) {
            if (lstrcmpiA(values[c], kWrittenColumns[i]) == 0) *found |= 1u << i;
        }
    }
    return 0;
}

SchemaState Unreadable(int rc) { return rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? SchemaBusy : SchemaUnreadable; }

// Reading the schema makes SQLite read the file's header, so this is where a
// file that is no database shows itself, and where another program's lock
// is met first.
}  // namespace

void InstallLockWait(sqlite3* db, Store& store) { sqlite3_busy_handler(db, WaitForLock, &store); }

SchemaState InspectTrackrecordSchema(sqlite3* db) {
    int counts[2] = {0, 0};
    int rc = sqlite3_exec(db,
                          "SELECT count(*), count(CASE WHEN type = 'table' AND name = 'trackrecord' "
                          "COLLATE NOCASE THEN 1 END) FROM sqlite_master",
                          CountSchemaRow, counts, nullptr);
    if (rc != SQLITE_OK) return Unreadable(rc);
    if (counts[1] == 0) return counts[0] == 0 ? SchemaEmpty : SchemaForeign;
    unsigned found = 0;
    rc = sqlite3_exec(db, "PRAGMA table_info(trackrecord)", MarkColumn, &found, nullptr);
    if (rc != SQLITE_OK) return Unreadable(rc);
    return found == (1u << kWrittenColumnCount) - 1 ? SchemaTrackrecord : SchemaForeign;
}

namespace {

// Only a file that this very open made, and that is still empty, is
// removed: nothing the user had is ever deleted.
void RemoveCreatedFile(const Store& store) {
    FilePath file;
    if (!file.Assign(store.path.data)) return;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(file.Get(), GetFileExInfoStandard, &data)) return;
    if (data.nFileSizeHigh != 0 || data.nFileSizeLow != 0) return;
    DeleteFileW(file.Get());
}

// Everything kept on a connection goes before it: SQLite will not close a
// connection that still has a statement, and the file would then stay open
// (neither deletable nor movable) for the rest of the run. Should anything
// still hold one, the close completes when that statement goes.
void CloseConnection(Store& store, sqlite3* db) {
    // A copy under way reads the old connection; it is of the old file anyway.
    AbortBackup();
    DetachHistorySnapshots(store);
    DetachMatchupCache();
    DetachChangeFeed();
    FinishRecordStatements(store);
    if (sqlite3_close(db) == SQLITE_OK) return;
    OutputDebugStringA("Lumbreval: a statement outlived its connection\n");
    sqlite3_close_v2(db);
}

OpenResult Refuse(sqlite3* db, OpenFailure why) {
    sqlite3_close(db);
    return OpenResult{why};
}

}  // namespace

OpenResult OpenTrackrecord(Store& store) {
    // The connection in use stays current if this open fails, so what it
    // still commits is settled against the file it belongs to first.
    SettleCommit(store);
    // An empty UTF-8 path would make SQLite open a private temporary
    // database, where every match would vanish at close.
    if (store.pathUtf8.length == 0) return OpenResult{OpenRefused};
    // Whether the file is new is SQLite's own answer: an open that may not
    // create succeeds exactly when the file was there. A separate existence
    // check can disagree with SQLite (long paths, for one) and then mistake
    // the user's file for a new one.
    sqlite3* db = nullptr;
    bool created = false;
    // Serialized: a queue chunk's COMMIT runs on the store's worker thread.
    const int kSerialized = SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(store.pathUtf8.data, &db, SQLITE_OPEN_READWRITE | kSerialized, MappedReadVfs()) != SQLITE_OK) {
        sqlite3_close(db);
        db = nullptr;
        if (sqlite3_open_v2(store.pathUtf8.data, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | kSerialized,
                            MappedReadVfs()) !=
            SQLITE_OK) {
            return Refuse(db, OpenRefused);
        }
        created = true;
    }
    InstallLockWait(db, store);
    SchemaState state = InspectTrackrecordSchema(db);
    if (state == SchemaBusy) return Refuse(db, OpenBusy);
    if (state == SchemaUnreadable || state == SchemaForeign) return Refuse(db, OpenRefused);
    if (state == SchemaEmpty && sqlite3_exec(db, kCreateTrackrecordSql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        int rc = sqlite3_errcode(db);
        sqlite3_close(db);
        if (created) RemoveCreatedFile(store);
        return OpenResult{rc == SQLITE_BUSY ? OpenBusy : OpenRefused};
    }
    if (sqlite3_exec(db, kTuningSql, nullptr, nullptr, nullptr) != SQLITE_OK) return Refuse(db, OpenRefused);
    // The old connection goes only now, so a failed switch keeps it current.
    // Open history windows read what they still need while the old one is current.
    if (store.db) CloseConnection(store, store.db);
    store.db = db;
    ForgetOutsideLook();
    AttachChangeFeed(db);
    AttachMatchupCache(db);
    // SQLite opens a file it may not write read-only without a word.
    store.writable = sqlite3_db_readonly(db, "main") == 0;
    store.waitShared = false;
    // Matches that waited for this file since it was last open go in now
    // (a large queue its first slice). Nothing is read whole here: the
    // change feed's first read builds a small table's baseline at once and
    // only starts a large one's, which goes on a slice at a time; the
    // opponent sums are built when first asked for.
    if (store.writable) RetryPendingSlice(kOpenSliceMs, nullptr, nullptr, store);
    if (BeginFeedRead(store)) EndFeedRead();
    return OpenResult{OpenSucceeded};
}

bool ReopenIfNowWritable(Store& store) {
    if (!store.db) return false;
    if (store.writable) return true;
    FilePath path;
    if (!path.Assign(store.path.data)) return false;
    // Asking the file system is cheap; opening the database again is not.
    OwnedHandle file(CreateFileW(path.Get(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) return false;
    // Not held while the database opens the file itself.
    file.Reset();
    return OpenTrackrecord(store) && store.writable;
}

bool TrackrecordWritable(const Store& store) { return store.db && store.writable; }

void CloseTrackrecord(Store& store) {
    SettleCommit(store);
    if (!store.db) return;
    CloseConnection(store, store.db);
    store.db = nullptr;
    ForgetOutsideLook();
    store.waitShared = false;
}

bool BeginTransaction(Store& store) {
    if (!store.db) return false;
    store.waitStart = GetTickCount();
    store.waitShared = true;
    return sqlite3_exec(store.db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
}

int EndTransaction(bool rollback, Store& store) {
    if (!store.db) return SQLITE_OK;
    int rc = sqlite3_exec(store.db, rollback ? "ROLLBACK" : "COMMIT", nullptr, nullptr, nullptr);
    // A COMMIT that failed (another program's lock, a full disk) leaves the
    // transaction open, holding its locks against every other program and
    // taking this program's next statements into it: it is rolled back here.
    if (rc != SQLITE_OK && !rollback) {
        if (!sqlite3_get_autocommit(store.db)) sqlite3_exec(store.db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    store.waitShared = false;
    return rc;
}

WriteResult EndWrite(WriteResult work, Store& store) {
    if (!work) {
        EndTransaction(true, store);
        return work;
    }
    if (!store.db) return kNoConnection;
    return WriteResult{EndTransaction(false, store)};
}

bool EndWrite(bool workSucceeded, Store& store) { return EndWrite(workSucceeded ? kWriteDone : kNoConnection, store); }

DWORD SetBusyWait(DWORD milliseconds, Store& store) {
    DWORD previous = store.busyWaitMs;
    store.busyWaitMs = milliseconds;
    return previous;
}
