// Every read of trackrecord: the matchup matrix over a filter or over each
// own character's most recent matches, the totals per opponent name, and the
// rows themselves. Every count counts as store/row_count.h says: rows with
// values no match has are in no count (the history still lists them).
#pragma once

#include "base/match_record.h"
#include "store/record_filter.h"
#include "store/store.h"

struct MatchupCell {
    int32_t wins;
    int32_t losses;
};

// Indexed [own CharacterId][opponent CharacterId]; counts are never below 0.
struct MatchupMatrix {
    MatchupCell cells[kCharacterCount][kCharacterCount];
};

// The matrix the filter gives (cleared first); false on any failure, and
// the matrix then means nothing, so a caller keeps what it showed before.
// Nothing is kept here: each window holds the matrix it shows. Both answer
// from the sums kept with the connection where they can, and give exactly
// what the statements over the table (the Scan forms) give.
bool QueryMatchupMatrix(const FilterCondition* items, uint32_t count, MatchupMatrix& matrix,
                        Store& store);
// Counts only the 'limit' newest rows of each own character that pass the filter.
bool QueryRecentMatchupMatrix(const FilterCondition* items, uint32_t count, int limit, MatchupMatrix& matrix,
                              Store& store);
// The statements over the table itself: what every answer is measured
// against, and what answers where the kept sums cannot.
bool ScanMatchupMatrix(const FilterCondition* items, uint32_t count, MatchupMatrix& matrix,
                       Store& store);
bool ScanRecentMatchupMatrix(const FilterCondition* items, uint32_t count, int limit, MatchupMatrix& matrix,
                             Store& store);

inline bool QueryMatchupMatrix(const RecordFilter& filter, MatchupMatrix& matrix, Store& store) {
    return QueryMatchupMatrix(filter.data, filter.count, matrix, store);
}

// Receives each row as it arrives; the record is valid only during the call.
typedef void (*RecordRowFunction)(const MatchRecord& record, void* context);

// One row per opponent name: p2name, p1win = wins, p2win = losses, as summed
// (a total below zero is passed on). No order.
bool QueryOpponentProfiles(RecordRowFunction rowFunction, void* context, Store& store);
// The rows that pass the filter, newest first; a limit below 1 means all.
bool QueryHistory(const FilterCondition* items, uint32_t count, int limit, RecordRowFunction rowFunction,
                  void* context, Store& store);
