// A fresh database per test, and a second SQLite connection that looks at
// the files the way another client would.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/base/match_record.h"
#include "tests/test_support.h"

MatchRecord MakeRecord(int64_t timestamp, const char* p1name, int p1id, int p1win, const char* p2name, int p2id,
                       int p2win);

// A row as another client reads it: names as raw bytes, NULL kept apart.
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

// Reads every row of trackrecord in timestamp order through its own connection.
std::vector<StoredRow> ReadRowsElsewhere(const std::string& path);
std::vector<int64_t> StoredTimestamps(const std::string& path);
// Runs statements through its own connection; true on success.
bool ExecElsewhere(const std::string& path, const std::string& sql);
// The CREATE text stored for a table, or "" when there is none.
std::string StoredTableSql(const std::string& path, const std::string& table);

// Every test starts with a new, current database file and an empty journal.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Opens another file as the current database; the result of OpenTrackrecord.
    bool Switch(const std::string& path);
    bool Insert(const MatchRecord& record);

    testing_support::TempDir dir_;
    std::string path_;
};
