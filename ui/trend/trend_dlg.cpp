// The trend window's dialog procedure, its plot window and its reactions to
// new rows. Each window keeps its state on itself (property lmbvTrend), so
// that any number of them can live side by side.
#include "ui/trend/trend_window.h"

#include <commctrl.h>
#include <commdlg.h>

#include <new>

#include "ui/common/dialog_reply.h"
#include "ui/common/file_dialogs.h"
#include "ui/common/window_position.h"
#include "app/base/program_instance.h"
#include "app/base/match_record.h"
#include "app/base/settings.h"
#include "app/base/settings_keys.h"
#include "res/resource.h"
#include "store/queries.h"
#include "store/trackrecord_db.h"
#include "store/trend_rows.h"
#include "ui/trend/trend_columns.h"
#include "ui/trend/trend_image.h"
#include "ui/trend/trend_plot.h"
#include "ui/trend/trend_series.h"
#include "ui/trend/trend_text.h"

namespace {

const char kStateProperty[] = "lmbvTrend";
const char kPlotClass[] = "LumbrevalTrendPlot";
const int kWidths[] = {30, 50, 100};
const int kMinimumWidth = 420;
const int kMinimumHeight = 260;

struct TrendState {
    LocalArray<FilterCondition> filter;
    int perOwnLimit = 0;
    char periodText[512] = "";
    bool readFailed = false;
    TrendRowArray rows;
    TrendSeries series;
    TrendColumns columns;
    HWND tooltip = nullptr;
    int hoverPoint = -1;
    bool tracking = false;
    // Distances of the resizable parts from the client area's right and
    // bottom edges, taken from the template.
    int plotRightGap = 0;
    int plotBottomGap = 0;
    int linesRightGap = 0;
    int figuresBottomGap = 0;
    int helpBottomGap = 0;

