// The queue of finished matches that could not be written to their database
// yet (another program's lock, a read-only file, a full disk, a table that
// does not take them). It is a file of that database: "<database>.pending"
// beside it, or, when that folder cannot be written, a file named after the
// database in the fallback folder. One line per match, every field kept byte
// for byte; lines are only ever appended, and the file is removed only after
// the matches it held were committed.
#pragma once

#include "base/match_record.h"
#include "store/store.h"
#include "store/trackrecord_db.h"

// The folder for queues that cannot lie beside their database (the program's).
void SetPendingFallbackFolder(const char* folder);

// The line a queue file holds for the match, line end included (for tools
// that make queue files); its length.
uint32_t PendingLineText(const MatchRecord& record, char (&text)[256]);

// Appends the match to the queue of the current database and flushes it to
// disk. False only when neither place could take it.
bool QueueMatch(const MatchRecord& record, const Store& store);

// Matches waiting in the queue of the current database (lines that can be
// written). A large queue is counted over several calls, a quarter megabyte at
// a time: until PendingCountComplete, the count is what was counted so far.
int PendingMatchCount(const Store& store);
bool PendingCountComplete();

// What the last retry met; RetryCommitting: a chunk's COMMIT runs on the
// store's worker, and what it meant comes with TakeSettledChunk.
enum RetryOutcome { RetryNothingQueued, RetrySaved, RetryFailed, RetryCommitting };

// Writes the queued matches of the current database, a slice of the queue
// at a time, for about budgetMs (at least one slice): each slice's matches in
// one transaction, and its lines that cannot be written set aside in one
// write to the queue's ".bad" file; a file is removed once all of it is
// taken. A queued match whose timestamp is already stored with the same
// fields (written by an earlier retry whose emptying never happened) is not
// written again; a damaged line, one with values the game cannot give, or
// one whose timestamp holds another row, is set aside. *written (may be
// null) gets the number of rows added, *more (may be null) whether the queue
// holds more than was taken.
RetryOutcome RetryPendingSlice(DWORD budgetMs, int* written, bool* more, Store& store);
// One chunk, as a slice takes it, whose COMMIT is handed to the store's
// worker thread (RetryCommitting, *more true), so the main thread does not
// wait for the disk; where no worker takes it, the chunk is committed here
// and the outcome is RetryPendingSlice's. The chunk's lines are taken as
// done only when the commit is settled (SettleCommit, which every retry and
// every open or close of the store does first).
RetryOutcome RetryPendingChunkInBackground(int* written, bool* more, Store& store);
// What the last settled chunk met (RetrySaved or RetryFailed), the rows it
// added and whether the queue holds more; once per chunk, false when no
// settled chunk waits to be taken.
bool TakeSettledChunk(RetryOutcome* outcome, int* written, bool* more);
// The same until the whole queue is taken or a slice fails.
RetryOutcome RetryPendingMatches(int* written, Store& store);

// The most matches one chunk of a queue can hold. A slice always takes at
// least one chunk, so the change log needs that much room before a slice
// (or the next refresh builds every count again from the whole table).
uint32_t PendingChunkMostMatches();

// Lines set aside since the program started, and the ".bad" file that took
// the last of them (Shift_JIS; empty while none was set aside): one answer,
// so the file always belongs to the count it comes with.
struct SetAsideTally {
    int lines;
    char lastFile[kLongPathChars];
};
SetAsideTally SetAsideSoFar();
// Tests: smaller reads (a chunk of at most 64 KiB, the bytes one count reads),
// so that a small queue is taken as a large one is; 0 restores the default.
void SetPendingReadSizes(DWORD chunkBytes, uint32_t countBytesPerCall);

// Matches taken from a queue into a database since the program started.
int SavedFromQueue();
// Matches that neither the database nor a queue took since the program started.
int LostMatches();
// SQLite's result of the last write of a match that failed (a match stored,
// or one taken from the queue), so the user can be told why matches wait;
// SQLITE_OK while none has failed.
int QueueWaitReason();

enum MatchSave { MatchStored, MatchQueued, MatchLost };
// Writes one finished match in a transaction of its own; when the database
// does not take it, the match goes to the queue (MatchLost only when the
// queue could not be written either). After a match that was stored, a
// short slice of the queue is retried too, since the database takes writes
// again.
MatchSave SaveMatch(const MatchRecord& record, Store& store);
