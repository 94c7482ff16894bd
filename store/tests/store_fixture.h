// A fresh database per test; the files are read back through the fixture
// database's own connection, the way another client would see them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/match_record.h"
#include "store/trackrecord_db.h"
#include "tests/support/fixture_database.h"
#include "tests/support/test_support.h"

using testing_support::ExecElsewhere;
using testing_support::MakeRecord;
using testing_support::ReadRowsElsewhere;
using testing_support::StoredRow;
using testing_support::StoredTableSql;
using testing_support::StoredTimestamps;

// Every test starts with a new, current database file and an empty journal.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Opens another file as the current database; the result of OpenTrackrecord.
    OpenResult Switch(const std::string& path);
    bool Insert(const MatchRecord& record);

    testing_support::TempDir dir_;
    std::string path_;
};
