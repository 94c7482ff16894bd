#include "ui/browsers/history_window.h"

#include <commctrl.h>

#include "app/base/program_instance.h"
#include "app/base/match_record.h"
#include "res/resource.h"
#include "store/queries.h"
#include "store/record_filter.h"
#include "ui/browsers/browsers.h"
#include "ui/browsers/history_filter_dialog.h"

namespace {

const COLORREF kWonRowColour = RGB(208, 220, 208);
const COLORREF kOtherRowColour = RGB(255, 255, 255);

struct Column {
    int format;
    int width;
    const char* title;
};

const Column kColumns[] = {
    {LVCFMT_LEFT, 130, "タイムスタンプ"},
    {LVCFMT_LEFT, 100, "1Pプロフ"},
    {LVCFMT_LEFT, 60, "1Pキャラ"},
    {LVCFMT_RIGHT, 40, "1P勝"},
    {LVCFMT_LEFT, 100, "2Pプロフ"},
    {LVCFMT_LEFT, 60, "2Pキャラ"},
    {LVCFMT_RIGHT, 40, "2P勝"},
};

void InsertColumns(HWND list) {
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    int index = 0;
    for (const Column& column : kColumns) {
        LVCOLUMNA item = {};
        item.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        item.fmt = column.format;
        item.cx = column.width;
        item.pszText = const_cast<char*>(column.title);
        item.cchTextMax = 256;
        SendMessageA(list, LVM_INSERTCOLUMNA, index++, reinterpret_cast<LPARAM>(&item));
    }
}

// The order of the conditions is fixed: names, characters, then days.
void BuildHistoryFilter(const HistoryFilterAnswer& answer, RecordFilter& filter) {
    if (answer.ownNameUsed) AddCondition(filter, NameCondition(P1Name, answer.ownName));
    if (answer.opponentNameUsed) AddCondition(filter, NameCondition(P2Name, answer.opponentName));
    if (answer.ownCharacterUsed) AddCondition(filter, IdCondition(P1Id, answer.ownCharacter));
    if (answer.opponentCharacterUsed) AddCondition(filter, IdCondition(P2Id, answer.opponentCharacter));
    if (answer.firstDayUsed) AddCondition(filter, TicksCondition(TimeFrom, answer.firstDay));
    if (answer.lastDayUsed) AddCondition(filter, TicksCondition(TimeTo, answer.lastDay));
}

void FormatTimestamp(int64_t timestamp, char* text) {
    FILETIME ticks;
    ticks.dwLowDateTime = static_cast<DWORD>(timestamp);
    ticks.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(timestamp) >> 32);
    SYSTEMTIME time = {};
    FileTimeToSystemTime(&ticks, &time);
    FormatText(text, "%d/%02d/%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
               time.wSecond);
}

// A file edited by other tools can hold ids the name table does not have;
// such a row shows its number instead.
void FormatCharacter(int32_t id, char* text) {
    if (id >= 0 && id < kCharacterCount) {
        lstrcpynA(text, kCharacterNames[id].shortName, 1000);
    } else {
        FormatText(text, "%d", id);
    }
}

void SetCell(HWND list, int column, const char* text) {
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = const_cast<char*>(text);
    SendMessageA(list, LVM_SETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&item));
}

// Rows arrive newest first; putting each on top lists them oldest first.
void AddHistoryRow(const MatchRecord& record, void* context) {
    HWND list = static_cast<HWND>(context);
    char text[1000];
    FormatTimestamp(record.timestamp, text);
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = 0;
    item.pszText = text;
    item.lParam = record.p1win > record.p2win ? 1 : 0;
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    SetCell(list, 1, record.p1name);
    FormatCharacter(record.p1id, text);
    SetCell(list, 2, text);
    SetCell(list, 3, FormatText(text, "%d", record.p1win));
    SetCell(list, 4, record.p2name);
    FormatCharacter(record.p2id, text);
    SetCell(list, 5, text);
    SetCell(list, 6, FormatText(text, "%d", record.p2win));
}

INT_PTR OnInitDialog(HWND dialog, HWND statisticsWindow) {
    if (DialogBoxParamA(ProgramInstance(), MAKEINTRESOURCEA(IDD_HISTORY_FILTER), statisticsWindow, HistoryFilterDialog, 0) !=
        IDOK) {
        // Never shown and never used again: let it go once creation is over.
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    }
    HWND list = GetDlgItem(dialog, IDC_HISTORY_LIST);
    InsertColumns(list);
    LocalArray<FilterCondition> filter;
    BuildHistoryFilter(HistoryFilterInput, filter);
    int limit = HistoryFilterInput.maxCountUsed ? HistoryFilterInput.maxCount : 0;
    // A failed query leaves what arrived before it; there is nothing to add.
    QueryHistory(filter.data, filter.count, limit, AddHistoryRow, list);
    ShowWindow(dialog, SW_SHOW);
    return TRUE;
}

LRESULT OnCustomDraw(NMLVCUSTOMDRAW* draw) {
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
        draw->clrTextBk = draw->nmcd.lItemlParam ? kWonRowColour : kOtherRowColour;
        return CDRF_NOTIFYSUBITEMDRAW;
    default:
        return CDRF_DODEFAULT;
    }
}

INT_PTR OnNotify(HWND dialog, NMHDR* header) {
    if (header->idFrom == IDC_HISTORY_LIST && header->code == NM_CUSTOMDRAW) {
        return DialogResult(dialog, OnCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(header)));
    }
    return DialogResult(dialog, 0);
}

INT_PTR OnCommand(HWND dialog, int id) {
    if (id == IDOK || id == IDCANCEL) DestroyWindow(dialog);
    return DialogResult(dialog, 0);
}

}  // namespace

INT_PTR CALLBACK HistoryWindow(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog, reinterpret_cast<HWND>(lParam));
    case WM_NOTIFY:
        return OnNotify(dialog, reinterpret_cast<NMHDR*>(lParam));
    case WM_COMMAND:
        return OnCommand(dialog, LOWORD(wParam));
    default:
        return FALSE;
    }
}

bool OpenHistoryWindow(HWND statisticsWindow) {
    return CreateDialogParamA(ProgramInstance(), MAKEINTRESOURCEA(IDD_HISTORY), statisticsWindow, HistoryWindow,
                              reinterpret_cast<LPARAM>(statisticsWindow)) != nullptr;
}
