#include "store/tests/store_fixture.h"

#include <sqlite3.h>

#include "store/record_journal.h"
#include "store/trackrecord_db.h"

MatchRecord MakeRecord(int64_t timestamp, const char* p1name, int p1id, int p1win, const char* p2name, int p2id,
                       int p2win) {
    MatchRecord r;
    ZeroFill(&r, sizeof r);
    r.timestamp = timestamp;
    lstrcpynA(r.p1name, p1name, sizeof r.p1name);
    r.p1id = p1id;
    r.p1win = p1win;
    lstrcpynA(r.p2name, p2name, sizeof r.p2name);
    r.p2id = p2id;
    r.p2win = p2win;
    return r;
}

namespace {

sqlite3* OpenElsewhere(const std::string& path) {
    // The test paths are plain ASCII, so they are their own UTF-8 form.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

std::string ColumnBytes(sqlite3_stmt* s, int column) {
    const void* bytes = sqlite3_column_blob(s, column);
    int n = sqlite3_column_bytes(s, column);
    return bytes ? std::string(static_cast<const char*>(bytes), n) : std::string();
}

std::string ColumnType(sqlite3_stmt* s, int column) {
    switch (sqlite3_column_type(s, column)) {
        case SQLITE_INTEGER: return "integer";
        case SQLITE_FLOAT: return "real";
        case SQLITE_TEXT: return "text";
        case SQLITE_BLOB: return "blob";
        default: return "null";
    }
}

}  // namespace

std::vector<StoredRow> ReadRowsElsewhere(const std::string& path) {
    std::vector<StoredRow> rows;
    sqlite3* db = OpenElsewhere(path);
    if (!db) return rows;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT timestamp, p1name, p1id, p1win, p2name, p2id, p2win FROM trackrecord "
                           "ORDER BY timestamp",
                           -1, &s, nullptr) == SQLITE_OK) {
        while (sqlite3_step(s) == SQLITE_ROW) {
            rows.push_back({sqlite3_column_int64(s, 0), ColumnBytes(s, 1), sqlite3_column_int(s, 2),
                            sqlite3_column_int(s, 3), ColumnBytes(s, 4), sqlite3_column_int(s, 5),
                            sqlite3_column_int(s, 6), ColumnType(s, 1), ColumnType(s, 4)});
        }
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
}

std::vector<int64_t> StoredTimestamps(const std::string& path) {
    std::vector<int64_t> stamps;
    for (const StoredRow& row : ReadRowsElsewhere(path)) stamps.push_back(row.timestamp);
    return stamps;
}

bool ExecElsewhere(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

std::string StoredTableSql(const std::string& path, const std::string& table) {
    std::string sql;
    sqlite3* db = OpenElsewhere(path);
    if (!db) return sql;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", -1, &s,
                           nullptr) == SQLITE_OK) {
        sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(s) == SQLITE_ROW) sql = ColumnBytes(s, 0);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return sql;
}

void StoreTest::SetUp() {
    path_ = dir_.File("record.db");
    ASSERT_TRUE(Switch(path_));
}

void StoreTest::TearDown() {
    CloseTrackrecord();
    ClearJournal();
}

bool StoreTest::Switch(const std::string& path) {
    SetDatabasePath(path.c_str());
    return OpenTrackrecord();
}

bool StoreTest::Insert(const MatchRecord& record) {
    BeginTransaction();
    bool ok = InsertRecord(record);
    EndTransaction(!ok);
    return ok;
}
