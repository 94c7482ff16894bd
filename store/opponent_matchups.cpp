#include "store/opponent_matchups.h"

#include <sqlite3.h>

#include "store/mapped_read.h"
#include "store/own_schema.h"
#include "store/row_text.h"
#include "store/trackrecord_db.h"

namespace {

struct Sums {
    int64_t wins[kCharacterCount][kCharacterCount];
    int64_t losses[kCharacterCount][kCharacterCount];
    int32_t seen[kCharacterCount];  // rows taken per own character, for the last-N periods
    int perOwnLimit;
    int32_t rows;
    int32_t otherIds;
};

// Rows arrive newest first, so the first perOwnLimit of an own character are
// its newest. A row of an unknown opponent character is one of them, as the
// last-N matrix and the page's match list take it, though it counts in no cell.
void AddRow(const MatchRecord& row, void* context) {
    Sums& sums = *static_cast<Sums*>(context);
    bool ownKnown = row.p1id >= 0 && row.p1id < kCharacterCount;
    if (ownKnown && sums.perOwnLimit > 0 && sums.seen[row.p1id] >= sums.perOwnLimit) return;
    if (ownKnown) sums.seen[row.p1id] += 1;
    if (!ownKnown || row.p2id < 0 || row.p2id >= kCharacterCount) {
        sums.otherIds += 1;
        return;
    }
    sums.rows += 1;
    sums.wins[row.p1id][row.p2id] += row.p1win / 2;
    sums.losses[row.p1id][row.p2id] += row.p2win / 2;
}

int32_t AtLeastZero(int64_t value) { return value < 0 ? 0 : value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value); }

void Publish(const Sums& sums, OpponentMatchups& matchups) {
    for (int own = 0; own < kCharacterCount; ++own) {
        for (int opponent = 0; opponent < kCharacterCount; ++opponent) {
            matchups.cells[own][opponent] = {AtLeastZero(sums.wins[own][opponent]),
                                             AtLeastZero(sums.losses[own][opponent])};
        }
    }
    matchups.rows = sums.rows;
    matchups.otherIds = sums.otherIds;
}

// 24 MB of rows at most: a name met more often than this is counted by the
// statements, so that one opponent page never holds a large part of a
// 32-bit address space.
const uint32_t kMostKeptMatches = 1000000;
uint32_t MostKeptMatches = kMostKeptMatches;

void Append(OpponentMatches& matches, const MatchRecord& record) {
    if (matches.count == matches.capacity) {
        uint32_t capacity = matches.capacity ? matches.capacity * 2 : 256;
        uint32_t bytes = capacity * sizeof(OpponentMatch);
        matches.rows = static_cast<OpponentMatch*>(matches.rows ? DefaultAllocator.Reallocate(matches.rows, bytes)
                                                                : DefaultAllocator.Allocate(bytes));
        matches.capacity = capacity;
    }
    matches.rows[matches.count++] = {record.timestamp, record.p1id, record.p1win, record.p2id, record.p2win};
}

// The rows against the name after 'after' up to 'upTo' (INT64_MIN and
// INT64_MAX for every row), each
// read as QueryHistory reads it, in timestamp order: the timestamp is the
// table's key, so the rows come in that order without a sort.
bool ReadAfter(sqlite3* db, const char* name, int64_t after, int64_t upTo, OpponentMatches& matches) {
    sqlite3_stmt* statement = nullptr;
    bool ok = sqlite3_prepare_v2(db,
                                 "SELECT * FROM main.trackrecord WHERE timestamp > ?1 AND timestamp <= ?3 AND "
                                 "p2name = ?2 ORDER BY timestamp",
                                 -1, &statement, nullptr) == SQLITE_OK &&
              sqlite3_column_count(statement) == 7;
    if (ok) {
        sqlite3_bind_int64(statement, 1, after);
        sqlite3_bind_text(statement, 2, name, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(statement, 3, upTo);
    }
    int rc = SQLITE_DONE;
    while (ok && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        if (matches.count >= MostKeptMatches) {
            ok = false;
            break;
        }
        MatchRecord record;
        HistoryRecordFromStatement(statement, 0, record);
        Append(matches, record);
    }
    sqlite3_finalize(statement);
    return ok && rc == SQLITE_DONE;
}

double ClockMs() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

uint32_t SliceRows = 0;  // tests: rows looked at per slice at most (0: the time alone)

enum class SliceEnd { Done, More, Failed };

// The key of the row 'ahead' rows after 'after', or INT64_MAX when the table
// ends before it: a walk over the table's keys, which decodes no row.
bool KeyAhead(sqlite3* db, int64_t after, uint32_t ahead, int64_t& key) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT timestamp FROM main.trackrecord WHERE timestamp > ?1 ORDER BY timestamp "
                               "LIMIT 1 OFFSET ?2",
                           -1, &statement, nullptr) != SQLITE_OK) {
        return false;
    }
    sqlite3_bind_int64(statement, 1, after);
    sqlite3_bind_int64(statement, 2, ahead > 0 ? ahead - 1 : 0);
    int rc = sqlite3_step(statement);
    key = rc == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : INT64_MAX;
    sqlite3_finalize(statement);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

