#include "ui/qib/opponent_page.h"

#include <commctrl.h>
#include <new>
#include <string.h>

#include "base/base.h"
#include "base/data_change.h"
#include "base/match_record.h"
#include "base/program_instance.h"
#include "base/sjis_text.h"
#include "base/texts.h"
#include "base/window_messages.h"
#include "base/win_rate.h"
#include "res/resource.h"
#include "store/opponent_matchups.h"
#include "store/period.h"
#include "store/player_notes.h"
#include "store/history_snapshot.h"
#include "store/trackrecord_db.h"
#include "ui/browsers/browsers.h"
#include "ui/browsers/history_list.h"
#include "ui/common/data_windows.h"
#include "ui/common/dialog_reply.h"
#include "ui/common/list_sort.h"
#include "ui/common/list_view.h"
#include "ui/common/list_window.h"
#include "ui/common/shown_text.h"
#include "ui/common/system_menu.h"
#include "ui/common/table_picture.h"
#include "ui/trend/trend_window.h"

namespace {

const char kStateProperty[] = "lmbvPage";
const char kSection[] = "OpponentPageDlg.Display";

const SystemMenuItem kMenuItems[] = {
    {kTextMenuCopyImage, IDM_PAGE_COPY_IMAGE, 0},
    {kTextMenuSaveImage, IDM_PAGE_SAVE_IMAGE, 0},
    {nullptr, 0, 0},
};

const Period kPeriods[] = {Period::All, Period::Last30, Period::Last50, Period::Last100, Period::Today, Period::Yesterday};
const int kPeriodCount = sizeof kPeriods / sizeof kPeriods[0];

enum PageColumn { kOwnColumn, kTheirColumn, kMatchesColumn, kWinsColumn, kLossesColumn, kRateColumn };
// Widths at 96 DPI; the matches column leaves room for the sort arrow beside
// its title in either language.
const ListColumn kColumns[] = {
    {LVCFMT_LEFT, 80, kTextOppPageColumnOwn},   {LVCFMT_LEFT, 80, kTextOppPageColumnTheirs},
    {LVCFMT_RIGHT, 84, kTextRateColumnMatches}, {LVCFMT_RIGHT, 52, kTextRateColumnWins},
    {LVCFMT_RIGHT, 52, kTextRateColumnLosses},  {LVCFMT_RIGHT, 56, kTextRateColumnRate},
};
const int kColumnCount = sizeof kColumns / sizeof kColumns[0];

struct PageState {
    char name[64];
    Period period;
    OpponentMatchups matchups;
    uint32_t pairs[kCharacterCount * kCharacterCount];  // own * 15 + opponent, as shown
    uint32_t pairCount;
    ListSort sort;
    // The matches against the name in the period, newest first: for a last-N
    // period the rows the pairs count, each own character's newest N.
    HistoryList history;
    // Every row against the name, so a period or a new match is counted
    // without another pass over the table.
    OpponentMatches matches;
    char notesPath[MAX_PATH * 4];
    bool tellingNote;  // a message about the note is up
    // The template's layout in client pixels, so a resize moves what hangs
    // from the bottom and widens what spans the window.
    SIZE client;
    RECT list;
    RECT historyList;
    RECT noteLabel;
    RECT note;
    SIZE minimum;
};

PageState* StateOf(HWND dialog) { return static_cast<PageState*>(GetPropA(dialog, kStateProperty)); }
HWND Matrix(HWND dialog) { return GetDlgItem(dialog, IDC_PAGE_MATRIX); }
HWND HistoryRows(HWND dialog) { return GetDlgItem(dialog, IDC_PAGE_HISTORY_LIST); }

int Wins(const PageState& state, uint32_t pair) { return state.matchups.cells[pair / kCharacterCount][pair % kCharacterCount].wins; }
int Losses(const PageState& state, uint32_t pair) {
    return state.matchups.cells[pair / kCharacterCount][pair % kCharacterCount].losses;
}

int ComparePairs(uint32_t a, uint32_t b, void* context) {
    const PageState& state = *static_cast<const PageState*>(context);
    uint32_t x = state.pairs[state.sort.descending ? b : a], y = state.pairs[state.sort.descending ? a : b];
    switch (state.sort.column) {
    case kOwnColumn:
        return CompareNames(CharacterShortName(x / kCharacterCount), CharacterShortName(y / kCharacterCount));
    case kTheirColumn:
        return CompareNames(CharacterShortName(x % kCharacterCount), CharacterShortName(y % kCharacterCount));
    case kMatchesColumn:
        return CompareNumbers(Wins(state, x) + Losses(state, x), Wins(state, y) + Losses(state, y));
    case kWinsColumn:
        return CompareNumbers(Wins(state, x), Wins(state, y));
    case kLossesColumn:
        return CompareNumbers(Losses(state, x), Losses(state, y));
    case kRateColumn:
        return CompareRates(Wins(state, x), Losses(state, x), Wins(state, y), Losses(state, y));
    default:
        return 0;
    }
}

// The pairs in id order, then stably sorted by the chosen column.
void ArrangePairs(PageState& state) {
    state.pairCount = 0;
    for (uint32_t pair = 0; pair < kCharacterCount * kCharacterCount; ++pair) {
        if (Wins(state, pair) + Losses(state, pair) > 0) state.pairs[state.pairCount++] = pair;
    }
    uint32_t order[kCharacterCount * kCharacterCount];
    for (uint32_t i = 0; i < state.pairCount; ++i) order[i] = i;
    if (state.sort.column >= 0) StableSortRows(order, state.pairCount, ComparePairs, &state);
    uint32_t sorted[kCharacterCount * kCharacterCount];
    for (uint32_t i = 0; i < state.pairCount; ++i) sorted[i] = state.pairs[order[i]];
    memcpy(state.pairs, sorted, state.pairCount * sizeof(uint32_t));
}

void ShowMatrix(HWND dialog, const PageState& state) {
    HWND list = Matrix(dialog);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    for (uint32_t i = 0; i < state.pairCount; ++i) {
        uint32_t pair = state.pairs[i];
        int wins = Wins(state, pair), losses = Losses(state, pair);
        AppendListRow(list, CharacterShortName(pair / kCharacterCount));
        char text[1000];
        SetCellText(list, i, kTheirColumn, CharacterShortName(pair % kCharacterCount));
        SetCellText(list, i, kMatchesColumn, FormatText(text, "%d", wins + losses));
        SetCellText(list, i, kWinsColumn, FormatText(text, "%d", wins));
        SetCellText(list, i, kLossesColumn, FormatText(text, "%d", losses));
        SetCellText(list, i, kRateColumn, FormatText(text, "%d%%", ListWinRate(wins, losses)));
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

// The totals are the sums of the cells, as a table's total row sums them.
void ShowTotals(HWND dialog, const PageState& state, bool queried) {
    int wins = 0, losses = 0;
    for (int own = 0; own < kCharacterCount; ++own) {
        for (int opponent = 0; opponent < kCharacterCount; ++opponent) {
            wins += state.matchups.cells[own][opponent].wins;
            losses += state.matchups.cells[own][opponent].losses;
        }
    }
    char rate[16], text[1000];
    FormatGridRate(rate, wins, losses);
    if (!queried) {
        lstrcpynA(text, Text(kTextOppPageNotCounted), sizeof text);
    } else {
        FormatText(text, Text(kTextOppPageTotals), wins + losses, wins, losses, rate);
    }
    SetItemShownText(dialog, IDC_PAGE_TOTALS, text);
}

// The bounds of a period made of time conditions only; false for any other.
bool TimeBounds(const RecordFilter& filter, int64_t& from, int64_t& to) {
    from = INT64_MIN;
    to = INT64_MAX;
    for (uint32_t i = 0; i < filter.count; ++i) {
        const FilterCondition& c = filter.data[i];
        if (c.kind == TimeFrom && c.ticks > from) {
            from = c.ticks;
        } else if (c.kind == TimeTo && c.ticks < to) {
            to = c.ticks;
        } else if (c.kind != TimeFrom && c.kind != TimeTo) {
            return false;
        }
    }
    return true;
}

// From the kept rows: the counts, and the list of the rows they count.
bool CountKeptRows(PageState& state, const RecordFilter& filter) {
    int64_t from, to;
    if (!state.matches.kept || !TimeBounds(filter, from, to)) return false;
    uint32_t bytes = state.matches.count * sizeof(int64_t);
    int64_t* taken = static_cast<int64_t*>(DefaultAllocator.Allocate(bytes ? bytes : sizeof(int64_t)));
    uint32_t count =
        CountOpponentMatches(state.matches, from, to, RecentMatchCount(state.period), state.matchups, taken);
    state.history.snapshot = TakeHistorySnapshotOfStamps(taken, count, ProgramStore());
    DefaultAllocator.Free(taken);
    return state.history.snapshot != nullptr;
}

// While the name's rows are read in slices: nothing counted yet, said so.
void ShowCounting(HWND dialog, PageState& state) {
    // The list's order goes with its rows; the column it is sorted by stays.
    ListSort order = state.history.order.sort;
    FreeHistoryOrder(state.history.order);
    state.history.order.sort = order;
    ReleaseHistorySnapshot(state.history.snapshot);
    state.history.snapshot = nullptr;
    ZeroFill(&state.matchups, sizeof state.matchups);
    ArrangePairs(state);
    ShowMatrix(dialog, state);
    SetItemShownText(dialog, IDC_PAGE_TOTALS, kTextCounting);
    ShowHistoryRows(HistoryRows(dialog));
}

void Count(HWND dialog, PageState& state) {
    if (state.matches.reading) {
        ShowCounting(dialog, state);
        return;
    }
    LocalArray<FilterCondition> filter;
    LocalArray<FilterCondition> none;
    AddPeriodConditions(state.period, none, filter);
    // The list keeps the order its header chose; a new snapshot is sorted so again.
    ListSort order = state.history.order.sort;
    ReleaseHistorySnapshot(state.history.snapshot);
    state.history.snapshot = nullptr;
    FreeHistoryOrder(state.history.order);
    bool queried = true;
    if (!CountKeptRows(state, filter)) {
        queried = QueryOpponentMatchups(state.name, filter.data, filter.count, RecentMatchCount(state.period),
                                        state.matchups, ProgramStore());
        LocalArray<FilterCondition> rows;
        AddCondition(rows, NameCondition(P2Name, state.name));
        AppendFilter(rows, filter);
        state.history.snapshot = TakeRecentHistorySnapshot(rows.data, rows.count, RecentMatchCount(state.period), ProgramStore());
    }
    ArrangePairs(state);
    ShowMatrix(dialog, state);
    ShowTotals(dialog, state, queried);
    SortHistory(state.history.order, state.history.snapshot, order.column >= 0 ? order : ListSort{0, true});
    ShowHistoryRows(HistoryRows(dialog));
}

// The name's rows are read a slice at a time between the window's messages,
// so that a name met in millions of rows opens its page at once.
const UINT_PTR kReadTimer = 0x4F50;
const UINT kReadEveryMs = 10;
const double kSliceMs = 20;
const double kSliceMsBeforeInput = 8;

void StartReading(HWND dialog, PageState& state) {
    KillTimer(dialog, kReadTimer);
    if (!StartReadingOpponentMatches(state.name, state.matches, ProgramStore(), kSliceMs)) {
        SetTimer(dialog, kReadTimer, kReadEveryMs, nullptr);
    }
}

void OnReadTimer(HWND dialog, PageState& state) {
    // Input, or another thread waiting on an answer of this one.
    double budget = HIWORD(GetQueueStatus(QS_INPUT | QS_SENDMESSAGE)) ? kSliceMsBeforeInput : kSliceMs;
    if (!ContinueReadingOpponentMatches(state.name, state.matches, ProgramStore(), budget)) return;
    KillTimer(dialog, kReadTimer);
    Count(dialog, state);
}

// The note of the name from the current database's notes file.
void LoadNote(HWND dialog, PageState& state) {
    LocalString path;
    NotesPathOf(GetDatabasePath(ProgramStore()), path);
    lstrcpynA(state.notesPath, path.data, sizeof state.notesPath);
    LocalString note;
    bool read = ReadPlayerNote(state.notesPath, state.name, note);
    SetItemShownText(dialog, IDE_PAGE_NOTE, note.data ? note.data : "");
    SetItemShownText(dialog, IDC_PAGE_NOTE_LABEL, read ? kTextOppPageNote : kTextOppPageNoteNotRead);
}

enum class NoteSave { Saved, Refused, Failed };

// Writes a note the user changed (the edit box's modified flag, which
// setting its text clears) into the file it was read from: the database it
// belongs to, also after a switch. The file holds Shift_JIS, whatever the
// system's code page: a note with a character that has none is refused and
// the file keeps the note it had.
NoteSave SaveNote(HWND dialog, PageState& state) {
    HWND edit = GetDlgItem(dialog, IDE_PAGE_NOTE);
    if (!SendMessageW(edit, EM_GETMODIFY, 0, 0)) return NoteSave::Saved;
    LocalString note;
    if (!ReadShownText(edit, &note)) return NoteSave::Refused;
    if (!WritePlayerNote(state.notesPath, state.name, note.data ? note.data : "")) return NoteSave::Failed;
    SendMessageW(edit, EM_SETMODIFY, FALSE, 0);
    return NoteSave::Saved;
}

// The message box takes the focus from the note, whose leaving it would
// try the save again and stack a second box: it is not tried while one is up.
void TellNoteSave(HWND dialog, PageState& state, NoteSave result) {
    if (result == NoteSave::Saved) return;
    state.tellingNote = true;
    if (result == NoteSave::Refused) {
        ShowNoShiftJisForm(dialog);
    } else {
        ShowMessage(dialog, kTextOppPageNoteNotSaved, MB_ICONERROR);
    }
    state.tellingNote = false;
}

// True when the note is saved (or unchanged).
bool SaveNoteOrSay(HWND dialog, PageState& state) {
    if (state.tellingNote) return false;
    NoteSave result = SaveNote(dialog, state);
    TellNoteSave(dialog, state, result);
    return result == NoteSave::Saved;
}

void SetCaption(HWND dialog, const PageState& state) {
    char text[1000];
    FormatText(text, Text(kTextOppPageCaption), state.name);
    SetShownText(dialog, text);
}

RECT ChildRect(HWND dialog, int id) {
    RECT rect;
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void Place(HWND dialog, int id, int left, int top, int width, int height) {
    SetWindowPos(GetDlgItem(dialog, id), nullptr, left, top, width > 0 ? width : 0, height > 0 ? height : 0,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// The two lists share what the window grows by; the note hangs from the bottom.
void Layout(HWND dialog, const PageState& state, int width, int height) {
    int grow = height - state.client.cy, widen = width - state.client.cx;
    int upper = grow / 2;
    const RECT& l = state.list;
    Place(dialog, IDC_PAGE_MATRIX, l.left, l.top, l.right - l.left + widen, l.bottom - l.top + upper);
    const RECT& h = state.historyList;
    Place(dialog, IDC_PAGE_HISTORY_LIST, h.left, h.top + upper, h.right - h.left + widen, h.bottom - h.top + grow - upper);
    const RECT& label = state.noteLabel;
    Place(dialog, IDC_PAGE_NOTE_LABEL, label.left, label.top + grow, label.right - label.left + widen,
          label.bottom - label.top);
    const RECT& n = state.note;
    Place(dialog, IDE_PAGE_NOTE, n.left, n.top + grow, n.right - n.left + widen, n.bottom - n.top);
    RECT totals = ChildRect(dialog, IDC_PAGE_TOTALS);
    Place(dialog, IDC_PAGE_TOTALS, totals.left, totals.top, width - 2 * totals.left, totals.bottom - totals.top);
}


INT_PTR OnInitDialog(HWND dialog, const char* name) {
    void* block = HeapNew(sizeof(PageState));
    if (!block) return FALSE;
    PageState* state = new (block) PageState();
    ZeroFill(state, sizeof *state);
    lstrcpynA(state->name, name, sizeof state->name);
    state->period = Period::All;
    state->sort = {kMatchesColumn, true};
    SetPropA(dialog, kStateProperty, state);
    ApplyDialogTexts(dialog, {{IDC_PAGE_PERIOD_LABEL, kTextOppPagePeriod},
                              {IDB_PAGE_HISTORY, kTextOppPageHistory},
                              {IDB_PAGE_TREND, kTextOppPageTrend}});
    SetCaption(dialog, *state);
    InsertSystemMenuItems(GetSystemMenu(dialog, FALSE), kMenuItems, sizeof kMenuItems / sizeof kMenuItems[0]);
    HWND periods = GetDlgItem(dialog, IDL_PAGE_PERIOD);
    for (Period period : kPeriods) {
        Utf16Text label(PeriodLabel(period));
        SendMessageW(periods, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.Get()));
    }
    SendMessageW(periods, CB_SETCURSEL, 0, 0);
    HWND list = Matrix(dialog);
    // At the list's DPI, and never narrower than a title.
    SetUpList(list, kColumns, kColumnCount);
    ShowListSortArrow(list, state->sort);
    SendDlgItemMessageW(dialog, IDE_PAGE_NOTE, EM_LIMITTEXT, 16000, 0);
    InitHistoryOrder(state->history.order);
    AttachHistoryList(HistoryRows(dialog), &state->history);
    RECT client;
    GetClientRect(dialog, &client);
    state->client = {client.right, client.bottom};
    state->list = ChildRect(dialog, IDC_PAGE_MATRIX);
    state->historyList = ChildRect(dialog, IDC_PAGE_HISTORY_LIST);
    state->noteLabel = ChildRect(dialog, IDC_PAGE_NOTE_LABEL);
    state->note = ChildRect(dialog, IDE_PAGE_NOTE);
    RECT frame;
    GetWindowRect(dialog, &frame);
    state->minimum = {(frame.right - frame.left) * 3 / 4, (frame.bottom - frame.top) * 3 / 4};
    RestoreListFrame(dialog, list, kSection, state->minimum);
    GetClientRect(dialog, &client);
    Layout(dialog, *state, client.right, client.bottom);
    LoadNote(dialog, *state);
    StartReading(dialog, *state);
    Count(dialog, *state);
    JoinDataWindows(dialog);
    return TRUE;
}

void OnDestroy(HWND dialog) {
    PageState* state = StateOf(dialog);
    RemovePropA(dialog, kStateProperty);
    if (!state) return;
    LeaveDataWindows(dialog);
    DetachHistoryList(HistoryRows(dialog));
    ReleaseHistorySnapshot(state->history.snapshot);
    FreeHistoryOrder(state->history.order);
    FreeOpponentMatches(state->matches);
    SaveListFrame(dialog, Matrix(dialog), kSection);
    // Destroyed with its owner: no one is left to tell of a failure.
    SaveNote(dialog, *state);
    state->~PageState();
    HeapDelete(state);
}

// A note that cannot be kept as typed keeps the page open, so that what was
// typed is not lost with it; one that could not be written is said and lost.
void Close(HWND dialog, PageState& state) {
    if (state.tellingNote) return;
    NoteSave saved = SaveNote(dialog, state);
    TellNoteSave(dialog, state, saved);
    if (saved != NoteSave::Refused) DestroyWindow(dialog);
}

void OpenHistory(HWND dialog, const PageState& state) {
    LocalArray<FilterCondition> filter;
    LocalArray<FilterCondition> none;
    AddCondition(filter, NameCondition(P2Name, state.name));
    AddPeriodConditions(state.period, none, filter);
    // A last-N period lists the rows its pairs count, as the page's own list does.
    OpenFilteredHistoryWindow(dialog, filter.data, filter.count, RecentMatchCount(state.period));
}

void OpenTrend(HWND dialog, const PageState& state) {
    LocalArray<FilterCondition> filter;
    LocalArray<FilterCondition> none;
    AddCondition(filter, NameCondition(P2Name, state.name));
    AddPeriodConditions(state.period, none, filter);
    TrendOpening opening = {filter.data, filter.count, RecentMatchCount(state.period), nullptr,
                            kTrendEveryCharacter, kTrendEveryCharacter};
    OpenTrendWindow(dialog, opening);
}

INT_PTR OnCommand(HWND dialog, PageState& state, WORD id, WORD code) {
    switch (id) {
    case IDL_PAGE_PERIOD:
        if (code == CBN_SELCHANGE) {
            int chosen = static_cast<int>(SendDlgItemMessageW(dialog, IDL_PAGE_PERIOD, CB_GETCURSEL, 0, 0));
            if (chosen >= 0 && chosen < kPeriodCount) state.period = kPeriods[chosen];
            Count(dialog, state);
        }
        break;
    case IDB_PAGE_HISTORY:
        OpenHistory(dialog, state);
        break;
    case IDB_PAGE_TREND:
        OpenTrend(dialog, state);
        break;
    case IDE_PAGE_NOTE:
        if (code == EN_KILLFOCUS) SaveNoteOrSay(dialog, state);
        break;
    case IDCANCEL:
        // Esc closes the page as every secondary window closes.
        Close(dialog, state);
        break;
    default:
        break;
    }
    return DialogReply(dialog, 0);
}

INT_PTR OnNotify(HWND dialog, PageState& state, NMHDR* header) {
    LRESULT result = 0;
    if (header->idFrom == IDC_PAGE_HISTORY_LIST && OnHistoryListNotify(header, &result)) {
        return DialogReply(dialog, result);
    }
    if (header->idFrom != IDC_PAGE_MATRIX) return DialogReply(dialog, 0);
    switch (header->code) {
    case NM_CUSTOMDRAW:
        return DialogReply(dialog, ShadeListRows(reinterpret_cast<NMLVCUSTOMDRAW*>(header)));
    case LVN_COLUMNCLICK:
        state.sort = NextListSort(state.sort, reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
        ShowListSortArrow(header->hwndFrom, state.sort);
        ArrangePairs(state);
        ShowMatrix(dialog, state);
        return DialogReply(dialog, 0);
    case LVN_KEYDOWN:
        OnListKeyDown(header->hwndFrom, reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey);
        return DialogReply(dialog, 0);
    default:
        return DialogReply(dialog, 0);
    }
}

// New matches at the end of the table are read alone; any other change
// (rows removed or inserted among the old ones, another file) reads the
// name's rows again.
void Refresh(HWND dialog, PageState& state, WPARAM kinds) {
    LocalString path;
    NotesPathOf(GetDatabasePath(ProgramStore()), path);
    bool otherFile = lstrcmpA(path.data, state.notesPath) != 0;
    if (otherFile) {
        // Another database: what was typed belongs to the one it was typed for.
        if (SaveNoteOrSay(dialog, state)) LoadNote(dialog, state);
    }
    if (otherFile || kinds != kRowsAdded) {
        StartReading(dialog, state);
    } else if (state.matches.reading) {
        // New rows at the end: the read meets them.
        return;
    } else if (!ReadNewOpponentMatches(state.name, state.matches, ProgramStore())) {
        StartReading(dialog, state);
    }
    Count(dialog, state);
}

// The page's picture: the name and the period in the caption, the totals,
// and the pairs as the list shows them.
void SharePicture(HWND dialog, const PageState& state, bool save) {
    char period[1000], caption[1000];
    FormatText(period, Text(kTextOppPagePicture), state.name, PeriodLabel(state.period));
    TablePictureCaption(period, caption);
    LocalString totals;
    ReadItemShownText(dialog, IDC_PAGE_TOTALS, &totals);
    ShareTablePicture(dialog, TablePictureOfList(Matrix(dialog), caption, totals.data ? totals.data : ""), save);
}

struct Visit {
    const char* name;
    HWND found;
};

BOOL CALLBACK VisitPage(HWND window, LPARAM context) {
    Visit& visit = *reinterpret_cast<Visit*>(context);
    PageState* state = StateOf(window);
    // The same bytes: a byte comparison, never the locale's.
    if (state && strcmp(state->name, visit.name) == 0) {
        visit.found = window;
        return FALSE;
    }
    return TRUE;
}

// The language switch: the page of the same name and period under the same
// owner. This one goes first, since it writes the note being typed, which
// the new one reads.
void Remake(HWND dialog, HWND* made) {
    const PageState* state = StateOf(dialog);
    if (!state) return;
    char name[sizeof state->name];
    lstrcpynA(name, state->name, sizeof name);
    Period period = state->period;
    HWND owner = GetWindow(dialog, GW_OWNER);
    DestroyWindow(dialog);
    HWND page = CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(IDD_OPPONENT_PAGE), owner, OpponentPageDlg,
                                   reinterpret_cast<LPARAM>(name));
    if (!page) return;
    for (int i = 0; i < kPeriodCount; ++i) {
        if (kPeriods[i] != period || i == 0) continue;
        SendDlgItemMessageW(page, IDL_PAGE_PERIOD, CB_SETCURSEL, i, 0);
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDL_PAGE_PERIOD, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, IDL_PAGE_PERIOD)));
    }
    *made = page;
}

}  // namespace

INT_PTR CALLBACK OpponentPageDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return OnInitDialog(dialog, reinterpret_cast<const char*>(lParam));
    PageState* state = StateOf(dialog);
    if (!state) return FALSE;
    switch (message) {
    case WM_COMMAND:
        return OnCommand(dialog, *state, LOWORD(wParam), HIWORD(wParam));
    case WM_NOTIFY:
        return OnNotify(dialog, *state, reinterpret_cast<NMHDR*>(lParam));
    case WMU_REMAKE:
        Remake(dialog, reinterpret_cast<HWND*>(lParam));
        return TRUE;
    case WMU_REFRESH:
        // New rows, rewritten rows or another file: the counts follow, and
        // the note after a switch.
        Refresh(dialog, *state, wParam);
        return DialogReply(dialog, 0);
    case WM_TIMER:
        if (wParam == kReadTimer) OnReadTimer(dialog, *state);
        return DialogReply(dialog, 0);
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) Layout(dialog, *state, LOWORD(lParam), HIWORD(lParam));
        return DialogReply(dialog, 0);
    case WM_GETMINMAXINFO:
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {state->minimum.cx, state->minimum.cy};
        return DialogReply(dialog, 0);
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            Close(dialog, *state);
            return DialogReply(dialog, 0);
        }
        if (wParam == IDM_PAGE_COPY_IMAGE || wParam == IDM_PAGE_SAVE_IMAGE) {
            SharePicture(dialog, *state, wParam == IDM_PAGE_SAVE_IMAGE);
            return DialogReply(dialog, 0);
        }
        return FALSE;
    case WM_DESTROY:
        OnDestroy(dialog);
        return FALSE;
    default:
        return FALSE;
    }
}

HWND OpenOpponentPage(HWND owner, const char* name) {
    Visit visit = {name, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), VisitPage, reinterpret_cast<LPARAM>(&visit));
    if (visit.found) {
        ShowWindow(visit.found, SW_SHOWNORMAL);
        SetForegroundWindow(visit.found);
        return visit.found;
    }
    HWND page = CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(IDD_OPPONENT_PAGE), owner, OpponentPageDlg,
                                   reinterpret_cast<LPARAM>(name));
    if (page) ShowWindow(page, SW_SHOW);
    return page;
}

