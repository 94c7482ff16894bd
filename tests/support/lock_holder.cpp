/*
 * Holds a SQLite lock by leaving a transaction open on a connection of its own, and drops it with
 * ROLLBACK. The rollback comes either from Release or from a thread that ReleaseAfter starts; both
 * use the same connection, so Release waits for that thread first.
 */
#include "tests/support/lock_holder.h"

#include <sqlite3.h>

// A read inside an open transaction keeps its SHARED lock until the end.
const char kHoldShared[] = "BEGIN; SELECT count(*) FROM sqlite_master;";
const char kHoldReserved[] = "BEGIN IMMEDIATE;";
const char kHoldExclusive[] = "BEGIN EXCLUSIVE;";

LockHolder::~LockHolder() {
    Release();
    if (db_) sqlite3_close(db_);
}

bool LockHolder::Take(const std::string& path, const std::string& sql) {
    if (!db_ && sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 usually hands back a handle even when it fails, and that handle must be
        // closed too.
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

DWORD WINAPI LockHolder::Releaser(void* self) {
    LockHolder* holder = static_cast<LockHolder*>(self);
    Sleep(holder->delay_);
    sqlite3_exec(holder->db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return 0;
}

void LockHolder::ReleaseAfter(DWORD milliseconds) {
    delay_ = milliseconds;
    thread_ = CreateThread(nullptr, 0, Releaser, this, 0, nullptr);
}

void LockHolder::Release() {
    if (thread_) {
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    // Autocommit is off only inside a transaction, so nothing is rolled back twice after Releaser
    // has run.
    if (db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}
