#include "store/matchup_cache.h"

#include <shlwapi.h>

#include "base/match_record.h"
#include "store/mapped_read.h"
#include "store/row_count.h"
#include "store/change_feed.h"
#include "store/trackrecord_db.h"

namespace {

// The newest rows kept per own character must cover the largest limit a
// window asks for (100); the rest is room for undos, which take rows away.
const uint32_t kOwnKeep = 160;
// Per matchup the windows ask for the newest 30.
const uint32_t kPairKeep = 48;
// Filters with sums at once: the standard window's period, the Q-IB
// window's, every-row for the summary rows, a few detail windows.
const int kMaxSets = 6;
// Distinct (own, opponent) pairs with an id outside the characters that a
// set can follow; more make it give up and leave the answers to the table.
const int kMaxOddPairs = 32;
const int kClauseSize = 1024;

struct RecentRow {
    int64_t timestamp;
    int32_t opponent;
    int32_t wins;    // p1win/2
    int32_t losses;  // p2win/2
};

// The newest rows of one kind, newest first. They are the newest 'count'
// of all such rows; count equals the kind's total until rows had to be let go.
template <uint32_t Keep>
struct RecentRows {
    uint32_t count;
    RecentRow rows[Keep];
};

struct OddPair {
    int32_t own;
    int32_t opponent;
    int64_t rows;
};

// Everything the matrix statements could read from the rows that pass one
// clause of names and times.
struct FilterSums {
    char clause[kClauseSize];
    uint32_t lastUse;
    // Built newest first a slice at a time: the rows above 'through' are
    // counted, logged changes of rows below are left to their slice. The
    // set answers once complete.
    bool complete;
    bool handed;  // waits for the workers' sums: no slices of its own
    bool burstDone;  // the read that asked for it first read its first slices
    int64_t through;
    // Rows whose numbers are not plain 32-bit integers: the statements'
    // arithmetic on them is not mirrored here, so such a set answers nothing.
    int64_t irregular;
    bool oddOverflow;
    int oddCount;
    OddPair odd[kMaxOddPairs];
    int64_t rows[kCharacterCount][kCharacterCount];
    int64_t wins[kCharacterCount][kCharacterCount];
    int64_t losses[kCharacterCount][kCharacterCount];
    int64_t ownRows[kCharacterCount];
    RecentRows<kOwnKeep> own[kCharacterCount];
    RecentRows<kPairKeep> pair[kCharacterCount][kCharacterCount];
};

struct CacheState {
    sqlite3* db;  // the connection the sets were built on
    uint32_t clock;
    FilterSums* sets[kMaxSets];
};
CacheState Cache;

struct CountedRow {
    int64_t timestamp;
    int64_t own;
    int64_t opponent;
    int32_t wins;
    int32_t losses;
};

bool IsCharacter(int64_t id) { return id >= 0 && id < kCharacterCount; }

bool IsInt32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

bool ReadCountedValues(sqlite3_value** values, CountedRow& row) {
    for (int i = 0; i < 5; ++i) {
        if (sqlite3_value_type(values[i]) != SQLITE_INTEGER) return false;
    }
    row.timestamp = sqlite3_value_int64(values[0]);
    row.own = sqlite3_value_int64(values[1]);
    row.opponent = sqlite3_value_int64(values[2]);
    int64_t p1win = sqlite3_value_int64(values[3]);
    int64_t p2win = sqlite3_value_int64(values[4]);
    if (!IsInt32(row.own) || !IsInt32(row.opponent) || !IsInt32(p1win) || !IsInt32(p2win)) return false;
    // Integer division truncates toward zero in SQLite as in C.
    row.wins = CountedHalf(static_cast<int32_t>(p1win));
    row.losses = CountedHalf(static_cast<int32_t>(p2win));
    return true;
}

// Columns first..first+4: timestamp, p1id, p2id, p1win, p2win. False for a
// row the statements would treat other than as five integers.
bool ReadCountedRow(sqlite3_stmt* s, int first, CountedRow& row) {
    sqlite3_value* values[5];
    for (int i = 0; i < 5; ++i) values[i] = sqlite3_column_value(s, first + i);
    return ReadCountedValues(values, row);
}

template <uint32_t Keep>
void AddRecent(RecentRows<Keep>& list, int64_t totalBefore, const CountedRow& row) {
    bool complete = list.count == totalBefore;
    uint32_t n = list.count;
    // An older row than every kept one belongs only where none were let go.
    if (!complete && (n == 0 || row.timestamp < list.rows[n - 1].timestamp)) return;
    uint32_t at = n;
    while (at > 0 && list.rows[at - 1].timestamp < row.timestamp) --at;
    if (at == Keep) return;
    if (n == Keep) n -= 1;
    memmove(&list.rows[at + 1], &list.rows[at], (n - at) * sizeof(RecentRow));
    list.rows[at].timestamp = row.timestamp;
    list.rows[at].opponent = static_cast<int32_t>(row.opponent);
    list.rows[at].wins = row.wins;
    list.rows[at].losses = row.losses;
    list.count = n + 1;
}

template <uint32_t Keep>
void RemoveRecent(RecentRows<Keep>& list, int64_t timestamp) {
    for (uint32_t i = 0; i < list.count; ++i) {
        if (list.rows[i].timestamp != timestamp) continue;
        memmove(&list.rows[i], &list.rows[i + 1], (list.count - i - 1) * sizeof(RecentRow));
        list.count -= 1;
        return;
    }
}

void CountOdd(FilterSums& set, const CountedRow& row, int sign) {
    for (int i = 0; i < set.oddCount; ++i) {
        if (set.odd[i].own == row.own && set.odd[i].opponent == row.opponent) {
            set.odd[i].rows += sign;
            return;
        }
    }
    if (sign < 0 || set.oddCount == kMaxOddPairs) {
        set.oddOverflow = true;
        return;
    }
    OddPair& pair = set.odd[set.oddCount++];
    pair.own = static_cast<int32_t>(row.own);
    pair.opponent = static_cast<int32_t>(row.opponent);
    pair.rows = 1;
}

// sign +1 for a row that came, -1 for one that went.
void CountRow(FilterSums& set, const CountedRow& row, int sign) {
    bool ownOk = IsCharacter(row.own);
    bool opponentOk = IsCharacter(row.opponent);
    if (!ownOk || !opponentOk) CountOdd(set, row, sign);
    if (!ownOk) return;
    int own = static_cast<int>(row.own);
    if (sign > 0) {
        AddRecent(set.own[own], set.ownRows[own], row);
    } else {
        RemoveRecent(set.own[own], row.timestamp);
    }
    set.ownRows[own] += sign;
    if (!opponentOk) return;
    int opponent = static_cast<int>(row.opponent);
    if (sign > 0) {
        AddRecent(set.pair[own][opponent], set.rows[own][opponent], row);
    } else {
        RemoveRecent(set.pair[own][opponent], row.timestamp);
    }
    set.rows[own][opponent] += sign;
    set.wins[own][opponent] += sign * static_cast<int64_t>(row.wins);
    set.losses[own][opponent] += sign * static_cast<int64_t>(row.losses);
}

bool Usable(const FilterSums& set) { return set.irregular == 0 && !set.oddOverflow; }

// The set a build is filling; the aggregate below counts each row into it.
FilterSums* building = nullptr;
// Rows the slice read, and the oldest timestamp among them.
int64_t SliceSeen;
int64_t SliceOldest;

void CountStep(sqlite3_context*, int, sqlite3_value** values) {
    CountedRow row;
    if (!building) return;
    SliceSeen += 1;
    int64_t stamp = sqlite3_value_int64(values[0]);
    if (stamp < SliceOldest) SliceOldest = stamp;
    if (ReadCountedValues(values, row)) {
        CountRow(*building, row, 1);
    } else {
        building->irregular += 1;
    }
}

void CountFinal(sqlite3_context* context) { sqlite3_result_int(context, 0); }

// Nothing counted: the set is built again from its newest row on.
void ResetSet(FilterSums& set) {
    uint32_t keep = sizeof set.clause + sizeof set.lastUse;
    ZeroFill(reinterpret_cast<char*>(&set) + keep, sizeof set - keep);
    set.through = INT64_MAX;
}

// The next slice of the set's build: the newest 'rows' rows not counted
// yet that pass its clause (-1: all of them). For a period of days that is
// a range of the table's key, for every row the whole table. The rows go to
// the aggregate inside SQLite, which spares a return to the caller per row;
// newest first makes every row after the kept ones cost no more than a
// comparison. A slice with fewer rows than asked for ends the build.
bool SliceSet(FilterSums& set, int64_t rows) {
    char* sql = sqlite3_mprintf(
        "SELECT lmbv_count(timestamp, p1id, p2id, p1win, p2win) FROM (SELECT timestamp, p1id, p2id, p1win, p2win "
        "FROM trackrecord%s%s timestamp <= %lld ORDER BY timestamp DESC LIMIT %lld)",
        set.clause, set.clause[0] ? " AND" : " WHERE", static_cast<sqlite3_int64>(set.through),
        static_cast<sqlite3_int64>(rows));
    if (!sql) return false;
    BeginMappedRead(Cache.db);
    building = &set;
    SliceSeen = 0;
    SliceOldest = INT64_MAX;
    int rc = sqlite3_exec(Cache.db, sql, nullptr, nullptr, nullptr);
    building = nullptr;
    EndMappedRead(Cache.db);
    sqlite3_free(sql);
    if (rc != SQLITE_OK) return false;
    if (rows < 0 || SliceSeen < rows || SliceOldest == INT64_MIN) {
        set.complete = true;
    } else {
        set.through = SliceOldest - 1;
    }
    return true;
}

// The slices a read reads at once: a small table, or a short period, is
// complete after them.
bool BurstSet(FilterSums& set) {
    if (set.complete || set.burstDone || set.handed) return true;
    // A large table's first build is the workers': the set goes with it.
    if (BuildGoesToWorkers()) return true;
    set.burstDone = true;
    int64_t slice = DerivedSliceRows();
    for (int64_t read = 0; !set.complete && read < DerivedRowsBuiltAtOnce(); read += slice) {
        if (!SliceSet(set, slice)) return false;
    }
    return true;
}

// Takes in the logged changes in (afterSeq, throughSeq] that pass the set's clause.
bool ApplyChanges(FilterSums& set, int64_t afterSeq, int64_t throughSeq) {
    // Rows the build has not reached are counted as they are when it does.
    char reached[48] = "";
    if (!set.complete) sqlite3_snprintf(sizeof reached, reached, " AND timestamp > %lld", static_cast<sqlite3_int64>(set.through));
    char* sql = sqlite3_mprintf(
        "SELECT change, timestamp, p1id, p2id, p1win, p2win FROM %s%s%s seq > %lld AND seq <= %lld%s ORDER BY seq",
        kChangeLogTable, set.clause, set.clause[0] ? " AND" : " WHERE", static_cast<sqlite3_int64>(afterSeq),
        static_cast<sqlite3_int64>(throughSeq), reached);
    if (!sql) return false;
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(Cache.db, sql, -1, &s, nullptr);
    sqlite3_free(sql);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(s);
        return false;
    }
    CountedRow row;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        int sign = sqlite3_column_int(s, 0) > 0 ? 1 : -1;
        if (ReadCountedRow(s, 1, row)) {
            CountRow(set, row, sign);
        } else {
            set.irregular += sign;
        }
    }
    sqlite3_finalize(s);
    return rc == SQLITE_DONE;
}

