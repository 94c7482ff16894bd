#include "store/queries.h"

#include <shlwapi.h>
#include <sqlite3.h>

#include "store/matchup_cache.h"
#include "store/row_text.h"
#include "store/trackrecord_db.h"

namespace {

MatchupMatrix WorkingMatrix;
MatchupMatrix PublishedMatrix;

int32_t ParseInt(const char* text) { return ParseStoredInt(text); }

int MatrixRow(void*, int columns, char** values, char**) {
    if (columns != 4) return 1;
    int32_t own = ParseInt(values[0]);
    int32_t opponent = ParseInt(values[1]);
    // One row nobody can show makes the whole matrix untrustworthy.
    if (own < 0 || own >= kCharacterCount || opponent < 0 || opponent >= kCharacterCount) return 1;
    int32_t wins = ParseInt(values[2]);
    int32_t losses = ParseInt(values[3]);
    WorkingMatrix.cells[own][opponent].wins = wins < 0 ? 0 : wins;
    WorkingMatrix.cells[own][opponent].losses = losses < 0 ? 0 : losses;
    return 0;
}

struct RowSink {
    RecordRowFunction rowFunction;
    void* context;
};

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
    if (columns != 7) return 1;
    MatchRecord record;
    HistoryRecordFromText(values, record);
    return Deliver(context, record);
}

// Runs a statement made by sqlite3_mprintf and frees it; false as well when
// the printing failed.
bool RunStatement(char* sql, sqlite3_callback callback, void* context) {
    if (!sql) return false;
    int rc = sqlite3_exec(TrackrecordDb, sql, callback, context, nullptr);
    sqlite3_free(sql);
    return rc == SQLITE_OK;
}

}  // namespace

bool ScanMatchups(const FilterCondition* items, uint32_t count) {
    ZeroFill(&WorkingMatrix, sizeof WorkingMatrix);
    if (!TrackrecordDb) return false;
    LocalString clause;
    BuildWhereClause(items, count, clause);
    char* sql = sqlite3_mprintf(
        "SELECT T.p1id, T.p2id, sum(T.p1win/2), sum(T.p2win/2) FROM trackrecord AS T %s GROUP BY T.p1id, T.p2id;",
        clause.data);
    if (!RunStatement(sql, MatrixRow, nullptr)) return false;
    PublishedMatrix = WorkingMatrix;
    return true;
}

bool ScanRecentMatchups(const FilterCondition* items, uint32_t count, int limit) {
    ZeroFill(&WorkingMatrix, sizeof WorkingMatrix);
    if (!TrackrecordDb) return false;
    LocalString clause;
    BuildWhereClause(items, count, clause);
    // The own character joins the filter's WHERE clause; the limit inside
    // the subselect makes N count per own character.
    const char* format =
        count == 0 ? "SELECT p1id, p2id, sum(p1win/2), sum(p2win/2) FROM (SELECT p1id, p2id, p1win, p2win FROM "
                     "trackrecord %s WHERE p1id = %d ORDER BY timestamp DESC LIMIT %d)GROUP BY p1id, p2id;"
                   : "SELECT p1id, p2id, sum(p1win/2), sum(p2win/2) FROM (SELECT p1id, p2id, p1win, p2win FROM "
                     "trackrecord %s AND p1id = %d ORDER BY timestamp DESC LIMIT %d)GROUP BY p1id, p2id;";
    for (int own = 0; own < kCharacterCount; ++own) {
        if (!RunStatement(sqlite3_mprintf(format, clause.data, own, limit), MatrixRow, nullptr)) return false;
    }
    PublishedMatrix = WorkingMatrix;
    return true;
}

namespace {

bool Publish(CacheAnswer answer) {
    if (answer != CacheFilled) return false;
    PublishedMatrix = WorkingMatrix;
    return true;
}

}  // namespace

bool QueryMatchups(const FilterCondition* items, uint32_t count) {
    if (!TrackrecordDb) {
        ZeroFill(&WorkingMatrix, sizeof WorkingMatrix);
        return false;
    }
    CacheAnswer answer = CachedMatchups(items, count, WorkingMatrix);
    return answer == CacheCannot ? ScanMatchups(items, count) : Publish(answer);
}

bool QueryRecentMatchups(const FilterCondition* items, uint32_t count, int limit) {
    if (!TrackrecordDb) {
        ZeroFill(&WorkingMatrix, sizeof WorkingMatrix);
        return false;
    }
    CacheAnswer answer = CachedRecentMatchups(items, count, limit, WorkingMatrix);
    return answer == CacheCannot ? ScanRecentMatchups(items, count, limit) : Publish(answer);
}

int32_t MatchupCount(int own, int opponent, int which) {
    const MatchupCell& cell = PublishedMatrix.cells[own][opponent];
    return which == 0 ? cell.wins : cell.losses;
}

bool QueryOpponentProfiles(RecordRowFunction rowFunction, void* context) {
    if (!TrackrecordDb) return false;
    LocalString clause;
    BuildWhereClause(nullptr, 0, clause);
    RowSink sink = {rowFunction, context};
    return RunStatement(
        sqlite3_mprintf("SELECT T.p2name, sum(T.p1win/2), sum(T.p2win/2) FROM trackrecord AS T %s GROUP BY p2name",
                        clause.data),
        OpponentRow, &sink);
}

bool QueryHistory(const FilterCondition* items, uint32_t count, int limit, RecordRowFunction rowFunction,
                  void* context) {
    if (!TrackrecordDb) return false;
    LocalString clause;
    BuildWhereClause(items, count, clause);
    char* sql = limit >= 1
                    ? sqlite3_mprintf("SELECT * FROM trackrecord %s ORDER BY timestamp DESC LIMIT %d", clause.data, limit)
                    : sqlite3_mprintf("SELECT * FROM trackrecord %s ORDER BY timestamp DESC", clause.data);
    RowSink sink = {rowFunction, context};
    return RunStatement(sql, HistoryRow, &sink);
}
