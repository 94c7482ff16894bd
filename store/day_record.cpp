#include "store/day_record.h"

#include <sqlite3.h>
#include <stdlib.h>

#include "store/local_time.h"
#include "store/trackrecord_db.h"

namespace {

int ReadTotals(void* context, int columns, char** values, char**) {
    DayRecord* record = static_cast<DayRecord*>(context);
    record->wins = columns > 0 && values[0] ? atoi(values[0]) : 0;
    record->losses = columns > 1 && values[1] ? atoi(values[1]) : 0;
    return 0;
}

bool Named(const char* name) { return name && name[0] != '\0'; }

// Rows arrive newest first; answering non-zero stops the scan at the first
// match that does not continue the run.
int ExtendStreak(void* context, int columns, char** values, char**) {
    int32_t* streak = static_cast<int32_t*>(context);
    if (columns < 4) return 1;
    int wins = values[0] ? atoi(values[0]) : 0;
    int losses = values[1] ? atoi(values[1]) : 0;
    if ((!Named(values[2]) && !Named(values[3])) || wins < 0 || losses < 0) return 0;
    int result = wins / 2 > losses / 2 ? 1 : losses / 2 > wins / 2 ? -1 : 0;
    if (result == 0 || (*streak != 0 && (result > 0) != (*streak > 0))) return 1;
    *streak += result;
    return 0;
}

}  // namespace

bool QueryDayRecord(const SYSTEMTIME& now, DayRecord* out, const Store& store) {
    out->wins = out->losses = out->streak = 0;
    if (!store.db) return false;
    SYSTEMTIME midnight = now;
    midnight.wHour = midnight.wMinute = midnight.wSecond = midnight.wMilliseconds = 0;
    int64_t from = LocalTicks(midnight);
    int64_t to = from + TicksPerDay - 10000;  // 23:59:59.999
    char* sql = sqlite3_mprintf(
        "SELECT total(max(w, 0)), total(max(l, 0)) FROM (SELECT sum(p1win / 2) AS w, sum(p2win / 2) AS l "
        "FROM trackrecord WHERE timestamp BETWEEN %lld AND %lld "
        "AND p1id BETWEEN 0 AND 14 AND p2id BETWEEN 0 AND 14 GROUP BY p1id, p2id)",
        static_cast<long long>(from), static_cast<long long>(to));
    int rc = sqlite3_exec(store.db, sql, ReadTotals, out, nullptr);
    sqlite3_free(sql);
    if (rc != SQLITE_OK) return false;
    // Asked on the main thread at every retry tick: a run as long as the
    // table (or a table of unnamed rows, which neither extend nor break it)
    // must not make each ask read every row.
    char* streakSql = sqlite3_mprintf(
        "SELECT p1win, p2win, p1name, p2name FROM trackrecord ORDER BY timestamp DESC LIMIT %d", kStreakRowsRead);
    rc = sqlite3_exec(store.db, streakSql, ExtendStreak, &out->streak, nullptr);
    sqlite3_free(streakSql);
    return rc == SQLITE_OK || rc == SQLITE_ABORT;
}
