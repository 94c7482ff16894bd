// Folding points into column summaries: the bucket size, the first, last,
// lowest and highest value of each bucket, gaps, and a fold done point by
// point ending where a fold of all points at once ends.
#include <gtest/gtest.h>

#include <vector>

#include "ui/trend/trend_columns.h"

namespace {

const float G = kTrendGap;

// A series whose rolling and cumulative rates are the given values (the
// cumulative one mirrored, 1 - v), the band 0.1 around the rolling rate.
void FillSeries(TrendSeries& series, const std::vector<float>& values) {
    ResetSeries(series, 30, TrendNarrowing{kTrendEveryCharacter, kTrendEveryCharacter});
    for (uint32_t i = 0; i < values.size(); ++i) {
        float v = values[i];
        TrendPoint p = {i, v, v == G ? G : v - 0.1f, v == G ? G : v + 0.1f, v == G ? G : 1.0f - v};
        series.points.Push(p);
    }
}

struct Expected {
    uint32_t points;
    float first, last, min, max;
};

struct ColumnsCase {
    const char* name;
    std::vector<float> values;
    uint32_t maxBuckets;
    uint32_t bucketSize;
    std::vector<Expected> buckets;
};

void PrintTo(const ColumnsCase& c, std::ostream* os) { *os << c.name; }

class ColumnsTest : public ::testing::TestWithParam<ColumnsCase> {};

void ExpectBuckets(const TrendColumns& columns, const ColumnsCase& c) {
    EXPECT_EQ(columns.bucketSize, c.bucketSize);
    ASSERT_EQ(columns.buckets.count, c.buckets.size());
    for (uint32_t i = 0; i < columns.buckets.count; ++i) {
        const TrendBucket& b = columns.buckets.data[i];
        const Expected& e = c.buckets[i];
        EXPECT_EQ(b.points, e.points) << i;
        EXPECT_FLOAT_EQ(b.rolling.first, e.first) << i;
        EXPECT_FLOAT_EQ(b.rolling.last, e.last) << i;
        EXPECT_FLOAT_EQ(b.rolling.min, e.min) << i;
        EXPECT_FLOAT_EQ(b.rolling.max, e.max) << i;
        if (e.min != G) {
            EXPECT_FLOAT_EQ(b.bandLow, e.min - 0.1f) << i;
            EXPECT_FLOAT_EQ(b.bandHigh, e.max + 0.1f) << i;
            EXPECT_FLOAT_EQ(b.cumulative.min, 1.0f - e.max) << i;
            EXPECT_FLOAT_EQ(b.cumulative.max, 1.0f - e.min) << i;
        } else {
            EXPECT_EQ(b.bandLow, G) << i;
        }
    }
}

TEST_P(ColumnsTest, AllAtOnce) {
    TrendSeries series;
    FillSeries(series, GetParam().values);
    TrendColumns columns;
    BuildColumns(columns, series, GetParam().maxBuckets);
    ExpectBuckets(columns, GetParam());
}

// As new matches come: one point at a time, the buckets doubling as needed.
TEST_P(ColumnsTest, PointByPoint) {
    const ColumnsCase& c = GetParam();
    TrendSeries series;
    FillSeries(series, {});
    TrendColumns columns;
    BuildColumns(columns, series, c.maxBuckets);
    std::vector<float> so_far;
    for (float v : c.values) {
        so_far.push_back(v);
        FillSeries(series, so_far);
        UpdateColumns(columns, series);
    }
    ExpectBuckets(columns, c);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnsTest,
    ::testing::Values(
        ColumnsCase{"FewerPointsThanColumns", {0.5f, 0.25f, 1.0f}, 8, 1,
                    {{1, 0.5f, 0.5f, 0.5f, 0.5f}, {1, 0.25f, 0.25f, 0.25f, 0.25f}, {1, 1, 1, 1, 1}}},
        ColumnsCase{"FourPerBucket",
                    {0.5f, 0.2f, 0.9f, 0.4f, 0.3f, 0.3f, 0.6f, 0.1f, 0.7f, 0.8f},
                    3, 4,
                    {{4, 0.5f, 0.4f, 0.2f, 0.9f}, {4, 0.3f, 0.1f, 0.1f, 0.6f}, {2, 0.7f, 0.8f, 0.7f, 0.8f}}},
        // A gap keeps its place at an end of its bucket, so the lines break
        // there; the values beside it still count.
        ColumnsCase{"GapsInsideAndAtTheEnds", {G, 0.5f, 0.75f, G, G, G, 0.25f, 0.5f}, 4, 2,
                    {{2, G, 0.5f, 0.5f, 0.5f}, {2, 0.75f, G, 0.75f, 0.75f}, {2, G, G, G, G},
                     {2, 0.25f, 0.5f, 0.25f, 0.5f}}}),
    [](const ::testing::TestParamInfo<ColumnsCase>& info) { return std::string(info.param.name); });

}  // namespace
