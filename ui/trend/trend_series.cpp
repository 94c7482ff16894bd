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
    ClearTally(series.rolling);
    ClearTally(series.cumulative);
    series.streakKind = 0;
    series.streakLength = 0;
    series.longestWinning = 0;
    series.longestLosing = 0;
}

void ExtendSeries(TrendSeries& series, const TrendRow* rows, uint32_t first, uint32_t end) {
    if (series.narrowing.own == kTrendEveryCharacter && series.narrowing.opponent == kTrendEveryCharacter) {
        series.points.Reserve(series.points.count + (end - first));
    }
    for (uint32_t r = first; r < end; ++r) {
        const TrendRow& row = rows[r];
        if (!RowMatches(row, series.narrowing)) continue;
        TallyRow(series.cumulative, row, 1);
        TallyRow(series.rolling, row, 1);
        uint32_t seen = series.points.count;
        if (seen >= static_cast<uint32_t>(series.width)) {
            // The row that falls out of the window of the last N.
            TallyRow(series.rolling, rows[series.points.data[seen - series.width].row], -1);
        }
        TrendPoint point;
        point.row = r;
        int64_t wins = series.rolling.clampedWins;
        int64_t losses = series.rolling.clampedLosses;
        point.rolling = Rate(wins, losses);
        if (wins + losses > 0) {
            BandOf(wins, wins + losses, &point.low, &point.high);
        } else {
            point.low = kTrendGap;
            point.high = kTrendGap;
        }
        point.cumulative = Rate(series.cumulative.clampedWins, series.cumulative.clampedLosses);
        series.points.Push(point);
        FollowStreak(series, row);
    }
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
