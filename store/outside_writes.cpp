#include "store/outside_writes.h"

#include "store/trackrecord_db.h"

bool ReadDataVersion(sqlite3* db, int64_t& version) {
    sqlite3_stmt* statement = nullptr;
    bool ok = sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &statement, nullptr) == SQLITE_OK &&
              sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 0) == SQLITE_INTEGER;
    if (ok) version = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return ok;
}

bool MarkCurrent(const OutsideWriteMark& mark, int64_t version) { return mark.known && mark.version == version; }

void SetMark(OutsideWriteMark& mark, int64_t version) {
    mark.known = true;
    mark.version = version;
}

namespace {

// The version at the last look; none since the connection became current.
bool Looked;
int64_t LookedVersion;

}  // namespace

bool OutsideWriteSinceLastLook(Store& store) {
    sqlite3* db = store.db;
    // Inside a transaction the version says nothing new, and the program's
    // own work is under way.
    if (!db || !sqlite3_get_autocommit(db)) return false;
    DWORD wait = SetBusyWait(0, store);
    int64_t version = 0;
    bool read = ReadDataVersion(db, version);
    SetBusyWait(wait, store);
    if (!read) return false;
    bool changed = !Looked || version != LookedVersion;
    Looked = true;
    LookedVersion = version;
    return changed;
}

void ForgetOutsideLook() { Looked = false; }
