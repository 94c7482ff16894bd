#include "store/background_commit.h"

#include "store/trackrecord_db.h"

namespace {

DWORD WINAPI CommitWorker(void* parameter) {
    Store& store = *static_cast<Store*>(parameter);
    BackgroundCommit& commit = store.commit;
    for (;;) {
        WaitForSingleObject(commit.go, INFINITE);
        if (commit.stop) return 0;
        sqlite3* db = commit.db;
        // The connection's own mutex is held from the COMMIT through the
        // ROLLBACK of a failed one: a main-thread call that waits for it
        // never lands inside the transaction that is being given up.
        sqlite3_mutex* mutex = sqlite3_db_mutex(db);
        sqlite3_mutex_enter(mutex);
        SetEvent(commit.holding);
        // The queue is written without waiting for another program's lock;
        // what a lock refuses is taken again at a later retry. Leaving the
        // store's lock wait out keeps the worker off the store's fields,
        // which the main thread may change meanwhile.
        sqlite3_busy_handler(db, nullptr, nullptr);
        int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        InstallLockWait(db, store);
        sqlite3_mutex_leave(mutex);
        commit.result = rc;
        SetEvent(commit.done);
        if (commit.notice) commit.notice(commit.noticeContext);
    }
}

bool StartWorker(Store& store) {
    BackgroundCommit& commit = store.commit;
    if (commit.thread) return true;
    // The connection must be serialized for a second thread to use it.
    if (sqlite3_threadsafe() != 1) return false;
    commit.go = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    commit.holding = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    commit.done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (commit.go && commit.holding && commit.done) {
        commit.thread = CreateThread(nullptr, 0, CommitWorker, &store, 0, nullptr);
    }
    if (commit.thread) return true;
    HANDLE* events[] = {&commit.go, &commit.holding, &commit.done};
    for (HANDLE* event : events) {
        if (*event) CloseHandle(*event);
        *event = nullptr;
    }
    return false;
}

}  // namespace

void SetCommitDoneNotice(Store& store, void (*notice)(void* context), void* context) {
    // Changed only while no commit runs: the worker reads it after each one.
    SettleCommit(store);
    store.commit.notice = notice;
    store.commit.noticeContext = context;
}

bool HandOffCommit(Store& store, void (*settled)(int result, void* context), void* context) {
    BackgroundCommit& commit = store.commit;
    if (commit.inFlight || !store.db || sqlite3_get_autocommit(store.db) || !StartWorker(store)) return false;
    commit.db = store.db;
    commit.settled = settled;
    commit.context = context;
    commit.result = SQLITE_OK;
    commit.inFlight = true;
    // The transaction's shared lock wait ends here, as EndTransaction ends it.
    store.waitShared = false;
    ResetEvent(commit.done);
    SetEvent(commit.go);
    // Until the worker holds the connection's mutex, a call of the main
    // thread would still get in first, inside the transaction handed over
    // (a BEGIN refused, a match's insert committed by the main thread and
    // the worker's COMMIT then finding no transaction): the hand-off ends
    // only once the worker has it.
    WaitForSingleObject(commit.holding, INFINITE);
    return true;
}

bool CommitInFlight(const Store& store) { return store.commit.inFlight; }

bool SettleCommit(Store& store, DWORD timeoutMs) {
    BackgroundCommit& commit = store.commit;
    if (!commit.inFlight) return true;
    if (WaitForSingleObject(commit.done, timeoutMs) != WAIT_OBJECT_0) return false;
    commit.inFlight = false;
    void (*settled)(int, void*) = commit.settled;
    commit.settled = nullptr;
    if (settled) settled(commit.result, commit.context);
    return true;
}

void StopCommitWorker(Store& store) {
    BackgroundCommit& commit = store.commit;
    SettleCommit(store);
    if (!commit.thread) return;
    commit.stop = true;
    SetEvent(commit.go);
    WaitForSingleObject(commit.thread, INFINITE);
    CloseHandle(commit.thread);
    CloseHandle(commit.go);
    CloseHandle(commit.holding);
    CloseHandle(commit.done);
    commit.thread = commit.go = commit.holding = commit.done = nullptr;
    commit.stop = false;
}