void FreeSet(int index) {
    if (!Cache.sets[index]) return;
    HeapDelete(Cache.sets[index]);
    Cache.sets[index] = nullptr;
}

void DropSet(const FilterSums* set) {
    for (int i = 0; i < kMaxSets; ++i) {
        if (Cache.sets[i] == set) FreeSet(i);
    }
}

void DropSets() {
    for (int i = 0; i < kMaxSets; ++i) FreeSet(i);
}

bool TakeChanges(void*, sqlite3* db, int64_t afterSeq, int64_t throughSeq) {
    if (db != Cache.db) return false;
    for (int i = 0; i < kMaxSets; ++i) {
        if (Cache.sets[i] && !ApplyChanges(*Cache.sets[i], afterSeq, throughSeq)) FreeSet(i);
    }
    return true;
}

// The sets the windows asked for are built again, a slice at a time.
void ForgetSets(void*) {
    for (int i = 0; i < kMaxSets; ++i) {
        if (Cache.sets[i]) ResetSet(*Cache.sets[i]);
    }
}

// The most recently used set still building a slice at a time; null when none is.
FilterSums* SetBuilding() {
    FilterSums* newest = nullptr;
    for (int i = 0; i < kMaxSets; ++i) {
        FilterSums* set = Cache.sets[i];
        if (set && !set->complete && !set->handed && (!newest || set->lastUse > newest->lastUse)) newest = set;
    }
    return newest;
}

