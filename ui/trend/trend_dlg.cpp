// The trend window's dialog procedure: its lists, layout, settings, image
// buttons, and its reactions to new and changed rows. Each window keeps its
// state on itself, so that any number of them can live side by side.
#include "ui/trend/trend_window.h"
#include "base/texts.h"

#include <commctrl.h>
#include <commdlg.h>

#include <new>

#include "base/data_change.h"
#include "base/match_record.h"
#include "base/program_instance.h"
#include "base/settings.h"
#include "base/settings_keys.h"
#include "base/sjis_text.h"
#include "base/window_messages.h"
#include "res/resource.h"
#include "store/queries.h"
#include "store/trackrecord_db.h"
#include "store/trend_rows.h"
#include "store/trend_rows_kept.h"
#include "ui/common/data_windows.h"
#include "ui/common/dialog_reply.h"
#include "ui/common/file_dialogs.h"
#include "ui/common/shown_text.h"
#include "ui/common/slice_budget.h"
#include "ui/common/window_dpi.h"
#include "ui/common/window_position.h"
#include "ui/common/window_settings.h"
#include "ui/trend/trend_columns.h"
#include "ui/trend/trend_image.h"
#include "ui/trend/trend_plot.h"
#include "ui/trend/trend_series.h"
#include "ui/trend/trend_state.h"
#include "ui/trend/trend_text.h"

