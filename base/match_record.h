// The one row type of the program, and the game's fifteen characters.
#pragma once

#include "base/base.h"

// One match (or one correction) in memory and in the trackrecord table.
// Side 1 is always the local player; p1win/p2win are rounds won (2 wins the
// match; corrections hold +2 or -2 on one side and 0 on the other).
struct MatchRecord {
    int64_t timestamp;  // local FILETIME ticks (100 ns since 1601, no time-zone shift)
    char p1name[36];
    int32_t p1id;
    int32_t p1win;
    char p2name[36];
    int32_t p2id;
    int32_t p2win;
};
static_assert(sizeof(MatchRecord) == 96, "MatchRecord layout");

typedef FixedArray<MatchRecord> RecordArray;

const int kCharacterCount = 15;

// The characters' names are texts of the current language (texts.h).

// The standard window's row order: slot i shows character kSlotToCharacter[i].
extern const int kSlotToCharacter[kCharacterCount];
