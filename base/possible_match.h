// Whether a row holds values the game (or a correction of a count) can give
// at all. The capture never stores anything else; rows that come from
// elsewhere (the queue on disk, another tool) are checked against this.
#pragma once

#include "base/match_record.h"

// Local ticks of 2000-01-01 00:00 and 2100-01-01 00:00: no match of the game
// was played before the first, and a clock past the second is wrong.
const int64_t kEarliestMatchTicks = 125911584000000000LL;
const int64_t kLatestMatchTicks = 157469184000000000LL;

// Character ids 0 to 14 on both sides; rounds 0 to 2 on both sides, or a
// correction's +2 or -2 on one side and 0 on the other; a timestamp from
// kEarliestMatchTicks up to (not including) kLatestMatchTicks.
bool IsPossibleMatch(const MatchRecord& record);
