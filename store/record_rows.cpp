// The only writers of trackrecord rows.
#include "store/trackrecord_db.h"

#include "store/record_params.h"
#include "store/statement.h"

namespace {

Statement Insert;

// SQLite's own result for the failed step, so that a lock, a read-only file
// and a full disk can be told apart.
WriteResult Failed() { return WriteResult{sqlite3_errcode(TrackrecordDb)}; }

}  // namespace

WriteResult InsertRecord(const MatchRecord& record) {
    if (!TrackrecordDb) return kNoConnection;
    StatementUse use(Insert.On(TrackrecordDb,
                               "insert into trackrecord (timestamp, p1name, p1id, p1win, p2name, p2id, p2win) "
                               "values (?, ?, ?, ?, ?, ?, ?);"));
    if (!use) return Failed();
    BindRecordValues(use.get(), record);
    return sqlite3_step(use.get()) == SQLITE_DONE ? kWriteDone : Failed();
}

void FinishRecordStatements() { Insert.Finalize(); }

WriteResult DeleteRecord(int64_t timestamp) {
    if (!TrackrecordDb) return kNoConnection;
    char* sql = sqlite3_mprintf("DELETE FROM trackrecord WHERE timestamp = %lld",
                                static_cast<sqlite3_int64>(timestamp));
    if (!sql) return WriteResult{SQLITE_NOMEM};
    int rc = sqlite3_exec(TrackrecordDb, sql, nullptr, nullptr, nullptr);
    sqlite3_free(sql);
    return rc == SQLITE_OK ? kWriteDone : Failed();
}

WriteResult PreparedInsert::Open() {
    statement = nullptr;
    if (!TrackrecordDb) return kNoConnection;
    if (sqlite3_prepare_v2(TrackrecordDb,
                           "insert into trackrecord (timestamp, p1name, p1id, p1win, p2name, p2id, p2win) "
                           "values (?, ?, ?, ?, ?, ?, ?);",
                           -1, &statement, nullptr) != SQLITE_OK) {
        WriteResult failed = Failed();
        Close();
        return failed;
    }
    return kWriteDone;
}

WriteResult PreparedInsert::Insert(const MatchRecord& record) {
    BindRecordValues(statement, record);
    int rc = sqlite3_step(statement);
    WriteResult result = rc == SQLITE_DONE ? kWriteDone : Failed();
    sqlite3_reset(statement);
    return result;
}

void PreparedInsert::Close() {
    sqlite3_finalize(statement);
    statement = nullptr;
}

WriteResult PreparedDelete::Open() {
    statement = nullptr;
    if (!TrackrecordDb) return kNoConnection;
    if (sqlite3_prepare_v2(TrackrecordDb, "DELETE FROM trackrecord WHERE timestamp = ?", -1, &statement, nullptr) !=
        SQLITE_OK) {
        WriteResult failed = Failed();
        Close();
        return failed;
    }
    return kWriteDone;
}

WriteResult PreparedDelete::Delete(int64_t timestamp) {
    sqlite3_bind_int64(statement, 1, timestamp);
    int rc = sqlite3_step(statement);
    WriteResult result = rc == SQLITE_DONE ? kWriteDone : Failed();
    sqlite3_reset(statement);
    return result;
}

void PreparedDelete::Close() {
    sqlite3_finalize(statement);
    statement = nullptr;
}
