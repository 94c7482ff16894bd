// Opening and closing a store's connection, the transaction helpers every
// writer and multi-query reader uses, and the two row writers. Nothing here
// shows anything: callers decide what to tell.
#pragma once

#include <sqlite3.h>

#include "base/match_record.h"
#include "store/store.h"

// The schema of a new file; existing files keep whatever text they were made with.
extern const char kCreateTrackrecordSql[];

// Every function below works on the store it is given.

// Stores the path (system code page) and its UTF-8 form for SQLite; false
// when the UTF-8 form could not be made (only an empty path).
bool SetDatabasePath(const char* path, Store& store);
const char* GetDatabasePath(const Store& store);

enum OpenFailure { OpenSucceeded, OpenRefused, OpenBusy };
// What an open answers: true when it succeeded, and otherwise why not, for
// the message the caller shows.
struct OpenResult {
    OpenFailure failure;
    operator bool() const { return failure == OpenSucceeded; }
};

// Opens the file at the current path and makes it current. A new file, or an
// existing file without any schema, is given the trackrecord table; a file
// with trackrecord is used unchanged. Refuses (OpenRefused; the previous
// connection stays current) a file SQLite cannot read, one that holds other
// tables but no trackrecord, or a trackrecord that lacks a column the insert
// names, so matches are never written into a file that cannot take them;
// and (OpenBusy) a file another program keeps locked beyond the wait.
OpenResult OpenTrackrecord(Store& store);
void CloseTrackrecord(Store& store);

// A connection that SQLite could open only for reading is opened again when
// the file can now be written (the other program let go of it, the file or
// medium was made writable). True when the connection is writable now.
bool ReopenIfNowWritable(Store& store);

// False without a connection, or when SQLite could open the current file
// for reading only (a read-only file or medium).
bool TrackrecordWritable(const Store& store);

// What a write answers: true when it was done, and otherwise SQLite's result
// of the step that failed, for the message the caller shows (a lock, a
// read-only file, a full disk). Without a connection: SQLITE_MISUSE.
struct WriteResult {
    int code;
    operator bool() const { return code == SQLITE_OK; }
};
const WriteResult kWriteDone = {SQLITE_OK};
const WriteResult kNoConnection = {SQLITE_MISUSE};

// Both do nothing without a connection; EndTransaction then returns 0. A
// failed COMMIT is followed by a ROLLBACK, so no transaction stays open; the
// COMMIT's result is returned. A BEGIN that fails (one already open, no
// memory) gives false.
bool BeginTransaction(Store& store);
int EndTransaction(bool rollback, Store& store);
// Ends a write: commits when the work succeeded, else rolls back. True only
// when the work is committed; the work's own failure, or the COMMIT's.
WriteResult EndWrite(WriteResult work, Store& store);
bool EndWrite(bool workSucceeded, Store& store);

// Inserts one row; refused without a connection or when the database does
// not take the row (a timestamp that already exists, for one). Callers hold
// a transaction.
WriteResult InsertRecord(const MatchRecord& record, Store& store);
// Deletes the row with this timestamp; a timestamp no row has is no error.
WriteResult DeleteRecord(int64_t timestamp, Store& store);
// The writers' statements, prepared once per connection, go before it closes.
void FinishRecordStatements(Store& store);

// The same writes for many rows in one transaction of the caller: the
// statement is prepared once. Open is false (nothing to close) without a
// connection or when SQLite refuses the statement.
struct PreparedInsert {
    sqlite3* db;
    sqlite3_stmt* statement;
    WriteResult Open(Store& store);
    WriteResult Insert(const MatchRecord& record);
    void Close();
};
struct PreparedDelete {
    sqlite3* db;
    sqlite3_stmt* statement;
    WriteResult Open(Store& store);
    WriteResult Delete(int64_t timestamp);
    void Close();
};

// What reading a file's schema tells of it, as an open reads it.
enum SchemaState { SchemaUnreadable, SchemaBusy, SchemaEmpty, SchemaForeign, SchemaTrackrecord };
// SchemaTrackrecord only for a trackrecord holding every column the insert names.
SchemaState InspectTrackrecordSchema(sqlite3* db);

// How long a statement waits for another program's lock before it gives up
// with SQLITE_BUSY; a write transaction shares one such wait among all its
// statements. Returns the previous value. The connection lives on the main
// thread, which owns every window and takes every match from the watcher, so
// no lock may hold it up for longer than a window can go unanswered: what
// cannot be done within the wait is refused (or, a match, queued).
const DWORD kDefaultBusyWaitMs = 100;
DWORD SetBusyWait(DWORD milliseconds, Store& store);
// Makes the connection's statements wait for locks as the store says (the
// open does; a commit run without a wait puts it back).
void InstallLockWait(sqlite3* db, Store& store);

// Wide-character room for a database path and the names made from it.
const int kLongPathChars = 2048;
