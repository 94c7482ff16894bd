// A small trackrecord file of the test's own, written by the fixture writer
// (also while the program has it open), then made the current database.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "tests/support/fixture_database.h"
#include "tests/support/test_support.h"

namespace browsers_testing {

using Row = testing_support::FixtureRow;

class HistoryDatabase {
public:
    HistoryDatabase();
    // Closes the program's connection too: the file goes with the folder.
    ~HistoryDatabase();
    HistoryDatabase(const HistoryDatabase&) = delete;
    HistoryDatabase& operator=(const HistoryDatabase&) = delete;
    void Add(const Row& row) { file_.Add(row); }
    void Add(const std::vector<Row>& rows) { file_.Add(rows); }
    // Makes the file the program's current database; false when it refuses it.
    bool Open();

private:
    testing_support::TempDir dir_;
    testing_support::FixtureDatabase file_;
};

// Opens a history window as a statistics window does; 'answer' sets the
// filter dialog up before OK (or Cancel). Returns the new visible window, or null.
HWND OpenHistory(HWND owner, const std::function<void(HWND)>& answer, bool confirm = true);

}  // namespace browsers_testing
