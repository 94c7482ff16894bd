/*
 * Turns win and loss counts into rates, rounding with MulDiv.
 */
#include "base/win_rate.h"

#include <windows.h>

void FormatGridRate(char* out, int wins, int losses) {
    if (wins + losses == 0) {
        lstrcpyA(out, "--.--%");
        return;
    }
    // 2 wins and 1 loss give 6667, printed as 66.67%.
    int v = MulDiv(wins, 10000, wins + losses);
    wsprintfA(out, "%d.%02d%%", v / 100, v % 100);
}

int ListWinRate(int wins, int losses) {
    int total = wins + losses;
    return MulDiv(wins, 100, total == 0 ? 1 : total);
}
