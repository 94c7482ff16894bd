// The plot window: painting the trend (through an off-screen bitmap) and the
// tip that names the row under the mouse.
#include <windows.h>
#include <commctrl.h>

#include "base/match_record.h"
#include "base/program_instance.h"
#include "base/sjis_text.h"
#include "base/texts.h"
#include "res/resource.h"
#include "store/queries.h"
#include "ui/common/window_dpi.h"
#include "ui/trend/trend_state.h"
#include "ui/trend/trend_text.h"

namespace {

const char kStateProperty[] = "lmbvTrend";
const wchar_t kPlotClass[] = L"LumbrevalTrendPlot";

HWND Plot(HWND dialog) { return GetDlgItem(dialog, IDC_TREND_PLOT); }

}  // namespace

void AttachTrendState(HWND dialog, TrendState* state) { SetPropA(dialog, kStateProperty, state); }

TrendState* DetachTrendState(HWND dialog) {
    TrendState* state = TrendStateOf(dialog);
    RemovePropA(dialog, kStateProperty);
    return state;
}

TrendState* TrendStateOf(HWND dialog) { return static_cast<TrendState*>(GetPropA(dialog, kStateProperty)); }

// While rows are still being copied, no line of the part copied so far:
// its dates and rates would read as the whole history's. (At namespace
// scope: a local static with a destructor would bring the thread library's
// guards into the program.)
const TrendColumns kNothingYet = {};

TrendPicture TrendPictureOf(const TrendState& state) {
    if (state.loading) return TrendPicture{&state.series, &kNothingYet, Text(kTextCounting)};
    return TrendPicture{&state.series, &state.columns, Text(state.readFailed ? kTextTrendNoRows : kTextTrendNoMatches)};
}

