#include "ui/qib/opponent_profile_dlg.h"

#include "base/match_record.h"
#include "base/program_instance.h"
#include "base/win_rate.h"
#include "res/resource.h"
#include "store/opponent_sums.h"
#include "ui/common/dialog_reply.h"
#include "ui/common/system_menu.h"
#include "ui/qib/rate_list.h"

namespace {

const SystemMenuItem kMenuItems[] = {
    {"最新の情報に更新", IDM_PROFILES_REFRESH, 0},
    {nullptr, 0, 0},
};

const ListColumn kColumns[] = {
    {LVCFMT_LEFT, 100, "相手"}, {LVCFMT_RIGHT, 55, "対戦数"}, {LVCFMT_RIGHT, 55, "勝"},
    {LVCFMT_RIGHT, 55, "負"},   {LVCFMT_RIGHT, 55, "勝率"},
};

// Every row goes to the top, so the names the query delivers in ascending
// order show in descending order. The sums are shown as delivered: a name
// made mostly of negative corrections may show negative counts.
void AddProfileRow(const MatchRecord& row, void* context) {
    HWND list = static_cast<HWND>(context);
    LVITEMA item;
    ZeroFill(&item, sizeof item);
    item.mask = LVIF_TEXT;
    item.iItem = 0;
    item.pszText = const_cast<char*>(row.p2name);
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    char text[1000];
    SetCellText(list, 0, 1, FormatText(text, "%d", row.p1win + row.p2win));
    SetCellText(list, 0, 2, FormatText(text, "%d", row.p1win));
    SetCellText(list, 0, 3, FormatText(text, "%d", row.p2win));
    SetCellText(list, 0, 4, FormatText(text, "%d", ListWinRate(row.p1win, row.p2win)));
}

// A failed query leaves what was delivered before it; nothing is shown.
void Fill(HWND list) { QueryKeptOpponentProfiles(AddProfileRow, list); }

INT_PTR OnInitDialog(HWND dialog) {
    SetWindowTextA(dialog, "相手プロファイル");
    InsertSystemMenuItems(GetSystemMenu(dialog, FALSE), kMenuItems, sizeof kMenuItems / sizeof kMenuItems[0]);
    HWND list = GetDlgItem(dialog, IDC_QIB_LIST);
    SetUpList(list, kColumns, sizeof kColumns / sizeof kColumns[0]);
    Fill(list);
    return TRUE;
}

void OnSysCommand(HWND dialog, WPARAM command) {
    switch (command) {
    case SC_CLOSE:
        DestroyWindow(dialog);
        break;
    case IDM_PROFILES_REFRESH: {
        HWND list = GetDlgItem(dialog, IDC_QIB_LIST);
        SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
        Fill(list);
        break;
    }
    default:
        break;
    }
}

}  // namespace

INT_PTR CALLBACK OpponentProfileDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog);
    case WM_NOTIFY:
        return DialogReply(dialog, ListDrawResult(reinterpret_cast<NMHDR*>(lParam)));
    case WM_SYSCOMMAND:
        OnSysCommand(dialog, wParam);
        return FALSE;
    case WM_COMMAND:
        // Esc closes the table as its close box does.
        if (LOWORD(wParam) == IDCANCEL) DestroyWindow(dialog);
        return DialogReply(dialog, 0);
    default:
        return FALSE;
    }
}

HWND OpenOpponentProfileTable(HWND owner) {
    HWND table = CreateDialogParamA(ProgramInstance(), MAKEINTRESOURCEA(IDD_QIB_LIST), owner, OpponentProfileDlg, 0);
    if (table) ShowWindow(table, SW_SHOW);
    return table;
}
