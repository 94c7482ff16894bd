/*
 * Checks the ids, then the timestamp, then the rounds, and stops at the first that fails.
 */
#include "base/possible_match.h"

namespace {

bool IsCharacter(int32_t id) { return id >= 0 && id < kCharacterCount; }
bool IsRounds(int32_t rounds) { return rounds >= 0 && rounds <= 2; }
bool IsCorrection(int32_t rounds, int32_t other) { return (rounds == 2 || rounds == -2) && other == 0; }

}  // namespace

bool IsPossibleMatch(const MatchRecord& r) {
    if (!IsCharacter(r.p1id) || !IsCharacter(r.p2id)) return false;
    if (r.timestamp < kEarliestMatchTicks || r.timestamp >= kLatestMatchTicks) return false;
    // Rounds of 0 and -2 fail the first two tests but pass the third, as side 2's correction.
    return (IsRounds(r.p1win) && IsRounds(r.p2win)) || IsCorrection(r.p1win, r.p2win) || IsCorrection(r.p2win, r.p1win);
}
