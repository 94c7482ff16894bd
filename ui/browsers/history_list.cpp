#include "ui/browsers/history_list.h"
#include "base/texts.h"

#include "base/base.h"
#include "base/match_record.h"
#include "store/local_time.h"
#include "ui/common/list_sort.h"
#include "ui/common/list_view.h"
#include "ui/common/list_window.h"

namespace {

const char kListProperty[] = "lmbvHistList";

const int kCharacterColumns[] = {2, 5};
const ListColumn kColumns[] = {
    {LVCFMT_LEFT, 130, "タイムスタンプ"},
    {LVCFMT_LEFT, 100, "1Pプロフ"},
    {LVCFMT_LEFT, 60, "1Pキャラ"},
    {LVCFMT_RIGHT, 40, "1P勝"},
    {LVCFMT_LEFT, 100, "2Pプロフ"},
    {LVCFMT_LEFT, 60, "2Pキャラ"},
    {LVCFMT_RIGHT, 40, "2P勝"},
};

void FormatTimestamp(int64_t timestamp, char* text) {
    SYSTEMTIME time = LocalTimeOfTicks(timestamp);
    FormatText(text, "%d/%02d/%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
               time.wSecond);
}

// A file edited by other tools can hold ids the name table does not have;
// such a row shows its number instead.
void FormatCharacter(int32_t id, char* text) {
    if (id >= 0 && id < kCharacterCount) {
        lstrcpynA(text, CharacterShortName(id), 1000);
    } else {
        FormatText(text, "%d", id);
    }
}

uint32_t RowCount(const HistoryList& history) { return history.snapshot ? HistoryRowCount(history.snapshot) : 0; }

// The text of one cell of a shown row. A row another program deleted before
// the list read it shows only its time.
void FormatCell(const HistoryList& history, int shown, int column, char* text) {
    text[0] = '\0';
    if (shown < 0 || static_cast<uint32_t>(shown) >= RowCount(history)) return;
    uint32_t row = SnapshotRowOf(history.order, shown);
    if (column == 0) {
        FormatTimestamp(HistoryTimestampAt(history.snapshot, row), text);
        return;
    }
    MatchRecord record;
    if (!HistoryRowAt(history.snapshot, row, record)) return;
    switch (column) {
        case 1: lstrcpynA(text, record.p1name, 1000); break;
        case 2: FormatCharacter(record.p1id, text); break;
        case 3: FormatText(text, "%d", record.p1win); break;
        case 4: lstrcpynA(text, record.p2name, 1000); break;
        case 5: FormatCharacter(record.p2id, text); break;
        case 6: FormatText(text, "%d", record.p2win); break;
        default: break;
    }
}

// The list holds no rows of its own (LVS_OWNERDATA): it asks for each text
// it paints or is asked for, also by another process.
void OnGetDisplayInfo(const HistoryList& history, NMLVDISPINFOA* info) {
    if (!(info->item.mask & LVIF_TEXT) || !info->item.pszText || info->item.cchTextMax <= 0) return;
    char text[1000];
    FormatCell(history, info->item.iItem, info->item.iSubItem, text);
    lstrcpynA(info->item.pszText, text, info->item.cchTextMax);
}

void OnGetDisplayInfoWide(const HistoryList& history, NMLVDISPINFOW* info) {
    if (!(info->item.mask & LVIF_TEXT) || !info->item.pszText || info->item.cchTextMax <= 0) return;
    char text[1000];
    FormatCell(history, info->item.iItem, info->item.iSubItem, text);
    if (!MultiByteToWideChar(CP_ACP, 0, text, -1, info->item.pszText, info->item.cchTextMax)) {
        info->item.pszText[info->item.cchTextMax - 1] = L'\0';
    }
}

// Typing in the list jumps to the next row whose time text begins with what
// was typed, as in a list that holds its texts.
LRESULT FindRow(const HistoryList& history, const char* wanted, UINT flags, int from) {
    int count = static_cast<int>(RowCount(history));
    if (count == 0 || !(flags & (LVFI_STRING | LVFI_PARTIAL))) return -1;
    int length = lstrlenA(wanted);
    bool partial = (flags & LVFI_PARTIAL) != 0;
    int start = from >= 0 && from < count ? from : 0;
    for (int n = 0; n < count; ++n) {
        int row = (start + n) % count;
        if (row < start && !(flags & LVFI_WRAP)) break;
        char text[1000];
        FormatTimestamp(HistoryTimestampAt(history.snapshot, SnapshotRowOf(history.order, row)), text);
        if (CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, text, partial ? length : -1, wanted, length) ==
            CSTR_EQUAL) {
            return row;
        }
    }
    return -1;
}

