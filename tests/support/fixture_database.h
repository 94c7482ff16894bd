// Trackrecord files as another SQLite client writes and reads them: through a
// connection of their own, the table made from the store's own schema text,
// rows inserted with plain SQL. What a test sets up therefore never depends
// on the store's writer, which is itself under test.
#pragma once

#include <sqlite3.h>
#include <stdint.h>
#include <windows.h>

#include <string>
#include <vector>

#include "base/match_record.h"

namespace testing_support {

// One row in the table's column order.
struct FixtureRow {
    int64_t timestamp;
    std::string p1name;
    int p1id;
    int p1win;
    std::string p2name;
    int p2id;
    int p2win;
};

// A trackrecord file held open by a connection of the test's own, so that
// rows can be added while the program has the file open too. A missing file
// is made, with the store's schema; an existing one is used as it is.
// Every failure is reported to the running test and returned as false.
class FixtureDatabase {
public:
    explicit FixtureDatabase(const std::string& path);
    ~FixtureDatabase();
    FixtureDatabase(const FixtureDatabase&) = delete;
    FixtureDatabase& operator=(const FixtureDatabase&) = delete;

    bool Add(const FixtureRow& row);
    // All rows in one transaction.
    bool Add(const std::vector<FixtureRow>& rows);
    bool Exec(const std::string& sql);
    const std::string& path() const { return path_; }

private:
    std::string path_;
    sqlite3* db_ = nullptr;
};

// Writes the rows into the file (made with the store's schema when missing)
// and closes it again; false (and a test failure) when anything fails.
bool WriteFixtureDatabase(const std::string& path, const std::vector<FixtureRow>& rows);

// A recorded history like a player's, for benchmarks and screenshots: n
// matches of the local player "Player" with three main characters against
// 300 opponent names, one match every four minutes ending an hour ago,
// about 55% won. False when the file cannot be written. Reports nothing to
// a test: it also runs outside of one.
bool BuildHistory(const std::string& path, int n);

// A row as another client reads it: names as raw bytes, and the storage
// class of each name column, so that NULL and '' stay apart.
struct StoredRow {
    int64_t timestamp;
    std::string p1name;
    int p1id;
    int p1win;
    std::string p2name;
    int p2id;
    int p2win;
    std::string p1type;
    std::string p2type;
};

// Every row of trackrecord in timestamp order, read through a connection of
// its own that waits up to 5 s for a writer (the program may be running);
// false when the file or the table cannot be read to the end.
bool ReadRowsElsewhere(const std::string& path, std::vector<StoredRow>* rows);
// The same, empty when the file cannot be read.
std::vector<StoredRow> ReadRowsElsewhere(const std::string& path);
std::vector<int64_t> StoredTimestamps(const std::string& path);
// Runs statements through a connection of its own; true on success.
bool ExecElsewhere(const std::string& path, const std::string& sql);
// The first column of the first row of a query, read only; -1 when it fails.
long long ScalarElsewhere(const std::string& path, const std::string& sql);
// The CREATE text stored for a table, or "" when there is none.
std::string StoredTableSql(const std::string& path, const std::string& table);

// The UTF-8 form SQLite takes of a path in the system code page.
std::string Utf8Path(const std::string& ansiPath);

// FILETIME ticks (100 ns) of a local calendar time, as rows store them.
const int64_t kTicksPerSecond = 10000000;
int64_t Ticks(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0, WORD ms = 0);
// hh:mm:ss of the local day daysAgo days before today.
int64_t DayTicks(int daysAgo, int hour, int minute, int second);

// A match record as the capture makes one.
MatchRecord MakeRecord(int64_t timestamp, const char* p1name, int p1id, int p1win, const char* p2name, int p2id,
                       int p2win);

}  // namespace testing_support