// Answers wait for a set building either way; only one of its own has slices to read.
bool AnySetBuilding(void*, sqlite3* db) {
    if (!Cache.db || Cache.db != db) return false;
    for (int i = 0; i < kMaxSets; ++i) {
        if (Cache.sets[i] && !Cache.sets[i]->complete) return true;
    }
    return false;
}

template <uint32_t Keep>
void JoinRecent(RecentRows<Keep>& into, const RecentRows<Keep>& from) {
    // Both are newest first, and a list that let rows go holds Keep rows, so
    // the newest Keep of the two together are the newest of all their rows.
    RecentRows<Keep> joined;
    uint32_t a = 0;
    uint32_t b = 0;
    joined.count = 0;
    while (joined.count < Keep && (a < into.count || b < from.count)) {
        bool takeInto = b >= from.count || (a < into.count && into.rows[a].timestamp > from.rows[b].timestamp);
        joined.rows[joined.count++] = takeInto ? into.rows[a++] : from.rows[b++];
    }
    memcpy(&into, &joined, sizeof joined);
}

void JoinOdd(FilterSums& into, const FilterSums& from) {
    into.oddOverflow = into.oddOverflow || from.oddOverflow;
    for (int i = 0; i < from.oddCount; ++i) {
        const OddPair& pair = from.odd[i];
        int at = 0;
        while (at < into.oddCount && (into.odd[at].own != pair.own || into.odd[at].opponent != pair.opponent)) ++at;
        if (at == into.oddCount) {
            if (into.oddCount == kMaxOddPairs) {
                into.oddOverflow = true;
                continue;
            }
            into.odd[into.oddCount++] = OddPair{pair.own, pair.opponent, 0};
        }
        into.odd[at].rows += pair.rows;
    }
}

