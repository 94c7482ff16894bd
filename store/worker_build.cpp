/*
 * Reads the trackrecord table on several threads, each with its own read-only connection, and
 * gathers in one pass the table's sums, its stretches of rows and a matchup part for each clause.
 * The keys are cut into ranges; SQL functions registered on each connection add a row to the range
 * being read and to that worker's parts. All state lives in the one global Work, so one build runs
 * at a time. StartWorkerBuild launches it, WorkerReadsBegun and WorkerBuildFinished poll it, and
 * TakeWorkerBuild joins the pieces or StopWorkerBuild discards them.
 */
#include "store/worker_build.h"

#include <string.h>

#include <sqlite3.h>

#include "store/change_feed.h"
#include "store/mapped_read.h"
#include "store/matchup_cache.h"
#include "store/row_count.h"

namespace {

// Keys first to last, both included. One worker at a time writes to a range, so its sums and
// stretches need no lock; they are joined after the threads have ended.
struct Range {
    int64_t first;
    int64_t last;
    TableSums sums;
    FixedArray<RowStretch> stretches;
    // Cleared by PrintStep when a key is not above the newest before it, which makes ReadRanges
    // fail the build.
    bool inOrder;
};

struct Worker {
    int index;
    HANDLE thread;
    // Signalled once BeginRead has ended, whether it succeeded or not; ok holds the outcome by
    // then.
    HANDLE started;
    CRITICAL_SECTION lock;  // guards db against an interrupt from the main thread
    sqlite3* db;
    bool ok;
    Range* range;  // the one being read
    // One for each clause, filled by this worker alone across all the ranges it reads.
    MatchupPart* parts[kMaxWorkerClauses];
};

struct Build {
    bool running;
    int workerCount;
    Worker workers[kMaxBuildWorkers];
    Range* ranges;
    int rangeCount;
    // The next range nobody has claimed; it starts at the number of workers, since worker i takes
    // range i without asking.
    volatile LONG nextRange;
    volatile LONG stop;
    int64_t stretchRows;
    int clauseCount;
    char path[MAX_PATH * 3];
    char clauses[kMaxWorkerClauses][kWorkerClauseSize];
};
Build Work;

void EmptySums(TableSums& sums) {
    ZeroFill(&sums, sizeof sums);
    // The extremes are swapped so that the first row replaces both, and a range without rows
    // changes neither when AddSums joins it.
    sums.newest = INT64_MIN;
    sums.oldest = INT64_MAX;
}

void AddSums(TableSums& into, const TableSums& part) {
    into.rows += part.rows;
    into.print += part.print;
    into.leftOut += part.leftOut;
    if (part.newest > into.newest) into.newest = part.newest;
    if (part.oldest < into.oldest) into.oldest = part.oldest;
}

// Rows come in key order within a range: a stretch is closed at the newest
// row so far once full, the range's last at the range's end.
void PrintStep(sqlite3_context* context, int, sqlite3_value** values) {
    Worker* worker = static_cast<Worker*>(sqlite3_user_data(context));
    Range& range = *worker->range;
    int64_t stamp = sqlite3_value_int64(values[0]);
    TableSums& sums = range.sums;
    // Equal keys count as out of order too. The first row is exempt because newest is still only a
    // placeholder.
    if (sums.rows > 0 && stamp <= sums.newest) range.inOrder = false;
    FixedArray<RowStretch>& stretches = range.stretches;
    if (stretches.count == 0 || stretches.data[stretches.count - 1].rows >= Work.stretchRows) {
        // With stretchRows 2 and keys 10, 20, 30, the third row finds the first stretch full, ends
        // it at 20 and opens another. This must come before sums.newest moves on to 30.
        if (stretches.count > 0) stretches.data[stretches.count - 1].last = sums.newest;
        stretches.Push(RowStretch{INT64_MAX, 0, 0});
    }
    uint64_t print = TrackrecordRowPrint(values);
    RowStretch& open = stretches.data[stretches.count - 1];
    open.rows += 1;
    open.print += print;
    sums.rows += 1;
    sums.print += print;
    // The values follow the argument order in RangeSql: 2 and 3 are p1id and p1win, 5 and 6 are
    // p2id and p2win. A row left out here still counts in rows and in the print.
    if (!RowCounts(values[2], values[3], values[5], values[6])) sums.leftOut += 1;
    if (stamp > sums.newest) sums.newest = stamp;
    if (stamp < sums.oldest) sums.oldest = stamp;
}

void CountStep(sqlite3_context* context, int, sqlite3_value** values) {
    Worker* worker = static_cast<Worker*>(sqlite3_user_data(context));
    int index = sqlite3_value_int(values[0]);
    // The first argument is the clause number RangeSql wrote into the call; the part gets the five
    // columns after it.
    if (index >= 0 && index < Work.clauseCount) CountIntoMatchupPart(worker->parts[index], values + 1);
}

// The results are gathered through the worker pointer, so the aggregates only have to return
// something. SQLite also calls this for a range without rows, where no step ran.
void NoResult(sqlite3_context* context) { sqlite3_result_int(context, 0); }

// One statement reads a range for everything: the print of every row, and
// each set's rows through its own FILTER.
char* RangeSql() {
    char* sql = sqlite3_mprintf("SELECT lmbv_part_print(timestamp, p1name, p1id, p1win, p2name, p2id, p2win)");
    for (int i = 0; sql && i < Work.clauseCount; ++i) {
        const char* clause = Work.clauses[i];
        const char kWhere[] = " WHERE ";
        // A clause arrives with its own WHERE, but FILTER supplies that word itself. Clause 0 as "
        // WHERE p1id = 3" becomes lmbv_part_count(0, ...) FILTER (WHERE p1id = 3); an empty clause
        // counts every row.
        if (strncmp(clause, kWhere, sizeof kWhere - 1) == 0) clause += sizeof kWhere - 1;
        char* longer = clause[0] ? sqlite3_mprintf("%s, lmbv_part_count(%d, timestamp, p1id, p2id, p1win, p2win) "
                                                   "FILTER (WHERE %s)",
                                                   sql, i, clause)
                                 : sqlite3_mprintf("%s, lmbv_part_count(%d, timestamp, p1id, p2id, p1win, p2win)",
                                                   sql, i);
        sqlite3_free(sql);
        sql = longer;
    }
    if (!sql) return nullptr;
    char* whole = sqlite3_mprintf("%s FROM main.trackrecord WHERE timestamp >= ?1 AND timestamp <= ?2", sql);
    sqlite3_free(sql);
    return whole;
}

// Exchanging 0 for 0 leaves the flag as it is and reads it with a full barrier.
bool Stopped() { return InterlockedCompareExchange(&Work.stop, 0, 0) != 0; }

// Opens the connection and begins its read; the main thread waits for this.
bool BeginRead(Worker& worker) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(Work.path, &db, SQLITE_OPEN_READONLY, MappedReadVfs()) != SQLITE_OK) {
        // A failed open can still hand back a handle that has to be closed; closing null does
        // nothing.
        sqlite3_close(db);
        return false;
    }
    EnterCriticalSection(&worker.lock);
    // From here on Interrupt can reach the connection, and WorkerMain closes it, also when a later
    // step here fails.
    worker.db = db;
    LeaveCriticalSection(&worker.lock);
    int flags = SQLITE_UTF8 | SQLITE_DIRECTONLY;
    if (sqlite3_create_function(db, "lmbv_part_print", 7, flags, &worker, nullptr, PrintStep, NoResult) != SQLITE_OK ||
        sqlite3_create_function(db, "lmbv_part_count", 6, flags, &worker, nullptr, CountStep, NoResult) != SQLITE_OK) {
        return false;
    }
    // A writer's commit under way holds the file for a moment.
    sqlite3_busy_timeout(db, 100);
    sqlite3_exec(db, "PRAGMA cache_size = -2048", nullptr, nullptr, nullptr);
    // A plain BEGIN takes no lock yet: the read transaction starts with the first SELECT. That is
    // why a row is stepped below, which fixes the state of the file this worker sees for all its
    // ranges. An empty table gives SQLITE_DONE and is fine.
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    sqlite3_stmt* first = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM main.trackrecord LIMIT 1", -1, &first, nullptr) != SQLITE_OK) {
        sqlite3_finalize(first);
        return false;
    }
    int rc = sqlite3_step(first);
    sqlite3_finalize(first);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

