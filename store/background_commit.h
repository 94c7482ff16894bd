// The COMMIT of a transaction the main thread opened and wrote, run on a
// worker thread of the store: the disk's flush (tens to hundreds of
// milliseconds on a busy machine) is waited for there, and the main thread
// goes back to its messages. While it runs the connection is the worker's:
// whatever the main thread asks of it waits for the commit, so periodic work
// skips its turn instead (CommitInFlight).
#pragma once

#include "store/store.h"

// The owner's notice that a commit is over, called on the worker thread
// (for example posting a message to the main window); null for none.
void SetCommitDoneNotice(Store& store, void (*notice)(void* context), void* context);

// Hands the open transaction's COMMIT to the worker. A COMMIT that fails is
// rolled back there before anything else reaches the connection, so no
// transaction stays open. settled(result, context) runs on the main thread
// when the commit is settled, with SQLite's result of the COMMIT. False (and
// nothing handed over) when the worker could not be started or a commit is
// already in flight: the caller commits itself.
bool HandOffCommit(Store& store, void (*settled)(int result, void* context), void* context);

bool CommitInFlight(const Store& store);

// Waits up to timeoutMs for the commit in flight and runs its settle
// function; true when none is in flight any more. Every place that needs the
// commit's outcome, or the connection for itself (an open, a close, a
// switch), settles first.
bool SettleCommit(Store& store, DWORD timeoutMs = INFINITE);

// Settles and ends the worker thread (the store's end).
void StopCommitWorker(Store& store);
