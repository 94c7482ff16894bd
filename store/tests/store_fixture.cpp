/*
 * Runs each test on its own database file, opened through the shared TestStore and closed again
 * afterwards.
 */
#include "store/tests/store_fixture.h"

#include "store/record_journal.h"
#include "store/trackrecord_db.h"
#include "tests/support/test_store.h"

using testing_support::TestStore;

void StoreTest::SetUp() {
    path_ = dir_.File("record.db");
    ASSERT_TRUE(Switch(path_));
}

void StoreTest::TearDown() {
    CloseTrackrecord(TestStore());
    ClearJournal();
}

OpenResult StoreTest::Switch(const std::string& path) {
    SetDatabasePath(path.c_str(), TestStore());
    return OpenTrackrecord(TestStore());
}

bool StoreTest::Insert(const MatchRecord& record) {
    BeginTransaction(TestStore());
    bool ok = InsertRecord(record, TestStore());
    // True means roll back, so a refused insert, such as a taken timestamp, still ends its
    // transaction.
    EndTransaction(!ok, TestStore());
    return ok;
}
