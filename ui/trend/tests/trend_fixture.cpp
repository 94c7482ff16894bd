#include "ui/trend/tests/trend_fixture.h"

#include <windows.h>
#include <commctrl.h>

#include "base/settings.h"
#include "store/record_journal.h"
#include "store/trackrecord_db.h"
#include "tests/support/test_store.h"

using testing_support::TestStore;

namespace trend_fixture {

void TrendTest::SetUp() {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    settings_.Use(dir_.File("lmv.ini"));
}

void TrendTest::TearDown() {
    ClearJournal();
    CloseTrackrecord(TestStore());
}

void TrendTest::UseRows(const std::vector<FixtureRow>& rows, const char* name) {
    path_ = dir_.File(name);
    ASSERT_TRUE(testing_support::WriteFixtureDatabase(path_, rows));
    SetDatabasePath(path_.c_str(), TestStore());
    ASSERT_TRUE(OpenTrackrecord(TestStore()));
}

}  // namespace trend_fixture