bool BuildSetSlice(void*, sqlite3* db) {
    FilterSums* set = SetBuilding();
    if (!set || db != Cache.db) return false;
    if (SliceSet(*set, DerivedSliceRows())) return true;
    DropSet(set);
    return false;
}

const ChangeFollower kFollower = {TakeChanges, ForgetSets, nullptr, AnySetBuilding, BuildSetSlice};

// The set of a clause, kept or new; a new one is not built yet.
FilterSums* SetFor(const char* clause) {
    Cache.clock += 1;
    int oldest = 0;
    for (int i = 0; i < kMaxSets; ++i) {
        FilterSums* set = Cache.sets[i];
        if (set && lstrcmpA(set->clause, clause) == 0) {
            set->lastUse = Cache.clock;
            return set;
        }
        if (!set || (Cache.sets[oldest] && set->lastUse < Cache.sets[oldest]->lastUse)) oldest = i;
    }
    FreeSet(oldest);
    FilterSums* set = static_cast<FilterSums*>(HeapNew(sizeof(FilterSums)));
    if (!set) return nullptr;
    lstrcpynA(set->clause, clause, sizeof set->clause);
    ResetSet(*set);
    set->lastUse = Cache.clock;
    Cache.sets[oldest] = set;
    return set;
}

// The id conditions of a filter; the names and times go to the clause.
struct IdLimits {
    int own;       // -1: any
    int opponent;  // -1: any
    bool none;     // two different values for one side: no row passes
};

