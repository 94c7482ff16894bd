/*
 * Builds, fills and sorts the rate lists, whose cells are both the display and the data for
 * sorting. The writers address a row by its number, looked up as its current position on each
 * call, so values still reach the right row after a sort. SortRateList reads the shown texts back
 * through ReadCellBytes and lets CompareRateRows order them. Writing cells does not sort the rows
 * again.
 */
#include "ui/qib/rate_list.h"

#include "base/base.h"
#include "base/match_record.h"
#include "base/sjis_text.h"
#include "base/texts.h"
#include "base/win_rate.h"
#include "res/resource.h"
#include "ui/common/changed_text.h"
#include "ui/common/shown_text.h"

#include <stdlib.h>

// The order is fixed by column numbers used elsewhere: the writers fill 1 to 5, and
// CompareRateRows treats 0 as names, 1 to 3 as counts and 4 and up as rates.
const ListColumn kRateColumns[kRateColumnCount] = {
    {LVCFMT_LEFT, 80, kTextRateColumnName},   {LVCFMT_RIGHT, 55, kTextRateColumnMatches},
    {LVCFMT_RIGHT, 55, kTextRateColumnWins},  {LVCFMT_RIGHT, 55, kTextRateColumnLosses},
    {LVCFMT_RIGHT, 55, kTextRateColumnRate},  {LVCFMT_RIGHT, 55, kTextRateColumnRecent},
};

// Must run on an empty list, before other rows are appended, so that each row's number is its
// character id.
void AppendCharacterRows(HWND list) {
    for (int c = 0; c < kCharacterCount; ++c) AppendListRow(list, CharacterShortName(c));
}

// A number with no row is skipped. With 2 wins and 1 loss the cells read 3, 2, 1 and "67%".
void WriteCountCells(HWND list, int number, int wins, int losses) {
    int row = ListRowOfNumber(list, number);
    if (row < 0) return;
    char text[1000];
    SetCellTextIfChanged(list, row, 1, FormatText(text, "%d", wins + losses));
    SetCellTextIfChanged(list, row, 2, FormatText(text, "%d", wins));
    SetCellTextIfChanged(list, row, 3, FormatText(text, "%d", losses));
    SetCellTextIfChanged(list, row, 4, FormatText(text, "%d%%", ListWinRate(wins, losses)));
}

void WriteRecentRateCell(HWND list, int number, int wins, int losses) {
    int row = ListRowOfNumber(list, number);
    if (row < 0) return;
    char text[1000];
    SetCellTextIfChanged(list, row, 5, FormatText(text, "(%d%%)", ListWinRate(wins, losses)));
}

void ShowRefreshFailure(HWND window) { ShowMessage(window, kTextQibRefreshFailed, MB_ICONERROR | MB_OK); }

// size must be at least 1, since the terminator is written first and size - 1 would wrap at 0.
bool ReadCellBytes(HWND list, int row, int column, char* text, uint32_t size) {
    text[0] = '\0';
    wchar_t wide[256] = L"";
    LVITEMW item;
    ZeroFill(&item, sizeof item);
    item.iSubItem = column;
    item.pszText = wide;
    item.cchTextMax = sizeof wide / sizeof wide[0];
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    LocalString bytes;
    if (!SjisFromUtf16(wide, -1, &bytes)) return false;
    const char* whole = bytes.data ? bytes.data : "";
    uint32_t length = FittingLength(whole, size - 1);
    memcpy(text, whole, length);
    text[length] = '\0';
    return true;
}

namespace {

// Rows numbered from fixedFrom on (the Q-IB window's total and recent rows)
// stay below the others in their own order; the rest compare by the
// column's texts as their kind says, equal ones by their number. The texts
// are read before the sort, by the rows' numbers, which LVM_SORTITEMS hands
// to the comparison.
const int kMostRows = 64;

// Zero-filled before use, so a number without a row has an empty text.
struct RateSort {
    ListSort sort;
    int fixedFrom;
    char texts[kMostRows][64];
};

// Without a digit the result is -1, which sorts below a rate of 0%.
int RateOf(const char* text) {
    // "56%" and "(56%)": the digits are the rate.
    int value = 0;
    bool any = false;
    for (const char* c = text; *c; ++c) {
        if (*c >= '0' && *c <= '9') {
            value = value * 10 + (*c - '0');
            any = true;
        }
    }
    return any ? value : -1;
}

int CALLBACK CompareRateRows(LPARAM a, LPARAM b, LPARAM context) {
    const RateSort& s = *reinterpret_cast<const RateSort*>(context);
    int x = static_cast<int>(a), y = static_cast<int>(b);
    if (x < 0 || y < 0 || x >= kMostRows || y >= kMostRows) return CompareNumbers(x, y);
    bool xFixed = x >= s.fixedFrom, yFixed = y >= s.fixedFrom;
    // Decided before the direction is applied, so these rows stay at the bottom in descending
    // order too.
    if (xFixed || yFixed) return xFixed && yFixed ? CompareNumbers(x, y) : xFixed ? 1 : -1;
    const char* first = s.texts[x];
    const char* second = s.texts[y];
    // atoi would stop at the parenthesis of "(56%)" and give 0, hence RateOf for both rate
    // columns.
    int order = s.sort.column == 0   ? CompareNames(first, second)
                : s.sort.column >= 4 ? CompareNumbers(RateOf(first), RateOf(second))
                                     : CompareNumbers(atoi(first), atoi(second));
    // Only the texts' order is reversed; ties keep ascending numbers either way.
    if (s.sort.descending) order = -order;
    return order != 0 ? order : CompareNumbers(x, y);
}

}  // namespace

void SortRateList(HWND list, ListSort sort, int fixedFrom) {
    // If this fails, the rows and the sort arrow stay as they were.
    RateSort* context = static_cast<RateSort*>(HeapNew(sizeof(RateSort)));
    if (!context) return;
    ZeroFill(context, sizeof *context);
    context->sort = sort;
    context->fixedFrom = fixedFrom;
    int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) {
        int number = ListRowNumber(list, row);
        if (number < 0 || number >= kMostRows) continue;
        ReadCellBytes(list, row, sort.column, context->texts[number], sizeof context->texts[number]);
    }
    // The message returns only when sorting is done, so the context can be freed right after it.
    SendMessageW(list, LVM_SORTITEMS, reinterpret_cast<WPARAM>(context), reinterpret_cast<LPARAM>(CompareRateRows));
    HeapDelete(context);
    ShowListSortArrow(list, sort);
}

LRESULT ListDrawResult(NMHDR* header) {
    if (header->idFrom != IDC_QIB_LIST || header->code != NM_CUSTOMDRAW) return 0;
    return ShadeListRows(reinterpret_cast<NMLVCUSTOMDRAW*>(header));
}