    TrendState() {
        ResetSeries(series, kWidths[0], TrendNarrowing{kTrendEveryCharacter, kTrendEveryCharacter});
        columns.bucketSize = 1;
        columns.maxBuckets = 0;
        columns.points = 0;
    }
};

TrendState* StateOf(HWND dialog) { return static_cast<TrendState*>(GetPropA(dialog, kStateProperty)); }

HWND Plot(HWND dialog) { return GetDlgItem(dialog, IDC_TREND_PLOT); }

int SelectedData(HWND dialog, int list) {
    LRESULT index = SendDlgItemMessageA(dialog, list, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) return kTrendEveryCharacter;
    return static_cast<int>(SendDlgItemMessageA(dialog, list, CB_GETITEMDATA, index, 0));
}

void SelectData(HWND dialog, int list, int data) {
    int count = static_cast<int>(SendDlgItemMessageA(dialog, list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        if (static_cast<int>(SendDlgItemMessageA(dialog, list, CB_GETITEMDATA, i, 0)) == data) {
            SendDlgItemMessageA(dialog, list, CB_SETCURSEL, i, 0);
            return;
        }
    }
    SendDlgItemMessageA(dialog, list, CB_SETCURSEL, 0, 0);
}

void AddChoice(HWND dialog, int list, const char* text, int data) {
    LRESULT index = SendDlgItemMessageA(dialog, list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendDlgItemMessageA(dialog, list, CB_SETITEMDATA, index, data);
}

void FillLists(HWND dialog) {
    const int lists[] = {IDL_TREND_OWN, IDL_TREND_OPPONENT};
    for (int list : lists) {
        AddChoice(dialog, list, "全体", kTrendEveryCharacter);
        for (int c = 0; c < kCharacterCount; ++c) AddChoice(dialog, list, kCharacterNames[c].shortName, c);
    }
    for (int width : kWidths) {
        char text[16];
        wsprintfA(text, "%d戦", width);
        AddChoice(dialog, IDL_TREND_WIDTH, text, width);
    }
}

TrendNarrowing Narrowing(HWND dialog) {
    return TrendNarrowing{SelectedData(dialog, IDL_TREND_OWN), SelectedData(dialog, IDL_TREND_OPPONENT)};
}

uint32_t DataWidth(HWND dialog) {
    RECT client;
    GetClientRect(Plot(dialog), &client);
    RECT area = TrendDataArea(client.right, client.bottom);
    return static_cast<uint32_t>(area.right - area.left);
}

TrendPicture Picture(const TrendState& state) {
    return TrendPicture{&state.series, &state.columns, state.rows.data,
                        state.readFailed ? "戦績を読み込めませんでした" : "この条件の対戦はありません"};
}

void ShowTexts(HWND dialog, TrendState& state) {
    char text[1024];
    FormatTrendCaption(text, state.periodText, state.series.narrowing);
    SetWindowTextA(dialog, text);
    if (state.readFailed) {
        lstrcpyA(text, "戦績を読み込めませんでした。データベースの中身を確かめてください。");
    } else {
        FormatTrendFigures(text, SeriesFigures(state.series));
    }
    SetDlgItemTextA(dialog, IDC_TREND_FIGURES, text);
    InvalidateRect(Plot(dialog), nullptr, FALSE);
}

// The points of the current narrowing and width, from the rows in memory.
void Rebuild(HWND dialog, TrendState& state) {
    ResetSeries(state.series, SelectedData(dialog, IDL_TREND_WIDTH), Narrowing(dialog));
    ExtendSeries(state.series, state.rows.data, 0, state.rows.count);
    BuildColumns(state.columns, state.series, DataWidth(dialog));
    state.hoverPoint = -1;
    ShowTexts(dialog, state);
}

void ReadAllRows(TrendState& state) {
    BeginTransaction();
    bool ok = QueryTrendRows(state.filter.data, state.filter.count, state.perOwnLimit, state.rows);
    EndTransaction(!ok);
    state.readFailed = !ok;
    if (!ok) state.rows.Empty();
}

void Reload(HWND dialog, TrendState& state) {
    ReadAllRows(state);
    Rebuild(dialog, state);
}

// Only the rows after the newest one in memory are read; their points join
// the series and the last columns. The last-N selection changes as a whole
// with every match, and is small, so it is read again.
void AddNewRows(HWND dialog, TrendState& state) {
    if (state.perOwnLimit > 0 || state.readFailed) {
        Reload(dialog, state);
        return;
    }
    uint32_t known = state.rows.count;
    int64_t after = known > 0 ? state.rows.data[known - 1].timestamp : INT64_MIN + 1;
    if (!QueryTrendRowsAfter(state.filter.data, state.filter.count, after, state.rows)) {
        state.readFailed = true;
        state.rows.Empty();
        Rebuild(dialog, state);
        return;
    }
    if (state.rows.count == known) return;
    ExtendSeries(state.series, state.rows.data, known, state.rows.count);
    UpdateColumns(state.columns, state.series);
    // Every point moves a little to the left: the tip is made anew.
    state.hoverPoint = -1;
    ShowTexts(dialog, state);
}

// ---- hover -------------------------------------------------------------------

void CreateTooltip(HWND dialog, TrendState& state) {
    state.tooltip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                    0, 0, 0, 0, dialog, nullptr, ProgramInstance(), nullptr);
    if (!state.tooltip) return;
    TOOLINFOA tool;
    ZeroFill(&tool, sizeof tool);
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
    tool.hwnd = dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(Plot(dialog));
    tool.lpszText = const_cast<char*>("");
    SendMessageA(state.tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageA(state.tooltip, TTM_SETMAXTIPWIDTH, 0, 400);
}

void CollectRecord(const MatchRecord& record, void* context) { *static_cast<MatchRecord*>(context) = record; }

void ShowTip(HWND dialog, TrendState& state, HWND plot, POINT at) {
    if (!state.tooltip) return;
    RECT client;
    GetClientRect(plot, &client);
    RECT area = TrendDataArea(client.right, client.bottom);
    int point = PtInRect(&area, at) ? TrendPointAt(area, at.x, state.series.points.count) : -1;
    TOOLINFOA tool;
    ZeroFill(&tool, sizeof tool);
    tool.cbSize = sizeof tool;
    tool.hwnd = dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(plot);
    if (point < 0) {
        SendMessageA(state.tooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
        state.hoverPoint = -1;
        return;
    }
    if (point != state.hoverPoint) {
        state.hoverPoint = point;
        const TrendPoint& p = state.series.points.data[point];
        const TrendRow& row = state.rows.data[p.row];
        // The names and the rounds are read only for the row under the mouse.
        MatchRecord record;
        ZeroFill(&record, sizeof record);
        record.timestamp = row.timestamp;
        record.p1id = row.own;
        record.p2id = row.opponent;
        record.p1win = row.wins * 2;
        record.p2win = row.losses * 2;
        FilterCondition at[2] = {TicksCondition(TimeFrom, row.timestamp), TicksCondition(TimeTo, row.timestamp)};
        QueryHistory(at, 2, 1, CollectRecord, &record);
        char text[1024];
        FormatTrendTip(text, record, row.correction != 0, point + 1, state.series.width, p.rolling);
        tool.lpszText = text;
        SendMessageA(state.tooltip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
    }
    POINT screen = at;
    ClientToScreen(plot, &screen);
    SendMessageA(state.tooltip, TTM_TRACKPOSITION, 0, MAKELPARAM(screen.x + 16, screen.y + 16));
    SendMessageA(state.tooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
}

void HideTip(HWND dialog, TrendState& state) {
    if (!state.tooltip) return;
    TOOLINFOA tool;
    ZeroFill(&tool, sizeof tool);
    tool.cbSize = sizeof tool;
    tool.hwnd = dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(Plot(dialog));
    SendMessageA(state.tooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    state.hoverPoint = -1;
}

// ---- the plot window ---------------------------------------------------------

void PaintPlot(HWND plot, HDC target, bool buffered) {
    HWND dialog = GetParent(plot);
    TrendState* state = StateOf(dialog);
    RECT client;
    GetClientRect(plot, &client);
    if (!state) {
        FillRect(target, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        return;
    }
    if (!buffered) {
        DrawTrendPlot(target, client.right, client.bottom, Picture(*state));
        return;
    }
    // Drawn off screen first, so a redraw never flickers.
    HDC memory = CreateCompatibleDC(target);
    HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
    HGDIOBJ old = SelectObject(memory, bitmap);
    DrawTrendPlot(memory, client.right, client.bottom, Picture(*state));
    BitBlt(target, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

LRESULT CALLBACK PlotProc(HWND plot, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(plot, &paint);
        PaintPlot(plot, dc, true);
        EndPaint(plot, &paint);
        return 0;
    }
    case WM_PRINTCLIENT:
        PaintPlot(plot, reinterpret_cast<HDC>(wParam), false);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEMOVE: {
        HWND dialog = GetParent(plot);
        TrendState* state = StateOf(dialog);
        if (!state) return 0;
        if (!state->tracking) {
            TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, plot, 0};
            state->tracking = TrackMouseEvent(&track) != FALSE;
        }
        POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ShowTip(dialog, *state, plot, at);
        return 0;
    }
    case WM_MOUSELEAVE: {
        HWND dialog = GetParent(plot);
        TrendState* state = StateOf(dialog);
        if (state) {
            state->tracking = false;
            HideTip(dialog, *state);
        }
        return 0;
    }
    }
    return DefWindowProcA(plot, message, wParam, lParam);
}

void RegisterPlotClass() {
    WNDCLASSA existing;
    if (GetClassInfoA(ProgramInstance(), kPlotClass, &existing)) return;
    WNDCLASSA plotClass;
    ZeroFill(&plotClass, sizeof plotClass);
    plotClass.style = CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
    plotClass.lpfnWndProc = PlotProc;
    plotClass.hInstance = ProgramInstance();
    plotClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512) /* IDC_ARROW */);
    plotClass.lpszClassName = kPlotClass;
    RegisterClassA(&plotClass);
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
    if (DataWidth(dialog) != state.columns.maxBuckets) BuildColumns(state.columns, state.series, DataWidth(dialog));
    InvalidateRect(Plot(dialog), nullptr, FALSE);
}

int SavedWidth() {
    int n = static_cast<int>(IniReadInt(SettingsPath, INI_TREND_DISPLAY, INI_TREND_N, 30));
    for (int width : kWidths) {
        if (n == width) return n;
    }
    return 30;
}

// The place as every window keeps it; the size beside it, used only when
// both values are saved.
void ApplySavedFrame(HWND dialog) {
    MoveToSavedPosition(dialog, INI_TREND_DISPLAY);
    int w = static_cast<int>(IniReadInt(SettingsPath, INI_TREND_DISPLAY, INI_WIDTH, kNoPosition));
    int h = static_cast<int>(IniReadInt(SettingsPath, INI_TREND_DISPLAY, INI_HEIGHT, kNoPosition));
    if (w == kNoPosition || h == kNoPosition) return;
    if (w < kMinimumWidth) w = kMinimumWidth;
    if (h < kMinimumHeight) h = kMinimumHeight;
    SetWindowPos(dialog, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SaveFrame(HWND dialog) {
    SavePosition(dialog, INI_TREND_DISPLAY);
    RECT frame;
    GetWindowRect(dialog, &frame);
    SettingsWriteInt(INI_TREND_DISPLAY, INI_WIDTH, frame.right - frame.left);
    SettingsWriteInt(INI_TREND_DISPLAY, INI_HEIGHT, frame.bottom - frame.top);
    SettingsWriteInt(INI_TREND_DISPLAY, INI_TREND_N, SelectedData(dialog, IDL_TREND_WIDTH));
}

// ---- messages ----------------------------------------------------------------

INT_PTR OnInitDialog(HWND dialog, const TrendOpening* opening) {
    void* block = HeapNew(sizeof(TrendState));
    if (!block) return FALSE;
    TrendState* state = new (block) TrendState();
    SetPropA(dialog, kStateProperty, state);
    for (uint32_t i = 0; i < opening->count; ++i) AddCondition(state->filter, opening->items[i]);
    state->perOwnLimit = opening->perOwnLimit;
    DescribeTrendPeriod(state->periodText, sizeof state->periodText, opening->periodLabel, state->filter.data,
                        state->filter.count);
    FillLists(dialog);
    SelectData(dialog, IDL_TREND_OWN, opening->own);
    SelectData(dialog, IDL_TREND_OPPONENT, opening->opponent);
    SelectData(dialog, IDL_TREND_WIDTH, SavedWidth());
    SetDlgItemTextA(dialog, IDC_TREND_HELP, kTrendHelpText);
    RememberLayout(dialog, *state);
    ApplySavedFrame(dialog);
    CreateTooltip(dialog, *state);
    ReadAllRows(*state);
    Rebuild(dialog, *state);
    return TRUE;
}

void OnDestroy(HWND dialog) {
    SaveFrame(dialog);
    TrendState* state = StateOf(dialog);
    RemovePropA(dialog, kStateProperty);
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
        MessageBoxA(dialog, "画像をクリップボードに送れませんでした。", nullptr, MB_ICONERROR);
    }
}

void SaveImage(HWND dialog) {
    char path[kPathBufferSize] = "";
    if (!AskFileName(dialog, true, "PNG画像 (*.png)\0*.png\0", "png", OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR, path)) {
        return;
    }
    if (!SaveTrendWindowPng(dialog, path)) {
        MessageBoxA(dialog, "画像を保存できませんでした。", nullptr, MB_ICONERROR);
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
    case IDB_TREND_SAVE:
        SaveImage(dialog);
        break;
    default:
        break;
    }
}

struct Visit {
    void (*action)(HWND, TrendState&);
};

BOOL CALLBACK VisitTrendWindow(HWND window, LPARAM context) {
    TrendState* state = StateOf(window);
    if (state) reinterpret_cast<Visit*>(context)->action(window, *state);
    return TRUE;
}

void VisitAll(void (*action)(HWND, TrendState&)) {
    Visit visit = {action};
    EnumThreadWindows(GetCurrentThreadId(), VisitTrendWindow, reinterpret_cast<LPARAM>(&visit));
}

}  // namespace

INT_PTR CALLBACK TrendDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return OnInitDialog(dialog, reinterpret_cast<const TrendOpening*>(lParam));
    TrendState* state = StateOf(dialog);
    if (!state) return FALSE;
    switch (message) {
    case WM_COMMAND:
        OnCommand(dialog, *state, LOWORD(wParam), HIWORD(wParam));
        return DialogReply(dialog, 0);
    case WM_SIZE:
        // A minimised window keeps its layout (and its columns) for its return.
        if (wParam != SIZE_MINIMIZED) Layout(dialog, *state, LOWORD(lParam), HIWORD(lParam));
        return DialogReply(dialog, 0);
    case WM_GETMINMAXINFO: {
        MINMAXINFO* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMinTrackSize.x = kMinimumWidth;
        limits->ptMinTrackSize.y = kMinimumHeight;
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
    RegisterPlotClass();
    HWND window = CreateDialogParamA(ProgramInstance(), MAKEINTRESOURCEA(IDD_TREND), owner, TrendDlg,
                                     reinterpret_cast<LPARAM>(&opening));
    if (window) ShowWindow(window, SW_SHOW);
    return window;
}

bool CopyTrendWindowImage(HWND trend) {
    TrendState* state = StateOf(trend);
    if (!state) return false;
    int width, height;
    PlotSize(trend, &width, &height);
    return CopyTrendImage(trend, width, height, Picture(*state));
}

bool SaveTrendWindowPng(HWND trend, const char* path) {
    TrendState* state = StateOf(trend);
    if (!state) return false;
    int width, height;
    PlotSize(trend, &width, &height);
    return SaveTrendPng(path, width, height, Picture(*state));
}

void TrendWindowsAddNewRows() { VisitAll(AddNewRows); }

void TrendWindowsReload() { VisitAll(Reload); }
