#include "game/game_events.h"

#include "game/game_reader.h"
#include "game/game_watcher.h"
#include "game/match_capture.h"

namespace {

const uint32_t kBattleModeMatchEnd = 4;
const uint32_t kSceneResultA = 13;
const uint32_t kSceneResultB = 14;

// The watcher's count of match ends when the last one was taken. The
// message can come from any program on the desktop, and the same end may be
// announced again; only an end the watcher saw, and only once, is recorded.
// The count is the watcher's, not a flag kept here, so that an end handled
// late (the main thread busy when the battle mode left 4 and came back)
// still counts as the new end it is.
uint32_t TakenEnd;

void OnBattleMode(uint32_t value, bool record) {
    if (value != kBattleModeMatchEnd) return;
    // What counts is what the game's memory shows now, not what the message says.
    if (ReadGameValue(BattleMode) != kBattleModeMatchEnd) return;
    uint32_t end = CountMatchEndsSeen();
    if (end == TakenEnd) return;
    // The scene of the moment this event is handled, not of when the change was seen.
    uint32_t scene = ReadGameValue(SceneId);
    if (scene != kSceneResultA && scene != kSceneResultB) return;
    TakenEnd = end;
    if (record) Swr_OnKO();
}

}  // namespace

void OnGameValueEvent(int selector, int value) {
    if (selector == BattleMode) OnBattleMode(static_cast<uint32_t>(value), true);
}

void NoteGameValueEvent(int selector, int value) {
    if (selector == BattleMode) OnBattleMode(static_cast<uint32_t>(value), false);
}
