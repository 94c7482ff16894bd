// The only writers of trackrecord rows.
#include "store/trackrecord_db.h"

#include "store/record_params.h"
#include "store/statement.h"

namespace {

// SQLite's own result for the failed step, so that a lock, a read-only file
// and a full disk can be told apart.
WriteResult Failed(sqlite3* db) { return WriteResult{sqlite3_errcode(db)}; }

}  // namespace

// Uses the store's cached statement, prepared at its first use on this connection; the
// StatementUse resets it and clears its bindings on every return, so it keeps no pointer into
// record.
WriteResult InsertRecord(const MatchRecord& record, Store& store) {
    if (!store.db) return kNoConnection;
    StatementUse use(store.insert.On(store.db,
                               "insert into trackrecord (timestamp, p1name, p1id, p1win, p2name, p2id, p2win) "
                               "values (?, ?, ?, ?, ?, ?, ?);"));
    if (!use) return Failed(store.db);
    BindRecordValues(use.get(), record);
    // The result is built before the StatementUse is destroyed, so the error code read is the
    // step's own.
    return sqlite3_step(use.get()) == SQLITE_DONE ? kWriteDone : Failed(store.db);
}

void FinishRecordStatements(Store& store) { store.insert.Finalize(); }

// Removes every row with this timestamp; when none has it, the result is still kWriteDone, since a
// DELETE that matches nothing succeeds.
WriteResult DeleteRecord(int64_t timestamp, Store& store) {
    if (!store.db) return kNoConnection;
    char* sql = sqlite3_mprintf("DELETE FROM trackrecord WHERE timestamp = %lld",
                                static_cast<sqlite3_int64>(timestamp));
    // No call on the connection has failed here, so its error code would not tell of the missing
    // memory.
    if (!sql) return WriteResult{SQLITE_NOMEM};
    int rc = sqlite3_exec(store.db, sql, nullptr, nullptr, nullptr);
    sqlite3_free(sql);
    return rc == SQLITE_OK ? kWriteDone : Failed(store.db);
}

WriteResult PreparedInsert::Open(Store& store) {
    // Cleared without finalizing, so an open PreparedInsert must be closed before it is opened
    // again.
    statement = nullptr;
    db = store.db;
    if (!db) return kNoConnection;
    if (sqlite3_prepare_v2(db,
                           "insert into trackrecord (timestamp, p1name, p1id, p1win, p2name, p2id, p2win) "
                           "values (?, ?, ?, ?, ?, ?, ?);",
                           -1, &statement, nullptr) != SQLITE_OK) {
        // Taken while the failed prepare is still the last call on the connection.
        WriteResult failed = Failed(db);
        Close();
        return failed;
    }
    return kWriteDone;
}

WriteResult PreparedInsert::Insert(const MatchRecord& record) {
    BindRecordValues(statement, record);
    int rc = sqlite3_step(statement);
    WriteResult result = rc == SQLITE_DONE ? kWriteDone : Failed(db);
    // SQLite refuses to bind to a statement that was stepped and not reset, so the next Insert
    // depends on this.
    sqlite3_reset(statement);
    return result;
}

void PreparedInsert::Close() {
    sqlite3_finalize(statement);
    statement = nullptr;
}

WriteResult PreparedDelete::Open(Store& store) {
    statement = nullptr;
    db = store.db;
    if (!db) return kNoConnection;
    if (sqlite3_prepare_v2(db, "DELETE FROM trackrecord WHERE timestamp = ?", -1, &statement, nullptr) != SQLITE_OK) {
        WriteResult failed = Failed(db);
        Close();
        return failed;
    }
    return kWriteDone;
}

// Needs a successful Open, and may then be called for one timestamp after another.
WriteResult PreparedDelete::Delete(int64_t timestamp) {
    sqlite3_bind_int64(statement, 1, timestamp);
    int rc = sqlite3_step(statement);
    WriteResult result = rc == SQLITE_DONE ? kWriteDone : Failed(db);
    sqlite3_reset(statement);
    return result;
}

void PreparedDelete::Close() {
    sqlite3_finalize(statement);
    statement = nullptr;
}
