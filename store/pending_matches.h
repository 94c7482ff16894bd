// The queue of finished matches that could not be written to their database
// yet (another program's lock, a read-only file, a full disk, a table that
// does not take them). It is a file of that database: "<database>.pending"
// beside it, or, when that folder cannot be written, a file named after the
// database in the fallback folder. One line per match, every field kept byte
// for byte; lines are only ever appended, and the file is removed only after
// the matches it held were committed.
#pragma once

#include "base/match_record.h"

// The folder for queues that cannot lie beside their database (the program's).
void SetPendingFallbackFolder(const char* folder);

// Appends the match to the queue of the current database and flushes it to
// disk. False only when neither place could take it.
bool QueueMatch(const MatchRecord& record);

// Matches waiting in the queue of the current database (readable lines only).
int PendingMatchCount();

// What the last retry met.
enum RetryOutcome { RetryNothingQueued, RetrySaved, RetryFailed };

// Writes every queued match of the current database, in time order, in one
// transaction; empties the queue only after that commit. A queued match
// whose timestamp is already stored with the same fields (written by an
// earlier retry whose emptying never happened) is not written again; a
// damaged line, or one whose timestamp holds another row, is set aside in
// the queue's ".bad" file. *written (may be null) gets the number of rows
// added.
RetryOutcome RetryPendingMatches(int* written);

// Matches taken from a queue into a database since the program started.
int SavedFromQueue();
// Matches that neither the database nor a queue took since the program started.
int LostMatches();

enum MatchSave { MatchStored, MatchQueued, MatchLost };
// Writes one finished match in a transaction of its own; when the database
// does not take it, the match goes to the queue (MatchLost only when the
// queue could not be written either). After a match that was stored, the
// queue is retried too, since the database takes writes again.
MatchSave SaveMatch(const MatchRecord& record);
