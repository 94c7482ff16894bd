// A build from the whole table on worker threads: each worker reads the
// file on a read-only connection of its own (nothing of the file is ever
// written, no TEMP object made), takes ranges of the table's key in turn,
// and counts every row of them once into the sums everything derived needs
// (the change feed's baseline and stretches, the matchup sums of every
// filter handed to it). The caller merges nothing itself: the parts come
// back joined.
//
// Every worker reads inside one read transaction, so the sums are one
// state of the file when nobody wrote between the start and the moment
// the last worker began its read; the caller checks that (PRAGMA
// data_version and its own change log, before and after) and starts
// again otherwise.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "base/base.h"

struct MatchupPart;

const int kMaxBuildWorkers = 8;
const int kMaxWorkerClauses = 6;
const int kWorkerClauseSize = 1024;

struct WorkerBuildRequest {
    const char* pathUtf8;
    int workers;
    // The table's oldest and newest key at the hand-off: the ranges split
    // the span between them evenly (the first reaches down to the lowest
    // key there can be, the last up to the highest).
    int64_t oldest;
    int64_t newest;
    int rangesPerWorker;
    // When given, these are the ranges instead: each first key starts a
    // range that ends below the next one.
    const int64_t* rangeFirsts;
    int rangeCount;
    int64_t stretchRows;
    int clauseCount;
    const char* clauses[kMaxWorkerClauses];  // " WHERE ..." of each set
};

// The rows of (previous stretch's last, last], as the change feed keeps them.
struct RowStretch {
    int64_t last;
    int64_t rows;
    uint64_t print;
};

struct TableSums {
    int64_t rows;
    uint64_t print;
    int64_t leftOut;
    int64_t newest;  // INT64_MIN for no rows
    int64_t oldest;  // INT64_MAX for no rows
};

struct WorkerBuildResult {
    TableSums sums;
    // Oldest first; the last is open (last INT64_MAX).
    FixedArray<RowStretch> stretches;
    MatchupPart* parts[kMaxWorkerClauses];  // owned by the result
    int partCount;
};

// Starts the workers; false when they could not be started (none runs).
bool StartWorkerBuild(const WorkerBuildRequest& request);
bool WorkerBuildRunning();
// 1 once every worker holds its read, 0 while some are still opening
// theirs, -1 when one could not (no connection, no read).
int WorkerReadsBegun();
// True once every worker is done (or none runs).
bool WorkerBuildFinished();
// The joined sums of a finished build; false when any worker failed (the
// result is then empty). Ends the build either way.
bool TakeWorkerBuild(WorkerBuildResult& result);
void FreeWorkerBuildResult(WorkerBuildResult& result);
// Asks every worker to stop and waits for them.
void StopWorkerBuild();

// Workers worth starting here: one per processor, at most kMaxBuildWorkers.
int BuildWorkersForThisMachine();
