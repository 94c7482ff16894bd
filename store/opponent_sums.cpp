#include "store/opponent_sums.h"

#include <sqlite3.h>

#include "store/byte_key_table.h"
#include "store/mapped_read.h"
#include "store/change_feed.h"
#include "store/own_schema.h"
#include "store/row_count.h"
#include "store/row_text.h"
#include "store/trackrecord_db.h"

namespace {

const char kDropSql[] = "DROP TABLE IF EXISTS temp.lmbv_opponent_sums;";

// The name column has no type, so each name keeps the storage class it has in
// trackrecord (a name that looks like a number is an INTEGER there) and sorts
// as GROUP BY p2name sorts it. NULL and the empty name stay two rows, as the
// two groups they are; 'name IS' finds the NULL row too.
const char kCreateSql[] =
    "CREATE TEMP TABLE lmbv_opponent_sums(name, n, w, l);"
    "CREATE INDEX temp.lmbv_opponent_sums_name ON lmbv_opponent_sums(name);";

// A row that came and a row that went, as the grouped statement would count
// them; a group goes when its last row goes. ?1 the name, ?2 and ?3 its halves.
const char* const kChangeSql[] = {
    "INSERT INTO temp.lmbv_opponent_sums(name, n, w, l) SELECT ?1, 0, 0, 0 "
    "WHERE NOT EXISTS (SELECT 1 FROM temp.lmbv_opponent_sums WHERE name IS ?1)",
    "UPDATE temp.lmbv_opponent_sums SET n = n + 1, w = w + ?2, l = l + ?3 WHERE name IS ?1",
    "UPDATE temp.lmbv_opponent_sums SET n = n - 1, w = w - ?2, l = l - ?3 WHERE name IS ?1",
    "DELETE FROM temp.lmbv_opponent_sums WHERE name IS ?1 AND n = 0",
};

// Whether the TEMP table holds the sums of the file as the change feed last
// saw it, and the connection whose TEMP table that is.
bool Kept = false;
sqlite3* KeptDb = nullptr;

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

struct RowSinkOf {
    RecordRowFunction rowFunction;
    void* context;
};

struct NameSums {
    sqlite3_int64 n;
    sqlite3_int64 w;
    sqlite3_int64 l;
    sqlite3_value* name;  // the first stored value of the group
};

struct Groups {
    ByteKeyTable keys;
    NameSums* sums;
    uint32_t capacity;
};

void FreeGroups(Groups& groups) {
    for (uint32_t i = 0; i < groups.keys.count; ++i) sqlite3_value_free(groups.sums[i].name);
    if (groups.sums) DefaultAllocator.Free(groups.sums);
    ResetKeys(groups.keys);
}

// The group key of a stored name: its storage class and its bytes, which is
// equality as GROUP BY sees it for every class but REAL. A REAL equal to an
// integer would share a group with it; such a row is left to the grouped
// statement.
bool NameKey(sqlite3_value* name, char* key, uint32_t& length, const void*& bytes) {
    int type = sqlite3_value_type(name);
    key[0] = static_cast<char>(type);
    length = 1;
    bytes = nullptr;
    if (type == SQLITE_INTEGER) {
        sqlite3_int64 value = sqlite3_value_int64(name);
        memcpy(key + 1, &value, sizeof value);
        length += sizeof value;
    } else if (type == SQLITE_FLOAT) {
        double value = sqlite3_value_double(name);
        if (value >= -9.3e18 && value <= 9.3e18 && value == static_cast<double>(static_cast<sqlite3_int64>(value)))
            return false;
        memcpy(key + 1, &value, sizeof value);
        length += sizeof value;
    } else if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
        bytes = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(name)) : sqlite3_value_blob(name);
    }
    return true;
}

bool Add(sqlite3_int64& sum, sqlite3_int64 value) { return !__builtin_add_overflow(sum, value, &sum); }

uint32_t InternName(Groups& groups, sqlite3_value* name, const char* head, uint32_t length, const void* bytes) {
    if (!bytes) return InternKey(groups.keys, head, length);
    uint32_t size = static_cast<uint32_t>(sqlite3_value_bytes(name));
    char small[128];
    char* key = size + 1 <= sizeof small ? small : static_cast<char*>(DefaultAllocator.Allocate(size + 1));
    key[0] = head[0];
    memcpy(key + 1, bytes, size);
    uint32_t index = InternKey(groups.keys, key, size + 1);
    if (key != small) DefaultAllocator.Free(key);
    return index;
}

