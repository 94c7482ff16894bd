/*
 * Turns filters into SELECT statements over trackrecord and hands the results back as a matrix or
 * row by row. The Query forms of the matrix ask the matchup cache first and fall back to the Scan
 * forms, which run SQL. Statements go through RunStatement, whose callbacks convert SQLite's text
 * columns. A callback that returns nonzero aborts its statement, and the query then reports false.
 */
#include "store/queries.h"

#include <shlwapi.h>
#include <sqlite3.h>

#include "store/matchup_cache.h"
#include "store/row_count.h"
#include "store/row_text.h"
#include "store/trackrecord_db.h"

namespace {

int32_t ParseInt(const char* text) { return ParseStoredInt(text); }

// Called once per pair of characters that has rows. The columns must stay in the order of the
// SELECT lists in both Scan functions.
int MatrixRow(void* context, int columns, char** values, char**) {
    if (columns != 4) return 1;
    MatchupMatrix& matrix = *static_cast<MatchupMatrix*>(context);
    int32_t own = ParseInt(values[0]);
    int32_t opponent = ParseInt(values[1]);
    // The clause lets only counted rows through; anything else is a fault.
    if (own < 0 || own >= kCharacterCount || opponent < 0 || opponent >= kCharacterCount) return 1;
    matrix.cells[own][opponent].wins = ClampedCount(ParseInt(values[2]));
    matrix.cells[own][opponent].losses = ClampedCount(ParseInt(values[3]));
    return 0;
}

// sqlite3_exec passes a single context pointer, so the caller's function and its context travel
// together. The sink can live on the query's stack because sqlite3_exec returns only after the
// last row.
struct RowSink {
    RecordRowFunction rowFunction;
    void* context;
};

// Returns 0 whatever the row function does, so a receiver cannot stop the query early.
int Deliver(void* context, const MatchRecord& record) {
    RowSink* sink = static_cast<RowSink*>(context);
    sink->rowFunction(record, sink->context);
    return 0;
}

int OpponentRow(void* context, int columns, char** values, char**) {
    if (columns != 3) return 1;
    MatchRecord record;
    OpponentRecordFromText(values, record);
    return Deliver(context, record);
}

int HistoryRow(void* context, int columns, char** values, char**) {
    // The history selects *, so a table with another number of columns fails here instead of being
    // read out of place.
    if (columns != 7) return 1;
    MatchRecord record;
    HistoryRecordFromText(values, record);
    return Deliver(context, record);
}

// Runs a statement made by sqlite3_mprintf and frees it; false as well when
// the printing failed.
bool RunStatement(sqlite3* db, char* sql, sqlite3_callback callback, void* context) {
    if (!sql) return false;
    int rc = sqlite3_exec(db, sql, callback, context, nullptr);
    sqlite3_free(sql);
    return rc == SQLITE_OK;
}

}  // namespace

bool ScanMatchupMatrix(const FilterCondition* items, uint32_t count, MatchupMatrix& matrix, Store& store) {
    // GROUP BY returns no row for a pair without matches, so those cells keep the zeros set here.
    ZeroFill(&matrix, sizeof matrix);
    if (!store.db) return false;
    LocalString clause;
    BuildCountedWhereClause(items, count, clause);
    // The clause goes in with %s because its names were already quoted when it was built; %q here
    // would double their quotes again.
    char* sql = sqlite3_mprintf("SELECT T.p1id, T.p2id, sum(T." COUNTED_WINS_SQL "), sum(T." COUNTED_LOSSES_SQL
                                ") FROM trackrecord AS T %s GROUP BY T.p1id, T.p2id;",
                                clause.data);
    return RunStatement(store.db, sql, MatrixRow, &matrix);
}

bool ScanRecentMatchupMatrix(const FilterCondition* items, uint32_t count, int limit, MatchupMatrix& matrix,
                             Store& store) {
    ZeroFill(&matrix, sizeof matrix);
    if (!store.db) return false;
    LocalString clause;
    BuildCountedWhereClause(items, count, clause);
    // The own character joins the filter's WHERE clause; the limit inside
    // the subselect makes N count per own character.
    const char* format = "SELECT p1id, p2id, sum(" COUNTED_WINS_SQL "), sum(" COUNTED_LOSSES_SQL
                         ") FROM (SELECT p1id, p2id, p1win, p2win FROM "
                         "trackrecord %s AND p1id = %d ORDER BY timestamp DESC LIMIT %d)GROUP BY p1id, p2id;";
    // One statement per own character gives each its own limit: with 30, character 0 and character
    // 1 each count up to 30 rows. The AND in the format relies on the counted clause never being
    // empty. A failure part way leaves the earlier characters filled in.
    for (int own = 0; own < kCharacterCount; ++own) {
        if (!RunStatement(store.db, sqlite3_mprintf(format, clause.data, own, limit), MatrixRow, &matrix)) return false;
    }
    return true;
}

bool QueryMatchupMatrix(const FilterCondition* items, uint32_t count, MatchupMatrix& matrix, Store& store) {
    if (!store.db) {
        ZeroFill(&matrix, sizeof matrix);
        return false;
    }
    CacheAnswer answer = CachedMatchups(items, count, matrix, store);
    // Only CacheCannot leads to a scan. Any other answer but CacheFilled is a failure and is
    // returned as false without trying the table.
    return answer == CacheCannot ? ScanMatchupMatrix(items, count, matrix, store) : answer == CacheFilled;
}

bool QueryRecentMatchupMatrix(const FilterCondition* items, uint32_t count, int limit, MatchupMatrix& matrix,
                              Store& store) {
    if (!store.db) {
        ZeroFill(&matrix, sizeof matrix);
        return false;
    }
    CacheAnswer answer = CachedRecentMatchups(items, count, limit, matrix, store);
    return answer == CacheCannot ? ScanRecentMatchupMatrix(items, count, limit, matrix, store)
                                 : answer == CacheFilled;
}

bool QueryOpponentProfiles(RecordRowFunction rowFunction, void* context, Store& store) {
    if (!store.db) return false;
    LocalString clause;
    // No conditions are given, but the clause still holds the test for rows that count.
    BuildCountedWhereClause(nullptr, 0, clause);
    RowSink sink = {rowFunction, context};
    return RunStatement(
        store.db,
        sqlite3_mprintf("SELECT T.p2name, sum(T." COUNTED_WINS_SQL "), sum(T." COUNTED_LOSSES_SQL
                        ") FROM trackrecord AS T %s GROUP BY p2name",
                        clause.data),
        OpponentRow, &sink);
}

bool QueryHistory(const FilterCondition* items, uint32_t count, int limit, RecordRowFunction rowFunction,
                  void* context, Store& store) {
    if (!store.db) return false;
    LocalString clause;
    // Uses the plain clause, not the counted one, so rows left out of the counts are still listed.
    BuildWhereClause(items, count, clause);
    char* sql = limit >= 1
                    ? sqlite3_mprintf("SELECT * FROM trackrecord %s ORDER BY timestamp DESC LIMIT %d", clause.data, limit)
                    : sqlite3_mprintf("SELECT * FROM trackrecord %s ORDER BY timestamp DESC", clause.data);
    RowSink sink = {rowFunction, context};
    return RunStatement(store.db, sql, HistoryRow, &sink);
}
