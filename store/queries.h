// Every read of trackrecord: the matchup matrix over a filter or over each
// own character's most recent matches, the totals per opponent name, and the
// rows themselves. Every count counts as store/row_count.h says: rows with
// values no match has are in no count (the history still lists them).
#pragma once

#include "base/match_record.h"
#include "store/record_filter.h"

struct MatchupCell {
    int32_t wins;
    int32_t losses;
};

// Indexed [own CharacterId][opponent CharacterId]; counts are never below 0.
struct MatchupMatrix {
    MatchupCell cells[kCharacterCount][kCharacterCount];
};

// The answers by value: the matrix the filter gives (cleared first), false
// on any failure (the matrix then means nothing). Both answer from the sums
// kept with the connection where they can, and give exactly what the
// statements over the table (the Scan forms) give.
bool QueryMatchupMatrix(const FilterCondition* items, uint32_t count, MatchupMatrix& matrix);
bool QueryRecentMatchupMatrix(const FilterCondition* items, uint32_t count, int limit, MatchupMatrix& matrix);
bool ScanMatchupMatrix(const FilterCondition* items, uint32_t count, MatchupMatrix& matrix);
bool ScanRecentMatchupMatrix(const FilterCondition* items, uint32_t count, int limit, MatchupMatrix& matrix);

// The older forms the windows still use: each publishes what it computed
// for MatchupCount, and only when it succeeded as a whole, so a failed
// query leaves what the windows read untouched.
// Both answer from the sums kept with the connection where they can, and
// give exactly what the statements over the table below give.
bool QueryMatchups(const FilterCondition* items, uint32_t count);
// Counts only the 'limit' newest rows of each own character that pass the filter.
bool QueryRecentMatchups(const FilterCondition* items, uint32_t count, int limit);
// The statements over the table itself: what every answer is measured
// against, and what answers where the kept sums cannot.
bool ScanMatchups(const FilterCondition* items, uint32_t count);
bool ScanRecentMatchups(const FilterCondition* items, uint32_t count, int limit);
// which: 0 wins, 1 losses, of the published matrix.
int32_t MatchupCount(int own, int opponent, int which);

inline bool QueryMatchups(const RecordFilter& filter) { return QueryMatchups(filter.data, filter.count); }
inline bool QueryRecentMatchups(const RecordFilter& filter, int limit) {
    return QueryRecentMatchups(filter.data, filter.count, limit);
}

// Receives each row as it arrives; the record is valid only during the call.
typedef void (*RecordRowFunction)(const MatchRecord& record, void* context);

// One row per opponent name: p2name, p1win = wins, p2win = losses, as summed
// (a total below zero is passed on). No order.
bool QueryOpponentProfiles(RecordRowFunction rowFunction, void* context);
// The rows that pass the filter, newest first; a limit below 1 means all.
bool QueryHistory(const FilterCondition* items, uint32_t count, int limit, RecordRowFunction rowFunction,
                  void* context);
