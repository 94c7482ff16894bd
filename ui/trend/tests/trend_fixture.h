// What the trend tests share: a settings file of their own, an empty journal
// and a current database written as another SQLite client writes it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/own_settings.h"
#include "tests/support/fixture_database.h"
#include "tests/support/shell_stand_in.h"
#include "tests/support/test_support.h"
#include "ui/trend/trend_columns.h"

namespace trend_fixture {

using testing_support::FixtureRow;

// The previous settings path and database come back at the end.
class TrendTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes the rows and makes the file the current database.
    void UseRows(const std::vector<FixtureRow>& rows, const char* name = "trend.db");

    testing_support::TempDir dir_;
    testing_support::ShellStandIn shell_;
    std::string path_;
    testing_support::OwnWindowSettings settings_;
};

// Every bucket of two foldings the same, bit for bit: counts, both lines,
// the band and the first point's time (the row names may differ in kind).
void ExpectSameColumns(const TrendColumns& got, const TrendColumns& expected);

}  // namespace trend_fixture
