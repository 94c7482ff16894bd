// Refresh of the standard window: one matrix query for the period, then the
// 15 rows, the total row and the captions of the current direction and tab.
#include <shlwapi.h>

#include "app/base/match_record.h"
#include "app/base/win_rate.h"
#include "res/resource.h"
#include "store/period.h"
#include "store/queries.h"
#include "store/record_filter.h"
#include "store/trackrecord_db.h"
#include "ui/common/window_title.h"
#include "ui/standard/row_labels.h"
#include "ui/standard/standard_window.h"

namespace {

bool QueryPeriod(Period period) {
    BeginTransaction();
    bool ok;
    int recent = RecentMatchCount(period);
    if (recent > 0) {
        ok = QueryRecentMatchups(nullptr, 0, recent);
    } else {
        LocalArray<FilterCondition> filter;
        AddPeriodConditions(period, StandardWindow.customFilter, filter);
        ok = QueryMatchups(filter);
    }
    EndTransaction(!ok);
    return ok;
}

struct RowCounts {
    int won;
    int lost;
};

// Row of character c: with a character tab the one matchup, with 全体 the sum
// over the other side.
RowCounts CountRow(int c, int tabValue, bool ownDirection) {
    RowCounts counts = {0, 0};
    if (tabValue >= 1) {
        int own = ownDirection ? tabValue - 1 : c;
        int opponent = ownDirection ? c : tabValue - 1;
        counts.won = MatchupCount(own, opponent, 0);
        counts.lost = MatchupCount(own, opponent, 1);
        return counts;
    }
    for (int other = 0; other < kCharacterCount; ++other) {
        int own = ownDirection ? c : other;
        int opponent = ownDirection ? other : c;
        counts.won += MatchupCount(own, opponent, 0);
        counts.lost += MatchupCount(own, opponent, 1);
    }
    return counts;
}

void SetCount(HWND dialog, int id, int count) {
    char text[16];
    wnsprintfA(text, sizeof text, "%u", count);
    SetDlgItemTextA(dialog, id, text);
}

void ShowRow(HWND dialog, int row, int wonId, int lostId, const RowCounts& counts) {
    SetCount(dialog, wonId, counts.won);
    SetCount(dialog, lostId, counts.lost);
    char rate[16];
    FormatGridRate(rate, counts.won, counts.lost);
    SetDlgItemTextA(dialog, IDC_FIRST_RATE + row, rate);
}

}  // namespace

bool RefreshStandardWindow(HWND dialog, int tabValue) {
    if (!QueryPeriod(StandardWindow.period)) return false;
    ShowProgramTitle(dialog);
    bool ownDirection = StandardWindow.ownDirection;
    RowCounts total = {0, 0};
    for (int slot = 0; slot < kCharacterCount; ++slot) {
        RowCounts counts = CountRow(kSlotToCharacter[slot], tabValue, ownDirection);
        int wonId = IDC_FIRST_CELL + 2 * slot;
        ShowRow(dialog, slot, wonId, wonId + 1, counts);
        SendDlgItemMessageA(dialog, wonId, EM_SETREADONLY, TRUE, 0);
        SendDlgItemMessageA(dialog, wonId + 1, EM_SETREADONLY, TRUE, 0);
        total.won += counts.won;
        total.lost += counts.lost;
    }
    ShowRow(dialog, kCharacterCount, IDC_TOTAL_WON, IDC_TOTAL_LOST, total);
    // Own-character rows ("with ...") exactly when the tab and the rows are on different sides.
    const OwnedString* labels = ownDirection == (tabValue == 0) ? WithLabels : VsLabels;
    for (int row = 0; row < kRowLabelCount; ++row) {
        SetDlgItemTextA(dialog, IDC_FIRST_CAPTION + row, labels[row].data);
    }
    return true;
}
