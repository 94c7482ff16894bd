// The only writers of trackrecord rows.
#include "store/trackrecord_db.h"

namespace {

// The name bytes up to their terminator, never past the 36-byte field.
int NameLength(const char (&name)[36]) {
    int n = 0;
    while (n < static_cast<int>(sizeof name) && name[n] != '\0') ++n;
    return n;
}

}  // namespace

bool InsertRecord(const MatchRecord& record) {
    if (!TrackrecordDb) return false;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare(TrackrecordDb,
                        "insert into trackrecord (timestamp, p1name, p1id, p1win, p2name, p2id, p2win) "
                        "values (?, ?, ?, ?, ?, ?, ?);",
                        -1, &statement, nullptr) != SQLITE_OK) {
        NoteWriteError(sqlite3_errcode(TrackrecordDb));
        sqlite3_finalize(statement);
        return false;
    }
    // Names go in as the game's Shift_JIS bytes, untouched; the record
    // outlives the statement, so SQLite need not copy them.
    sqlite3_bind_int64(statement, 1, record.timestamp);
    sqlite3_bind_text(statement, 2, record.p1name, NameLength(record.p1name), SQLITE_STATIC);
    sqlite3_bind_int(statement, 3, record.p1id);
    sqlite3_bind_int(statement, 4, record.p1win);
    sqlite3_bind_text(statement, 5, record.p2name, NameLength(record.p2name), SQLITE_STATIC);
    sqlite3_bind_int(statement, 6, record.p2id);
    sqlite3_bind_int(statement, 7, record.p2win);
    int rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) NoteWriteError(sqlite3_errcode(TrackrecordDb));
    return rc == SQLITE_DONE;
}

bool DeleteRecord(int64_t timestamp) {
    if (!TrackrecordDb) return false;
    char* sql = sqlite3_mprintf("DELETE FROM trackrecord WHERE timestamp = %lld",
                                static_cast<sqlite3_int64>(timestamp));
    if (!sql) return false;
    int rc = sqlite3_exec(TrackrecordDb, sql, nullptr, nullptr, nullptr);
    sqlite3_free(sql);
    if (rc != SQLITE_OK) NoteWriteError(rc);
    return rc == SQLITE_OK;
}
