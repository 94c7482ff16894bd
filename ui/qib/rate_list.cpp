#include "ui/qib/rate_list.h"

#include "app/base/base.h"
#include "app/base/match_record.h"
#include "store/record_journal.h"
#include "res/resource.h"

const ListColumn kRateColumns[kRateColumnCount] = {
    {LVCFMT_LEFT, 80, "名前"},  {LVCFMT_RIGHT, 55, "対戦数"}, {LVCFMT_RIGHT, 55, "勝"},
    {LVCFMT_RIGHT, 55, "負"},   {LVCFMT_RIGHT, 55, "勝率"},   {LVCFMT_RIGHT, 55, "過去30"},
};

void InsertMenuItems(HMENU menu, const MenuItem* items, int count) {
    for (int i = 0; i < count; ++i) {
        if (items[i].text) {
            InsertMenuA(menu, i, MF_BYPOSITION | MF_STRING | items[i].flags, items[i].id, items[i].text);
        } else {
            InsertMenuA(menu, i, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        }
    }
}

void EnableUndoItems(HMENU menu, UINT undoCommand, UINT redoCommand) {
    EnableMenuItem(menu, undoCommand, MF_BYCOMMAND | (CanUndo() ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(menu, redoCommand, MF_BYCOMMAND | (CanRedo() ? MF_ENABLED : MF_GRAYED));
}

void SetUpList(HWND list, const ListColumn* columns, int count) {
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    for (int i = 0; i < count; ++i) {
        LVCOLUMNA column;
        ZeroFill(&column, sizeof column);
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        column.fmt = columns[i].format;
        column.cx = columns[i].width;
        column.pszText = const_cast<char*>(columns[i].title);
        SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
    }
}

void AppendListRow(HWND list, const char* text) {
    LVITEMA item;
    ZeroFill(&item, sizeof item);
    item.iItem = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    if (text) {
        item.mask = LVIF_TEXT;
        item.pszText = const_cast<char*>(text);
    }
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

void AppendCharacterRows(HWND list) {
    for (int c = 0; c < kCharacterCount; ++c) AppendListRow(list, kCharacterNames[c].shortName);
}

void SetCellText(HWND list, int row, int column, const char* text) {
    LVITEMA item;
    ZeroFill(&item, sizeof item);
    item.iSubItem = column;
    item.pszText = const_cast<char*>(text);
    SendMessageA(list, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
}

int WinRate(int wins, int losses) {
    int total = wins + losses;
    return MulDiv(wins, 100, total == 0 ? 1 : total);
}

void WriteCountCells(HWND list, int row, int wins, int losses) {
    char text[1000];
    SetCellText(list, row, 1, FormatText(text, "%d", wins + losses));
    SetCellText(list, row, 2, FormatText(text, "%d", wins));
    SetCellText(list, row, 3, FormatText(text, "%d", losses));
    SetCellText(list, row, 4, FormatText(text, "%d%%", WinRate(wins, losses)));
}

void WriteRecentRateCell(HWND list, int row, int wins, int losses) {
    char text[1000];
    SetCellText(list, row, 5, FormatText(text, "(%d%%)", WinRate(wins, losses)));
}

LRESULT ShadeListRows(NMLVCUSTOMDRAW* draw) {
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
        draw->clrTextBk =
            (draw->nmcd.dwItemSpec % 2 == 0) ? RGB(208, 220, 208) : RGB(255, 255, 255);
        return CDRF_NOTIFYSUBITEMDRAW;
    default:
        return CDRF_DODEFAULT;
    }
}

LRESULT ListDrawResult(NMHDR* header) {
    if (header->idFrom != IDC_QIB_LIST || header->code != NM_CUSTOMDRAW) return 0;
    return ShadeListRows(reinterpret_cast<NMLVCUSTOMDRAW*>(header));
}

INT_PTR ReplyToSender(HWND dialog, LRESULT result) {
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, result);
    return TRUE;
}
