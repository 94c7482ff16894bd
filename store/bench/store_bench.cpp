// Builds databases of realistic matches and prints how long the store's
// work takes on them: the median of several runs per operation, beside a
// plain full scan of the same table as the floor to compare with. Each
// window's refresh is timed twice: as the program runs it (from the sums
// kept with the connection) and by the statements over the table alone.
//
//   store_bench [--cache-pages N] [N ...]     (default: 10000 100000 1000000)
//
// --cache-pages sets PRAGMA cache_size after each open, to see what another
// page cache would change.
#include <windows.h>

#include <algorithm>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <vector>

#include "app/static_objects.h"
#include "store/history_snapshot.h"
#include "store/local_time.h"
#include "store/matchup_cache.h"
#include "store/opponent_sums.h"
#include "store/period.h"
#include "store/queries.h"
#include "store/record_filter.h"
#include "store/record_journal.h"
#include "store/trackrecord_db.h"

namespace {

// The one store the bench opens its files in.
Store BenchStore;

double Now() {
    static LARGE_INTEGER frequency = {};
    if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

uint32_t randomState = 12345;
uint32_t Random(uint32_t below) {
    randomState ^= randomState << 13;
    randomState ^= randomState >> 17;
    randomState ^= randomState << 5;
    return randomState % below;
}

// A player with three main characters and a few others now and then.
int OwnCharacter() {
    uint32_t r = Random(100);
    if (r < 50) return 0;
    if (r < 75) return 5;
    if (r < 88) return 10;
    return Random(kCharacterCount);
}

const char* const kMe = "ルーミア使い";

void BindName(sqlite3_stmt* s, int column, const char* name) {
    sqlite3_bind_text(s, column, name, lstrlenA(name), SQLITE_STATIC);
}

// Builds N matches ending now, one every two to eight minutes, against 300
// opponents who each favour a character; every 500th row is a correction.
// Another SQLite connection writes them, as another client of the file would.
void Build(const char* path, int n) {
    DeleteFileA(path);
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_open(path, &db) != SQLITE_OK ||
        sqlite3_exec(db, kCreateTrackrecordSql, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "INSERT INTO trackrecord VALUES (?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr) !=
            SQLITE_OK) {
        printf("cannot create %s\n", path);
        ExitProcess(1);
    }
    std::vector<int64_t> stamps(n);
    int64_t t = CurrentLocalTicks() / 10000 * 10000;
    for (int i = n - 1; i >= 0; --i) {
        stamps[i] = t;
        t -= (120 + Random(360)) * 10000000LL - Random(1000) * 10000LL;
    }
    char opponents[300][36];
    int favourite[300];
    for (int i = 0; i < 300; ++i) {
        wsprintfA(opponents[i], "対戦相手%03d", i);
        favourite[i] = Random(kCharacterCount);
    }
    const int batch = 10000;
    for (int i = 0; i < n; ++i) {
        if (i % batch == 0) sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        MatchRecord r;
        ZeroFill(&r, sizeof r);
        r.timestamp = stamps[i];
        if (i % 500 == 499) {
            r.p1id = OwnCharacter();
            r.p2id = Random(kCharacterCount);
            (Random(2) ? r.p1win : r.p2win) = Random(2) ? 2 : -2;
        } else {
            int o = Random(300);
            lstrcpyA(r.p1name, kMe);
            lstrcpyA(r.p2name, opponents[o]);
            r.p1id = OwnCharacter();
            r.p2id = Random(3) ? favourite[o] : Random(kCharacterCount);
            bool won = Random(100) < 55;
            r.p1win = won ? 2 : Random(2);
            r.p2win = won ? Random(2) : 2;
        }
        sqlite3_bind_int64(insert, 1, r.timestamp);
        BindName(insert, 2, r.p1name);
        sqlite3_bind_int(insert, 3, r.p1id);
        sqlite3_bind_int(insert, 4, r.p1win);
        BindName(insert, 5, r.p2name);
        sqlite3_bind_int(insert, 6, r.p2id);
        sqlite3_bind_int(insert, 7, r.p2win);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        if (i % batch == batch - 1 || i == n - 1) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

int cachePages = 0;  // 0: the program's own choice

bool Open(const char* path) {
    SetDatabasePath(path, BenchStore);
    if (!OpenTrackrecord(BenchStore)) return false;
    if (cachePages != 0) {
        char sql[64];
        wsprintfA(sql, "PRAGMA cache_size = %d", cachePages);
        sqlite3_exec(BenchStore.db, sql, nullptr, nullptr, nullptr);
    }
    return true;
}

typedef void (*Work)();

double Median(Work work, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        double start = Now();
        work();
        times.push_back(Now() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

int64_t nextInsert = 0;

void OneInsert() {
    MatchRecord r;
    ZeroFill(&r, sizeof r);
    r.timestamp = nextInsert += 10000;
    lstrcpyA(r.p1name, "ルーミア使い");
    lstrcpyA(r.p2name, "対戦相手000");
    r.p1win = 2;
    BeginTransaction(BenchStore);
    bool ok = InsertRecord(r, BenchStore);
    EndTransaction(!ok, BenchStore);
}

// Which queries a refresh runs: the program's, or the statements over the table.
struct Queries {
    bool (*matchups)(const FilterCondition* items, uint32_t count, MatchupMatrix& matrix, Store& store);
    bool (*recent)(const FilterCondition* items, uint32_t count, int limit, MatchupMatrix& matrix, Store& store);
};
const Queries kProgram = {QueryMatchupMatrix, QueryRecentMatchupMatrix};
const Queries kStatements = {ScanMatchupMatrix, ScanRecentMatchupMatrix};
const Queries* use = &kProgram;
// What a window would show; each refresh writes its answers here.
MatchupMatrix shown;

// The custom period of the refreshes that time one.
LocalArray<FilterCondition> customFilter;

// The standard window's refresh: one query for its period.
void StandardRefresh(Period period) {
    BeginTransaction(BenchStore);
    bool ok;
    int recent = RecentMatchCount(period);
    if (recent > 0) {
        ok = use->recent(nullptr, 0, recent, shown, BenchStore);
    } else {
        LocalArray<FilterCondition> filter;
        AddPeriodConditions(period, customFilter, filter);
        ok = use->matchups(filter.data, filter.count, shown, BenchStore);
    }
    EndTransaction(!ok, BenchStore);
}
void StandardAll() { StandardRefresh(Period::All); }
void StandardLast30() { StandardRefresh(Period::Last30); }
void StandardLast100() { StandardRefresh(Period::Last100); }
void StandardToday() { StandardRefresh(Period::Today); }
void StandardYesterday() { StandardRefresh(Period::Yesterday); }

// The Q-IB window's refresh for one period: the matrix of the period, each
// own character's last 30 within it, then the last 30, 50 and 100 overall.
void QibRefresh(Period period) {
    BeginTransaction(BenchStore);
    LocalArray<FilterCondition> periodFilter;
    AddPeriodConditions(period, customFilter, periodFilter);
    bool ok = use->matchups(periodFilter.data, periodFilter.count, shown, BenchStore);
    LocalArray<FilterCondition> own;
    AddCondition(own, IdCondition(P1Id, 0));
    AddPeriodConditions(period, customFilter, own);
    for (int c = 0; ok && c < kCharacterCount; ++c) {
        ConditionAt(own, 0).id = c;
        ok = use->recent(own.data, own.count, RecentMatchCount(Period::Last30), shown, BenchStore);
    }
    for (Period recent : {Period::Last30, Period::Last50, Period::Last100}) {
        ok = ok && use->recent(nullptr, 0, RecentMatchCount(recent), shown, BenchStore);
    }
    EndTransaction(!ok, BenchStore);
}
void QibAll() { QibRefresh(Period::All); }
void QibToday() { QibRefresh(Period::Today); }

// A matchup detail window of the most played character: its matrix row,
// then its newest 30 against each opponent.
void DetailRefresh(Period period) {
    BeginTransaction(BenchStore);
    LocalArray<FilterCondition> filter;
    AddCondition(filter, IdCondition(P1Id, 0));
    AddPeriodConditions(period, customFilter, filter);
    bool ok = use->matchups(filter.data, filter.count, shown, BenchStore);
    LocalArray<FilterCondition> recent;
    AddCondition(recent, IdCondition(P2Id, 0));
    AppendFilter(recent, filter);
    for (int opponent = 0; ok && opponent < kCharacterCount; ++opponent) {
        ConditionAt(recent, 0).id = opponent;
        ok = use->recent(recent.data, recent.count, RecentMatchCount(Period::Last30), shown, BenchStore);
    }
    EndTransaction(!ok, BenchStore);
}
void DetailAll() { DetailRefresh(Period::All); }
void DetailToday() { DetailRefresh(Period::Today); }

void MatchThenStandardAll() {
    OneInsert();
    StandardAll();
}

void MatchThenQibAll() {
    OneInsert();
    QibAll();
}

// A count cell's correction and its undo, each followed by the refresh it triggers.
void CorrectionAndUndoThenQibAll() {
    MatchRecord r;
    ZeroFill(&r, sizeof r);
    r.timestamp = nextInsert += 10000;
    r.p1id = 5;
    r.p2id = 7;
    r.p1win = 2;
    BeginTransaction(BenchStore);
    bool ok = InsertRecord(r, BenchStore);
    EndTransaction(!ok, BenchStore);
    if (ok) PushCorrection(r);
    QibAll();
    UndoCorrection(BenchStore);
    QibAll();
}

// A custom period the window has not shown before: each run names another opponent.
int customRun = 0;
void CustomOpponentFirstTime() {
    char name[36];
    wsprintfA(name, "対戦相手%03d", customRun++ % 300);
    customFilter.Clear();
    AddCondition(customFilter, NameCondition(P2Name, name));
    StandardRefresh(Period::Custom);
}

// The 30 days before today, a day earlier with each run.
void CustomMonthFirstTime() {
    int64_t today = CurrentLocalTicks() / TicksPerDay * TicksPerDay;
    int64_t last = today - (1 + customRun++ % 300) * TicksPerDay;
    customFilter.Clear();
    AddCondition(customFilter, TicksCondition(TimeFrom, last - 29 * TicksPerDay));
    AddCondition(customFilter, TicksCondition(TimeTo, last + TicksPerDay - 10000));
    StandardRefresh(Period::Custom);
}

// Another client adds a match; the next refresh finds that out and reads the table again.
const char* benchPath = nullptr;
void OutsideMatchThenStandardAll() {
    sqlite3* db = nullptr;
    if (sqlite3_open(benchPath, &db) == SQLITE_OK) {
        char* sql = sqlite3_mprintf("INSERT INTO trackrecord VALUES (%lld, 'x', 1, 2, 'y', 2, 0)",
                                    static_cast<sqlite3_int64>(nextInsert += 10000));
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        sqlite3_free(sql);
    }
    sqlite3_close(db);
    StandardAll();
}

// Opening the file and showing the standard window's counts of all matches.
void OpenThenStandardAll() {
    CloseTrackrecord(BenchStore);
    if (!Open(benchPath)) return;
    StandardAll();
}

int rowsSeen = 0;
void CountRow(const MatchRecord&, void*) { ++rowsSeen; }

// What the history window does before its first rows are painted: the
// snapshot of every row, then the texts of the first screenful.
void History() {
    HistorySnapshot* snapshot = TakeHistorySnapshot(nullptr, 0, 0, BenchStore);
    rowsSeen = static_cast<int>(HistoryRowCount(snapshot));
    MatchRecord record;
    for (uint32_t row = 0; row < 30; ++row) HistoryRowAt(snapshot, row, record);
    ReleaseHistorySnapshot(snapshot);
}

// The opponent-profile table's fill, from the sums the open built.
void Opponents() {
    rowsSeen = 0;
    QueryKeptOpponentProfiles(CountRow, nullptr, BenchStore);
}

int IgnoreRow(void*, int, char**, char**) { return 0; }

// The floor: one pass over every column of every row, on a connection of
// its own whose page cache holds the whole file, as fast as a pass can be.
sqlite3* floorDb = nullptr;
void FullScan() {
    sqlite3_exec(floorDb,
                 "SELECT count(*), sum(timestamp), sum(length(p1name)), sum(p1id), sum(p1win), "
                 "sum(length(p2name)), sum(p2id), sum(p2win) FROM trackrecord",
                 IgnoreRow, nullptr, nullptr);
}

struct Measure {
    const char* name;
    Work work;
};

const Measure kMeasures[] = {
    {"insert transaction (1 match)", OneInsert},
    {"standard refresh All (QueryMatchupMatrix)", StandardAll},
    {"standard refresh Last30 (15 statements)", StandardLast30},
    {"standard refresh Today (QueryMatchupMatrix)", StandardToday},
    {"Q-IB refresh All (1 + 18 x 15 statements)", QibAll},
    {"Q-IB refresh Today (1 + 18 x 15 statements)", QibToday},
    {"QueryHistory, no limit", History},
    {"QueryOpponentProfiles", Opponents},
};

// The window refreshes beside those above, timed by both kinds of query.
const Measure kRefreshes[] = {
    {"open, then standard refresh All", OpenThenStandardAll},
    {"standard refresh Last100", StandardLast100},
    {"standard refresh Yesterday", StandardYesterday},
    {"detail window refresh All", DetailAll},
    {"detail window refresh Today", DetailToday},
    {"match, then standard refresh All", MatchThenStandardAll},
    {"match, then Q-IB refresh All", MatchThenQibAll},
    {"correction and undo, each then Q-IB refresh All", CorrectionAndUndoThenQibAll},
    {"switch to Custom, one opponent, first time", CustomOpponentFirstTime},
    {"switch to Custom, 30 days, first time", CustomMonthFirstTime},
};

bool IsRefresh(const Measure& m) { return m.work != OneInsert && m.work != History && m.work != Opponents; }

void Report(const char* name, double ms, double floor) {
    printf("  %-46s %10.2f ms  %7.2f x scan\n", name, ms, floor > 0 ? ms / floor : 0.0);
}

void ReportBytes(const char* name, double bytes, double fileBytes) {
    printf("  %-46s %10.1f MB  %7.2f x file\n", name, bytes / 1048576.0, fileBytes > 0 ? bytes / fileBytes : 0.0);
}

double FileBytes(const char* path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return 0;
    return static_cast<double>(data.nFileSizeHigh) * 4294967296.0 + data.nFileSizeLow;
}

void ReportMemory(const char* what, double fileBytes) {
    int pageCache = 0, highwater = 0;
    sqlite3_db_status(BenchStore.db, SQLITE_DBSTATUS_CACHE_USED, &pageCache, &highwater, 0);
    printf("  memory, %s:\n", what);
    ReportBytes("SQLite page cache of the connection", pageCache, fileBytes);
    ReportBytes("SQLite heap in all", static_cast<double>(sqlite3_memory_used()), fileBytes);
    ReportBytes("sums kept with the connection", MatchupCacheBytes(), fileBytes);
}

}  // namespace

int main(int argc, char** argv) {
    RunStaticConstructors();
    ConstructStore(BenchStore);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        if (lstrcmpA(argv[i], "--cache-pages") == 0 && i + 1 < argc) {
            cachePages = atoi(argv[++i]);
        } else {
            sizes.push_back(atoi(argv[i]));
        }
    }
    if (sizes.empty()) sizes = {10000, 100000, 1000000};

    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    printf("SQLite %s; median of several runs per line\n", sqlite3_libversion());
    for (int n : sizes) {
        char path[MAX_PATH];
        wsprintfA(path, "%slumbreval-bench-%d.db", folder, n);
        benchPath = path;
        double start = Now();
        Build(path, n);
        double fileBytes = FileBytes(path);
        printf("\nN = %d (built in %.1f s, %.1f MB)\n", n, (Now() - start) / 1000.0, fileBytes / 1048576.0);
        nextInsert = CurrentLocalTicks() + TicksPerDay;
        int runs = n >= 1000000 ? 5 : 9;
        int statementRuns = n >= 1000000 ? 3 : 9;
        if (!Open(path)) {
            printf("cannot open %s\n", path);
            return 1;
        }
        sqlite3_open(path, &floorDb);
        sqlite3_exec(floorDb, "PRAGMA cache_size = 1048576", nullptr, nullptr, nullptr);
        FullScan();
        double floor = Median(FullScan, runs);
        sqlite3_close(floorDb);
        Report("full scan of every column (floor)", floor, floor);
        use = &kProgram;
        for (const Measure& m : kMeasures) {
            Report(m.name, Median(m.work, m.name == kMeasures[0].name || IsRefresh(m) ? 21 : runs), floor);
        }
        for (const Measure& m : kRefreshes) Report(m.name, Median(m.work, 21), floor);
        Report("match by another client, then standard All", Median(OutsideMatchThenStandardAll, runs), floor);
        printf("  history rows %d\n", (History(), rowsSeen));
        ReportMemory("after every refresh above", fileBytes);

        printf("  the same refreshes by the statements over the table alone:\n");
        use = &kStatements;
        for (const Measure& m : kMeasures) {
            if (IsRefresh(m)) Report(m.name, Median(m.work, statementRuns), floor);
        }
        for (const Measure& m : kRefreshes) Report(m.name, Median(m.work, statementRuns), floor);
        ReportMemory("after the statements", fileBytes);

        // Not part of the stored schema: how an index on the own character
        // would change the statements that pick each character's newest rows.
        sqlite3_exec(BenchStore.db, "CREATE INDEX bench_own ON trackrecord(p1id, timestamp)", nullptr, nullptr,
                     nullptr);
        printf("  with an index on (p1id, timestamp), statements alone, for comparison only:\n");
        Report("standard refresh Last30", Median(StandardLast30, runs), floor);
        Report("Q-IB refresh All", Median(QibAll, runs), floor);
        Report("insert transaction (1 match)", Median(OneInsert, 21), floor);
        use = &kProgram;
        ClearJournal();
        CloseTrackrecord(BenchStore);
        DeleteFileA(path);
    }
    RunExitFunctions();
    return 0;
}