bool Limit(int& side, int32_t id, bool& none) {
    if (!IsCharacter(id)) return false;
    if (side >= 0 && side != id) none = true;
    side = id;
    return true;
}

bool SplitFilter(const FilterCondition* items, uint32_t count, IdLimits& ids, char (&clause)[kClauseSize]) {
    ids.own = -1;
    ids.opponent = -1;
    ids.none = false;
    LocalArray<FilterCondition> rest;
    for (uint32_t i = 0; i < count; ++i) {
        switch (items[i].kind) {
        case P1Id:
            if (!Limit(ids.own, items[i].id, ids.none)) return false;
            break;
        case P2Id:
            if (!Limit(ids.opponent, items[i].id, ids.none)) return false;
            break;
        case P1Name:
        case P2Name:
        case TimeFrom:
        case TimeTo:
            rest.Push(items[i]);
            break;
        default:
            return false;
        }
    }
    LocalString text;
    BuildCountedWhereClause(rest.data, rest.count, text);
    if (text.length >= sizeof clause) return false;
    lstrcpynA(clause, text.data ? text.data : "", sizeof clause);
    return true;
}

bool Passes(const IdLimits& ids, int64_t own, int64_t opponent) {
    return (ids.own < 0 || ids.own == own) && (ids.opponent < 0 || ids.opponent == opponent);
}

// What a sum of the statements reads back as, once printed and parsed: the
// same text-to-number step the row callback of the statements makes.
int32_t SumAsCount(int64_t sum) {
    if (IsInt32(sum)) return static_cast<int32_t>(sum);
    char text[32];
    sqlite3_snprintf(sizeof text, text, "%lld", static_cast<sqlite3_int64>(sum));
    return StrToIntA(text);
}

void StoreCell(MatchupMatrix& matrix, int own, int opponent, int64_t wins, int64_t losses) {
    matrix.cells[own][opponent].wins = ClampedCount(SumAsCount(wins));
    matrix.cells[own][opponent].losses = ClampedCount(SumAsCount(losses));
}

// The set of the filter, complete, or why not: CacheBuilding while its
// build goes on, CacheCannot when it cannot answer at all.
FilterSums* ReadySet(const FilterCondition* items, uint32_t count, sqlite3* db, IdLimits& ids, CacheAnswer& why) {
    why = CacheCannot;
    char clause[kClauseSize];
    if (!SplitFilter(items, count, ids, clause)) return nullptr;
    if (!Cache.db || Cache.db != db) return nullptr;
    FilterSums* set = SetFor(clause);
    if (!set) return nullptr;
    if (!BurstSet(*set)) {
        DropSet(set);
        return nullptr;
    }
    if (!set->complete) {
        why = CacheBuilding;
        return nullptr;
    }
    return Usable(*set) ? set : nullptr;
}

// The newest 'limit' rows of one own character (and opponent, when the
// filter names one) summed per opponent, as the per-character statement
// groups them. 0: filled; 1: a row with an opponent outside the characters;
// 2: fewer rows kept than needed.
template <uint32_t Keep>
int SumNewest(const RecentRows<Keep>& list, int64_t total, int own, int limit, MatchupMatrix& matrix) {
    int64_t need = total < limit ? total : limit;
    if (list.count < need) return 2;
    int64_t wins[kCharacterCount] = {};
    int64_t losses[kCharacterCount] = {};
    bool seen[kCharacterCount] = {};
    for (int64_t i = 0; i < need; ++i) {
        const RecentRow& r = list.rows[i];
        if (!IsCharacter(r.opponent)) return 1;
        wins[r.opponent] += r.wins;
        losses[r.opponent] += r.losses;
        seen[r.opponent] = true;
    }
    for (int opponent = 0; opponent < kCharacterCount; ++opponent) {
        if (seen[opponent]) StoreCell(matrix, own, opponent, wins[opponent], losses[opponent]);
    }
    return 0;
}

