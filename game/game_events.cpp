#include "game/game_events.h"

#include "game/game_reader.h"
#include "game/match_capture.h"

namespace {

const uint32_t kBattleModeMatchEnd = 4;
const uint32_t kSceneResultA = 13;
const uint32_t kSceneResultB = 14;

// Set when the end of a match was taken on the current result screen;
// cleared once the battle mode is seen to have left 4. The message can come
// from any program on the desktop, so a second one for the same screen must
// not record the same match again. A screen belongs to one attachment of
// the game: a game started anew shows a new one.
bool ResultScreenTaken;
uint32_t TakenInAttachment;

}  // namespace

namespace {

void OnBattleMode(uint32_t value, bool record) {
    // What counts is what the game's memory shows now, not what the message says.
    uint32_t battleMode = ReadGameValue(BattleMode);
    if (value != kBattleModeMatchEnd) {
        if (battleMode != kBattleModeMatchEnd && battleMode != kGameReadFailed) ResultScreenTaken = false;
        return;
    }
    uint32_t attachment = GameAttachment();
    if (battleMode != kBattleModeMatchEnd) return;
    if (ResultScreenTaken && TakenInAttachment == attachment) return;
    // The scene of the moment this event is handled, not of when the change was seen.
    uint32_t scene = ReadGameValue(SceneId);
    if (scene != kSceneResultA && scene != kSceneResultB) return;
    ResultScreenTaken = true;
    TakenInAttachment = attachment;
    if (record) Swr_OnKO();
}

}  // namespace

void OnGameValueEvent(int selector, int value) {
    if (selector == BattleMode) OnBattleMode(static_cast<uint32_t>(value), true);
}

void NoteGameValueEvent(int selector, int value) {
    if (selector == BattleMode) OnBattleMode(static_cast<uint32_t>(value), false);
}
