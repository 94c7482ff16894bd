/*
 * Gives a trend test its own settings file and database in a temporary folder, and compares two
 * foldings of columns. SetUp has to run before any window with common controls is created; UseRows
 * then writes the rows and opens them through the test store that the tests also hand to the trend
 * window. TearDown clears the journal and closes that store again.
 */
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
    // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
    ASSERT_TRUE(testing_support::WriteFixtureDatabase(path_, rows));
    SetDatabasePath(path_.c_str(), TestStore());
    ASSERT_TRUE(OpenTrackrecord(TestStore()));
}

void ExpectSameColumns(const TrendColumns& got, const TrendColumns& expected) {
    EXPECT_EQ(got.bucketSize, expected.bucketSize);
    EXPECT_EQ(got.points, expected.points);
    // Stops on differing counts, since the loop indexes both arrays by got's count.
    ASSERT_EQ(got.buckets.count, expected.buckets.count);
    auto same = [](const TrendLineSummary& a, const TrendLineSummary& b) {
        return a.first == b.first && a.last == b.last && a.min == b.min && a.max == b.max;
    };
    for (uint32_t i = 0; i < got.buckets.count; ++i) {
        const TrendBucket& a = got.buckets.data[i];
        const TrendBucket& b = expected.buckets.data[i];
        ASSERT_EQ(a.points, b.points) << i;
        ASSERT_TRUE(same(a.rolling, b.rolling)) << i;
        ASSERT_TRUE(same(a.cumulative, b.cumulative)) << i;
        ASSERT_EQ(a.bandLow, b.bandLow) << i;
        ASSERT_EQ(a.bandHigh, b.bandHigh) << i;
        ASSERT_EQ(a.firstTimestamp, b.firstTimestamp) << i;
    }
}

}  // namespace trend_fixture
