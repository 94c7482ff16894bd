/*
 * Compares the CREATE text SQLite keeps for trackrecord byte for byte with kCreateTrackrecordSql,
 * so even different spacing between columns gives false.
 */
#include "store/own_schema.h"

#include <string.h>

#include "store/trackrecord_db.h"

bool TrackrecordIsOwnTable(const Store& store) {
    if (!store.db) return false;
    sqlite3_stmt* statement = nullptr;
    // A failed prepare, no such table or a NULL text also gives false.
    bool own = sqlite3_prepare_v2(store.db,
                                  "SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = 'trackrecord'",
                                  -1, &statement, nullptr) == SQLITE_OK &&
               sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) &&
               strcmp(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), kCreateTrackrecordSql) == 0;
    // Must follow the comparison: the column text lives only as long as the statement's row.
    sqlite3_finalize(statement);
    return own;
}
