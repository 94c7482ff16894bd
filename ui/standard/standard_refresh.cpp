// Refresh of the standard window: one matrix query for the period, then the
// 15 rows, the total row and the captions of the current direction and tab,
// written as one batch: only changed texts, painted once at the end.
#include <shlwapi.h>

#include "base/match_record.h"
#include "base/win_rate.h"
#include "res/resource.h"
#include "store/matchup_sums.h"
#include "store/period.h"
#include "store/queries.h"
#include "store/record_filter.h"
#include "store/trackrecord_db.h"
#include "ui/common/changed_text.h"
#include "ui/common/counting_mark.h"
#include "ui/common/window_title.h"
#include "ui/standard/row_labels.h"
#include "ui/standard/standard_window.h"

namespace {

bool QueryPeriod(Store& store, Period period, const RecordFilter& customFilter, MatchupMatrix& matrix) {
    BeginTransaction(store);
    bool ok;
    int recent = RecentMatchCount(period);
    if (recent > 0) {
        ok = QueryRecentMatchupMatrix(nullptr, 0, recent, matrix, store);
    } else {
        LocalArray<FilterCondition> filter;
        AddPeriodConditions(period, customFilter, filter);
        ok = QueryMatchupMatrix(filter, matrix, store);
    }
    EndTransaction(!ok, store);
    return ok;
}

// Row of character c: with a character tab the one matchup, with 全体 the sum
// over the other side.
WinLoss CountRow(const MatchupMatrix& matrix, int c, int tabValue, bool ownDirection) {
    if (tabValue < 1) return ownDirection ? OwnCharacterTotal(matrix, c) : OpponentTotal(matrix, c);
    int own = ownDirection ? tabValue - 1 : c;
    int opponent = ownDirection ? c : tabValue - 1;
    const MatchupCell& cell = matrix.cells[own][opponent];
    return WinLoss{cell.wins, cell.losses};
}

void SetCount(TextBatch& cells, HWND cell, int count) {
    char text[16];
    wnsprintfA(text, sizeof text, "%u", count);
    cells.SetWindow(cell, text);
}

void ShowRow(TextBatch& cells, const StandardControls& controls, int row, const WinLoss& counts) {
    SetCount(cells, controls.won[row], counts.wins);
    SetCount(cells, controls.lost[row], counts.losses);
    char rate[16];
    FormatGridRate(rate, counts.wins, counts.losses);
    cells.SetWindow(controls.rates[row], rate);
}

// The cells are shown read-only; setting the style only when it is missing
// keeps a refresh from touching cells that did not change.
void MakeReadOnly(HWND cell) {
    if (cell && !(GetWindowLongA(cell, GWL_STYLE) & ES_READONLY)) SendMessageA(cell, EM_SETREADONLY, TRUE, 0);
}

}  // namespace

bool RefreshStandardWindow(HWND dialog, StandardWindowState& state) {
    bool marked = ShowCountingMarkIfBuilding(dialog, *state.store);
    // A failed query leaves the kept matrix, and so the cells, as they were.
    MatchupMatrix matrix;
    if (!QueryPeriod(*state.store, state.period, state.customFilter, matrix)) {
        if (KeepCountsWhileBuilding(dialog, *state.store)) return true;
        if (marked) ShowProgramTitle(dialog, *state.store);
        return false;
    }
    state.matrix = matrix;
    ShowProgramTitle(dialog, *state.store);
    int tabValue = state.tabValue;
    bool ownDirection = state.ownDirection;
    const StandardControls& controls = state.controls;
    TextBatch cells(dialog);
    WinLoss total = {0, 0};
    for (int slot = 0; slot < kCharacterCount; ++slot) {
        WinLoss counts = CountRow(state.matrix, kSlotToCharacter[slot], tabValue, ownDirection);
        ShowRow(cells, controls, slot, counts);
        MakeReadOnly(controls.won[slot]);
        MakeReadOnly(controls.lost[slot]);
        total.wins += counts.wins;
        total.losses += counts.losses;
    }
    ShowRow(cells, controls, kCharacterCount, total);
    // Own-character rows ("with ...") exactly when the tab and the rows are on different sides.
    bool withSet = ownDirection == (tabValue == 0);
    for (int row = 0; row < kRowLabelCount; ++row) {
        const char* label = RowLabel(withSet, row);
        cells.SetWindow(controls.captions[row], label);
        FitRowCaption(state.fonts, controls.captions[row], label);
    }
    return true;
}
