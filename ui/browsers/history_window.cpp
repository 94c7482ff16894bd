#include "ui/browsers/history_window.h"

#include <commctrl.h>

#include "app/base/match_record.h"
#include "app/base/program_instance.h"
#include "res/resource.h"
#include "store/local_time.h"
#include "store/queries.h"
#include "store/record_filter.h"
#include "ui/browsers/browsers.h"
#include "ui/browsers/history_filter_dialog.h"
#include "ui/common/dialog_reply.h"
#include "ui/common/list_view.h"

namespace {

const ListColumn kColumns[] = {
    {LVCFMT_LEFT, 130, "タイムスタンプ"},
    {LVCFMT_LEFT, 100, "1Pプロフ"},
    {LVCFMT_LEFT, 60, "1Pキャラ"},
    {LVCFMT_RIGHT, 40, "1P勝"},
    {LVCFMT_LEFT, 100, "2Pプロフ"},
    {LVCFMT_LEFT, 60, "2Pキャラ"},
    {LVCFMT_RIGHT, 40, "2P勝"},
};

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
    SYSTEMTIME time = LocalTimeOfTicks(timestamp);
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
    SetCellText(list, 0, 1, record.p1name);
    FormatCharacter(record.p1id, text);
    SetCellText(list, 0, 2, text);
    SetCellText(list, 0, 3, FormatText(text, "%d", record.p1win));
    SetCellText(list, 0, 4, record.p2name);
    FormatCharacter(record.p2id, text);
    SetCellText(list, 0, 5, text);
    SetCellText(list, 0, 6, FormatText(text, "%d", record.p2win));
}

INT_PTR OnInitDialog(HWND dialog, HWND statisticsWindow) {
    HistoryFilterAnswer answer;
    if (!AskHistoryFilter(statisticsWindow, &answer)) {
        // Never shown and never used again: let it go once creation is over.
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    }
    HWND list = GetDlgItem(dialog, IDC_HISTORY_LIST);
    SetUpList(list, kColumns, sizeof kColumns / sizeof kColumns[0]);
    LocalArray<FilterCondition> filter;
    BuildHistoryFilter(answer, filter);
    int limit = answer.maxCountUsed ? answer.maxCount : 0;
    // A failed query leaves what arrived before it; there is nothing to add.
    QueryHistory(filter.data, filter.count, limit, AddHistoryRow, list);
    ShowWindow(dialog, SW_SHOW);
    return TRUE;
}

// A row's parameter is 1 for a match the own side won.
bool WonRow(const NMCUSTOMDRAW& row) { return row.lItemlParam != 0; }

INT_PTR OnNotify(HWND dialog, NMHDR* header) {
    if (header->idFrom == IDC_HISTORY_LIST && header->code == NM_CUSTOMDRAW) {
        return DialogReply(dialog, ShadeRows(reinterpret_cast<NMLVCUSTOMDRAW*>(header), WonRow));
    }
    return DialogReply(dialog, 0);
}

INT_PTR OnCommand(HWND dialog, int id) {
    if (id == IDOK || id == IDCANCEL) DestroyWindow(dialog);
    return DialogReply(dialog, 0);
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
