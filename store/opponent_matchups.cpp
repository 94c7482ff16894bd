#include "store/opponent_matchups.h"

namespace {

struct Sums {
    int64_t wins[kCharacterCount][kCharacterCount];
    int64_t losses[kCharacterCount][kCharacterCount];
    int32_t seen[kCharacterCount];  // rows taken per own character, for the last-N periods
    int perOwnLimit;
    int32_t rows;
    int32_t otherIds;
};

// Rows arrive newest first, so the first perOwnLimit of an own character are
// its newest. A row of an unknown opponent character is one of them, as the
// last-N matrix and the page's match list take it, though it counts in no cell.
void AddRow(const MatchRecord& row, void* context) {
    Sums& sums = *static_cast<Sums*>(context);
    bool ownKnown = row.p1id >= 0 && row.p1id < kCharacterCount;
    if (ownKnown && sums.perOwnLimit > 0 && sums.seen[row.p1id] >= sums.perOwnLimit) return;
    if (ownKnown) sums.seen[row.p1id] += 1;
    if (!ownKnown || row.p2id < 0 || row.p2id >= kCharacterCount) {
        sums.otherIds += 1;
        return;
    }
    sums.rows += 1;
    sums.wins[row.p1id][row.p2id] += row.p1win / 2;
    sums.losses[row.p1id][row.p2id] += row.p2win / 2;
}

int32_t AtLeastZero(int64_t value) { return value < 0 ? 0 : value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value); }

}  // namespace

bool QueryOpponentMatchups(const char* name, const FilterCondition* items, uint32_t count, int perOwnLimit,
                           OpponentMatchups& matchups) {
    LocalArray<FilterCondition> filter;
    AddCondition(filter, NameCondition(P2Name, name));
    for (uint32_t i = 0; i < count; ++i) AddCondition(filter, items[i]);
    Sums* sums = static_cast<Sums*>(DefaultAllocator.Allocate(sizeof(Sums)));
    ZeroFill(sums, sizeof(Sums));
    sums->perOwnLimit = perOwnLimit;
    bool ok = QueryHistory(filter.data, filter.count, 0, AddRow, sums);
    for (int own = 0; own < kCharacterCount; ++own) {
        for (int opponent = 0; opponent < kCharacterCount; ++opponent) {
            matchups.cells[own][opponent] = {AtLeastZero(sums->wins[own][opponent]),
                                             AtLeastZero(sums->losses[own][opponent])};
        }
    }
    matchups.rows = sums->rows;
    matchups.otherIds = sums->otherIds;
    DefaultAllocator.Free(sums);
    return ok;
}