CacheAnswer FillRecent(const FilterSums& set, const IdLimits& ids, int limit, bool& missing, MatchupMatrix& matrix) {
    missing = false;
    if (ids.none) return CacheFilled;
    for (int own = 0; own < kCharacterCount; ++own) {
        if (ids.own >= 0 && ids.own != own) continue;
        int result = ids.opponent < 0
                         ? SumNewest(set.own[own], set.ownRows[own], own, limit, matrix)
                         : SumNewest(set.pair[own][ids.opponent], set.rows[own][ids.opponent], own, limit, matrix);
        if (result == 1) return CacheFailed;
        if (result == 2) {
            missing = true;
            return CacheCannot;
        }
    }
    return CacheFilled;
}

}  // namespace

struct MatchupPart {
    FilterSums sums;
};

MatchupPart* NewMatchupPart() {
    MatchupPart* part = static_cast<MatchupPart*>(HeapNew(sizeof(MatchupPart)));
    if (part) ZeroFill(part, sizeof *part);
    return part;
}

void FreeMatchupPart(MatchupPart* part) {
    if (part) HeapDelete(part);
}

void CountIntoMatchupPart(MatchupPart* part, sqlite3_value** values) {
    CountedRow row;
    if (ReadCountedValues(values, row)) {
        CountRow(part->sums, row, 1);
    } else {
        part->sums.irregular += 1;
    }
}

void JoinMatchupParts(MatchupPart* into, const MatchupPart* from) {
    FilterSums& a = into->sums;
    const FilterSums& b = from->sums;
    a.irregular += b.irregular;
    JoinOdd(a, b);
    for (int own = 0; own < kCharacterCount; ++own) {
        JoinRecent(a.own[own], b.own[own]);
        a.ownRows[own] += b.ownRows[own];
        for (int opponent = 0; opponent < kCharacterCount; ++opponent) {
            JoinRecent(a.pair[own][opponent], b.pair[own][opponent]);
            a.rows[own][opponent] += b.rows[own][opponent];
            a.wins[own][opponent] += b.wins[own][opponent];
            a.losses[own][opponent] += b.losses[own][opponent];
        }
    }
}

int HandSetsToWorkers(const char** clauses, int max) {
    int count = 0;
    for (int i = 0; i < kMaxSets && count < max; ++i) {
        FilterSums* set = Cache.sets[i];
        if (!set || set->complete) continue;
        set->handed = true;
        clauses[count++] = set->clause;
    }
    return count;
}

void InstallWorkerSums(const char* clause, MatchupPart* part, int64_t afterSeq, int64_t throughSeq) {
    for (int i = 0; i < kMaxSets && part; ++i) {
        FilterSums* set = Cache.sets[i];
        if (!set || !set->handed || set->complete || lstrcmpA(set->clause, clause) != 0) continue;
        uint32_t keep = sizeof set->clause + sizeof set->lastUse;
        memcpy(reinterpret_cast<char*>(set) + keep, reinterpret_cast<const char*>(&part->sums) + keep,
               sizeof *set - keep);
        set->complete = true;
        set->handed = false;
        set->burstDone = true;
        if (!ApplyChanges(*set, afterSeq, throughSeq)) FreeSet(i);
        break;
    }
    FreeMatchupPart(part);
}

void TakeSetsBackFromWorkers() {
    for (int i = 0; i < kMaxSets; ++i) {
        if (Cache.sets[i]) Cache.sets[i]->handed = false;
    }
}

uint32_t MatchupCacheBytes() {
    uint32_t bytes = 0;
    for (int i = 0; i < kMaxSets; ++i) bytes += Cache.sets[i] ? sizeof(FilterSums) : 0;
    return bytes;
}