bool ReadRanges(Worker& worker) {
    char* sql = RangeSql();
    if (!sql) return false;
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(worker.db, sql, -1, &s, nullptr);
    sqlite3_free(sql);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(s);
        return false;
    }
    bool ok = true;
    BeginMappedRead(worker.db);
    // Each worker's own range first, so every worker has rows of its own
    // even when the ranges are quick; then whichever is left.
    for (LONG next = worker.index;; next = InterlockedIncrement(&Work.nextRange) - 1) {
        if (next >= Work.rangeCount || Stopped()) break;
        Range& range = Work.ranges[next];
        worker.range = &range;
        sqlite3_bind_int64(s, 1, range.first);
        sqlite3_bind_int64(s, 2, range.last);
        // An aggregate query without GROUP BY gives exactly one row, even for no input, so one
        // step reads the whole range and anything but SQLITE_ROW is a failure or an interrupt.
        rc = sqlite3_step(s);
        sqlite3_reset(s);
        worker.range = nullptr;
        if (rc != SQLITE_ROW || !range.inOrder) {
            ok = false;
            break;
        }
        // PrintStep leaves the last stretch open at INT64_MAX; it ends where the range does, so
        // the next range's stretches follow on from it.
        if (range.stretches.count > 0) range.stretches.data[range.stretches.count - 1].last = range.last;
    }
    sqlite3_finalize(s);
    EndMappedRead(worker.db);
    return ok && !Stopped();
}

