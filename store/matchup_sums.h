// Row and column sums of the published matchup matrix.
#pragma once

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
