/*
 * Each sum is read afresh from the matrix's cells, first index own character, second opponent, so
 * a result goes stale once the cells change.
 */
#include "store/matchup_sums.h"

#include "base/match_record.h"
#include "store/queries.h"

// The caller keeps own within 0 to kCharacterCount - 1, as it indexes the cells unchecked.
WinLoss OwnCharacterTotal(const MatchupMatrix& matrix, int own) {
    WinLoss total = {0, 0};
    for (int opponent = 0; opponent < kCharacterCount; ++opponent) {
        total.wins += matrix.cells[own][opponent].wins;
        total.losses += matrix.cells[own][opponent].losses;
    }
    return total;
}

WinLoss OpponentTotal(const MatchupMatrix& matrix, int opponent) {
    WinLoss total = {0, 0};
    for (int own = 0; own < kCharacterCount; ++own) {
        total.wins += matrix.cells[own][opponent].wins;
        total.losses += matrix.cells[own][opponent].losses;
    }
    return total;
}

WinLoss MatrixTotal(const MatchupMatrix& matrix) {
    WinLoss total = {0, 0};
    for (int own = 0; own < kCharacterCount; ++own) {
        // A cell lies in exactly one row, so adding the rows counts it once; adding column totals
        // too would double it.
        WinLoss row = OwnCharacterTotal(matrix, own);
        total.wins += row.wins;
        total.losses += row.losses;
    }
    return total;
}
