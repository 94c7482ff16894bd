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
                           OpponentMatchups& matchups, Store& store);

// The rows against one name, kept by the window that shows them so that a
// period is counted without reading the table again and a new match costs
// the reading of the rows after the newest: one pass over the table when
// it is read whole, instead of one per count.
struct OpponentMatch {
    int64_t timestamp;
    int32_t p1id;
    int32_t p1win;
    int32_t p2id;
    int32_t p2win;
};

struct OpponentMatches {
    OpponentMatch* rows;  // oldest first
    uint32_t count;
    uint32_t capacity;
    bool kept;  // false: not read, or not readable so (see ReadOpponentMatches)
    bool reading;    // read in slices, up to readTo so far: not to be counted yet
    int64_t readTo;  // the newest timestamp looked at
    uint32_t sliceRows;  // rows of the table looked at by the next slice
};

void FreeOpponentMatches(OpponentMatches& matches);
// Tests: the most rows kept of one name (a million); 0 restores it.
void SetMostKeptOpponentMatches(uint32_t rows);
// Every row against the name, in one pass. Not kept (false) without a
// connection, when the statement fails, for a name of more than a million
// rows, or on a table another tool made, whose rows the timestamps may not
// order or find: those are counted by QueryOpponentMatchups.
bool ReadOpponentMatches(const char* name, OpponentMatches& matches, const Store& store);
// The same read in slices, so that the window answers meanwhile: the rows
// found in about budgetMs, the rest by ContinueReadingOpponentMatches, from
// where the last slice stopped. True once the read is over, kept or not as
// ReadOpponentMatches keeps it; until then 'reading' is set. Rows added at the
// end meanwhile are read with the rest; rows changed among those already read
// are not, so a rewrite starts the read again.
bool StartReadingOpponentMatches(const char* name, OpponentMatches& matches, const Store& store, double budgetMs);
bool ContinueReadingOpponentMatches(const char* name, OpponentMatches& matches, const Store& store, double budgetMs);
// Tests: at most this many rows looked at per slice; 0 restores the time alone.
void SetOpponentReadSliceRows(uint32_t rows);
// After new matches at the end of the table: the rows against the name after
// the newest kept. False (and not kept) when the read fails.
bool ReadNewOpponentMatches(const char* name, OpponentMatches& matches, const Store& store);

// The kept rows counted for a period: those from 'from' to 'to' (ticks, both
// included), and with perOwnLimit above 0 only each own character's newest
// that many of them. The timestamps of the rows taken, oldest first, go to
// 'taken' (room for matches.count) when it is not null; their number is
// returned.
uint32_t CountOpponentMatches(const OpponentMatches& matches, int64_t from, int64_t to, int perOwnLimit,
                              OpponentMatchups& matchups, int64_t* taken);
