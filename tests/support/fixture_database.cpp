/*
 * Writes and reads trackrecord files through plain SQLite connections. FixtureDatabase keeps one
 * connection open for its lifetime and reports failures to the running test, while the free
 * functions open a connection per call, close it before returning and report only through their
 * result. Paths pass through OpenOwn, which converts them to UTF-8. Ticks, DayTicks and MakeRecord
 * build the values that tests compare or store.
 */
#include "tests/support/fixture_database.h"

#include <gtest/gtest.h>
#include <string.h>

#include "store/trackrecord_db.h"

namespace testing_support {

namespace {

// Opens with a connection of its own; null (with the connection closed) when SQLite refuses.
sqlite3* OpenOwn(const std::string& path, int flags) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(Utf8Path(path).c_str(), &db, flags, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, so it has to be closed here
        // too; closing null does nothing.
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

bool HasTrackrecord(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    // A failed prepare counts as not found, so the callers go on to the CREATE statement and
    // report the error from there.
    bool found = sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'trackrecord'",
                                    -1, &s, nullptr) == SQLITE_OK &&
                 sqlite3_step(s) == SQLITE_ROW;
    sqlite3_finalize(s);
    return found;
}

bool InsertRow(sqlite3* db, const FixtureRow& row) {
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO trackrecord VALUES(?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr) !=
        SQLITE_OK) {
        return false;
    }
    sqlite3_bind_int64(insert, 1, row.timestamp);
    // Length -1 ends the text at its first zero byte, and SQLITE_TRANSIENT makes SQLite take its
    // own copy. An empty name is stored as '' and not as NULL.
    sqlite3_bind_text(insert, 2, row.p1name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 3, row.p1id);
    sqlite3_bind_int(insert, 4, row.p1win);
    sqlite3_bind_text(insert, 5, row.p2name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 6, row.p2id);
    sqlite3_bind_int(insert, 7, row.p2win);
    bool ok = sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_finalize(insert);
    return ok;
}

std::string ColumnBytes(sqlite3_stmt* s, int column) {
    // The blob call comes before the length call, so that the length belongs to the bytes
    // returned. SQL NULL gives a null pointer and becomes an empty string; ColumnType keeps the
    // two apart.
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

FixtureDatabase::FixtureDatabase(const std::string& path) : path_(path) {
    // When this fails db_ stays null. Add and Exec test for that, so later calls fail with a
    // report instead of using a null connection.
    db_ = OpenOwn(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!db_) {
        ADD_FAILURE() << "cannot open the fixture " << path;
        return;
    }
    if (!HasTrackrecord(db_) && sqlite3_exec(db_, kCreateTrackrecordSql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot make trackrecord in " << path << ": " << sqlite3_errmsg(db_);
    }
}

FixtureDatabase::~FixtureDatabase() { sqlite3_close(db_); }

bool FixtureDatabase::Add(const FixtureRow& row) {
    if (db_ && InsertRow(db_, row)) return true;
    ADD_FAILURE() << "fixture row " << row.timestamp << " refused"
                  << (db_ ? std::string(": ") + sqlite3_errmsg(db_) : std::string());
    return false;
}

bool FixtureDatabase::Add(const std::vector<FixtureRow>& rows) {
    // BEGIN fails inside an open transaction, so this must not follow a BEGIN sent through Exec.
    if (!Exec("BEGIN")) return false;
    bool ok = true;
    // After the first refused row the rest are skipped, and ROLLBACK takes back those already
    // inserted. The final && ok keeps a successful ROLLBACK from counting as success.
    for (const FixtureRow& row : rows) ok = ok && Add(row);
    return Exec(ok ? "COMMIT" : "ROLLBACK") && ok;
}

bool FixtureDatabase::Exec(const std::string& sql) {
    if (db_ && sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    ADD_FAILURE() << "fixture statement failed: " << sql
                  << (db_ ? std::string(": ") + sqlite3_errmsg(db_) : std::string());
    return false;
}

bool WriteFixtureDatabase(const std::string& path, const std::vector<FixtureRow>& rows) {
    FixtureDatabase db(path);
    return db.Add(rows);
}

// Draws players and results from a generator with a fixed seed, so equal n gives equal matches on
// every run; only the timestamps follow the clock. The single transaction spares a commit per row
// and leaves no partial history when an insert fails.
bool BuildHistory(const std::string& path, int n) {
    sqlite3* db = OpenOwn(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!db) return false;
    bool ok = (HasTrackrecord(db) || sqlite3_exec(db, kCreateTrackrecordSql, nullptr, nullptr, nullptr) == SQLITE_OK) &&
              sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    const int mains[] = {0, 4, 10};
    SYSTEMTIME st;
    GetLocalTime(&st);
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    // 240 seconds of 10,000,000 ticks each.
    const int64_t fourMinutes = 2400000000LL;
    int64_t now = (static_cast<int64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // One hour and n steps before now. With n = 15 the first match lies 120 minutes back and the
    // last, at i = 14, 64 minutes back.
    int64_t first = now - 36000000000LL - static_cast<int64_t>(n) * fourMinutes;
    uint32_t seed = 12345;
    auto next = [&](uint32_t below) {
        // A linear congruential step that relies on unsigned wrap-around. The low eight bits are
        // dropped because they repeat with short periods. Adding or moving a call to next changes
        // every later draw.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    for (int i = 0; i < n && ok; ++i) {
        FixtureRow r;
        r.timestamp = first + static_cast<int64_t>(i) * fourMinutes;
        r.p1name = "Player";
        r.p1id = mains[next(3)];
        char opponent[16];
        wsprintfA(opponent, "Opponent%03u", next(300));
        r.p2name = opponent;
        r.p2id = static_cast<int>(next(15));
        // Draws run from 0 to 99, so 55 of the 100 values win. The winner gets 2 and the loser 0
        // or 1.
        bool won = next(100) < 55;
        r.p1win = won ? 2 : static_cast<int>(next(2));
        r.p2win = won ? static_cast<int>(next(2)) : 2;
        ok = InsertRow(db, r);
    }
    ok = sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    sqlite3_close(db);
    return ok;
}

bool ReadRowsElsewhere(const std::string& path, std::vector<StoredRow>* rows) {
    rows->clear();
    sqlite3* db = OpenOwn(path, SQLITE_OPEN_READWRITE);
    if (!db) return false;
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* s = nullptr;
    bool ok = sqlite3_prepare_v2(db,
                                 "SELECT timestamp, p1name, p1id, p1win, p2name, p2id, p2win FROM trackrecord "
                                 "ORDER BY timestamp",
                                 -1, &s, nullptr) == SQLITE_OK;
    int step = SQLITE_DONE;
    while (ok && (step = sqlite3_step(s)) == SQLITE_ROW) {
        rows->push_back({sqlite3_column_int64(s, 0), ColumnBytes(s, 1), sqlite3_column_int(s, 2),
                         sqlite3_column_int(s, 3), ColumnBytes(s, 4), sqlite3_column_int(s, 5),
                         sqlite3_column_int(s, 6), ColumnType(s, 1), ColumnType(s, 4)});
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    // step holds the code that ended the loop. An error partway, such as a lock outlasting the
    // timeout, gives false but leaves the rows read so far in the vector.
    return ok && step == SQLITE_DONE;
}

std::vector<StoredRow> ReadRowsElsewhere(const std::string& path) {
    std::vector<StoredRow> rows;
    ReadRowsElsewhere(path, &rows);
    return rows;
}

// Ascending, with duplicates kept, as the row query orders them.
std::vector<int64_t> StoredTimestamps(const std::string& path) {
    std::vector<int64_t> stamps;
    for (const StoredRow& row : ReadRowsElsewhere(path)) stamps.push_back(row.timestamp);
    return stamps;
}

bool ExecElsewhere(const std::string& path, const std::string& sql) {
    sqlite3* db = OpenOwn(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!db) return false;
    // Another client waits out the program's short read locks (a refresh, a
    // backup step), as the sqlite3 shell with .timeout does; without it the
    // write fails whenever it meets one.
    sqlite3_busy_timeout(db, 5000);
    // Statements run in turn up to the first error. Those before it stay in effect unless the text
    // opens a transaction of its own.
    bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

long long ScalarElsewhere(const std::string& path, const std::string& sql) {
    long long value = -1;
    sqlite3* db = OpenOwn(path, SQLITE_OPEN_READONLY);
    if (!db) return value;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
        // SQL NULL reads as 0, so a sum over no rows gives 0 while a query without a row gives -1.
        value = sqlite3_column_int64(s, 0);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return value;
}

std::string StoredTableSql(const std::string& path, const std::string& table) {
    std::string sql;
    sqlite3* db = OpenOwn(path, SQLITE_OPEN_READWRITE);
    if (!db) return sql;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", -1, &s,
                           nullptr) == SQLITE_OK) {
        // The name is bound, not pasted into the SQL, so quotes in it do no harm. The comparison
        // is case-sensitive.
        sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(s) == SQLITE_ROW) sql = ColumnBytes(s, 0);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return sql;
}

std::string Utf8Path(const std::string& ansiPath) {
    wchar_t wide[1024];
    char utf8[3072];
    // Test paths are Shift_JIS on any system, as the program's are.
    if (!MultiByteToWideChar(932, 0, ansiPath.c_str(), -1, wide, 1024)) return std::string();
    if (!WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, sizeof utf8, nullptr, nullptr)) return std::string();
    return utf8;
}

int64_t Ticks(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second, WORD ms) {
    SYSTEMTIME time = {};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    time.wMilliseconds = ms;
    FILETIME ticks = {};
    // No time zone is applied: the local fields are counted as they stand, which matches the
    // GetLocalTime values used elsewhere here.
    SystemTimeToFileTime(&time, &ticks);
    return static_cast<int64_t>((static_cast<uint64_t>(ticks.dwHighDateTime) << 32) | ticks.dwLowDateTime);
}

int64_t DayTicks(int daysAgo, int hour, int minute, int second) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    // Whole days are taken off the tick count, so month ends need no care: on 1 March, daysAgo 1
    // lands on the last day of February. The clock time stays the same across daylight saving
    // changes.
    return Ticks(now.wYear, now.wMonth, now.wDay, static_cast<WORD>(hour), static_cast<WORD>(minute),
                 static_cast<WORD>(second)) -
           daysAgo * 864000000000LL;
}

MatchRecord MakeRecord(int64_t timestamp, const char* p1name, int p1id, int p1win, const char* p2name, int p2id,
                       int p2win) {
    MatchRecord r;
    // Clears the bytes behind the names and any padding as well. lstrcpynA then cuts a name that
    // is too long and still terminates it.
    memset(&r, 0, sizeof r);
    r.timestamp = timestamp;
    lstrcpynA(r.p1name, p1name, sizeof r.p1name);
    r.p1id = p1id;
    r.p1win = p1win;
    lstrcpynA(r.p2name, p2name, sizeof r.p2name);
    r.p2id = p2id;
    r.p2win = p2win;
    return r;
}

}  // namespace testing_support
