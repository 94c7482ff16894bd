// How a row of trackrecord counts, in one place for every reader: the
// statements, the kept sums, the opponent table, the trend series and the
// HTML export all count by these.
#pragma once

#include <stdint.h>

// A row counts only when its values are ones a captured match or a
// correction can have: both characters among the 15, rounds 0 to 2 or the
// -2 of a correction. Rows another tool wrote with other values stay in the
// file untouched, but no count includes them, so one such row cannot make
// a window fail or a sum mean nothing. Unqualified columns, for any WHERE.
const int kCountedIdMax = 14;
const int kCountedRoundsMin = -2;
const int kCountedRoundsMax = 2;
#define COUNTED_ROW_SQL \
    "p1id BETWEEN 0 AND 14 AND p2id BETWEEN 0 AND 14 AND p1win BETWEEN -2 AND 2 AND p2win BETWEEN -2 AND 2"

// A won match is two rounds: a row adds p1win/2 wins and p2win/2 losses,
// halved as SQL halves (toward zero), so a correction of -2 takes one away.
#define COUNTED_WINS_SQL "p1win/2"
#define COUNTED_LOSSES_SQL "p2win/2"

inline int32_t CountedHalf(int32_t rounds) { return rounds / 2; }

// A cell never shows fewer than no games, whatever corrections took away.
inline int32_t ClampedCount(int32_t sum) { return sum < 0 ? 0 : sum; }

// A correction is what the windows write for a double-click: no names and
// +2 or -2 rounds on one side, none on the other. Any row that takes a
// count away is one too. A captured match whose names could not be read
// (empty names, but rounds of a real match such as 2 to 1) is a match.
inline bool IsCorrectionRow(bool namesEmpty, int32_t p1win, int32_t p2win) {
    if (CountedHalf(p1win) < 0 || CountedHalf(p2win) < 0) return true;
    if (!namesEmpty) return false;
    return (p2win == 0 && (p1win == 2 || p1win == -2)) || (p1win == 0 && (p2win == 2 || p2win == -2));
}
