#include "game/game_events.h"

#include <windows.h>

#include "game/game_reader.h"
#include "game/game_watcher.h"
#include "game/last_match_end.h"
#include "game/match_capture.h"

namespace {

const uint32_t kBattleModeMatchEnd = 4;
const uint32_t kSceneResultA = 13;
const uint32_t kSceneResultB = 14;

bool CountingOn = true;
// The last change of the switch, if any, and when it was made.
bool CountingChanged;
DWORD CountingChangedAt;

bool CountedWhenSeen(const MatchEnd& end) {
    bool seenBeforeChange = CountingChanged && static_cast<int32_t>(end.seenTick - CountingChangedAt) < 0;
    return seenBeforeChange ? !CountingOn : CountingOn;
}

int OnBattleMode(const ProgramSettings& settings, Store& store, uint32_t value) {
    if (value != kBattleModeMatchEnd) return 0;
    return TakeWaitingMatchEnds(settings, store);
}

}  // namespace

int TakeWaitingMatchEnds(const ProgramSettings& settings, Store& store) {
    int csvLinesLost = 0;
    MatchEnd end;
    while (TakeMatchEnd(&end)) {
        bool record = CountedWhenSeen(end);
        if (end.result.scene != kSceneResultA && end.result.scene != kSceneResultB) continue;
        if (end.seenAtAttach && IsRememberedMatchEnd(settings, end)) continue;
        if (record && Swr_OnKO(end, settings, store).csvLineLost) ++csvLinesLost;
        // After the match is safe: a crash in between may record a result
        // screen twice at the next start, but never loses it.
        RememberMatchEnd(settings, end);
    }
    return csvLinesLost;
}

int OnGameValueEvent(const ProgramSettings& settings, Store& store, int selector, int value) {
    return selector == BattleMode ? OnBattleMode(settings, store, static_cast<uint32_t>(value)) : 0;
}

void SetMatchCounting(bool on) {
    if (on == CountingOn) return;
    CountingOn = on;
    CountingChanged = true;
    CountingChangedAt = GetTickCount();
}