NameSums& NewGroup(Groups& groups, uint32_t index, sqlite3_value* name) {
    if (index >= groups.capacity) {
        uint32_t capacity = groups.capacity ? groups.capacity * 2 : 256;
        uint32_t bytes = capacity * sizeof(NameSums);
        groups.sums = static_cast<NameSums*>(groups.sums ? DefaultAllocator.Reallocate(groups.sums, bytes)
                                                         : DefaultAllocator.Allocate(bytes));
        groups.capacity = capacity;
    }
    NameSums& sums = groups.sums[index];
    ZeroFill(&sums, sizeof sums);
    sums.name = sqlite3_value_dup(name);
    return sums;
}

// The groups the running pass fills, and whether every row could be summed.
// Set only around that pass.
Groups* Summing = nullptr;
bool SummedAll = false;

// One row of the pass: its name, its two quotients, then p1id, p1win, p2id
// and p2win for the test of rows that count.
void SumRow(sqlite3_context*, int, sqlite3_value** values) {
    if (!Summing || !SummedAll) return;
    if (!RowCounts(values[3], values[4], values[5], values[6])) return;
    Groups& groups = *Summing;
    char head[1 + 8];
    uint32_t length;
    const void* bytes;
    if (!NameKey(values[0], head, length, bytes) || sqlite3_value_type(values[1]) != SQLITE_INTEGER ||
        sqlite3_value_type(values[2]) != SQLITE_INTEGER) {
        SummedAll = false;
        return;
    }
    uint32_t before = groups.keys.count;
    uint32_t index = InternName(groups, values[0], head, length, bytes);
    NameSums& sums = groups.keys.count != before ? NewGroup(groups, index, values[0]) : groups.sums[index];
    SummedAll = Add(sums.n, 1) && Add(sums.w, sqlite3_value_int64(values[1])) &&
                Add(sums.l, sqlite3_value_int64(values[2]));
}

void SumDone(sqlite3_context* context) { sqlite3_result_int(context, 1); }

// One pass, summed here: the grouped statement would sort the whole table,
// and a step per row would cost as much again as the reading, so the rows
// come to SumRow inside one step. False for anything the plain sums would not
// give exactly as sum() does (a quotient that is no integer, an overflow):
// the grouped statement then builds the sums.
bool SumInMemory(sqlite3* db, Groups& groups) {
    // The change feed's baseline, when it waits for one, rides on the same pass.
    const char* rider = BaselineRider();
    char* sql = sqlite3_mprintf("SELECT lmbv_sum_names(p2name, " COUNTED_WINS_SQL ", " COUNTED_LOSSES_SQL
                                ", p1id, p1win, p2id, p2win)%s%s FROM main.trackrecord",
                                rider ? ", " : "", rider ? rider : "");
    if (!sql) return false;
    sqlite3_stmt* statement = nullptr;
    bool prepared = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK;
    if (!prepared) {
        sqlite3_finalize(statement);
        statement = nullptr;
        prepared = sqlite3_create_function(db, "lmbv_sum_names", 7, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                                           nullptr, nullptr, SumRow, SumDone) == SQLITE_OK &&
                   sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK;
    }
    sqlite3_free(sql);
    Summing = &groups;
    SummedAll = true;
    if (rider) BeginBaselineRide();
    bool stepped = prepared && sqlite3_step(statement) == SQLITE_ROW;
    if (rider) EndBaselineRide(stepped);
    bool ok = stepped && SummedAll;
    Summing = nullptr;
    sqlite3_finalize(statement);
    return ok;
}

bool StoreGroups(sqlite3* db, const Groups& groups) {
    sqlite3_stmt* statement = nullptr;
    bool ok = sqlite3_prepare_v2(db, "INSERT INTO temp.lmbv_opponent_sums(name, n, w, l) VALUES(?, ?, ?, ?)",
                                 -1, &statement, nullptr) == SQLITE_OK;
    for (uint32_t i = 0; ok && i < groups.keys.count; ++i) {
        const NameSums& sums = groups.sums[i];
        if (sums.name) {
            sqlite3_bind_value(statement, 1, sums.name);
        } else {
            sqlite3_bind_null(statement, 1);
        }
        sqlite3_bind_int64(statement, 2, sums.n);
        sqlite3_bind_int64(statement, 3, sums.w);
        sqlite3_bind_int64(statement, 4, sums.l);
        ok = sqlite3_step(statement) == SQLITE_DONE && sqlite3_reset(statement) == SQLITE_OK;
    }
    sqlite3_finalize(statement);
    return ok;
}

