#include "ui/trend/trend_columns.h"

namespace {

TrendLineSummary LineOf(float value) { return TrendLineSummary{value, value, value, value}; }

float Lower(float a, float b) {
    if (a == kTrendGap) return b;
    if (b == kTrendGap) return a;
    return a < b ? a : b;
}

float Higher(float a, float b) {
    if (a == kTrendGap) return b;
    if (b == kTrendGap) return a;
    return a > b ? a : b;
}

void MergeLine(TrendLineSummary& into, const TrendLineSummary& next) {
    into.last = next.last;
    into.min = Lower(into.min, next.min);
    into.max = Higher(into.max, next.max);
}

TrendBucket BucketOf(const TrendPoint& point) {
    TrendBucket bucket;
    bucket.points = 1;
    bucket.rolling = LineOf(point.rolling);
    bucket.cumulative = LineOf(point.cumulative);
    bucket.bandLow = point.low;
    bucket.bandHigh = point.high;
    return bucket;
}

void Merge(TrendBucket& into, const TrendBucket& next) {
    into.points += next.points;
    MergeLine(into.rolling, next.rolling);
    MergeLine(into.cumulative, next.cumulative);
    into.bandLow = Lower(into.bandLow, next.bandLow);
    into.bandHigh = Higher(into.bandHigh, next.bandHigh);
}

// Pairs of buckets become one: twice the points each, half the count.
void HalveBuckets(TrendColumns& columns) {
    uint32_t out = 0;
    for (uint32_t i = 0; i < columns.buckets.count; i += 2) {
        TrendBucket bucket = columns.buckets.data[i];
        if (i + 1 < columns.buckets.count) Merge(bucket, columns.buckets.data[i + 1]);
        columns.buckets.data[out++] = bucket;
    }
    columns.buckets.count = out;
    columns.bucketSize *= 2;
}

// One point into a line's summary: what Merge does with a bucket of it.
inline void AddToLine(TrendLineSummary& line, float value) {
    line.last = value;
    if (value == kTrendGap) return;
    if (line.min == kTrendGap || value < line.min) line.min = value;
    if (line.max == kTrendGap || value > line.max) line.max = value;
}

void Fold(TrendColumns& columns, const TrendPoint& point) {
    uint32_t n = columns.buckets.count;
    if (n > 0 && columns.buckets.data[n - 1].points < columns.bucketSize) {
        TrendBucket& into = columns.buckets.data[n - 1];
        into.points += 1;
        AddToLine(into.rolling, point.rolling);
        AddToLine(into.cumulative, point.cumulative);
        if (point.low != kTrendGap && (into.bandLow == kTrendGap || point.low < into.bandLow)) into.bandLow = point.low;
        if (point.high != kTrendGap && (into.bandHigh == kTrendGap || point.high > into.bandHigh)) {
            into.bandHigh = point.high;
        }
    } else {
        columns.buckets.Push(BucketOf(point));
        if (columns.buckets.count > columns.maxBuckets) HalveBuckets(columns);
    }
    columns.points += 1;
}

}  // namespace

void BuildColumns(TrendColumns& columns, const TrendSeries& series, uint32_t maxBuckets) {
    columns.maxBuckets = maxBuckets < 1 ? 1 : maxBuckets;
    columns.bucketSize = 1;
    while ((series.points.count + columns.bucketSize - 1) / columns.bucketSize > columns.maxBuckets) {
        columns.bucketSize *= 2;
    }
    columns.points = 0;
    columns.buckets.Empty();
    UpdateColumns(columns, series);
}

void UpdateColumns(TrendColumns& columns, const TrendSeries& series) {
    for (uint32_t i = columns.points; i < series.points.count; ++i) Fold(columns, series.points.data[i]);
}