// One slice of a read in slices: the rows against the name among the next
// matches.sliceRows rows of the table after the last one looked at, read as
// the one-pass read reads them. Each slice is a statement of its own, so no
// read stays open while the window answers; the slice's size follows the
// time the last one took, so that each takes about budgetMs.
SliceEnd ReadSlice(sqlite3* db, const char* name, OpponentMatches& matches, double budgetMs) {
    double start = ClockMs();
    uint32_t rows = SliceRows ? SliceRows : matches.sliceRows;
    int64_t last = 0;
    if (!KeyAhead(db, matches.readTo, rows, last)) return SliceEnd::Failed;
    if (!ReadAfter(db, name, matches.readTo, last, matches)) return SliceEnd::Failed;
    matches.readTo = last;
    if (!SliceRows) {
        double took = ClockMs() - start;
        double scaled = took > 0.5 ? rows * budgetMs / took : rows * 4.0;
        if (scaled > rows * 4.0) scaled = rows * 4.0;
        matches.sliceRows = scaled < 1024 ? 1024 : scaled > 4000000 ? 4000000 : static_cast<uint32_t>(scaled);
    }
    return last == INT64_MAX ? SliceEnd::Done : SliceEnd::More;
}

}  // namespace

void SetMostKeptOpponentMatches(uint32_t rows) { MostKeptMatches = rows ? rows : kMostKeptMatches; }

void SetOpponentReadSliceRows(uint32_t rows) { SliceRows = rows; }

bool StartReadingOpponentMatches(const char* name, OpponentMatches& matches, const Store& store, double budgetMs) {
    FreeOpponentMatches(matches);
    if (!store.db || !TrackrecordIsOwnTable(store)) return true;
    matches.reading = true;
    matches.readTo = INT64_MIN;
    matches.sliceRows = 16384;
    return ContinueReadingOpponentMatches(name, matches, store, budgetMs);
}

bool ContinueReadingOpponentMatches(const char* name, OpponentMatches& matches, const Store& store, double budgetMs) {
    if (!matches.reading) return true;
    if (!store.db) {
        FreeOpponentMatches(matches);
        return true;
    }
    BeginMappedRead(store.db);
    SliceEnd end = ReadSlice(store.db, name, matches, budgetMs);
    EndMappedRead(store.db);
    if (end == SliceEnd::More) return false;
    if (end == SliceEnd::Failed) FreeOpponentMatches(matches);
    matches.reading = false;
    matches.kept = end == SliceEnd::Done;
    return true;
}

void FreeOpponentMatches(OpponentMatches& matches) {
    if (matches.rows) DefaultAllocator.Free(matches.rows);
    ZeroFill(&matches, sizeof matches);
}

bool ReadOpponentMatches(const char* name, OpponentMatches& matches, const Store& store) {
    FreeOpponentMatches(matches);
    if (!store.db || !TrackrecordIsOwnTable(store)) return false;
    // Through a memory map, the pass costs the same whether or not the file
    // is in the page cache.
    BeginMappedRead(store.db);
    bool ok = ReadAfter(store.db, name, INT64_MIN, INT64_MAX, matches);
    EndMappedRead(store.db);
    if (!ok) FreeOpponentMatches(matches);
    matches.kept = ok;
    return ok;
}

bool ReadNewOpponentMatches(const char* name, OpponentMatches& matches, const Store& store) {
    if (!matches.kept || !store.db) return false;
    int64_t newest = matches.count ? matches.rows[matches.count - 1].timestamp : INT64_MIN;
    if (!ReadAfter(store.db, name, newest, INT64_MAX, matches)) FreeOpponentMatches(matches);
    return matches.kept;
}

uint32_t CountOpponentMatches(const OpponentMatches& matches, int64_t from, int64_t to, int perOwnLimit,
                              OpponentMatchups& matchups, int64_t* taken) {
    Sums* sums = static_cast<Sums*>(DefaultAllocator.Allocate(sizeof(Sums)));
    ZeroFill(sums, sizeof(Sums));
    sums->perOwnLimit = perOwnLimit;
    // Newest first, as the rows of QueryHistory come; the taken ones are
    // marked and given out oldest first.
    uint32_t takenCount = 0;
    for (uint32_t i = matches.count; i-- > 0;) {
        const OpponentMatch& row = matches.rows[i];
        if (row.timestamp < from || row.timestamp > to) continue;
        MatchRecord record;
        ZeroFill(&record, sizeof record);
        record.timestamp = row.timestamp;
        record.p1id = row.p1id;
        record.p1win = row.p1win;
        record.p2id = row.p2id;
        record.p2win = row.p2win;
        // A last-N period takes the rows of the own characters 0..14 only, as
        // its matrix does; the others take every row of their days.
        bool ownKnown = row.p1id >= 0 && row.p1id < kCharacterCount;
        int32_t before = ownKnown ? sums->seen[row.p1id] : 0;
        AddRow(record, sums);
        if (perOwnLimit > 0 && !(ownKnown && sums->seen[row.p1id] != before)) continue;
        if (taken) taken[takenCount] = row.timestamp;
        takenCount += 1;
    }
    if (taken) {
        for (uint32_t a = 0, b = takenCount; a + 1 < b; ++a, --b) {
            int64_t t = taken[a];
            taken[a] = taken[b - 1];
            taken[b - 1] = t;
        }
    }
    Publish(*sums, matchups);
    DefaultAllocator.Free(sums);
    return takenCount;
}

bool QueryOpponentMatchups(const char* name, const FilterCondition* items, uint32_t count, int perOwnLimit,
                           OpponentMatchups& matchups, Store& store) {
    LocalArray<FilterCondition> filter;
    AddCondition(filter, NameCondition(P2Name, name));
    for (uint32_t i = 0; i < count; ++i) AddCondition(filter, items[i]);
    Sums* sums = static_cast<Sums*>(DefaultAllocator.Allocate(sizeof(Sums)));
    ZeroFill(sums, sizeof(Sums));
    sums->perOwnLimit = perOwnLimit;
    bool ok = QueryHistory(filter.data, filter.count, 0, AddRow, sums, store);
    Publish(*sums, matchups);
    DefaultAllocator.Free(sums);
    return ok;
}