bool FillSums(sqlite3* db) {
    Groups groups;
    ZeroFill(&groups, sizeof groups);
    bool summed = SumInMemory(db, groups);
    bool ok = summed && StoreGroups(db, groups);
    FreeGroups(groups);
    if (summed) return ok;
    return Exec(db, "DELETE FROM temp.lmbv_opponent_sums;"
                "INSERT INTO temp.lmbv_opponent_sums(name, n, w, l) "
                "SELECT p2name, count(*), sum(" COUNTED_WINS_SQL "), sum(" COUNTED_LOSSES_SQL
                ") FROM main.trackrecord WHERE " COUNTED_ROW_SQL " GROUP BY p2name");
}

int DeliverSums(void* context, int columns, char** values, char**) {
    if (columns != 3) return 1;
    MatchRecord record;
    OpponentRecordFromText(values, record);
    const RowSinkOf& sink = *static_cast<const RowSinkOf*>(context);
    sink.rowFunction(record, sink.context);
    return 0;
}


// The log rows of (after, through] join the kept sums.
bool TakeChanges(void*, sqlite3* db, int64_t afterSeq, int64_t throughSeq) {
    if (!Kept) return true;
    if (db != KeptDb) return false;
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* change[4] = {};
    bool ok = sqlite3_prepare_v2(db,
                                 "SELECT change, p2name, " COUNTED_WINS_SQL ", " COUNTED_LOSSES_SQL
                                 " FROM temp.lmbv_changes WHERE seq > ? AND seq <= ? AND " COUNTED_ROW_SQL
                                 " ORDER BY seq",
                                 -1, &read, nullptr) == SQLITE_OK;
    for (int i = 0; ok && i < 4; ++i) ok = sqlite3_prepare_v2(db, kChangeSql[i], -1, &change[i], nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_bind_int64(read, 1, afterSeq);
        sqlite3_bind_int64(read, 2, throughSeq);
    }
    int rc = SQLITE_DONE;
    while (ok && (rc = sqlite3_step(read)) == SQLITE_ROW) {
        int first = sqlite3_column_int(read, 0) > 0 ? 0 : 2;
        for (int i = first; ok && i < first + 2; ++i) {
            sqlite3_stmt* s = change[i];
            sqlite3_bind_value(s, 1, sqlite3_column_value(read, 1));
            if (sqlite3_bind_parameter_count(s) >= 3) {
                sqlite3_bind_value(s, 2, sqlite3_column_value(read, 2));
                sqlite3_bind_value(s, 3, sqlite3_column_value(read, 3));
            }
            ok = sqlite3_step(s) == SQLITE_DONE;
            sqlite3_reset(s);
        }
    }
    ok = ok && rc == SQLITE_DONE;
    sqlite3_finalize(read);
    for (sqlite3_stmt* s : change) sqlite3_finalize(s);
    if (!ok) Kept = false;
    return ok;
}

void ForgetSums(void*) { Kept = false; }

const ChangeFollower kFollower = {TakeChanges, ForgetSums, nullptr};

// Inside a read of the change feed, so the sums start from the very rows the feed saw.
bool Build(const Store& store) {
    sqlite3* db = store.db;
    Kept = false;
    KeptDb = db;
    Exec(db, kDropSql);
    if (!TrackrecordIsOwnTable(store)) return false;
    FollowChanges(&kFollower);
    BeginMappedRead(db);
    bool ok = Exec(db, "SAVEPOINT lmbv_opponent_sums");
    if (ok) {
        ok = Exec(db, kCreateSql) && FillSums(db);
        if (!ok) Exec(db, "ROLLBACK TO lmbv_opponent_sums");
        Exec(db, "RELEASE lmbv_opponent_sums");
    }
    EndMappedRead(db);
    Kept = ok;
    return ok;
}

}  // namespace

bool BuildOpponentSums(Store& store) {
    if (!store.db || !BeginFeedRead(store)) return false;
    bool ok = Build(store);
    EndFeedRead();
    return ok;
}

bool QueryKeptOpponentProfiles(RecordRowFunction rowFunction, void* context, Store& store) {
    if (!store.db) return false;
    if (!BeginFeedRead(store)) return QueryOpponentProfiles(rowFunction, context, store);
    bool current = Kept || Build(store);
    bool ok = false;
    if (current) {
        RowSinkOf sink = {rowFunction, context};
        ok = sqlite3_exec(store.db, "SELECT name, w, l FROM temp.lmbv_opponent_sums ORDER BY name", DeliverSums,
                          &sink, nullptr) == SQLITE_OK;
    }
    EndFeedRead();
    return current ? ok : QueryOpponentProfiles(rowFunction, context, store);
}
