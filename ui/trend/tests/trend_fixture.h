// Databases for the trend tests, written through a connection of their own
// the way another SQLite client writes them, and opened as the current profile.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_support.h"

namespace trend_fixture {

// A row as stored; a null name is stored as SQL NULL.
struct StoredRow {
    long long timestamp;
    const char* p1name;
    int p1id;
    int p1win;
    const char* p2name;
    int p2id;
    int p2win;
};

// Creates the file with the program's schema and the rows; false on any error.
bool WriteRows(const std::string& path, const std::vector<StoredRow>& rows);
// Runs SQL on the file through a connection of its own.
bool ExecElsewhere(const std::string& path, const std::string& sql);

// Every test gets a settings file of its own, an empty journal, and its own
// current database; the previous settings path comes back at the end.
class TrendTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes the rows and makes the file the current database.
    void UseRows(const std::vector<StoredRow>& rows, const char* name = "trend.db");

    testing_support::TempDir dir_;
    std::string path_;
    std::string savedSettings_;
};

}  // namespace trend_fixture
