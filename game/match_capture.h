// The capture of a finished match: Swr_OnKO reads the result out of the
// game, applies the consecutive-match limiter, stores one row and tells the
// display window to refresh. Main thread only.
#pragma once

#include <stdint.h>

// Menu item "連戦リミッタ": after three consecutive matches against the same
// opponent, further ones are not recorded until the opponent changes.
extern bool LimiterOn;
// Matches counted against LastOpponentKey.
extern uint32_t LimiterCount;
// The opponent of the last counted match (peer address in mode 4, target
// address in mode 5); not reset when the switch is toggled.
extern uint32_t LastOpponentKey;
// [Gxxxxo] Shacho: append every match to the daily CSV log.
extern bool CsvLogOn;

const uint32_t kConsecutiveMatchLimit = 3;

// Sets the limiter switch and restarts its count, as a toggle of the menu does.
void SetLimiterOn(bool on);

// Records the match that just ended in the attached game.
void Swr_OnKO();