DWORD WINAPI WorkerMain(void* argument) {
    Worker& worker = *static_cast<Worker*>(argument);
    worker.ok = BeginRead(worker);
    SetEvent(worker.started);
    if (worker.ok) worker.ok = ReadRanges(worker);
    // The handle is taken away under the lock before it is closed, so Interrupt either finds it
    // open or finds null.
    EnterCriticalSection(&worker.lock);
    sqlite3* db = worker.db;
    worker.db = nullptr;
    LeaveCriticalSection(&worker.lock);
    if (db) {
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
    }
    return 0;
}

// Cuts the 64-bit keys into ranges without gaps or overlaps, at the request's own boundaries if it
// has them, else at even steps. On a failed allocation Work.ranges stays null, which the caller
// checks.
void SplitRanges(const WorkerBuildRequest& request) {
    int count = request.rangeFirsts && request.rangeCount > 0 ? request.rangeCount
                                                               : request.workers * (request.rangesPerWorker > 0 ? request.rangesPerWorker : 1);
    Work.ranges = static_cast<Range*>(HeapNew(static_cast<uint32_t>(count * sizeof(Range))));
    if (!Work.ranges) return;
    ZeroFill(Work.ranges, static_cast<uint32_t>(count * sizeof(Range)));
    Work.rangeCount = count;
    // The span as an unsigned distance: keys may run from one end of the
    // 64-bit range to the other.
    uint64_t span = static_cast<uint64_t>(request.newest) - static_cast<uint64_t>(request.oldest);
    for (int i = 0; i < count; ++i) {
        Range& range = Work.ranges[i];
        range.stretches.allocator = &DefaultAllocator;
        range.inOrder = true;
        EmptySums(range.sums);
        if (request.rangeFirsts && request.rangeCount > 0) {
            range.first = request.rangeFirsts[i];
        } else {
            uint64_t step = span / static_cast<uint64_t>(count);
            // For oldest -10, newest 30 and 4 ranges the step is 10 and the firsts are -10, 0, 10
            // and 20; the unsigned sum wraps back to the right signed key.
            range.first = static_cast<int64_t>(static_cast<uint64_t>(request.oldest) + step * static_cast<uint64_t>(i));
        }
    }
    // The outer ends are opened fully, so rows outside oldest to newest are read as well. In the
    // example above the ranges become INT64_MIN to -1, 0 to 9, 10 to 19, and 20 to INT64_MAX.
    Work.ranges[0].first = INT64_MIN;
    for (int i = 0; i + 1 < count; ++i) Work.ranges[i].last = Work.ranges[i + 1].first - 1;
    Work.ranges[count - 1].last = INT64_MAX;
}

