#include "ui/browsers/history_list.h"
#include "base/texts.h"

#include "base/base.h"
#include "base/match_record.h"
#include "base/sjis_text.h"
#include "store/local_time.h"
#include "ui/common/list_sort.h"
#include "ui/common/list_view.h"
#include "ui/common/list_window.h"

namespace {

const char kListProperty[] = "lmbvHistList";

const int kCharacterColumns[] = {2, 5};
const ListColumn kColumns[] = {
    {LVCFMT_LEFT, 130, kTextHistoryColumnTime},
    {LVCFMT_LEFT, 100, kTextHistoryColumnOwnName},
    {LVCFMT_LEFT, 60, kTextHistoryColumnOwnCharacter},
    {LVCFMT_RIGHT, 40, kTextHistoryColumnOwnWins},
    {LVCFMT_LEFT, 100, kTextHistoryColumnOpponentName},
    {LVCFMT_LEFT, 60, kTextHistoryColumnOpponentCharacter},
    {LVCFMT_RIGHT, 40, kTextHistoryColumnOpponentWins},
};
const int kColumnCount = sizeof kColumns / sizeof kColumns[0];

void FormatTimestamp(int64_t timestamp, char* text) {
    SYSTEMTIME time = LocalTimeOfTicks(timestamp);
    FormatText(text, "%d/%02d/%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
               time.wSecond);
}

// The time as the list shows it: digits and separators only, so the same
// characters in every code page.
void FormatTimestampWide(int64_t timestamp, wchar_t* text) {
    SYSTEMTIME time = LocalTimeOfTicks(timestamp);
    wsprintfW(text, L"%d/%02d/%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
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
// it paints or is asked for, also by another process. Its windows are
// Unicode, so it asks in UTF-16; names are Shift_JIS bytes from the game and
// the file, read as code page 932 whatever the system's, or they would come
// out as garbage on an English Windows.
void OnGetDisplayInfoWide(const HistoryList& history, NMLVDISPINFOW* info) {
    if (!(info->item.mask & LVIF_TEXT) || !info->item.pszText || info->item.cchTextMax <= 0) return;
    char text[1000];
    FormatCell(history, info->item.iItem, info->item.iSubItem, text);
    Utf16Text wide(text);
    lstrcpynW(info->item.pszText, wide.Get(), info->item.cchTextMax);
}

// Typing in the list jumps to the next row whose time text begins with what
// was typed, as in a list that holds its texts.
LRESULT FindRow(const HistoryList& history, const wchar_t* wanted, UINT flags, int from) {
    int count = static_cast<int>(RowCount(history));
    if (count == 0 || !(flags & (LVFI_STRING | LVFI_PARTIAL))) return -1;
    int length = lstrlenW(wanted);
    bool partial = (flags & LVFI_PARTIAL) != 0;
    int start = from >= 0 && from < count ? from : 0;
    for (int n = 0; n < count; ++n) {
        int row = (start + n) % count;
        if (row < start && !(flags & LVFI_WRAP)) break;
        wchar_t text[64];
        FormatTimestampWide(HistoryTimestampAt(history.snapshot, SnapshotRowOf(history.order, row)), text);
        if (CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, text, partial ? length : -1, wanted, length) ==
            CSTR_EQUAL) {
            return row;
        }
    }
    return -1;
}

LRESULT OnFindItemWide(const HistoryList& history, NMLVFINDITEMW* find) {
    return find->lvfi.psz ? FindRow(history, find->lvfi.psz, find->lvfi.flags, find->iStart) : -1;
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

// What a list still has to do comes a slice at a time between the window's
// messages, shorter slices while the user's input waits: the rows of a
// snapshot still being found, and then a sort a header click asked for, the
// rows keeping their order until it is done.
const UINT_PTR kWorkTimer = 0x4C48;
const UINT kWorkEveryMs = 10;
const double kSliceMs = 20;
const double kSliceMsBeforeInput = 8;
// A new row count sets the list's scroll bars up again, and under Wine each
// one drawn costs about 10 ms: the rows found are counted in at most this
// often (while the first screen is not full, at every slice), each time in a
// turn of its own rather than after a slice.
const DWORD kCountEveryMs = 250;
const char kCountShownProperty[] = "lmbvHistCounted";

int ShownCount(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

bool WorkLeft(HWND list, const HistoryList& history) {
    return history.snapshot && (!HistorySnapshotComplete(history.snapshot) || history.order.pending ||
                                ShownCount(list) != static_cast<int>(RowCount(history)));
}

// The rows found come after those shown: the view stays where it is.
void ShowCount(HWND list, const HistoryList& history) {
    SendMessageW(list, LVM_SETITEMCOUNT, RowCount(history), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    SetPropA(list, kCountShownProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(GetTickCount() | 1)));
}

// Whether this turn goes to counting the rows found in.
bool CountDue(HWND list, const HistoryList& history) {
    int shown = ShownCount(list);
    if (shown == static_cast<int>(RowCount(history))) return false;
    if (HistorySnapshotComplete(history.snapshot)) return true;
    int screen = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
    DWORD counted = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(GetPropA(list, kCountShownProperty)));
    return shown <= screen || !counted || GetTickCount() - counted >= kCountEveryMs;
}

void ShowSortDone(HWND list, const HistoryList& history) {
    ShowListSortArrow(list, history.order.sort);
    InvalidateRect(list, nullptr, FALSE);
}

void CALLBACK DoListWork(HWND list, UINT, UINT_PTR timer, DWORD) {
    HistoryList* history = HistoryListOf(list);
    if (!history || !WorkLeft(list, *history)) {
        KillTimer(list, timer);
        return;
    }
    // Input, or another thread waiting on an answer of this one.
    double budget = HIWORD(GetQueueStatus(QS_INPUT | QS_SENDMESSAGE)) ? kSliceMsBeforeInput : kSliceMs;
    if (CountDue(list, *history)) {
        ShowCount(list, *history);
    } else if (!HistorySnapshotComplete(history->snapshot)) {
        ContinueHistorySnapshot(history->snapshot, budget);
    } else if (history->order.pending && ContinueHistorySort(history->order, budget)) {
        ShowSortDone(list, *history);
    }
    if (!WorkLeft(list, *history)) KillTimer(list, timer);
}

void OnColumnClick(HWND list, HistoryList& history, int column) {
    if (!history.snapshot) return;
    StartHistorySort(history.order, history.snapshot, NextListSort(WantedHistorySort(history.order), column));
    // Most lists are sorted within the first slice, at once.
    if (!ContinueHistorySort(history.order, kSliceMs)) {
        SetTimer(list, kWorkTimer, kWorkEveryMs, DoListWork);
    } else {
        ShowSortDone(list, history);
    }
}

}  // namespace

void AttachHistoryList(HWND list, HistoryList* history) {
    SetUpList(list, kColumns, kColumnCount);
    // The character columns hold every short name of the language whole.
    for (int column : kCharacterColumns) {
        for (int c = 0; c < kCharacterCount; ++c) WidenColumnToHold(list, column, CharacterShortName(c));
    }
    SetPropA(list, kListProperty, history);
    ShowHistoryRows(list);
}

void DetachHistoryList(HWND list) {
    KillTimer(list, kWorkTimer);
    RemovePropA(list, kListProperty);
    RemovePropA(list, kCountShownProperty);
}

HistoryList* HistoryListOf(HWND list) { return static_cast<HistoryList*>(GetPropA(list, kListProperty)); }

void ShowHistoryRows(HWND list) {
    HistoryList* history = HistoryListOf(list);
    SendMessageW(list, LVM_SETITEMCOUNT, history ? RowCount(*history) : 0, 0);
    if (history) ShowListSortArrow(list, history->order.sort);
    InvalidateRect(list, nullptr, FALSE);
    if (history && WorkLeft(list, *history)) SetTimer(list, kWorkTimer, kWorkEveryMs, DoListWork);
}

void FinishHistoryRows(HWND list) {
    HistoryList* history = HistoryListOf(list);
    if (!history || !history->snapshot || HistorySnapshotComplete(history->snapshot)) return;
    FinishHistorySnapshot(history->snapshot);
    ShowCount(list, *history);
    if (!WorkLeft(list, *history)) KillTimer(list, kWorkTimer);
}

bool OnHistoryListNotify(NMHDR* header, LRESULT* result) {
    HistoryList* history = HistoryListOf(header->hwndFrom);
    if (!history) return false;
    *result = 0;
    switch (header->code) {
    case NM_CUSTOMDRAW:
        *result = ShadeRows(reinterpret_cast<NMLVCUSTOMDRAW*>(header), WonRow);
        return true;
    case LVN_GETDISPINFOW:
        OnGetDisplayInfoWide(*history, reinterpret_cast<NMLVDISPINFOW*>(header));
        return true;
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
