// One opponent name's matches counted as the tables count them: for each own
// character and each of the opponent's characters, wins p1win/2 and losses
// p2win/2 summed over the rows against that name (and the period's
// conditions), each cell taken as at least zero, so corrections move these
// counts as they move the tables'.
#pragma once

#include "store/queries.h"

struct OpponentMatchups {
    MatchupCell cells[kCharacterCount][kCharacterCount];
    int32_t rows;       // rows counted, corrections among them
    int32_t otherIds;   // rows with a character id outside 0..14, left out of the cells
};

// perOwnLimit above 0 counts only each own character's newest rows against
// the name, as the last-N periods count. False when the query failed (the
// counts are then those of the rows read before the failure).
bool QueryOpponentMatchups(const char* name, const FilterCondition* items, uint32_t count, int perOwnLimit,
                           OpponentMatchups& matchups);
