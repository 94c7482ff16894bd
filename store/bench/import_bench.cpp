// Prints what the user waits for when a history is imported or backed up:
//   import_bench [N ...]      (default: 1000000)
// For each N: a history of N matches (written by another connection, as
// another client of the file would), then
// - the daily copy made a step at a time as the program makes it, with a
//   match stored between steps: each step's time (what a match end arriving
//   during a step waits at most) and each match's insert transaction,
//   beside the insert transaction without a copy under way;
// - the import of the whole history into an empty database (the look and
//   the write), and again into the same history (everything identical);
// - a full scan of the table as the floor.
#include <windows.h>

#include <algorithm>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

#include "app/static_objects.h"
#include "store/database_backup.h"
#include "store/local_time.h"
#include "store/record_import.h"
#include "store/record_journal.h"
#include "store/trackrecord_db.h"
#include "tests/support/fixture_database.h"
#include "tests/support/test_store.h"

using testing_support::TestStore;

namespace {

double Now() {
    static LARGE_INTEGER frequency = {};
    if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Max(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

int64_t nextMatch;

double StoreOneMatch() {
    MatchRecord r = {};
    r.timestamp = nextMatch;
    nextMatch += 10000;
    lstrcpyA(r.p1name, "bench");
    lstrcpyA(r.p2name, "rival");
    r.p1id = 3;
    r.p1win = 2;
    r.p2id = 4;
    r.p2win = 1;
    double start = Now();
    BeginTransaction(TestStore());
    EndWrite(InsertRecord(r, TestStore()), TestStore());
    return Now() - start;
}

bool Open(const std::string& path) {
    SetDatabasePath(path.c_str(), TestStore());
    return OpenTrackrecord(TestStore());
}

double FullScan(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    double start = Now();
    sqlite3_exec(db, "SELECT sum(timestamp), sum(length(p1name)), sum(p1id), sum(p1win), sum(length(p2name)), "
                     "sum(p2id), sum(p2win) FROM trackrecord", nullptr, nullptr, nullptr);
    double ms = Now() - start;
    sqlite3_close(db);
    return ms;
}

void BenchBackup(const std::string& path, int pagesPerStep) {
    std::vector<double> alone;
    for (int i = 0; i < 20; ++i) alone.push_back(StoreOneMatch());
    SYSTEMTIME today;
    GetLocalTime(&today);
    std::vector<double> steps, during;
    double start = Now();
    if (!StartBackup(DayNumber(today), TestStore())) {
        printf("  the copy could not start (%d)\n", LastBackupError());
        return;
    }
    BackupState state;
    bool flushing = false;
    double flushStart = 0;
    for (;;) {
        double s = Now();
        state = StepBackup(pagesPerStep, TestStore());
        double took = Now() - s;
        if (state == BackupFlushing) {
            // The flush runs on a thread of its own; the main thread only looks whether it ended.
            if (!flushing) {
                steps.push_back(took);
                flushing = true;
                flushStart = Now();
            }
            Sleep(1);
            continue;
        }
        if (!flushing) steps.push_back(took);
        if (state != BackupCopying) break;
        if (steps.size() % 10 == 0) during.push_back(StoreOneMatch());
    }
    double total = Now() - start;
    if (flushing) printf("  the flush and naming of the copy, off the main thread: %.0f ms\n", Now() - flushStart);
    printf("  copy, %d pages a step: %s in %.0f ms, %zu steps, step median %.2f ms, max %.2f ms\n", pagesPerStep,
           state == BackupFinished ? "finished" : "FAILED", total, steps.size(), Median(steps), Max(steps));
    std::vector<size_t> order(steps.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return steps[a] > steps[b]; });
    printf("  the longest steps:");
    for (size_t i = 0; i < order.size() && i < 5; ++i) printf(" #%zu %.2f ms", order[i] + 1, steps[order[i]]);
    printf(" (of %zu)\n", steps.size());
    printf("  a match's insert transaction: alone median %.2f ms (max %.2f); during the copy median %.2f ms "
           "(max %.2f, %zu matches)\n",
           Median(alone), Max(alone), Median(during), Max(during), during.size());
    printf("  a match end during the copy waits at most one step and its insert: %.2f ms\n",
           Max(steps) + Max(during));
    DeleteFileA(LastBackupPath());
}

void BenchImport(const std::string& from, const std::string& into) {
    DeleteFileA(into.c_str());
    if (!Open(into)) return;
    ImportDatabase source;
    if (OpenImportDatabase(from.c_str(), source, TestStore()) != ImportSourceReady) {
        printf("  cannot open the other file\n");
        return;
    }
    ImportSummary summary;
    InitImportSummary(summary);
    double start = Now();
    PreviewDatabaseImport(source, nullptr, summary, TestStore());
    double look = Now() - start;
    start = Now();
    ImportOutcome outcome = WriteDatabaseImport(source, false, nullptr, summary, TestStore());
    double write = Now() - start;
    printf("  import into an empty file: look %.0f ms, write %.0f ms (%u rows, %s)\n", look, write,
           summary.writtenRows, outcome == ImportDone ? "done" : "FAILED");
    start = Now();
    PreviewDatabaseImport(source, nullptr, summary, TestStore());
    printf("  the same file again: look %.0f ms (%u identical, %u new)\n", Now() - start, summary.identicalRows,
           summary.newRows);
    start = Now();
    UndoCorrection(TestStore());
    printf("  undo of the import: %.0f ms\n", Now() - start);
    ReleaseImportSummary(summary);
    CloseImportDatabase(source);
    ClearJournal();
    CloseTrackrecord(TestStore());
    DeleteFileA(into.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    RunStaticConstructors();
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(atoi(argv[i]));
    if (sizes.empty()) sizes = {1000000};
    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    printf("SQLite %s\n", sqlite3_libversion());
    for (int n : sizes) {
        std::string path = std::string(folder) + "lumbreval-import-bench-" + std::to_string(n) + ".db";
        std::string into = std::string(folder) + "lumbreval-import-bench-into.db";
        DeleteFileA(path.c_str());
        double start = Now();
        if (!testing_support::BuildHistory(path, n)) {
            printf("cannot build %s\n", path.c_str());
            return 1;
        }
        printf("\nN = %d (built in %.1f s); full scan %.0f ms\n", n, (Now() - start) / 1000.0, FullScan(path));
        if (!Open(path)) return 1;
        nextMatch = CurrentLocalTicks() + TicksPerDay;
        for (int pages : {16, 64}) BenchBackup(path, pages);
        CloseTrackrecord(TestStore());
        BenchImport(path, into);
        char backup[MAX_PATH];
        lstrcpyA(backup, folder);
        lstrcatA(backup, "Backup");
        RemoveDirectoryA(backup);
        DeleteFileA(path.c_str());
    }
    return 0;
}