// Wine asks an ANSI parent in the wide form too.
LRESULT OnFindItemWide(const HistoryList& history, NMLVFINDITEMW* find) {
    char wanted[1000];
    if (!find->lvfi.psz || !WideCharToMultiByte(CP_ACP, 0, find->lvfi.psz, -1, wanted, sizeof wanted, nullptr, nullptr)) {
        return -1;
    }
    return FindRow(history, wanted, find->lvfi.flags, find->iStart);
}

// A match the own side won: p1win greater than p2win compared signed (a
// correction that adds a win or takes a loss away counts). Asked of the
// snapshot by the row's index: an owner-data list keeps no data values.
bool WonRow(const NMCUSTOMDRAW& row) {
    HistoryList* history = HistoryListOf(row.hdr.hwndFrom);
    if (!history) return false;
    uint32_t shown = static_cast<uint32_t>(row.dwItemSpec);
    if (shown >= RowCount(*history)) return false;
    MatchRecord record;
    return HistoryRowAt(history->snapshot, SnapshotRowOf(history->order, shown), record) &&
           record.p1win > record.p2win;
}

void OnColumnClick(HWND list, HistoryList& history, int column) {
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    SortHistory(history.order, history.snapshot, NextListSort(history.order.sort, column));
    SetCursor(previous);
    ShowListSortArrow(list, history.order.sort);
    InvalidateRect(list, nullptr, FALSE);
}

}  // namespace

void AttachHistoryList(HWND list, HistoryList* history) {
    SetUpList(list, kColumns, sizeof kColumns / sizeof kColumns[0]);
    // The character columns hold every short name whole ("パチュリー" is the widest).
    for (int column : kCharacterColumns) {
        for (int c = 0; c < kCharacterCount; ++c) WidenColumnToHold(list, column, CharacterShortName(c));
    }
    SetPropA(list, kListProperty, history);
    ShowHistoryRows(list);
}

void DetachHistoryList(HWND list) { RemovePropA(list, kListProperty); }

HistoryList* HistoryListOf(HWND list) { return static_cast<HistoryList*>(GetPropA(list, kListProperty)); }

void ShowHistoryRows(HWND list) {
    HistoryList* history = HistoryListOf(list);
    SendMessageA(list, LVM_SETITEMCOUNT, history ? RowCount(*history) : 0, 0);
    if (history) ShowListSortArrow(list, history->order.sort);
    InvalidateRect(list, nullptr, FALSE);
}

bool OnHistoryListNotify(NMHDR* header, LRESULT* result) {
    HistoryList* history = HistoryListOf(header->hwndFrom);
    if (!history) return false;
    *result = 0;
    switch (header->code) {
    case NM_CUSTOMDRAW:
        *result = ShadeRows(reinterpret_cast<NMLVCUSTOMDRAW*>(header), WonRow);
        return true;
    case LVN_GETDISPINFOA:
        OnGetDisplayInfo(*history, reinterpret_cast<NMLVDISPINFOA*>(header));
        return true;
    case LVN_GETDISPINFOW:
        OnGetDisplayInfoWide(*history, reinterpret_cast<NMLVDISPINFOW*>(header));
        return true;
    case LVN_ODFINDITEMA: {
        NMLVFINDITEMA* find = reinterpret_cast<NMLVFINDITEMA*>(header);
        *result = find->lvfi.psz ? FindRow(*history, find->lvfi.psz, find->lvfi.flags, find->iStart) : -1;
        return true;
    }
    case LVN_ODFINDITEMW:
        *result = OnFindItemWide(*history, reinterpret_cast<NMLVFINDITEMW*>(header));
        return true;
    case LVN_COLUMNCLICK:
        OnColumnClick(header->hwndFrom, *history, reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
        return true;
    case LVN_KEYDOWN:
        OnListKeyDown(header->hwndFrom, reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey);
        return true;
    default:
        return false;
    }
}
