#include "ui/qib/rate_list.h"

#include "base/base.h"
#include "base/match_record.h"
#include "base/win_rate.h"
#include "res/resource.h"
#include "ui/common/changed_text.h"

const ListColumn kRateColumns[kRateColumnCount] = {
    {LVCFMT_LEFT, 80, "名前"},  {LVCFMT_RIGHT, 55, "対戦数"}, {LVCFMT_RIGHT, 55, "勝"},
    {LVCFMT_RIGHT, 55, "負"},   {LVCFMT_RIGHT, 55, "勝率"},   {LVCFMT_RIGHT, 55, "過去30"},
};

void AppendCharacterRows(HWND list) {
    for (int c = 0; c < kCharacterCount; ++c) AppendListRow(list, kCharacterNames[c].shortName);
}

void WriteCountCells(HWND list, int row, int wins, int losses) {
    char text[1000];
    SetCellTextIfChanged(list, row, 1, FormatText(text, "%d", wins + losses));
    SetCellTextIfChanged(list, row, 2, FormatText(text, "%d", wins));
    SetCellTextIfChanged(list, row, 3, FormatText(text, "%d", losses));
    SetCellTextIfChanged(list, row, 4, FormatText(text, "%d%%", ListWinRate(wins, losses)));
}

void WriteRecentRateCell(HWND list, int row, int wins, int losses) {
    char text[1000];
    SetCellTextIfChanged(list, row, 5, FormatText(text, "(%d%%)", ListWinRate(wins, losses)));
}

void ShowRefreshFailure(HWND window) {
    MessageBoxA(window, "戦績表示の更新に失敗しました", nullptr, MB_ICONERROR | MB_OK);
}

LRESULT ListDrawResult(NMHDR* header) {
    if (header->idFrom != IDC_QIB_LIST || header->code != NM_CUSTOMDRAW) return 0;
    return ShadeListRows(reinterpret_cast<NMLVCUSTOMDRAW*>(header));
}
