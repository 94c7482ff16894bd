// Row and column sums of a matchup matrix.
#pragma once

struct MatchupMatrix;

struct WinLoss {
    int wins;
    int losses;
};

// One own character against every opponent.
WinLoss OwnCharacterTotal(const MatchupMatrix& matrix, int own);
// Every own character against one opponent.
WinLoss OpponentTotal(const MatchupMatrix& matrix, int opponent);
// The whole matrix.
WinLoss MatrixTotal(const MatchupMatrix& matrix);
