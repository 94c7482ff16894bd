// The result of a match as the game shows it on its result screen, read by
// the watcher in the very poll that sees the battle mode become 4, so that
// the main thread can store it however late it gets to it, and no field can
// come from the match played after it.
#pragma once

#include <windows.h>
#include <stdint.h>

struct MatchSnapshot {
    uint32_t battleMode;
    uint32_t scene;
    uint32_t commMode;
    uint32_t leftCharId;
    uint32_t rightCharId;
    uint32_t leftWins;
    uint32_t rightWins;
    uint32_t peerAddress;
    uint32_t targetAddress;
    // At most 31 bytes, zero-filled; empty when unreadable.
    char leftName[36];
    char rightName[36];
};

// A look at the game's values: fills *out, whatever the reads give (-1 for a
// failed one). The real one reads the attached game; tests give scripted ones.
typedef void (*SnapshotPass)(void* context, MatchSnapshot* out);

// Reads passes until two in a row agree, so that a value the game was still
// writing during a pass is read again; a pass that no longer shows the
// result (battle mode not 4) ends the reading with the last one that did.
// Gives up agreeing after a few passes and keeps the last that showed the
// result. False when not even the first pass showed it.
bool ReadSettledSnapshot(SnapshotPass pass, void* context, MatchSnapshot* out);

// One pass over the attached game.
void ReadGamePass(void*, MatchSnapshot* out);

// The same match result: the values a row is made of (mode, characters,
// rounds, names). The scene and the addresses are left out, since the game
// may change them while it still shows the result.
bool SameResult(const MatchSnapshot& a, const MatchSnapshot& b);
