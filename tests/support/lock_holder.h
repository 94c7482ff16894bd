// Another program's connection to a database file, holding one of SQLite's
// locks until it lets go, at once or from a thread of its own after a delay.
#pragma once

#include <windows.h>

#include <string>

struct sqlite3;

class LockHolder {
public:
    LockHolder() = default;
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // Opens its own connection and runs statements that leave a lock held
    // (e.g. "BEGIN EXCLUSIVE"); true when they ran.
    bool Take(const std::string& path, const std::string& sql);
    // Ends the transaction after the delay, from another thread.
    void ReleaseAfter(DWORD milliseconds);
    // Ends the transaction now (after a pending ReleaseAfter has run).
    void Release();

private:
    static DWORD WINAPI Releaser(void* self);
    sqlite3* db_ = nullptr;
    HANDLE thread_ = nullptr;
    DWORD delay_ = 0;
};

// The statements that leave each kind of lock held by another connection.
extern const char kHoldShared[];
extern const char kHoldReserved[];
extern const char kHoldExclusive[];