void HideTrendTip(HWND dialog, TrendState& state) {
    if (!state.tooltip) return;
    TOOLINFOW tool;
    ZeroFill(&tool, sizeof tool);
    tool.cbSize = sizeof tool;
    tool.hwnd = dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(Plot(dialog));
    SendMessageW(state.tooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    state.hoverPoint = -1;
}

void CreateTrendTooltip(HWND dialog, TrendState& state) {
    state.tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                    0, 0, 0, 0, dialog, nullptr, ProgramInstance(), nullptr);
    if (!state.tooltip) return;
    TOOLINFOW tool;
    ZeroFill(&tool, sizeof tool);
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
    tool.hwnd = dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(Plot(dialog));
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(state.tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(state.tooltip, TTM_SETMAXTIPWIDTH, 0, 400);
}

namespace {

void CollectRecord(const MatchRecord& record, void* context) { *static_cast<MatchRecord*>(context) = record; }

// The tip of one point, beside a place of the plot.
void ShowPointTip(HWND dialog, TrendState& state, HWND plot, int point, POINT at) {
    TOOLINFOW tool;
    ZeroFill(&tool, sizeof tool);
    tool.cbSize = sizeof tool;
    tool.hwnd = dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(plot);
    if (point < 0) {
        SendMessageW(state.tooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
        state.hoverPoint = -1;
        return;
    }
    if (point != state.hoverPoint) {
        state.hoverPoint = point;
        TrendRow row;
        float rolling;
        if (!TrendPointRow(state, static_cast<uint32_t>(point), &row, &rolling)) {
            SendMessageW(state.tooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
            state.hoverPoint = -1;
            return;
        }
        // The names and the rounds are read only for the row under the mouse.
        MatchRecord record;
        ZeroFill(&record, sizeof record);
        record.timestamp = row.timestamp;
        record.p1id = row.own;
        record.p2id = row.opponent;
        record.p1win = row.wins * 2;
        record.p2win = row.losses * 2;
        FilterCondition at[2] = {TicksCondition(TimeFrom, row.timestamp), TicksCondition(TimeTo, row.timestamp)};
        QueryHistory(at, 2, 1, CollectRecord, &record, ProgramStore());
        char text[1024];
        FormatTrendTip(text, record, row.correction != 0, point + 1, state.series.width, rolling);
        // The opponent's name is the database's Shift_JIS bytes.
        Utf16Text wide(text);
        tool.lpszText = const_cast<wchar_t*>(wide.Get());
        SendMessageW(state.tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    POINT screen = at;
    ClientToScreen(plot, &screen);
    SendMessageW(state.tooltip, TTM_TRACKPOSITION, 0, MAKELPARAM(screen.x + 16, screen.y + 16));
    SendMessageW(state.tooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
}

RECT DataAreaOf(HWND plot) {
    RECT client;
    GetClientRect(plot, &client);
    return TrendDataArea(client.right, client.bottom, WindowDpi(plot));
}

void ShowTip(HWND dialog, TrendState& state, HWND plot, POINT at) {
    if (!state.tooltip) return;
    RECT area = DataAreaOf(plot);
    int point = PtInRect(&area, at) && !state.loading ? TrendPointAt(area, at.x, state.fine.points) : -1;
    ShowPointTip(dialog, state, plot, point, at);
}

// The keyboard's way to what the mouse points at: with the focus on the
// plot, ← → step one match, Page Up / Page Down a tenth of them, Home and
// End go to the first and the last, and the tip shows the match.
// Not a key: the tip of the match shown last, or of the last match.
const WPARAM kStay = 0;

bool OnPlotKey(HWND plot, WPARAM key) {
    HWND dialog = GetParent(plot);
    TrendState* state = TrendStateOf(dialog);
    if (!state || !state->tooltip || state->loading) return false;
    int count = static_cast<int>(state->fine.points);
    if (count == 0) return false;
    int current = state->hoverPoint >= 0 ? state->hoverPoint : count - 1;
    int page = count / 10 > 1 ? count / 10 : 1;
    int point;
    switch (key) {
    case kStay: point = current; break;
    case VK_LEFT: point = current - 1; break;
    case VK_RIGHT: point = current + 1; break;
    case VK_PRIOR: point = current - page; break;
    case VK_NEXT: point = current + page; break;
    case VK_HOME: point = 0; break;
    case VK_END: point = count - 1; break;
    default: return false;
    }
    if (point < 0) point = 0;
    if (point > count - 1) point = count - 1;
    RECT area = DataAreaOf(plot);
    POINT at = {TrendPointX(area, static_cast<uint32_t>(point), static_cast<uint32_t>(count)), area.top};
    ShowPointTip(dialog, *state, plot, point, at);
    return true;
}

// ---- the plot window ---------------------------------------------------------

void PaintPlot(HWND plot, HDC target, bool buffered) {
    HWND dialog = GetParent(plot);
    TrendState* state = TrendStateOf(dialog);
    RECT client;
    GetClientRect(plot, &client);
    if (!state) {
        FillRect(target, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        return;
    }
    if (!buffered) {
        DrawTrendPlot(target, client.right, client.bottom, TrendPictureOf(*state), WindowDpi(plot));
        return;
    }
    // Drawn off screen first, so a redraw never flickers; without the
    // bitmaps, straight onto the screen.
    if (!PaintTrendBuffered(state->buffers, target, client.right, client.bottom, TrendPictureOf(*state),
                            WindowDpi(plot))) {
        DrawTrendPlot(target, client.right, client.bottom, TrendPictureOf(*state), WindowDpi(plot));
    }
    // On the screen only, never in a copied or saved image.
    if (GetFocus() == plot) DrawFocusRect(target, &client);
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
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        if (OnPlotKey(plot, wParam)) return 0;
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        // The focus shows as a dotted frame; taking it shows the last match.
        InvalidateRect(plot, nullptr, FALSE);
        HWND dialog = GetParent(plot);
        TrendState* state = TrendStateOf(dialog);
        if (!state) break;
        if (message == WM_KILLFOCUS) {
            HideTrendTip(dialog, *state);
        } else {
            OnPlotKey(plot, kStay);
        }
        return 0;
    }
    case WM_PRINTCLIENT:
        PaintPlot(plot, reinterpret_cast<HDC>(wParam), false);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEMOVE: {
        HWND dialog = GetParent(plot);
        TrendState* state = TrendStateOf(dialog);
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
        TrendState* state = TrendStateOf(dialog);
        if (state) {
            state->tracking = false;
            HideTrendTip(dialog, *state);
        }
        return 0;
    }
    }
    return DefWindowProcW(plot, message, wParam, lParam);
}

}  // namespace

void RegisterTrendPlotClass() {
    WNDCLASSW existing;
    if (GetClassInfoW(ProgramInstance(), kPlotClass, &existing)) return;
    WNDCLASSW plotClass;
    ZeroFill(&plotClass, sizeof plotClass);
    plotClass.style = CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
    plotClass.lpfnWndProc = PlotProc;
    plotClass.hInstance = ProgramInstance();
    plotClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
    plotClass.lpszClassName = kPlotClass;
    RegisterClassW(&plotClass);
}
