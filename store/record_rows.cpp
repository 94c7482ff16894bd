// The only writers of trackrecord rows.
#include "store/trackrecord_db.h"

#include "store/record_params.h"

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
    BindRecordValues(statement, record);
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

bool PreparedInsert::Open() {
    statement = nullptr;
    if (!TrackrecordDb) return false;
    if (sqlite3_prepare_v2(TrackrecordDb,
                           "insert into trackrecord (timestamp, p1name, p1id, p1win, p2name, p2id, p2win) "
                           "values (?, ?, ?, ?, ?, ?, ?);",
                           -1, &statement, nullptr) != SQLITE_OK) {
        NoteWriteError(sqlite3_errcode(TrackrecordDb));
        Close();
        return false;
    }
    return true;
}

bool PreparedInsert::Insert(const MatchRecord& record) {
    BindRecordValues(statement, record);
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE) NoteWriteError(sqlite3_errcode(TrackrecordDb));
    return rc == SQLITE_DONE;
}

void PreparedInsert::Close() {
    sqlite3_finalize(statement);
    statement = nullptr;
}

bool PreparedDelete::Open() {
    statement = nullptr;
    if (!TrackrecordDb) return false;
    if (sqlite3_prepare_v2(TrackrecordDb, "DELETE FROM trackrecord WHERE timestamp = ?", -1, &statement, nullptr) !=
        SQLITE_OK) {
        NoteWriteError(sqlite3_errcode(TrackrecordDb));
        Close();
        return false;
    }
    return true;
}

bool PreparedDelete::Delete(int64_t timestamp) {
    sqlite3_bind_int64(statement, 1, timestamp);
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE) NoteWriteError(sqlite3_errcode(TrackrecordDb));
    return rc == SQLITE_DONE;
}

void PreparedDelete::Close() {
    sqlite3_finalize(statement);
    statement = nullptr;
}
