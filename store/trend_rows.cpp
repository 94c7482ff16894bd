#include "store/trend_rows.h"

#include <stdlib.h>

#include <sqlite3.h>

#include "base/match_record.h"
#include "store/mapped_read.h"
#include "store/row_count.h"
#include "store/trackrecord_db.h"
#include "store/trend_row_read.h"

namespace {

// NULL and '' are empty; a name stored as a number is not.
bool EmptyName(sqlite3_stmt* statement, int column) {
    int type = sqlite3_column_type(statement, column);
    return type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_column_bytes(statement, column) == 0);
}

}  // namespace

bool ReadTrendRow(sqlite3_stmt* statement, TrendRow& row) {
    int own = sqlite3_column_int(statement, 1);
    int opponent = sqlite3_column_int(statement, 2);
    if (own < 0 || own >= kCharacterCount || opponent < 0 || opponent >= kCharacterCount) return false;
    row.timestamp = sqlite3_column_int64(statement, 0);
    row.own = static_cast<uint8_t>(own);
    row.opponent = static_cast<uint8_t>(opponent);
    row.wins = sqlite3_column_int(statement, 3);
    row.losses = sqlite3_column_int(statement, 4);
    row.correction = IsCorrectionRow(EmptyName(statement, 5) && EmptyName(statement, 6),
                                     sqlite3_column_int(statement, 7), sqlite3_column_int(statement, 8));
    return true;
}

namespace {

bool ReadRows(sqlite3* db, char* sql, TrendRowArray& rows) {
    if (!sql || !db) {
        sqlite3_free(sql);
        return false;
    }
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    sqlite3_free(sql);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        return false;
    }
    bool ok = true;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        TrendRow row;
        // The clause lets only counted rows through.
        if (!ReadTrendRow(statement, row)) {
            ok = false;
            break;
        }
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

// Room for every row of the table read as a whole, so that a long history
// is not copied again at each doubling of the array. Counting the rows
// first costs less than those copies; beyond kMostExpectedRows the array
// grows as it goes.
const uint32_t kMostExpectedRows = 4u << 20;

uint32_t ExpectedRowCount(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    uint32_t expected = 0;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM trackrecord", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        sqlite3_int64 rows = sqlite3_column_int64(statement, 0);
        if (rows > 0 && rows <= kMostExpectedRows) expected = static_cast<uint32_t>(rows);
    }
    sqlite3_finalize(statement);
    return expected;
}

}  // namespace

bool QueryTrendRows(const FilterCondition* items, uint32_t count, int perOwnLimit, TrendRowArray& rows,
                    const Store& store) {
    rows.Empty();
    LocalString clause;
    BuildCountedWhereClause(items, count, clause);
    if (perOwnLimit < 1) {
        if (!store.db) return false;
        // Through a memory map, a long read costs the same whether or not
        // the file is in the page cache.
        BeginMappedRead(store.db);
        if (count == 0) rows.Reserve(ExpectedRowCount(store.db));
        bool ok = ReadRows(store.db, sqlite3_mprintf("SELECT " TREND_COLUMNS " FROM trackrecord%s ORDER BY timestamp",
                                           clause.data),
                           rows);
        EndMappedRead(store.db);
        return ok;
    }
    // The same selection as the last-N matrix: the newest rows of each own
    // character inside the filter, then all of them in time order.
    const char* format = "SELECT " TREND_COLUMNS " FROM trackrecord%s AND p1id = %d ORDER BY timestamp DESC LIMIT %d";
    for (int own = 0; own < kCharacterCount; ++own) {
        if (!ReadRows(store.db, sqlite3_mprintf(format, clause.data, own, perOwnLimit), rows)) return false;
    }
    qsort(rows.data, rows.count, sizeof(TrendRow), CompareTime);
    return true;
}

bool QueryTrendRowsAfter(const FilterCondition* items, uint32_t count, int64_t after, TrendRowArray& rows,
                         const Store& store) {
    LocalArray<FilterCondition> filter;
    for (uint32_t i = 0; i < count; ++i) AddCondition(filter, items[i]);
    AddCondition(filter, TicksCondition(TimeFrom, after + 1));
    LocalString clause;
    BuildCountedWhereClause(filter.data, filter.count, clause);
    return ReadRows(store.db,
                    sqlite3_mprintf("SELECT " TREND_COLUMNS " FROM trackrecord%s ORDER BY timestamp", clause.data),
                    rows);
}
