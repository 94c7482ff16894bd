#include "store/trackrecord_db.h"

#include <shlwapi.h>

#include "store/history_snapshot.h"
#include "store/matchup_cache.h"
#include "store/opponent_sums.h"

sqlite3* TrackrecordDb = nullptr;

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

namespace {

// The current database path, in the system code page and in UTF-8 for SQLite.
OwnedString DatabasePathAnsi;
OwnedString DatabasePathUtf8;

void DestroyDatabasePathAnsi() { DatabasePathAnsi.Destroy(); }
void DestroyDatabasePathUtf8() { DatabasePathUtf8.Destroy(); }

}  // namespace

void ConstructDatabasePath() {
    DatabasePathAnsi.Construct();
    RegisterExit(DestroyDatabasePathAnsi);
    DatabasePathUtf8.Construct();
    RegisterExit(DestroyDatabasePathUtf8);
}

bool SetDatabasePath(const char* path) {
    DatabasePathAnsi.Assign(path);
    DatabasePathUtf8.Assign("");
    int ansiLength = lstrlenA(path);
    int wideLength = MultiByteToWideChar(CP_ACP, 0, path, ansiLength, nullptr, 0);
    if (wideLength == 0) return false;
    wchar_t* wide = static_cast<wchar_t*>(DefaultAllocator.Allocate(wideLength * sizeof(wchar_t)));
    MultiByteToWideChar(CP_ACP, 0, path, ansiLength, wide, wideLength);
    bool ok = false;
    int utf8Length = WideCharToMultiByte(CP_UTF8, 0, wide, wideLength, nullptr, 0, nullptr, nullptr);
    if (utf8Length > 0) {
        char* utf8 = static_cast<char*>(DefaultAllocator.Allocate(utf8Length + 1));
        if (WideCharToMultiByte(CP_UTF8, 0, wide, wideLength, utf8, utf8Length, nullptr, nullptr) == utf8Length) {
            utf8[utf8Length] = '\0';
            DatabasePathUtf8.Assign(utf8);
            ok = true;
        }
        DefaultAllocator.Free(utf8);
    }
    DefaultAllocator.Free(wide);
    return ok;
}

const char* GetDatabasePath() { return DatabasePathAnsi.data; }

namespace {

enum SchemaState { SchemaUnreadable, SchemaEmpty, SchemaForeign, SchemaTrackrecord };

int CountSchemaRow(void* context, int columns, char** values, char** names) {
    int* counts = static_cast<int*>(context);
    counts[0] = columns == 2 && values[0] ? StrToIntA(values[0]) : 0;
    counts[1] = columns == 2 && values[1] ? StrToIntA(values[1]) : 0;
    return 0;
}

// Reading the schema makes SQLite read the file's header, so this is where a
// file that is no database shows itself.
SchemaState InspectSchema(sqlite3* db) {
    int counts[2] = {0, 0};
    int rc = sqlite3_exec(db,
                          "SELECT count(*), count(CASE WHEN type = 'table' AND name = 'trackrecord' "
                          "COLLATE NOCASE THEN 1 END) FROM sqlite_master",
                          CountSchemaRow, counts, nullptr);
    if (rc != SQLITE_OK) return SchemaUnreadable;
    if (counts[1] > 0) return SchemaTrackrecord;
    return counts[0] == 0 ? SchemaEmpty : SchemaForeign;
}

}  // namespace

bool OpenTrackrecord() {
    // An empty UTF-8 path would make SQLite open a private temporary
    // database, where every match would vanish at close.
    if (DatabasePathUtf8.length == 0) return false;
    bool existed = PathFileExistsA(DatabasePathAnsi.data) != FALSE;
    sqlite3* db = nullptr;
    if (sqlite3_open(DatabasePathUtf8.data, &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    bool create = !existed;
    if (existed) {
        SchemaState state = InspectSchema(db);
        if (state == SchemaUnreadable || state == SchemaForeign) {
            sqlite3_close(db);
            return false;
        }
        create = state == SchemaEmpty;
    }
    if (create && sqlite3_exec(db, kCreateTrackrecordSql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        // Only a file this open made is removed; an existing one stays the user's.
        if (!existed) DeleteFileA(DatabasePathAnsi.data);
        return false;
    }
    if (sqlite3_exec(db, kTuningSql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    // The old connection goes only now, so a failed switch keeps it current.
    // Open history windows read what they still need while the old one is current.
    if (TrackrecordDb) DetachHistorySnapshots();
    AttachMatchupCache(db);
    if (TrackrecordDb) sqlite3_close(TrackrecordDb);
    TrackrecordDb = db;
    BuildOpponentSums();
    return true;
}

void CloseTrackrecord() {
    if (!TrackrecordDb) return;
    DetachHistorySnapshots();
    DetachMatchupCache();
    sqlite3_close(TrackrecordDb);
    TrackrecordDb = nullptr;
}

void BeginTransaction() {
    if (TrackrecordDb) sqlite3_exec(TrackrecordDb, "BEGIN", nullptr, nullptr, nullptr);
}

int EndTransaction(bool rollback) {
    if (!TrackrecordDb) return SQLITE_OK;
    return sqlite3_exec(TrackrecordDb, rollback ? "ROLLBACK" : "COMMIT", nullptr, nullptr, nullptr);
}