namespace {

const int kWidths[] = {30, 50, 100};
// At 96 DPI.
const int kMinimumWidth = 420;
const int kMinimumHeight = 260;


HWND Plot(HWND dialog) { return GetDlgItem(dialog, IDC_TREND_PLOT); }

// The texts the template holds in Japanese, from the table of the language;
// the caption is set again once the rows are read.
const DialogText kDialogTexts[] = {
    {0, kTextTrendCaption},
    {IDC_TREND_OWN_LABEL, kTextTrendOwnLabel},
    {IDC_TREND_OPPONENT_LABEL, kTextTrendOpponentLabel},
    {IDC_TREND_WIDTH_LABEL, kTextTrendWidthLabel},
    {IDB_TREND_COPY, kTextTrendCopyImage},
    {IDB_TREND_SAVE, kTextTrendSaveImage},
    {IDC_TREND_HELP, kTextTrendHelp},
};

int SelectedData(HWND dialog, int list) {
    LRESULT index = SendDlgItemMessageW(dialog, list, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) return kTrendEveryCharacter;
    return static_cast<int>(SendDlgItemMessageW(dialog, list, CB_GETITEMDATA, index, 0));
}

void SelectData(HWND dialog, int list, int data) {
    int count = static_cast<int>(SendDlgItemMessageW(dialog, list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        if (static_cast<int>(SendDlgItemMessageW(dialog, list, CB_GETITEMDATA, i, 0)) == data) {
            SendDlgItemMessageW(dialog, list, CB_SETCURSEL, i, 0);
            return;
        }
    }
    SendDlgItemMessageW(dialog, list, CB_SETCURSEL, 0, 0);
}

void AddChoice(HWND dialog, int list, const char* text, int data) {
    Utf16Text wide(text);
    LRESULT index = SendDlgItemMessageW(dialog, list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.Get()));
    SendDlgItemMessageW(dialog, list, CB_SETITEMDATA, index, data);
}

void FillLists(HWND dialog) {
    const int lists[] = {IDL_TREND_OWN, IDL_TREND_OPPONENT};
    for (int list : lists) {
        AddChoice(dialog, list, Text(kTextTrendEveryCharacter), kTrendEveryCharacter);
        for (int c = 0; c < kCharacterCount; ++c) AddChoice(dialog, list, CharacterShortName(c), c);
    }
    for (int width : kWidths) {
        char text[64];
        wsprintfA(text, Text(kTextTrendWidthChoice), width);
        AddChoice(dialog, IDL_TREND_WIDTH, text, width);
    }
}

TrendNarrowing Narrowing(HWND dialog) {
    return TrendNarrowing{SelectedData(dialog, IDL_TREND_OWN), SelectedData(dialog, IDL_TREND_OPPONENT)};
}

uint32_t DataWidth(HWND dialog) {
    RECT client;
    GetClientRect(Plot(dialog), &client);
    RECT area = TrendDataArea(client.right, client.bottom, WindowDpi(Plot(dialog)));
    return static_cast<uint32_t>(area.right - area.left);
}


void ShowCaption(HWND dialog, TrendState& state) {
    char text[1024];
    FormatTrendCaption(text, state.periodText, state.series.narrowing);
    // A new point leaves the caption as it was; setting it again redraws
    // the frame for nothing, about 2 ms of each new point.
    Utf16Text caption(text);
    wchar_t shown[1024];
    GetWindowTextW(dialog, shown, sizeof shown / sizeof shown[0]);
    if (lstrcmpW(shown, caption.Get()) != 0) SetWindowTextW(dialog, caption.Get());
}

void ShowTexts(HWND dialog, TrendState& state) {
    ShowCaption(dialog, state);
    char text[1024];
    if (state.readFailed) {
        SetItemShownText(dialog, IDC_TREND_FIGURES, kTextTrendReadFailed);
    } else {
        FormatTrendFigures(text, SeriesFigures(state.series));
        SetItemShownText(dialog, IDC_TREND_FIGURES, text);
    }
    InvalidateRect(Plot(dialog), nullptr, FALSE);
}

void ResetPoints(HWND dialog, TrendState& state) {
    ResetSeries(state.series, SelectedData(dialog, IDL_TREND_WIDTH), Narrowing(dialog));
    ResetFineColumns(state.fine);
    state.hoverPoint = -1;
}

void Reload(HWND dialog, TrendState& state);

// The columns the plot draws at its width, from the fine ones.
void ShowColumns(HWND dialog, TrendState& state) { ColumnsFromFine(state.columns, state.fine, DataWidth(dialog)); }

// The points of the current narrowing and width: from the rows the window
// holds at once, or by another pass over the kept rows.
void Rebuild(HWND dialog, TrendState& state) {
    if (!TrendRowsHeld(state)) {
        Reload(dialog, state);
        return;
    }
    ResetPoints(dialog, state);
    ExtendFineColumns(state.series, state.fine, state.rows.data, 0, state.rows.count, nullptr);
    ShowColumns(dialog, state);
    if (state.loading) return;
    ShowTexts(dialog, state);
}

void ReadAllRows(TrendState& state) {
    BeginTransaction(ProgramStore());
    bool ok = QueryTrendRows(state.filter.data, state.filter.count, state.perOwnLimit, state.rows, ProgramStore());
    EndTransaction(!ok, ProgramStore());
    state.readFailed = !ok;
    if (!ok) state.rows.Empty();
}

// ---- rows from the kept rows, a slice at a time ----------------------------

// The dialog's own timer: the next slice of the copy. Input and paints
// come between slices, since a timer's message waits for them.
const UINT_PTR kLoadTimer = 1;

// The columns were folded slice by slice as the points came.
void EndLoading(HWND dialog, TrendState& state) {
    KillTimer(dialog, kLoadTimer);
    state.loading = false;
    state.hoverPoint = -1;
    state.chunk.Release();
    state.chunkIndexes.Release();
    ShowColumns(dialog, state);
    ShowTexts(dialog, state);
}

// Kept rows [from, to) that pass the filter, a chunk at a time through a
// small buffer, into the series and the fine columns.
void FoldKeptRows(TrendState& state, uint32_t from, uint32_t to) {
    state.chunk.Empty();
    state.chunkIndexes.Empty();
    CopyKeptTrendRows(state.filter.data, state.filter.count, from, to, state.chunk, &state.chunkIndexes);
    ExtendFineColumns(state.series, state.fine, state.chunk.data, 0, state.chunk.count, state.chunkIndexes.data);
}

// The pass begins again from the first row of the filter's times.
void RestartCopy(HWND dialog, TrendState& state) {
    state.keptGeneration = KeptTrendGeneration();
    uint32_t from, to;
    KeptTrendRange(state.filter.data, state.filter.count, &from, &to);
    state.nextKept = from;
    state.rows.Empty();
    ResetPoints(dialog, state);
}

// One slice: the kept rows are brought up to the file (and read on while
// they are not complete), then copied on; the figures are shown when the
// last row is in.
void ContinueLoading(HWND dialog, TrendState& state, bool first = false) {
    double start = SliceClockMs();
    // The first slice runs inside the window's making, itself a pause of its own.
    double budget = first ? kBusySliceMs : SliceBudgetMs();
    KeptTrendStep step = KeepTrendRows(budget, ProgramStore());
    if (step == KeptTrendRowsNone || step == KeptTrendRowsLater) {
        // Not kept for this file, or the file cannot be read now (another
        // program locks it): the statements read the rows at once, and say
        // so when they cannot either.
        state.fromKept = false;
        KillTimer(dialog, kLoadTimer);
        state.loading = false;
        ReadAllRows(state);
        Rebuild(dialog, state);
        return;
    }
    if (step != KeptTrendRowsReady) return;
    if (KeptTrendGeneration() != state.keptGeneration) RestartCopy(dialog, state);
    if (state.perOwnLimit > 0) {
        CopyNewestKeptTrendRows(state.filter.data, state.filter.count, state.perOwnLimit, state.rows);
        ExtendFineColumns(state.series, state.fine, state.rows.data, 0, state.rows.count, nullptr);
        EndLoading(dialog, state);
        return;
    }
    uint32_t from, to;
    KeptTrendRange(state.filter.data, state.filter.count, &from, &to);
    const uint32_t kChunk = 16384;
    // At least one chunk a slice: a short history is shown at once.
    while (state.nextKept < to) {
        uint32_t end = to - state.nextKept > kChunk ? state.nextKept + kChunk : to;
        FoldKeptRows(state, state.nextKept, end);
        state.nextKept = end;
        double spent = SliceClockMs() - start;
        if (spent >= budget || SliceSpent(spent)) break;
    }
    if (state.nextKept >= to) EndLoading(dialog, state);
}

// Every row of the filter again: from the kept rows in slices when they can
// answer the filter, else by the statements at once.
void Reload(HWND dialog, TrendState& state) {
    state.readFailed = false;
    state.fromKept = KeptRowsServe(state.filter.data, state.filter.count);
    if (!state.fromKept) {
        KillTimer(dialog, kLoadTimer);
        state.loading = false;
        ReadAllRows(state);
        Rebuild(dialog, state);
        return;
    }
    bool wasLoading = state.loading;
    state.loading = true;
    // Nothing of the copy so far is trusted.
    state.keptGeneration = KeptTrendGeneration() - 1;
    state.rows.Empty();
    ResetPoints(dialog, state);
    ShowColumns(dialog, state);
    if (!wasLoading) {
        HideTrendTip(dialog, state);
        ShowCaption(dialog, state);
        SetItemShownText(dialog, IDC_TREND_FIGURES, kTextCounting);
        InvalidateRect(Plot(dialog), nullptr, FALSE);
    }
    ContinueLoading(dialog, state, true);
    if (state.loading && !wasLoading) SetTimer(dialog, kLoadTimer, 1, nullptr);
}

// The rows after the newest one in memory join the series and the last
// columns: from the kept rows, or read by the statement. The last-N
// selection changes as a whole with every match, and is small, so it is
// read again.
void AddNewRows(HWND dialog, TrendState& state) {
    // A copy under way goes on to the last row, new ones included.
    if (state.loading) return;
    if (state.perOwnLimit > 0 || state.readFailed) {
        Reload(dialog, state);
        return;
    }
    uint32_t known = state.series.made;
    if (state.fromKept) {
        // Rows changed anywhere but at the end since the pass (a change
        // found by another window's read first): everything again.
        if (KeepTrendRows(0, ProgramStore()) != KeptTrendRowsReady || KeptTrendGeneration() != state.keptGeneration) {
            Reload(dialog, state);
            return;
        }
        uint32_t from, to;
        KeptTrendRange(state.filter.data, state.filter.count, &from, &to);
        uint32_t first = state.nextKept > from ? state.nextKept : from;
        if (to > first) FoldKeptRows(state, first, to);
        if (to > state.nextKept) state.nextKept = to;
        state.chunk.Release();
        state.chunkIndexes.Release();
    } else {
        uint32_t held = state.rows.count;
        int64_t after = held > 0 ? state.rows.data[held - 1].timestamp : INT64_MIN + 1;
        if (!QueryTrendRowsAfter(state.filter.data, state.filter.count, after, state.rows, ProgramStore())) {
            state.readFailed = true;
            state.rows.Empty();
            Rebuild(dialog, state);
            return;
        }
        ExtendFineColumns(state.series, state.fine, state.rows.data, held, state.rows.count, nullptr);
    }
    if (state.series.made == known) return;
    ShowColumns(dialog, state);
    // Every point moves a little to the left: the tip is made anew.
    state.hoverPoint = -1;
    ShowTexts(dialog, state);
}

// ---- layout and settings -----------------------------------------------------

RECT ChildRect(HWND dialog, int id) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void RememberLayout(HWND dialog, TrendState& state) {
    RECT client;
    GetClientRect(dialog, &client);
    RECT plot = ChildRect(dialog, IDC_TREND_PLOT);
    RECT figures = ChildRect(dialog, IDC_TREND_FIGURES);
    RECT help = ChildRect(dialog, IDC_TREND_HELP);
    state.plotRightGap = client.right - plot.right;
    state.plotBottomGap = client.bottom - plot.bottom;
    state.linesRightGap = client.right - figures.right;
    state.figuresBottomGap = client.bottom - figures.top;
    state.helpBottomGap = client.bottom - help.top;
    state.layoutDpi = WindowDpi(dialog);
}

// A move to a screen of another scale: the system scales the template's
// controls, the gaps the layout keeps follow them.
void FollowDpi(TrendState& state, UINT dpi) {
    if (!dpi || dpi == state.layoutDpi) return;
    int* gaps[] = {&state.plotRightGap, &state.plotBottomGap, &state.linesRightGap, &state.figuresBottomGap,
                   &state.helpBottomGap};
    for (int* gap : gaps) *gap = MulDiv(*gap, static_cast<int>(dpi), static_cast<int>(state.layoutDpi));
    state.layoutDpi = dpi;
}

void Layout(HWND dialog, TrendState& state, int width, int height) {
    RECT plot = ChildRect(dialog, IDC_TREND_PLOT);
    RECT figures = ChildRect(dialog, IDC_TREND_FIGURES);
    RECT help = ChildRect(dialog, IDC_TREND_HELP);
    MoveWindow(Plot(dialog), plot.left, plot.top, width - state.plotRightGap - plot.left,
               height - state.plotBottomGap - plot.top, TRUE);
    MoveWindow(GetDlgItem(dialog, IDC_TREND_FIGURES), figures.left, height - state.figuresBottomGap,
               width - state.linesRightGap - figures.left, figures.bottom - figures.top, TRUE);
    MoveWindow(GetDlgItem(dialog, IDC_TREND_HELP), help.left, height - state.helpBottomGap,
               width - state.linesRightGap - help.left, help.bottom - help.top, TRUE);
    if (DataWidth(dialog) != state.columns.maxBuckets) ShowColumns(dialog, state);
    InvalidateRect(Plot(dialog), nullptr, FALSE);
}

int SavedWidth() {
    int n = static_cast<int>(WindowSettingInt(INI_TREND_DISPLAY, INI_TREND_N, 30));
    for (int width : kWidths) {
        if (n == width) return n;
    }
    return 30;
}

// The place as every window keeps it; the size beside it, used only when
// both values are saved.
void ApplySavedFrame(HWND dialog) {
    MoveToSavedPosition(dialog, INI_TREND_DISPLAY);
    int w = static_cast<int>(WindowSettingInt(INI_TREND_DISPLAY, INI_WIDTH, kNoPosition));
    int h = static_cast<int>(WindowSettingInt(INI_TREND_DISPLAY, INI_HEIGHT, kNoPosition));
    if (w == kNoPosition || h == kNoPosition) return;
    // A size saved at another DPI keeps its layout at this one.
    UINT dpi = WindowDpi(dialog);
    int savedDpi = static_cast<int>(WindowSettingInt(INI_TREND_DISPLAY, INI_DPI, 96));
    if (savedDpi > 0 && static_cast<UINT>(savedDpi) != dpi) {
        w = MulDiv(w, static_cast<int>(dpi), savedDpi);
        h = MulDiv(h, static_cast<int>(dpi), savedDpi);
    }
    if (w < ScaleToDpi(kMinimumWidth, dpi)) w = ScaleToDpi(kMinimumWidth, dpi);
    if (h < ScaleToDpi(kMinimumHeight, dpi)) h = ScaleToDpi(kMinimumHeight, dpi);
    SetWindowPos(dialog, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SaveFrame(HWND dialog) {
    SavePosition(dialog, INI_TREND_DISPLAY);
    RECT frame;
    GetWindowRect(dialog, &frame);
    WriteWindowSettingInt(INI_TREND_DISPLAY, INI_WIDTH, frame.right - frame.left);
    WriteWindowSettingInt(INI_TREND_DISPLAY, INI_HEIGHT, frame.bottom - frame.top);
    WriteWindowSettingInt(INI_TREND_DISPLAY, INI_DPI, static_cast<int>(WindowDpi(dialog)));
    WriteWindowSettingInt(INI_TREND_DISPLAY, INI_TREND_N, SelectedData(dialog, IDL_TREND_WIDTH));
}

// ---- messages ----------------------------------------------------------------

TextRef PeriodLabelOf(const TrendState& state) {
    if (state.periodLabelId != kTextCount) return TextRef(state.periodLabelId);
    return state.periodLabelBytes[0] ? TextRef(state.periodLabelBytes) : TextRef();
}

INT_PTR OnInitDialog(HWND dialog, const TrendOpening* opening) {
    void* block = HeapNew(sizeof(TrendState));
    if (!block) return FALSE;
    TrendState* state = new (block) TrendState();
    AttachTrendState(dialog, state);
    for (uint32_t i = 0; i < opening->count; ++i) AddCondition(state->filter, opening->items[i]);
    state->perOwnLimit = opening->perOwnLimit;
    state->periodLabelId = opening->periodLabel.id;
    if (opening->periodLabel.sjis) {
        lstrcpynA(state->periodLabelBytes, opening->periodLabel.sjis, sizeof state->periodLabelBytes);
    }
    TextRef label = PeriodLabelOf(*state);
    DescribeTrendPeriod(state->periodText, sizeof state->periodText, label.Empty() ? nullptr : label.Sjis(),
                        state->filter.data, state->filter.count);
    FillLists(dialog);
    SelectData(dialog, IDL_TREND_OWN, opening->own);
    SelectData(dialog, IDL_TREND_OPPONENT, opening->opponent);
    SelectData(dialog, IDL_TREND_WIDTH, SavedWidth());
    ApplyDialogTexts(dialog, kDialogTexts);
    RememberLayout(dialog, *state);
    ApplySavedFrame(dialog);
    CreateTrendTooltip(dialog, *state);
    JoinDataWindows(dialog);
    Reload(dialog, *state);
    return TRUE;
}

void OnDestroy(HWND dialog) {
    KillTimer(dialog, kLoadTimer);
    LeaveDataWindows(dialog);
    SaveFrame(dialog);
    TrendState* state = DetachTrendState(dialog);
    if (state) {
        if (state->tooltip) DestroyWindow(state->tooltip);
        state->~TrendState();
        HeapDelete(state);
    }
}

void PlotSize(HWND dialog, int* width, int* height) {
    RECT client;
    GetClientRect(Plot(dialog), &client);
    *width = client.right;
    *height = client.bottom;
}

void CopyImage(HWND dialog) {
    if (!CopyTrendWindowImage(dialog)) {
        ShowMessage(dialog, kTextTrendCopyFailed, MB_ICONERROR);
    }
}

void SaveImage(HWND dialog) {
    char path[kPathBufferSize] = "";
    if (!AskFileName(dialog, true, Text(kTextTrendPngFilter), "png", OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR, path)) {
        return;
    }
    if (!SaveTrendWindowPng(dialog, path)) {
        ShowMessage(dialog, kTextTrendSaveFailed, MB_ICONERROR);
    }
}

void OnCommand(HWND dialog, TrendState& state, WORD id, WORD code) {
    switch (id) {
    case IDL_TREND_OWN:
    case IDL_TREND_OPPONENT:
    case IDL_TREND_WIDTH:
        if (code == CBN_SELCHANGE) Rebuild(dialog, state);
        break;
    case IDB_TREND_COPY:
        CopyImage(dialog);
        break;
    // Esc closes the window as its close box does.
    case IDCANCEL:
        DestroyWindow(dialog);
        break;
    case IDB_TREND_SAVE:
        SaveImage(dialog);
        break;
    default:
        break;
    }
}

// A change of language: the same window again, opened on the same rows and
// period, with the narrowing and N chosen now; the frame and N go through
// the settings as at any close and opening.
void Remake(HWND dialog, const TrendState& state, HWND* made) {
    SaveFrame(dialog);
    TrendOpening opening = {state.filter.data, state.filter.count, state.perOwnLimit, PeriodLabelOf(state),
                            SelectedData(dialog, IDL_TREND_OWN), SelectedData(dialog, IDL_TREND_OPPONENT)};
    *made = OpenTrendWindow(GetWindow(dialog, GW_OWNER), opening);
}

// New matches at the end add their points; any other change reads every row again.
void OnDataChange(HWND dialog, TrendState& state, WPARAM kinds) {
    if (kinds & kRowsRewritten) {
        Reload(dialog, state);
    } else if (kinds & kRowsAdded) {
        AddNewRows(dialog, state);
    }
}

}  // namespace

INT_PTR CALLBACK TrendDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return OnInitDialog(dialog, reinterpret_cast<const TrendOpening*>(lParam));
    TrendState* state = TrendStateOf(dialog);
    if (!state) return FALSE;
    switch (message) {
    case WM_COMMAND:
        OnCommand(dialog, *state, LOWORD(wParam), HIWORD(wParam));
        return DialogReply(dialog, 0);
    case WMU_REFRESH:
        OnDataChange(dialog, *state, wParam);
        return DialogReply(dialog, 0);
    case WM_TIMER:
        if (wParam == kLoadTimer && state->loading) ContinueLoading(dialog, *state);
        return DialogReply(dialog, 0);
    case WMU_REMAKE:
        Remake(dialog, *state, reinterpret_cast<HWND*>(lParam));
        return DialogReply(dialog, 0);
    case WM_SIZE:
        // A minimised window keeps its layout (and its columns) for its return.
        if (wParam != SIZE_MINIMIZED) Layout(dialog, *state, LOWORD(lParam), HIWORD(lParam));
        return DialogReply(dialog, 0);
    case kDpiChangedMessage:
        // The system's own handling follows: it sizes the window and its controls.
        FollowDpi(*state, LOWORD(wParam));
        return FALSE;
    case WM_GETMINMAXINFO: {
        MINMAXINFO* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMinTrackSize.x = ScaleToWindow(dialog, kMinimumWidth);
        limits->ptMinTrackSize.y = ScaleToWindow(dialog, kMinimumHeight);
        return DialogReply(dialog, 0);
    }
    case WM_SYSCOMMAND:
        // A secondary window: closing destroys it.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            DestroyWindow(dialog);
            return DialogReply(dialog, 0);
        }
        return FALSE;
    case WM_CLOSE:
        DestroyWindow(dialog);
        return DialogReply(dialog, 0);
    case WM_DESTROY:
        OnDestroy(dialog);
        return DialogReply(dialog, 0);
    default:
        return FALSE;
    }
}

HWND OpenTrendWindow(HWND owner, const TrendOpening& opening) {
    RegisterTrendPlotClass();
    HWND window = CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(IDD_TREND), owner, TrendDlg,
                                     reinterpret_cast<LPARAM>(&opening));
    if (window) ShowWindow(window, SW_SHOW);
    return window;
}

bool CopyTrendWindowImage(HWND trend) {
    TrendState* state = TrendStateOf(trend);
    if (!state) return false;
    int width, height;
    PlotSize(trend, &width, &height);
    return CopyTrendImage(trend, width, height, TrendPictureOf(*state));
}

bool SaveTrendWindowPng(HWND trend, const char* path) {
    TrendState* state = TrendStateOf(trend);
    if (!state) return false;
    int width, height;
    PlotSize(trend, &width, &height);
    return SaveTrendPng(path, width, height, TrendPictureOf(*state));
}
