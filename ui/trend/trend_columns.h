// The series folded into at most one summary per pixel column, so drawing
// costs the plot's width and not the number of rows: consecutive points are
// grouped in buckets of a power-of-two size, each keeping the first, last,
// lowest and highest value of both lines and the outer edges of the band.
// A new point changes only the last bucket (or halves the bucket count).
#pragma once

#include "ui/trend/trend_series.h"

// Values are rates 0..1 or kTrendGap; min/max are over the bucket's points
// that have a value, first/last are its first and last point as they are.
struct TrendLineSummary {
    float first;
    float last;
    float min;
    float max;
};

struct TrendBucket {
    uint32_t points;
    TrendLineSummary rolling;
    TrendLineSummary cumulative;
    float bandLow;   // lowest low of the band, or kTrendGap
    float bandHigh;  // highest high of the band, or kTrendGap
};

struct TrendColumns {
    uint32_t bucketSize;  // points per full bucket, a power of two
    uint32_t maxBuckets;
    uint32_t points;      // points folded in so far
    GrowingArray<TrendBucket> buckets;
};

// Folds every point of the series into at most maxBuckets buckets.
void BuildColumns(TrendColumns& columns, const TrendSeries& series, uint32_t maxBuckets);
// Folds the points the series gained since the last build or update.
void UpdateColumns(TrendColumns& columns, const TrendSeries& series);
// The first point of bucket i.
inline uint32_t BucketStart(const TrendColumns& columns, uint32_t i) { return i * columns.bucketSize; }
