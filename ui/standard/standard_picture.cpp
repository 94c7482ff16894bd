// The standard and Q-SR window as a picture: one table row per slot as the
// window lays them out (its caption, wins, losses and rate) and the 小計
// row, with the database, the period, the tab and the direction above.
#include <windows.h>
#include <commctrl.h>

#include "base/base.h"
#include "base/match_record.h"
#include "res/resource.h"
#include "store/period.h"
#include "ui/common/list_view.h"
#include "ui/common/table_picture.h"
#include "ui/standard/standard_window.h"

namespace {

const ListColumn kColumns[] = {
    {LVCFMT_LEFT, 0, "相手"}, {LVCFMT_RIGHT, 0, "勝"}, {LVCFMT_RIGHT, 0, "敗"}, {LVCFMT_RIGHT, 0, "勝率"}};
const int kColumnCount = 4;
const int kRows = kCharacterCount + 1;  // the slots, then 小計

}  // namespace

void ShareStandardPicture(HWND dialog, bool save) {
    static char texts[kRows][kColumnCount][128];
    const char* cells[kRows * kColumnCount];
    for (int slot = 0; slot < kRows; ++slot) {
        int won = slot < kCharacterCount ? IDC_FIRST_CELL + 2 * slot : IDC_TOTAL_WON;
        int lost = slot < kCharacterCount ? IDC_FIRST_CELL + 2 * slot + 1 : IDC_TOTAL_LOST;
        const int ids[kColumnCount] = {IDC_FIRST_CAPTION + slot, won, lost, IDC_FIRST_RATE + slot};
        for (int c = 0; c < kColumnCount; ++c) {
            GetDlgItemTextA(dialog, ids[c], texts[slot][c], sizeof texts[slot][c]);
            cells[slot * kColumnCount + c] = texts[slot][c];
        }
    }
    char tab[64] = "";
    HWND tabs = GetDlgItem(dialog, IDC_TABS);
    TCITEMA item;
    ZeroFill(&item, sizeof item);
    item.mask = TCIF_TEXT;
    item.pszText = tab;
    item.cchTextMax = sizeof tab;
    SendMessageA(tabs, TCM_GETITEMA, SendMessageA(tabs, TCM_GETCURSEL, 0, 0), reinterpret_cast<LPARAM>(&item));
    char period[1000], caption[1000];
    FormatText(period, "%s　%s", PeriodLabel(StandardWindow.period), tab);
    TablePictureCaption(period, caption);
    ShareTablePicture(dialog,
                      TablePictureOfTexts(caption, StandardWindow.ownDirection ? "自分別戦績" : "相手別戦績", kColumns,
                                          kColumnCount, cells, kRows),
                      save);
}
