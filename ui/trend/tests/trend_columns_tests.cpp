// Folding points into column summaries: the bucket size, the first, last,
// lowest and highest value of each bucket, gaps, and a fold done point by
// point ending where a fold of all points at once ends.
#include <gtest/gtest.h>

#include <vector>

#include "ui/trend/tests/trend_fixture.h"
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

// A long history is folded without a point kept per row: its rows come a
// chunk at a time through a buffer used again for each, straight into fine
// columns, and the plot's columns are put together from those. Against the
// series of all points kept and folded at once: the same figures, and the
// same columns bit for bit, first rows included.
struct FineCase {
    const char* name;
    uint32_t rows;
    uint32_t maxBuckets;
    TrendNarrowing narrowing;
    int width;
    bool oddHalves;  // rows of another program's file: any halves
};

void PrintTo(const FineCase& c, std::ostream* os) { *os << c.name; }

class FineColumnsTest : public ::testing::TestWithParam<FineCase> {};

std::vector<TrendRow> SeededRows(uint32_t n, bool oddHalves, uint32_t seed) {
    std::vector<TrendRow> rows;
    uint32_t x = seed;
    auto next = [&] { return x = x * 1664525u + 1013904223u; };
    for (uint32_t i = 0; i < n; ++i) {
        TrendRow row;
        row.timestamp = 1000000 + static_cast<int64_t>(i) * 3600 * 10000000LL / 7;
        int32_t wins = static_cast<int32_t>(next() >> 16) % 3 - 1;
        int32_t losses = static_cast<int32_t>(next() >> 16) % 3 - 1;
        if (oddHalves && next() % 50 == 0) wins = (next() % 2 ? 1 : -1) * static_cast<int32_t>(next() % 2000000000u);
        row.wins = wins;
        row.losses = losses;
        row.own = static_cast<uint8_t>(next() % 3);
        row.opponent = static_cast<uint8_t>(next() % 15);
        row.correction = next() % 40 == 0 ? 1 : 0;
        rows.push_back(row);
    }
    return rows;
}

TEST_P(FineColumnsTest, ChunksThroughABufferFoldAsEveryPointKept) {
    const FineCase& c = GetParam();
    for (uint32_t seed : {1u, 77u}) {
        SCOPED_TRACE(seed);
        std::vector<TrendRow> rows = SeededRows(c.rows, c.oddHalves, seed);
        TrendSeries whole;
        ResetSeries(whole, c.width, c.narrowing);
        ExtendSeries(whole, rows.data(), 0, static_cast<uint32_t>(rows.size()));
        TrendColumns expected;
        BuildColumns(expected, whole, c.maxBuckets, rows.data());

        TrendSeries series;
        ResetSeries(series, c.width, c.narrowing);
        TrendColumns fine;
        ResetFineColumns(fine);
        std::vector<TrendRow> buffer;
        std::vector<uint32_t> ids;
        uint32_t x = seed;
        for (uint32_t at = 0; at < rows.size();) {
            x = x * 1103515245u + 12345u;
            uint32_t size = 1 + (x >> 8) % 5000;
            uint32_t end = at + size < rows.size() ? at + size : static_cast<uint32_t>(rows.size());
            // The buffer holds the chunk alone, in other memory each time.
            buffer.assign(rows.begin() + at, rows.begin() + end);
            buffer.shrink_to_fit();
            ids.clear();
            for (uint32_t i = at; i < end; ++i) ids.push_back(i);
            ExtendFineColumns(series, fine, buffer.data(), 0, static_cast<uint32_t>(buffer.size()), ids.data());
            at = end;
        }
        TrendColumns got;
        ColumnsFromFine(got, fine, c.maxBuckets);

        TrendFigures a = SeriesFigures(series), b = SeriesFigures(whole);
        EXPECT_EQ(a.wins, b.wins);
        EXPECT_EQ(a.losses, b.losses);
        EXPECT_EQ(a.streakKind, b.streakKind);
        EXPECT_EQ(a.streakLength, b.streakLength);
        EXPECT_EQ(a.longestWinning, b.longestWinning);
        EXPECT_EQ(a.longestLosing, b.longestLosing);
        EXPECT_EQ(series.made, whole.points.count);
        EXPECT_EQ(series.points.count, 0u);
        trend_fixture::ExpectSameColumns(got, expected);
        for (uint32_t i = 0; i < got.buckets.count && i < expected.buckets.count; ++i) {
            ASSERT_EQ(got.buckets.data[i].firstRow, expected.buckets.data[i].firstRow) << i;
        }
    }
}

const TrendNarrowing kEvery = {kTrendEveryCharacter, kTrendEveryCharacter};

INSTANTIATE_TEST_SUITE_P(
    Cases, FineColumnsTest,
    ::testing::Values(FineCase{"NoRows", 0, 700, kEvery, 30, false},
                      FineCase{"OneRow", 1, 700, kEvery, 30, false},
                      FineCase{"FewerPointsThanTheFineColumns", 9000, 700, kEvery, 50, false},
                      FineCase{"ExactlyTheFineColumns", kFineColumns, 700, kEvery, 30, false},
                      FineCase{"OneMoreThanTheFineColumns", kFineColumns + 1, 700, kEvery, 30, false},
                      FineCase{"ManyTimesTheFineColumnsOnAWidePlot", 150000, kFineColumns, kEvery, 100, false},
                      FineCase{"OneColumn", 70000, 1, kEvery, 30, false},
                      FineCase{"NarrowedToAMatchup", 200000, 613, TrendNarrowing{1, 4}, 30, false},
                      FineCase{"NarrowedToAnOwnCharacter", 90000, 1000, TrendNarrowing{2, kTrendEveryCharacter},
                               100, false},
                      FineCase{"AnotherProgramsHalves", 60000, 700, kEvery, 30, true}),
    [](const ::testing::TestParamInfo<FineCase>& info) { return std::string(info.param.name); });

}  // namespace