void FreeRanges() {
    for (int i = 0; i < Work.rangeCount; ++i) Work.ranges[i].stretches.Clear();
    if (Work.ranges) HeapDelete(Work.ranges);
    Work.ranges = nullptr;
    Work.rangeCount = 0;
}

// Waits for the threads, then frees all the build holds and zeroes Work, which also clears
// running. Locks, parts and ranges may go only after the threads that use them. Parts handed to a
// result are null by now and are skipped.
void WaitForWorkers() {
    for (int i = 0; i < Work.workerCount; ++i) {
        Worker& worker = Work.workers[i];
        if (worker.thread) {
            WaitForSingleObject(worker.thread, INFINITE);
            CloseHandle(worker.thread);
        }
        if (worker.started) CloseHandle(worker.started);
        DeleteCriticalSection(&worker.lock);
        for (int k = 0; k < kMaxWorkerClauses; ++k) {
            if (worker.parts[k]) FreeMatchupPart(worker.parts[k]);
        }
    }
    FreeRanges();
    ZeroFill(&Work, sizeof Work);
}

void Interrupt() {
    // The flag goes first: sqlite3_interrupt only ends statements already running, while the flag
    // keeps a worker from claiming another range.
    InterlockedExchange(&Work.stop, 1);
    for (int i = 0; i < Work.workerCount; ++i) {
        Worker& worker = Work.workers[i];
        EnterCriticalSection(&worker.lock);
        if (worker.db) sqlite3_interrupt(worker.db);
        LeaveCriticalSection(&worker.lock);
    }
}

}  // namespace

