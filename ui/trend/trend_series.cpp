#include "ui/trend/trend_series.h"

#include <math.h>

namespace {

// The normal quantile of 97.5 %: a two-sided 95 % interval.
const double kZ = 1.959963984540054;

int64_t AtLeastZero(int64_t v) { return v < 0 ? 0 : v; }

int32_t Saturated(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Windows of up to 100 rows meet the same few thousand (wins, games) pairs
// again and again: their intervals are worked out once.
const int kCachedGames = 128;
struct CachedInterval {
    float low;
    float high;
};
CachedInterval IntervalCache[kCachedGames + 1][kCachedGames + 1];
bool IntervalKnown[kCachedGames + 1][kCachedGames + 1];

void BandOf(int64_t wins, int64_t games, float* low, float* high) {
    if (games > kCachedGames || wins < 0 || wins > games) {
        WilsonInterval(wins, games, low, high);
        return;
    }
    int w = static_cast<int>(wins), n = static_cast<int>(games);
    if (!IntervalKnown[n][w]) {
        WilsonInterval(wins, games, &IntervalCache[n][w].low, &IntervalCache[n][w].high);
        IntervalKnown[n][w] = true;
    }
    *low = IntervalCache[n][w].low;
    *high = IntervalCache[n][w].high;
}

float Rate(int64_t wins, int64_t losses) {
    int64_t games = wins + losses;
    return games > 0 ? static_cast<float>(static_cast<double>(wins) / static_cast<double>(games)) : kTrendGap;
}

// +1 for a won row, -1 for a lost one, 0 for one that decides nothing.
int RowKind(const TrendRow& row) {
    if (row.wins > row.losses) return 1;
    if (row.losses > row.wins) return -1;
    return 0;
}

void FollowStreak(TrendSeries& series, const TrendRow& row) {
    if (row.correction) return;
    int kind = RowKind(row);
    if (kind == 0) {
        series.streakKind = 0;
        series.streakLength = 0;
        return;
    }
    if (kind == series.streakKind) {
        series.streakLength += 1;
    } else {
        series.streakKind = kind;
        series.streakLength = 1;
    }
    int& longest = kind > 0 ? series.longestWinning : series.longestLosing;
    if (series.streakLength > longest) longest = series.streakLength;
}

}  // namespace

bool RowMatches(const TrendRow& row, const TrendNarrowing& narrowing) {
    return (narrowing.own == kTrendEveryCharacter || row.own == narrowing.own) &&
           (narrowing.opponent == kTrendEveryCharacter || row.opponent == narrowing.opponent);
}

void ClearTally(CellTally& tally) { ZeroFill(&tally, sizeof tally); }

void TallyRow(CellTally& tally, const TrendRow& row, int sign) {
    int32_t& wins = tally.wins[row.own][row.opponent];
    int32_t& losses = tally.losses[row.own][row.opponent];
    int32_t oldWins = wins, oldLosses = losses;
    int64_t rowWins = sign > 0 ? row.wins : -static_cast<int64_t>(row.wins);
    int64_t rowLosses = sign > 0 ? row.losses : -static_cast<int64_t>(row.losses);
    // Cells hold 32 bits as the tables' do; absurd round counts in a file of
    // another program stop at the ends instead of wrapping around.
    int32_t newWins = Saturated(oldWins + rowWins);
    int32_t newLosses = Saturated(oldLosses + rowLosses);
    wins = newWins;
    losses = newLosses;
    rowWins = static_cast<int64_t>(newWins) - oldWins;
    rowLosses = static_cast<int64_t>(newLosses) - oldLosses;
    if ((oldWins | newWins | oldLosses | newLosses) >= 0) {
        tally.clampedWins += rowWins;
        tally.clampedLosses += rowLosses;
        return;
    }
    tally.clampedWins += AtLeastZero(newWins) - AtLeastZero(oldWins);
    tally.clampedLosses += AtLeastZero(newLosses) - AtLeastZero(oldLosses);
}

void WilsonInterval(int64_t wins, int64_t games, float* low, float* high) {
    // Written with two divisions: it runs once per row of a long history.
    double inverse = 1.0 / static_cast<double>(games);
    double p = static_cast<double>(wins) * inverse;
    double z2n = kZ * kZ * inverse;
    double scale = 1.0 / (1.0 + z2n);
    double centre = (p + 0.5 * z2n) * scale;
    double half = kZ * scale * sqrt(p * (1.0 - p) * inverse + 0.25 * z2n * inverse);
    double lo = centre - half;
    double hi = centre + half;
    // At 0 of n and n of n the bound is exactly the edge; rounding must not
    // lift it above the rate it surrounds.
    if (wins <= 0 || lo < 0.0) lo = 0.0;
    if (wins >= games || hi > 1.0) hi = 1.0;
    *low = static_cast<float>(lo);
    *high = static_cast<float>(hi);
}

void ResetSeries(TrendSeries& series, int width, TrendNarrowing narrowing) {
    series.width = width < 1 ? 1 : width;
    series.narrowing = narrowing;
    series.points.Empty();
    series.recent.Empty();
    series.recent.Reserve(static_cast<uint32_t>(series.width));
    series.recentNext = 0;
    series.made = 0;
    ClearTally(series.rolling);
    ClearTally(series.cumulative);
    series.streakKind = 0;
    series.streakLength = 0;
    series.longestWinning = 0;
    series.longestLosing = 0;
}

namespace {

// The rolling rate and its band for a window of up to kCachedGames games,
// worked out once per (wins, games) pair.
struct CachedPoint {
    float rolling;
    float low;
    float high;
};
CachedPoint PointCache[kCachedGames + 1][kCachedGames + 1];
bool PointKnown[kCachedGames + 1][kCachedGames + 1];

inline const CachedPoint& CachedRates(int wins, int games) {
    CachedPoint& p = PointCache[games][wins];
    if (!PointKnown[games][wins]) {
        p.rolling = Rate(wins, games - wins);
        WilsonInterval(wins, games, &p.low, &p.high);
        PointKnown[games][wins] = true;
    }
    return p;
}

// A row of a file another program wrote may hold any halves: those, and a
// cell at the end of its range, go the long way.
inline bool PlainRow(const TrendRow& row) {
    return static_cast<uint32_t>(row.wins + 1) <= 2u && static_cast<uint32_t>(row.losses + 1) <= 2u;
}

inline int32_t Positive(int32_t v) { return v > 0 ? v : 0; }

// TallyRow for a plain row: halves of -1, 0 or 1 never saturate a cell
// that is not at an end of its range.
inline bool TallyPlain(CellTally& tally, const TrendRow& row, int sign) {
    int32_t& wins = tally.wins[row.own][row.opponent];
    int32_t& losses = tally.losses[row.own][row.opponent];
    int32_t oldWins = wins, oldLosses = losses;
    if (oldWins == INT32_MAX || oldWins == INT32_MIN || oldLosses == INT32_MAX || oldLosses == INT32_MIN) return false;
    int32_t newWins = oldWins + sign * row.wins;
    int32_t newLosses = oldLosses + sign * row.losses;
    wins = newWins;
    losses = newLosses;
    tally.clampedWins += Positive(newWins) - Positive(oldWins);
    tally.clampedLosses += Positive(newLosses) - Positive(oldLosses);
    return true;
}

inline void Tally(CellTally& tally, const TrendRow& row, int sign, bool plain) {
    if (!plain || !TallyPlain(tally, row, sign)) TallyRow(tally, row, sign);
}

}  // namespace

namespace {

// One row of the narrowing into the tallies, the ring of the last N rows
// and the streaks; the point it makes.
inline void Step(TrendSeries& series, const TrendRow& row, TrendPoint& point) {
    bool plain = PlainRow(row);
    Tally(series.cumulative, row, 1, plain);
    Tally(series.rolling, row, 1, plain);
    uint32_t width = static_cast<uint32_t>(series.width);
    if (series.made >= width) {
        // The row that falls out of the window of the last N.
        TrendRow& out = series.recent.data[series.recentNext];
        Tally(series.rolling, out, -1, PlainRow(out));
        out = row;
        series.recentNext = series.recentNext + 1 == width ? 0 : series.recentNext + 1;
    } else {
        series.recent.Push(row);
    }
    series.made += 1;
    int64_t wins = series.rolling.clampedWins;
    int64_t games = wins + series.rolling.clampedLosses;
    if (games > 0 && games <= kCachedGames && wins >= 0 && wins <= games) {
        const CachedPoint& cached = CachedRates(static_cast<int>(wins), static_cast<int>(games));
        point.rolling = cached.rolling;
        point.low = cached.low;
        point.high = cached.high;
    } else {
        point.rolling = Rate(wins, games - wins);
        if (games > 0) {
            BandOf(wins, games, &point.low, &point.high);
        } else {
            point.low = kTrendGap;
            point.high = kTrendGap;
        }
    }
    point.cumulative = Rate(series.cumulative.clampedWins, series.cumulative.clampedLosses);
    FollowStreak(series, row);
}

}  // namespace

void ExtendSeries(TrendSeries& series, const TrendRow* rows, uint32_t first, uint32_t end) {
    bool everyRow = series.narrowing.own == kTrendEveryCharacter && series.narrowing.opponent == kTrendEveryCharacter;
    if (everyRow) series.points.Reserve(series.points.count + (end - first));
    for (uint32_t r = first; r < end; ++r) {
        const TrendRow& row = rows[r];
        if (!everyRow && !RowMatches(row, series.narrowing)) continue;
        if (series.points.count == series.points.capacity) series.points.Reserve(series.points.count + 1);
        TrendPoint& point = series.points.data[series.points.count++];
        point.row = r;
        Step(series, row, point);
    }
}

bool NextPoint(TrendSeries& series, const TrendRow& row, TrendPoint& point) {
    if (!RowMatches(row, series.narrowing)) return false;
    Step(series, row, point);
    return true;
}

TrendFigures SeriesFigures(const TrendSeries& series) {
    TrendFigures figures;
    figures.wins = series.cumulative.clampedWins;
    figures.losses = series.cumulative.clampedLosses;
    figures.streakKind = series.streakKind;
    figures.streakLength = series.streakLength;
    figures.longestWinning = series.longestWinning;
    figures.longestLosing = series.longestLosing;
    return figures;
}
