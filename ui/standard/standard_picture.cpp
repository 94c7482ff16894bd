// The standard and Q-SR window as a picture: one table row per slot as the
// window lays them out (its caption, wins, losses and rate) and the 小計
// row, with the database, the period, the tab and the direction above.
#include <windows.h>
#include <commctrl.h>

#include "base/base.h"
#include "base/match_record.h"
#include "base/sjis_text.h"
#include "base/texts.h"
#include "res/resource.h"
#include "store/period.h"
#include "ui/common/list_view.h"
#include "ui/common/period_menu.h"
#include "ui/common/shown_text.h"
#include "ui/common/table_picture.h"
#include "ui/standard/standard_window.h"

namespace {

const ListColumn kColumns[] = {{LVCFMT_LEFT, 0, kTextPictureOpponent},
                               {LVCFMT_RIGHT, 0, kTextPictureWon},
                               {LVCFMT_RIGHT, 0, kTextPictureLost},
                               {LVCFMT_RIGHT, 0, kTextPictureRate}};
const int kColumnCount = 4;
const int kRows = kCharacterCount + 1;  // the slots, then 小計

// What a control shows, as the Shift_JIS bytes it was given.
void ShownBytes(HWND control, char* text, uint32_t capacity) {
    LocalString shown;
    ReadShownText(control, &shown);
    uint32_t length = FittingLength(shown.data ? shown.data : "", capacity - 1);
    memcpy(text, shown.data ? shown.data : "", length);
    text[length] = '\0';
}

}  // namespace

void ShareStandardPicture(HWND dialog, const StandardWindowState& state, bool save) {
    static char texts[kRows][kColumnCount][128];
    const char* cells[kRows * kColumnCount];
    for (int slot = 0; slot < kRows; ++slot) {
        int won = slot < kCharacterCount ? IDC_FIRST_CELL + 2 * slot : IDC_TOTAL_WON;
        int lost = slot < kCharacterCount ? IDC_FIRST_CELL + 2 * slot + 1 : IDC_TOTAL_LOST;
        const int ids[kColumnCount] = {IDC_FIRST_CAPTION + slot, won, lost, IDC_FIRST_RATE + slot};
        for (int c = 0; c < kColumnCount; ++c) {
            ShownBytes(GetDlgItem(dialog, ids[c]), texts[slot][c], sizeof texts[slot][c]);
            cells[slot * kColumnCount + c] = texts[slot][c];
        }
    }
    wchar_t wideTab[64] = L"";
    HWND tabs = GetDlgItem(dialog, IDC_TABS);
    TCITEMW item;
    ZeroFill(&item, sizeof item);
    item.mask = TCIF_TEXT;
    item.pszText = wideTab;
    item.cchTextMax = sizeof wideTab / sizeof wideTab[0];
    SendMessageW(tabs, TCM_GETITEMW, SendMessageW(tabs, TCM_GETCURSEL, 0, 0), reinterpret_cast<LPARAM>(&item));
    LocalString tab;
    SjisFromUtf16(wideTab, -1, &tab);
    char period[1000], caption[1000];
    FormatText(period, Text(kTextPictureCaption), PeriodLabel(state.period), tab.data ? tab.data : "");
    TablePictureCaption(period, caption, *state.store);
    TextId direction = state.ownDirection ? kTextMenuOwnDirection : kTextMenuOpponentDirection;
    ShareTablePicture(dialog, TablePictureOfTexts(caption, Text(direction), kColumns, kColumnCount, cells, kRows),
                      save);
}