bool StartWorkerBuild(const WorkerBuildRequest& request) {
    StopWorkerBuild();
    if (request.workers < 1 || request.clauseCount > kMaxWorkerClauses) return false;
    if (lstrlenA(request.pathUtf8) >= static_cast<int>(sizeof Work.path)) return false;
    lstrcpynA(Work.path, request.pathUtf8, sizeof Work.path);
    Work.clauseCount = request.clauseCount;
    for (int i = 0; i < request.clauseCount; ++i) lstrcpynA(Work.clauses[i], request.clauses[i], kWorkerClauseSize);
    Work.stretchRows = request.stretchRows;
    // Set before anything that can fail, because StopWorkerBuild does nothing unless it is set and
    // the cleanup below depends on it.
    Work.running = true;
    SplitRanges(request);
    int workers = request.workers < kMaxBuildWorkers ? request.workers : kMaxBuildWorkers;
    Work.nextRange = workers;
    bool ok = Work.ranges != nullptr;
    for (int i = 0; ok && i < workers; ++i) {
        Worker& worker = Work.workers[i];
        InitializeCriticalSection(&worker.lock);
        worker.index = i;
        // Raised as soon as the lock exists, so cleanup deletes just the locks that were
        // initialized; a thread or event not yet made is null and skipped.
        Work.workerCount = i + 1;
        for (int k = 0; k < request.clauseCount; ++k) {
            worker.parts[k] = NewMatchupPart();
            if (!worker.parts[k]) ok = false;
        }
        // Manual reset: the event stays signalled, so WorkerReadsBegun can test it again and
        // again.
        worker.started = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        if (!ok || !worker.started) {
            ok = false;
            break;
        }
        // Everything the thread reads from Work and its Worker has to be set by now. The flag
        // makes 256 KB the reserved address space rather than the memory committed at the start.
        worker.thread = CreateThread(nullptr, 256 * 1024, WorkerMain, &worker, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
        if (!worker.thread) ok = false;
    }
    if (!ok) StopWorkerBuild();
    return ok;
}

bool WorkerBuildRunning() { return Work.running; }

// Returns 1 when every worker has its read open, 0 while one is still opening, and -1 when there
// is no build or a worker has failed.
int WorkerReadsBegun() {
    if (!Work.running) return -1;
    for (int i = 0; i < Work.workerCount; ++i) {
        if (WaitForSingleObject(Work.workers[i].started, 0) != WAIT_OBJECT_0) return 0;
        if (!Work.workers[i].ok) return -1;
    }
    return 1;
}

bool WorkerBuildFinished() {
    if (!Work.running) return true;
    for (int i = 0; i < Work.workerCount; ++i) {
        if (WaitForSingleObject(Work.workers[i].thread, 0) != WAIT_OBJECT_0) return false;
    }
    return true;
}

// Blocks until every thread has ended. One failed worker voids the whole build, as its ranges
// would be missing from the sums. The result is overwritten without being freed, so it must not
// hold an earlier build's data.
bool TakeWorkerBuild(WorkerBuildResult& result) {
    ZeroFill(&result, sizeof result);
    result.stretches.allocator = &DefaultAllocator;
    EmptySums(result.sums);
    if (!Work.running) return false;
    for (int i = 0; i < Work.workerCount; ++i) WaitForSingleObject(Work.workers[i].thread, INFINITE);
    bool ok = true;
    for (int i = 0; i < Work.workerCount; ++i) ok = ok && Work.workers[i].ok;
    if (ok) {
        // Going by range rather than by worker keeps the stretches in key order, whoever read
        // them.
        for (int i = 0; i < Work.rangeCount; ++i) {
            Range& range = Work.ranges[i];
            AddSums(result.sums, range.sums);
            for (uint32_t k = 0; k < range.stretches.count; ++k) result.stretches.Push(range.stretches.data[k]);
        }
        if (result.stretches.count == 0) result.stretches.Push(RowStretch{INT64_MAX, 0, 0});
        // If the last ranges had no rows, the last stretch would end short of the highest key.
        result.stretches.data[result.stretches.count - 1].last = INT64_MAX;
        // The first worker's parts take the others' in.
        result.partCount = Work.clauseCount;
        for (int k = 0; k < Work.clauseCount; ++k) {
            MatchupPart* joined = Work.workers[0].parts[k];
            for (int i = 1; i < Work.workerCount; ++i) JoinMatchupParts(joined, Work.workers[i].parts[k]);
            result.parts[k] = joined;
            // The result owns the part now; without this WaitForWorkers would free it.
            Work.workers[0].parts[k] = nullptr;
        }
    }
    WaitForWorkers();
    if (!ok) FreeWorkerBuildResult(result);
    return ok;
}

void FreeWorkerBuildResult(WorkerBuildResult& result) {
    result.stretches.Clear();
    // Goes through all the slots, not just partCount, and relies on unused ones being null; a
    // second call finds nothing left to free.
    for (int k = 0; k < kMaxWorkerClauses; ++k) {
        if (result.parts[k]) FreeMatchupPart(result.parts[k]);
        result.parts[k] = nullptr;
    }
    result.partCount = 0;
}

void StopWorkerBuild() {
    if (!Work.running) return;
    Interrupt();
    WaitForWorkers();
}

int BuildWorkersForThisMachine() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    int n = static_cast<int>(info.dwNumberOfProcessors);
    if (n < 1) n = 1;
    return n < kMaxBuildWorkers ? n : kMaxBuildWorkers;
}
