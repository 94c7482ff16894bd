#include "store/outside_writes.h"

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
