// The program's one database connection and what is kept with it: the file
// it is connected to, whether that file can be written, how long a write
// waits for another program's lock, and the statements prepared on it. The
// program owns one Store for its whole run and hands it to every store
// function it calls. The structures kept beside the connection (the change
// feed, the sums, the history snapshots) live in their own modules, each
// tied to the connection it was built on and used only with a store of that
// connection, so one Store is opened per process.
#pragma once

#include <windows.h>

#include <sqlite3.h>

#include "base/base.h"
#include "store/statement.h"

// A COMMIT handed to a worker thread, so that the main thread does not wait
// for the disk's flush (a chunk of the queue at a time). The connection is
// serialized: a call the main thread makes on it meanwhile waits for the
// commit instead of meeting it. Only the main thread reads inFlight and the
// settle function; the worker reads db and writes result before done.
struct BackgroundCommit {
    HANDLE thread;
    HANDLE go;
    // Set by the worker once it holds the connection's mutex.
    HANDLE holding;
    HANDLE done;
    sqlite3* db;
    int result;
    bool stop;
    bool inFlight;
    // Runs on the main thread once the commit is over (see SettleCommit).
    void (*settled)(int result, void* context);
    void* context;
    // Runs on the worker right after a commit is over: the owner posts
    // itself a message whose handler settles it.
    void (*notice)(void* context);
    void* noticeContext;
};

struct Store {
    // The current connection; null before the first successful open and after close.
    sqlite3* db;
    // The current database path, in Shift_JIS as the user gave it (the file
    // system, the titles, the CSV log) and in UTF-8 for SQLite.
    OwnedString path;
    OwnedString pathUtf8;
    // False when SQLite could open the current file for reading only.
    bool writable;
    // How long a statement waits for another program's lock, and the one
    // wait a write transaction shares among its statements.
    DWORD busyWaitMs;
    bool waitShared;
    DWORD waitStart;
    // The row insert, prepared once per connection.
    Statement insert;
    BackgroundCommit commit;
};

// A store without a connection and with empty paths (the allocator must
// exist); Destroy closes nothing, the owner closes the connection first
// (which waits for a commit still in flight); Destroy ends the commit worker.
void ConstructStore(Store& store);
void DestroyStore(Store& store);
