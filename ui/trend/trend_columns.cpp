/*
 * Folds trend points in order into a bounded list of buckets. Points go to the last bucket until
 * it holds bucketSize of them, then a new one is opened; when there are too many, neighbours are
 * merged and the size doubles. So all buckets but the last are full, which BucketStart relies on.
 * Columns are filled either from a series' stored points, or from rows through a fine set that is
 * later regrouped to the width wanted.
 */
#include "ui/trend/trend_columns.h"

namespace {

TrendLineSummary LineOf(float value) { return TrendLineSummary{value, value, value, value}; }

// A gap loses to a real value, and two gaps give a gap, so a plain comparison never sees the
// marker.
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

// Expects next to follow into directly: first stays, and last is taken over even when it is a gap.
void MergeLine(TrendLineSummary& into, const TrendLineSummary& next) {
    into.last = next.last;
    into.min = Lower(into.min, next.min);
    into.max = Higher(into.max, next.max);
}

TrendBucket BucketOf(const TrendPoint& point, int64_t timestamp, uint32_t row) {
    TrendBucket bucket;
    bucket.firstTimestamp = timestamp;
    bucket.firstRow = row;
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
    // Works in place, since out never passes i. An odd bucket at the end moves down unmerged and
    // stays the partly filled last one.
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

void Fold(TrendColumns& columns, const TrendPoint& point, int64_t timestamp, uint32_t row) {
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
        columns.buckets.Push(BucketOf(point, timestamp, row));
        // With maxBuckets 4 and size 1, the fifth point makes five buckets, which become three of
        // 2, 2 and 1 points at size 2.
        if (columns.buckets.count > columns.maxBuckets) HalveBuckets(columns);
    }
    columns.points += 1;
}


// Smallest power of two that fits the points, rounding the bucket count up: 1000 points in 300
// buckets gives 4, as size 2 would still need 500.
uint32_t BucketSizeFor(uint32_t points, uint32_t maxBuckets) {
    uint32_t size = 1;
    while ((points + size - 1) / size > maxBuckets) size *= 2;
    return size;
}

}  // namespace

void BuildColumns(TrendColumns& columns, const TrendSeries& series, uint32_t maxBuckets, const TrendRow* rows) {
    columns.maxBuckets = maxBuckets < 1 ? 1 : maxBuckets;
    // Picking the final size up front means Fold has no need to halve during the build.
    columns.bucketSize = BucketSizeFor(series.points.count, columns.maxBuckets);
    columns.points = 0;
    columns.buckets.Empty();
    UpdateColumns(columns, series, rows);
}

void UpdateColumns(TrendColumns& columns, const TrendSeries& series, const TrendRow* rows) {
    // columns.points doubles as the cursor, as Fold raises it by one per point, so a repeated call
    // adds nothing twice.
    for (uint32_t i = columns.points; i < series.points.count; ++i) {
        const TrendPoint& point = series.points.data[i];
        Fold(columns, point, rows ? rows[point.row].timestamp : 0, point.row);
    }
}

void ResetFineColumns(TrendColumns& fine) {
    fine.maxBuckets = kFineColumns;
    fine.bucketSize = 1;
    fine.points = 0;
    fine.buckets.Empty();
}

void ExtendFineColumns(TrendSeries& series, TrendColumns& fine, const TrendRow* rows, uint32_t first, uint32_t end,
                       const uint32_t* rowIds) {
    TrendPoint point;
    for (uint32_t i = first; i < end; ++i) {
        // Rows that yield no point are skipped, so fine.points can be lower than the number of
        // rows.
        if (!NextPoint(series, rows[i], point)) continue;
        Fold(fine, point, rows[i].timestamp, rowIds ? rowIds[i] : i);
    }
}

void ColumnsFromFine(TrendColumns& columns, const TrendColumns& fine, uint32_t maxBuckets) {
    if (maxBuckets < 1) maxBuckets = 1;
    if (maxBuckets > kFineColumns) maxBuckets = kFineColumns;
    columns.maxBuckets = maxBuckets;
    columns.bucketSize = BucketSizeFor(fine.points, maxBuckets);
    // Keeps group at 1 or more; at 0 the loop below would not advance.
    if (columns.bucketSize < fine.bucketSize) columns.bucketSize = fine.bucketSize;
    columns.points = fine.points;
    columns.buckets.Empty();
    // Both sizes are powers of two: each shown bucket is a whole number of
    // fine ones, merged in order as the points were folded.
    uint32_t group = columns.bucketSize / fine.bucketSize;
    // For 40000 points, fine buckets hold 4 each; 1000 columns need size 64, so 16 fine buckets
    // merge into each of 625 columns. The last group may be short.
    for (uint32_t i = 0; i < fine.buckets.count; i += group) {
        TrendBucket bucket = fine.buckets.data[i];
        for (uint32_t j = i + 1; j < i + group && j < fine.buckets.count; ++j) Merge(bucket, fine.buckets.data[j]);
        columns.buckets.Push(bucket);
    }
}
