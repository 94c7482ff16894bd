#include "ui/trend/trend_series.h"

#include <math.h>

namespace {

// The normal quantile of 97.5 %: a two-sided 95 % interval.
const double kZ = 1.959963984540054;

int64_t AtLeastZero(int64_t v) { return v < 0 ? 0 : v; }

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
    int64_t newWins = static_cast<int64_t>(wins) + sign * static_cast<int64_t>(row.wins);
    int64_t newLosses = static_cast<int64_t>(losses) + sign * static_cast<int64_t>(row.losses);
    tally.clampedWins += AtLeastZero(newWins) - AtLeastZero(wins);
    tally.clampedLosses += AtLeastZero(newLosses) - AtLeastZero(losses);
    wins = static_cast<int32_t>(newWins);
    losses = static_cast<int32_t>(newLosses);
}

void WilsonInterval(int64_t wins, int64_t games, float* low, float* high) {
    double n = static_cast<double>(games);
    double p = static_cast<double>(wins) / n;
    double z2 = kZ * kZ;
    double denominator = 1.0 + z2 / n;
    double centre = (p + z2 / (2.0 * n)) / denominator;
    double half = kZ / denominator * sqrt(p * (1.0 - p) / n + z2 / (4.0 * n * n));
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
            WilsonInterval(wins, wins + losses, &point.low, &point.high);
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
