// Row and column sums of a matchup matrix, or of the published one.
#pragma once

struct MatchupMatrix;

struct WinLoss {
    int wins;
    int losses;
};

// One own character against every opponent.
WinLoss OwnCharacterTotal(int own);
// Every own character against one opponent.
WinLoss OpponentTotal(int opponent);
// The whole matrix.
WinLoss MatrixTotal();

// The same of a matrix given by value.
WinLoss OwnCharacterTotal(const MatchupMatrix& matrix, int own);
WinLoss OpponentTotal(const MatchupMatrix& matrix, int opponent);
WinLoss MatrixTotal(const MatchupMatrix& matrix);
