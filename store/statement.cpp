/*
 * Caches one prepared statement together with its connection.
 */
#include "store/statement.h"

sqlite3_stmt* Statement::On(sqlite3* db, const char* sql) {
    // Only the connection is compared, not the text, so a Statement must be given the same SQL
    // each time.
    if (handle_ && db_ == db) return handle_;
    Finalize();
    if (!db) return nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &handle_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(handle_);
        handle_ = nullptr;
        return nullptr;
    }
    db_ = db;
    return handle_;
}

void Statement::Finalize() {
    if (handle_) sqlite3_finalize(handle_);
    handle_ = nullptr;
    db_ = nullptr;
}
