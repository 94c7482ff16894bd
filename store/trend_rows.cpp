#include "store/trend_rows.h"

#include <stdlib.h>
#include <string.h>

#include <sqlite3.h>

#include "app/base/match_record.h"
#include "store/mapped_read.h"
#include "store/trackrecord_db.h"

namespace {

// The columns every trend statement selects, in the order ReadRows reads them.
// The halving is SQL's, so odd or negative round counts in files written by
// another program count exactly as in the tables' sums.
// The names are looked at in C, by type and length only: comparing them in
// SQL costs a third of the whole read of a long history.
#define TREND_COLUMNS "timestamp, p1id, p2id, p1win/2, p2win/2, p1name, p2name"

// NULL and '' are empty; a name stored as a number is not.
bool EmptyName(sqlite3_stmt* statement, int column) {
    int type = sqlite3_column_type(statement, column);
    return type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_column_bytes(statement, column) == 0);
}

bool ReadRows(char* sql, TrendRowArray& rows) {
    if (!sql || !TrackrecordDb) {
        sqlite3_free(sql);
        return false;
    }
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(TrackrecordDb, sql, -1, &statement, nullptr);
    sqlite3_free(sql);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        return false;
    }
    bool ok = true;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        int own = sqlite3_column_int(statement, 1);
        int opponent = sqlite3_column_int(statement, 2);
        // The tables refuse such a file as a whole; so does the trend.
        if (own < 0 || own >= kCharacterCount || opponent < 0 || opponent >= kCharacterCount) {
            ok = false;
            break;
        }
        TrendRow row;
        row.timestamp = sqlite3_column_int64(statement, 0);
        row.own = static_cast<uint8_t>(own);
        row.opponent = static_cast<uint8_t>(opponent);
        row.wins = sqlite3_column_int(statement, 3);
        row.losses = sqlite3_column_int(statement, 4);
        row.correction = (EmptyName(statement, 5) && EmptyName(statement, 6)) || row.wins < 0 || row.losses < 0;
        rows.Push(row);
    }
    if (ok && rc != SQLITE_DONE) ok = false;
    sqlite3_finalize(statement);
    return ok;
}

int CompareTime(const void* a, const void* b) {
    int64_t x = static_cast<const TrendRow*>(a)->timestamp;
    int64_t y = static_cast<const TrendRow*>(b)->timestamp;
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Rows written in time order (all of this program's) are left as they are;
// others are merge-sorted, which keeps rows of equal times in table order as
// the time index does.
void SortByTime(TrendRowArray& rows) {
    uint32_t n = rows.count;
    uint32_t i = 1;
    while (i < n && rows.data[i - 1].timestamp <= rows.data[i].timestamp) ++i;
    if (i >= n) return;
    TrendRow* other = static_cast<TrendRow*>(DefaultAllocator.Allocate(n * sizeof(TrendRow)));
    if (!other) {
        qsort(rows.data, n, sizeof(TrendRow), CompareTime);
        return;
    }
    TrendRow* from = rows.data;
    TrendRow* to = other;
    for (uint32_t run = 1; run < n; run *= 2) {
        for (uint32_t left = 0; left < n; left += 2 * run) {
            uint32_t middle = left + run < n ? left + run : n;
            uint32_t right = middle + run < n ? middle + run : n;
            uint32_t a = left, b = middle, out = left;
            while (a < middle && b < right) to[out++] = from[b].timestamp < from[a].timestamp ? from[b++] : from[a++];
            while (a < middle) to[out++] = from[a++];
            while (b < right) to[out++] = from[b++];
        }
        TrendRow* swap = from;
        from = to;
        to = swap;
    }
    if (from != rows.data) memcpy(rows.data, from, n * sizeof(TrendRow));
    DefaultAllocator.Free(other);
}

// Room for every row of the table read as a whole, so that a long history
// is not copied again at each doubling of the array (a sixth of its read).
// The largest rowid, found at once, is the row count of a table whose rows
// were never deleted and otherwise more; beyond kMostExpectedRows the array
// grows as it goes.
const uint32_t kMostExpectedRows = 4u << 20;

uint32_t ExpectedRowCount() {
    sqlite3_stmt* statement = nullptr;
    uint32_t expected = 0;
    if (TrackrecordDb &&
        sqlite3_prepare_v2(TrackrecordDb, "SELECT max(rowid) FROM trackrecord", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        sqlite3_int64 largest = sqlite3_column_int64(statement, 0);
        if (largest > 0 && largest <= kMostExpectedRows) expected = static_cast<uint32_t>(largest);
    }
    sqlite3_finalize(statement);
    return expected;
}

}  // namespace

bool QueryTrendRows(const FilterCondition* items, uint32_t count, int perOwnLimit, TrendRowArray& rows) {
    rows.Empty();
    LocalString clause;
    BuildWhereClause(items, count, clause);
    if (perOwnLimit < 1) {
        // The rows in the table's own order, put in time order here: going
        // through the time index instead looks every row up in the table
        // again, which cost half of a long read.
        if (count == 0) rows.Reserve(ExpectedRowCount());
        BeginMappedRead(TrackrecordDb);
        bool ok = ReadRows(sqlite3_mprintf("SELECT " TREND_COLUMNS " FROM trackrecord%s", clause.data), rows);
        EndMappedRead(TrackrecordDb);
        if (ok) SortByTime(rows);
        return ok;
    }
    // The same selection as the last-N matrix: the newest rows of each own
    // character inside the filter, then all of them in time order.
    const char* format = count == 0 ? "SELECT " TREND_COLUMNS " FROM trackrecord%s WHERE p1id = %d "
                                      "ORDER BY timestamp DESC LIMIT %d"
                                    : "SELECT " TREND_COLUMNS " FROM trackrecord%s AND p1id = %d "
                                      "ORDER BY timestamp DESC LIMIT %d";
    for (int own = 0; own < kCharacterCount; ++own) {
        if (!ReadRows(sqlite3_mprintf(format, clause.data, own, perOwnLimit), rows)) return false;
    }
    qsort(rows.data, rows.count, sizeof(TrendRow), CompareTime);
    return true;
}

bool QueryTrendRowsAfter(const FilterCondition* items, uint32_t count, int64_t after, TrendRowArray& rows) {
    LocalArray<FilterCondition> filter;
    for (uint32_t i = 0; i < count; ++i) AddCondition(filter, items[i]);
    AddCondition(filter, TicksCondition(TimeFrom, after + 1));
    LocalString clause;
    BuildWhereClause(filter.data, filter.count, clause);
    return ReadRows(sqlite3_mprintf("SELECT " TREND_COLUMNS " FROM trackrecord%s ORDER BY timestamp", clause.data),
                    rows);
}
