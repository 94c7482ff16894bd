// What the tip says of one point, worked out when asked: the window keeps
// no point per row, only the fine columns, whose buckets name the row their
// first point was made from.
#include "store/trend_rows_kept.h"
#include "ui/trend/trend_state.h"

namespace {

// Row 'id' of the rows the points were made from, and whether it is one of
// the filter's rows; false past the last row.
bool SourceRow(const TrendState& state, uint32_t id, TrendRow* row, bool* passes) {
    if (TrendRowsHeld(state)) {
        if (id >= state.rows.count) return false;
        *row = state.rows.data[id];
        *passes = true;
        return true;
    }
    if (id >= KeptTrendRowCount()) return false;
    *passes = KeptTrendRowAt(state.filter.data, state.filter.count, id, row);
    return true;
}

}  // namespace

bool TrendPointRow(const TrendState& state, uint32_t point, TrendRow* row, float* rolling) {
    if (state.loading || point >= state.fine.points) return false;
    if (!TrendRowsHeld(state) && KeptTrendGeneration() != state.keptGeneration) return false;
    const TrendColumns& fine = state.fine;
    uint32_t width = static_cast<uint32_t>(state.series.width);
    // The rolling rate of a point is over it and the N - 1 points before
    // it: the pass starts at the bucket of the first of them.
    uint32_t firstPoint = point + 1 > width ? point + 1 - width : 0;
    uint32_t bucket = firstPoint / fine.bucketSize;
    if (bucket >= fine.buckets.count) return false;
    uint32_t index = bucket * fine.bucketSize;
    TrendSeries series;
    ResetSeries(series, state.series.width, state.series.narrowing);
    TrendPoint made;
    bool passes = false;
    for (uint32_t id = fine.buckets.data[bucket].firstRow; SourceRow(state, id, row, &passes); ++id) {
        if (!passes || !RowMatches(*row, series.narrowing)) continue;
        if (index >= firstPoint) NextPoint(series, *row, made);
        if (index == point) {
            *rolling = made.rolling;
            return true;
        }
        ++index;
    }
    return false;
}
