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
    // The bucket's first point: its row's time (for the plot's dates) and
    // the row it was made from, as the builder names rows.
    int64_t firstTimestamp;
    uint32_t firstRow;
};

struct TrendColumns {
    uint32_t bucketSize;  // points per full bucket, a power of two
    uint32_t maxBuckets;
    uint32_t points;      // points folded in so far
    GrowingArray<TrendBucket> buckets;
};

// Folds every point of the series into at most maxBuckets buckets; the
// buckets' first times come from 'rows', the rows the points index (none:
// no times).
void BuildColumns(TrendColumns& columns, const TrendSeries& series, uint32_t maxBuckets,
                  const TrendRow* rows = nullptr);
// Folds the points the series gained since the last build or update.
void UpdateColumns(TrendColumns& columns, const TrendSeries& series, const TrendRow* rows = nullptr);

// A long history without a point kept per row: the rows' points go straight
// into 'fine', columns of many more buckets than any plot is wide, and the
// columns a plot draws are put together from those. Memory then follows the
// plot, not the history.
const uint32_t kFineColumns = 16384;
// Empties 'fine' for a series begun again.
void ResetFineColumns(TrendColumns& fine);
// The points of rows[first .. end) into the series and 'fine'; rowIds[i]
// names row i for the buckets' first rows (null: i itself).
void ExtendFineColumns(TrendSeries& series, TrendColumns& fine, const TrendRow* rows, uint32_t first, uint32_t end,
                       const uint32_t* rowIds);
// Exactly the columns BuildColumns folds from the same points into
// maxBuckets (at most kFineColumns) buckets.
void ColumnsFromFine(TrendColumns& columns, const TrendColumns& fine, uint32_t maxBuckets);
// The first point of bucket i.
inline uint32_t BucketStart(const TrendColumns& columns, uint32_t i) { return i * columns.bucketSize; }
