// A small trackrecord file written with SQLite directly, then opened as the
// program's current database.
#pragma once

#include <sqlite3.h>
#include <stdint.h>

#include <string>

#include "tests/test_support.h"

namespace browsers_testing {

struct Row {
    int64_t timestamp;
    const char* p1name;
    int p1id;
    int p1win;
    const char* p2name;
    int p2id;
    int p2win;
};

class HistoryDatabase {
public:
    HistoryDatabase();
    ~HistoryDatabase();
    HistoryDatabase(const HistoryDatabase&) = delete;
    HistoryDatabase& operator=(const HistoryDatabase&) = delete;
    // Written through a connection of its own, also while the program has the file open.
    void Add(const Row& row);
    // Makes the file the program's current database; false when it refuses it.
    bool Open();

private:
    testing_support::TempDir dir_;
    std::string path_;
    sqlite3* db_ = nullptr;
};

}  // namespace browsers_testing
