#include "store/tests/store_fixture.h"

#include "store/record_journal.h"
#include "store/trackrecord_db.h"

void StoreTest::SetUp() {
    path_ = dir_.File("record.db");
    ASSERT_TRUE(Switch(path_));
}

void StoreTest::TearDown() {
    CloseTrackrecord();
    ClearJournal();
}

OpenResult StoreTest::Switch(const std::string& path) {
    SetDatabasePath(path.c_str());
    return OpenTrackrecord();
}

bool StoreTest::Insert(const MatchRecord& record) {
    BeginTransaction();
    bool ok = InsertRecord(record);
    EndTransaction(!ok);
    return ok;
}
