// Builds databases of realistic matches and prints how long the store's
// work takes on them: the median of several runs per operation, beside a
// plain full scan of the same table as the floor to compare with.
//
//   store_bench [N ...]     (default: 10000 100000 1000000)
#include <windows.h>

#include <algorithm>
#include <stdio.h>
#include <stdlib.h>
#include <vector>

#include "app/static_objects.h"
#include "store/local_time.h"
#include "store/period.h"
#include "store/queries.h"
#include "store/record_filter.h"
#include "store/trackrecord_db.h"

namespace {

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

// Builds N matches ending now, one every two to eight minutes, against 300
// opponents who each favour a character; every 500th row is a correction.
void Build(const char* path, int n) {
    DeleteFileA(path);
    SetDatabasePath(path);
    if (!OpenTrackrecord()) {
        printf("cannot create %s\n", path);
        ExitProcess(1);
    }
    std::vector<int64_t> stamps(n);
    int64_t t = CurrentLocalTicks() / 10000 * 10000;
    for (int i = n - 1; i >= 0; --i) {
        stamps[i] = t;
        t -= (120 + Random(360)) * 10000000LL - Random(1000) * 10000LL;
    }
    const char* me = "ルーミア使い";
    char opponents[300][36];
    int favourite[300];
    for (int i = 0; i < 300; ++i) {
        wsprintfA(opponents[i], "対戦相手%03d", i);
        favourite[i] = Random(kCharacterCount);
    }
    const int batch = 10000;
    for (int i = 0; i < n; ++i) {
        if (i % batch == 0) BeginTransaction();
        MatchRecord r;
        ZeroFill(&r, sizeof r);
        r.timestamp = stamps[i];
        if (i % 500 == 499) {
            r.p1id = OwnCharacter();
            r.p2id = Random(kCharacterCount);
            (Random(2) ? r.p1win : r.p2win) = Random(2) ? 2 : -2;
        } else {
            int o = Random(300);
            lstrcpyA(r.p1name, me);
            lstrcpyA(r.p2name, opponents[o]);
            r.p1id = OwnCharacter();
            r.p2id = Random(3) ? favourite[o] : Random(kCharacterCount);
            bool won = Random(100) < 55;
            r.p1win = won ? 2 : Random(2);
            r.p2win = won ? Random(2) : 2;
        }
        InsertRecord(r);
        if (i % batch == batch - 1 || i == n - 1) EndTransaction(false);
    }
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
    BeginTransaction();
    bool ok = InsertRecord(r);
    EndTransaction(!ok);
}

void StandardAll() {
    BeginTransaction();
    bool ok = QueryMatchups(nullptr, 0);
    EndTransaction(!ok);
}

void StandardLast30() {
    BeginTransaction();
    bool ok = QueryRecentMatchups(nullptr, 0, RecentMatchCount(Period::Last30));
    EndTransaction(!ok);
}

// No custom period is timed; the windows' custom filters stay empty.
const LocalArray<FilterCondition> NoCustomFilter;

void StandardToday() {
    LocalArray<FilterCondition> filter;
    AddPeriodConditions(Period::Today, NoCustomFilter, filter);
    BeginTransaction();
    bool ok = QueryMatchups(filter);
    EndTransaction(!ok);
}

// The Q-IB window's refresh for one period: the matrix of the period, each
// own character's last 30 within it, then the last 30, 50 and 100 overall.
void QibRefresh(Period period) {
    BeginTransaction();
    LocalArray<FilterCondition> periodFilter;
    AddPeriodConditions(period, NoCustomFilter, periodFilter);
    bool ok = QueryMatchups(periodFilter);
    LocalArray<FilterCondition> own;
    AddCondition(own, IdCondition(P1Id, 0));
    AddPeriodConditions(period, NoCustomFilter, own);
    for (int c = 0; ok && c < kCharacterCount; ++c) {
        ConditionAt(own, 0).id = c;
        ok = QueryRecentMatchups(own, RecentMatchCount(Period::Last30));
    }
    for (Period recent : {Period::Last30, Period::Last50, Period::Last100}) {
        ok = ok && QueryRecentMatchups(nullptr, 0, RecentMatchCount(recent));
    }
    EndTransaction(!ok);
}
void QibAll() { QibRefresh(Period::All); }
void QibToday() { QibRefresh(Period::Today); }

int rowsSeen = 0;
void CountRow(const MatchRecord&, void*) { ++rowsSeen; }

void History() {
    rowsSeen = 0;
    QueryHistory(nullptr, 0, 0, CountRow, nullptr);
}

void Opponents() {
    rowsSeen = 0;
    QueryOpponentProfiles(CountRow, nullptr);
}

int IgnoreRow(void*, int, char**, char**) { return 0; }

// The floor: one pass over every column of every row.
void FullScan() {
    sqlite3_exec(TrackrecordDb,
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
    {"standard refresh All (QueryMatchups)", StandardAll},
    {"standard refresh Last30 (15 statements)", StandardLast30},
    {"standard refresh Today (QueryMatchups)", StandardToday},
    {"Q-IB refresh All (1 + 18 x 15 statements)", QibAll},
    {"Q-IB refresh Today (1 + 18 x 15 statements)", QibToday},
    {"QueryHistory, no limit", History},
    {"QueryOpponentProfiles", Opponents},
};

void Report(const char* name, double ms, double floor) {
    printf("  %-46s %10.2f ms  %7.2f x scan\n", name, ms, floor > 0 ? ms / floor : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    RunStaticConstructors();
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(atoi(argv[i]));
    if (sizes.empty()) sizes = {10000, 100000, 1000000};

    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    printf("SQLite %s; median of several runs per line\n", sqlite3_libversion());
    for (int n : sizes) {
        char path[MAX_PATH];
        wsprintfA(path, "%slumbreval-bench-%d.db", folder, n);
        double start = Now();
        Build(path, n);
        printf("\nN = %d (built in %.1f s)\n", n, (Now() - start) / 1000.0);
        nextInsert = CurrentLocalTicks() + TicksPerDay;
        int runs = n >= 1000000 ? 5 : 9;
        double floor = Median(FullScan, runs);
        Report("full scan of every column (floor)", floor, floor);
        for (const Measure& m : kMeasures) {
            Report(m.name, Median(m.work, m.name == kMeasures[0].name ? 21 : runs), floor);
        }
        printf("  history rows %d\n", (History(), rowsSeen));

        // Not part of the stored schema: how an index on the own character
        // would change the statements that pick each character's newest rows.
        sqlite3_exec(TrackrecordDb, "CREATE INDEX bench_own ON trackrecord(p1id, timestamp)", nullptr, nullptr,
                     nullptr);
        printf("  with an index on (p1id, timestamp), for comparison only:\n");
        Report("standard refresh Last30", Median(StandardLast30, runs), floor);
        Report("Q-IB refresh All", Median(QibAll, runs), floor);
        Report("insert transaction (1 match)", Median(OneInsert, 21), floor);
        CloseTrackrecord();
        DeleteFileA(path);
    }
    RunExitFunctions();
    return 0;
}