void AttachMatchupCache(sqlite3* db) {
    DetachMatchupCache();
    // The newest-first order and the one row per timestamp that the kept
    // rows rely on come from timestamp being the table's only key.
    static const char* const kColumns[] = {"timestamp", "p1name", "p1id", "p1win", "p2name", "p2id", "p2win"};
    for (int i = 0; i < 7; ++i) {
        int key = 0;
        if (sqlite3_table_column_metadata(db, "main", "trackrecord", kColumns[i], nullptr, nullptr, nullptr, &key,
                                          nullptr) != SQLITE_OK) {
            return;
        }
        if ((key != 0) != (i == 0)) return;
    }
    // Only this program's own statements may call the aggregate.
    if (sqlite3_create_function(db, "lmbv_count", 5, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, nullptr, CountStep,
                                CountFinal) != SQLITE_OK) {
        return;
    }
    FollowChanges(&kFollower);
    Cache.db = db;
}

void DetachMatchupCache() {
    DropSets();
    ZeroFill(&Cache, sizeof Cache);
}

namespace {

CacheAnswer ReadMatchups(const FilterCondition* items, uint32_t count, sqlite3* db, MatchupMatrix& matrix) {
    ZeroFill(&matrix, sizeof matrix);
    IdLimits ids;
    CacheAnswer why;
    FilterSums* set = ReadySet(items, count, db, ids, why);
    if (!set) return why;
    if (ids.none) return CacheFilled;
    for (int i = 0; i < set->oddCount; ++i) {
        if (set->odd[i].rows > 0 && Passes(ids, set->odd[i].own, set->odd[i].opponent)) return CacheFailed;
    }
    for (int own = 0; own < kCharacterCount; ++own) {
        for (int opponent = 0; opponent < kCharacterCount; ++opponent) {
            if (set->rows[own][opponent] <= 0 || !Passes(ids, own, opponent)) continue;
            StoreCell(matrix, own, opponent, set->wins[own][opponent], set->losses[own][opponent]);
        }
    }
    return CacheFilled;
}

CacheAnswer ReadRecentMatchups(const FilterCondition* items, uint32_t count, int limit, sqlite3* db,
                               MatchupMatrix& matrix) {
    ZeroFill(&matrix, sizeof matrix);
    IdLimits ids;
    CacheAnswer why;
    FilterSums* set = ReadySet(items, count, db, ids, why);
    if (!set) return why;
    if (limit < 1 || static_cast<uint32_t>(limit) > (ids.opponent < 0 ? kOwnKeep : kPairKeep)) return CacheCannot;
    bool missing = false;
    CacheAnswer answer = FillRecent(*set, ids, limit, missing, matrix);
    if (!missing) return answer;
    // Undos took away more kept rows than there was room for: read the
    // set's rows again, which keeps as many as there is room for.
    ZeroFill(&matrix, sizeof matrix);
    ResetSet(*set);
    if (!BurstSet(*set)) {
        DropSet(set);
        return CacheCannot;
    }
    if (!set->complete) return CacheBuilding;
    if (!Usable(*set)) return CacheCannot;
    answer = FillRecent(*set, ids, limit, missing, matrix);
    return missing ? CacheCannot : answer;
}

}  // namespace

namespace {

CacheAnswer LastAnswer = CacheCannot;

CacheAnswer Told(CacheAnswer answer) {
    LastAnswer = answer;
    return answer;
}

}  // namespace

// The sets are brought up to the file and read in one read of it.
CacheAnswer CachedMatchups(const FilterCondition* items, uint32_t count, MatchupMatrix& matrix, const Store& store) {
    if (!BeginFeedRead(store)) {
        ZeroFill(&matrix, sizeof matrix);
        return Told(CacheCannot);
    }
    CacheAnswer answer = ReadMatchups(items, count, store.db, matrix);
    EndFeedRead();
    return Told(answer);
}

CacheAnswer CachedRecentMatchups(const FilterCondition* items, uint32_t count, int limit, MatchupMatrix& matrix,
                                 const Store& store) {
    if (!BeginFeedRead(store)) {
        ZeroFill(&matrix, sizeof matrix);
        return Told(CacheCannot);
    }
    CacheAnswer answer = ReadRecentMatchups(items, count, limit, store.db, matrix);
    EndFeedRead();
    return Told(answer);
}

bool CountsStillBuilding() { return LastAnswer == CacheBuilding; }
