#include "ui/browsers/tests/history_database.h"

#include "store/trackrecord_db.h"

namespace browsers_testing {

HistoryDatabase::HistoryDatabase() : path_(dir_.File("history.db")) {
    sqlite3_open(path_.c_str(), &db_);
    sqlite3_exec(db_,
                 "CREATE TABLE trackrecord(timestamp INTEGER NOT NULL, p1name STRING, p1id INTEGER NOT NULL,"
                 " p1win INTEGER NOT NULL, p2name STRING, p2id INTEGER NOT NULL, p2win INTEGER NOT NULL,"
                 " PRIMARY KEY (timestamp))",
                 nullptr, nullptr, nullptr);
}

HistoryDatabase::~HistoryDatabase() {
    CloseTrackrecord();
    sqlite3_close(db_);
}

void HistoryDatabase::Add(const Row& row) {
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db_, "INSERT INTO trackrecord VALUES(?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
    sqlite3_bind_int64(insert, 1, row.timestamp);
    sqlite3_bind_text(insert, 2, row.p1name, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 3, row.p1id);
    sqlite3_bind_int(insert, 4, row.p1win);
    sqlite3_bind_text(insert, 5, row.p2name, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 6, row.p2id);
    sqlite3_bind_int(insert, 7, row.p2win);
    sqlite3_step(insert);
    sqlite3_finalize(insert);
}

bool HistoryDatabase::Open() { return SetDatabasePath(path_.c_str()) && OpenTrackrecord(); }

}  // namespace browsers_testing
