#include "game/game_events.h"

#include "game/game_reader.h"
#include "game/match_capture.h"

namespace {

const int kBattleModeMatchEnd = 4;
const uint32_t kSceneResultA = 13;
const uint32_t kSceneResultB = 14;

}  // namespace

void OnGameValueEvent(int selector, int value) {
    if (selector != BattleMode || value != kBattleModeMatchEnd) return;
    // The scene of the moment this event is handled, not of when the change was seen.
    uint32_t scene = ReadGameValue(SceneId);
    if (scene == kSceneResultA || scene == kSceneResultB) Swr_OnKO();
}
