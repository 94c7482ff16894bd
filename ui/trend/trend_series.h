// The numbers of a win-rate trend, free of windows: for each row of a
// narrowed series the rolling rate over its last N rows with the 95 % Wilson
// interval around it, and the cumulative rate; and the figures line below the
// plot. Counts follow the tables: each (own, opponent) cell sums its wins and
// losses, and a cell below zero counts as zero, so the cumulative rate of the
// last row is the rate a table shows for the same rows.
#pragma once

#include "base/match_record.h"
#include "store/trend_rows.h"

// Either side of a narrowing: a CharacterId, or every character.
const int kTrendEveryCharacter = -1;
// Rate of a point where the rows hold no win and no loss: nothing is drawn.
const float kTrendGap = -1.0f;

struct TrendNarrowing {
    int own;
    int opponent;
};

bool RowMatches(const TrendRow& row, const TrendNarrowing& narrowing);

// Rates are in 0..1, or kTrendGap.
struct TrendPoint {
    uint32_t row;  // index into the rows the series was built from
    float rolling;
    float low;   // Wilson interval of the rolling rate
    float high;
    float cumulative;
};

// Sums per (own, opponent) cell, and the totals of those sums with each cell
// taken as at least zero, kept current as rows come and go.
struct CellTally {
    int32_t wins[kCharacterCount][kCharacterCount];
    int32_t losses[kCharacterCount][kCharacterCount];
    int64_t clampedWins;
    int64_t clampedLosses;
};
void ClearTally(CellTally& tally);
// sign +1 adds the row, -1 takes it out again.
void TallyRow(CellTally& tally, const TrendRow& row, int sign);

// The 95 % Wilson score interval of wins out of games (games > 0).
void WilsonInterval(int64_t wins, int64_t games, float* low, float* high);

struct TrendSeries {
    int width;  // N of the rolling rate
    TrendNarrowing narrowing;
    GrowingArray<TrendPoint> points;
    // The rows of the last N points, a ring once full (the oldest at
    // recentNext): the row that leaves the rolling window comes from here,
    // so the rows a series was built from need not stay in memory.
    GrowingArray<TrendRow> recent;
    uint32_t recentNext;
    // Points made so far, whether kept in 'points' or folded elsewhere.
    uint32_t made;
    CellTally rolling;
    CellTally cumulative;
    // Streaks over rows with more wins than losses (+1) or the reverse (-1);
    // corrections are skipped, so they neither extend nor break a streak.
    int streakKind;  // +1, -1, or 0 before the first decisive row
    int streakLength;
    int longestWinning;
    int longestLosing;
};

void ResetSeries(TrendSeries& series, int width, TrendNarrowing narrowing);
// Adds the rows rows[first .. end) that match the narrowing as points; each
// point's row is its index in 'rows'. The rows may come in pieces from
// different arrays: the series remembers the last N rows it took.
void ExtendSeries(TrendSeries& series, const TrendRow* rows, uint32_t first, uint32_t end);
// The next point of the series without keeping it in 'points': false when
// the row is outside the narrowing. point.row is left for the caller.
bool NextPoint(TrendSeries& series, const TrendRow& row, TrendPoint& point);

// The figures of the whole series, as the tables count them.
struct TrendFigures {
    int64_t wins;
    int64_t losses;
    int streakKind;
    int streakLength;
    int longestWinning;
    int longestLosing;
};
TrendFigures SeriesFigures(const TrendSeries& series);
