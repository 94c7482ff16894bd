// Times the trend window on large histories: opening it (reading every row,
// computing the series and painting the plot) and adding one new match's
// point (reading the rows after the newest one, extending the series and
// painting again). Prints medians; run by hand through run.sh.
//
//   trend_bench.exe [N ...]     default 10000 100000 1000000
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/program_instance.h"
#include "base/data_change.h"
#include "base/match_record.h"
#include "app/static_objects.h"
#include "res/resource.h"
#include "base/texts.h"
#include "store/trackrecord_db.h"
#include "store/trend_rows.h"
#include "store/trend_rows_kept.h"
#include "tests/support/fixture_database.h"
#include "tests/support/test_support.h"
#include "ui/trend/trend_columns.h"
#include "ui/common/data_windows.h"
#include "ui/trend/trend_state.h"
#include "ui/trend/trend_window.h"
#include "tests/support/test_store.h"

using testing_support::TestStore;
using testing_support::BuildHistory;
using testing_support::TempDir;

namespace {

// Each time in the printed tables is the difference of two readings of this clock; a single
// reading means nothing by itself. Run builds a history of one size and measures the reading,
// folding, opening, adding and painting on it, repeating most steps and printing one table row of
// medians. MakingTheWindow then times the creation of the window and its controls in a table of
// its own. The windows are real ones, so their messages have to be dispatched here while a long
// history is being counted.
double Milliseconds() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Takes a copy, so the caller's list keeps its order. The list must not be empty. An even count
// gives the upper of the two middle values: of 20 times, the eleventh smallest.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// RDW_UPDATENOW has the plot painted before the call returns. With the invalidation alone the
// painting would wait for a message loop and fall outside the measured time.
void Paint(HWND trend) {
    HWND plot = GetDlgItem(trend, IDC_TREND_PLOT);
    RedrawWindow(plot, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// Reads every row and takes the last, which relies on the query giving the oldest first. An empty
// history gives 0.
int64_t NewestTimestamp() {
    TrendRowArray rows;
    QueryTrendRows(nullptr, 0, 0, rows, TestStore());
    return rows.count ? rows.data[rows.count - 1].timestamp : 0;
}

// A long history is copied into the window a slice at a time, on its timer.
void WaitForFigures(HWND trend) {
    // The figures show the counting text until the pass is done, so the wait ends at the first
    // different text. It is compared before a message is fetched: a window that is already
    // finished returns at once instead of blocking in GetMessage.
    char counting[64];
    lstrcpynA(counting, Text(kTextCounting), sizeof counting);
    for (;;) {
        char figures[512] = "";
        GetDlgItemTextA(trend, IDC_TREND_FIGURES, figures, sizeof figures);
        if (lstrcmpA(figures, counting) != 0) return;
        MSG msg;
        // Both WM_QUIT (0) and an error (-1) end the wait, even if the figures are not there yet.
        if (GetMessageA(&msg, nullptr, 0, 0) <= 0) return;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// The window's pass over the kept rows: a chunk at a time through a small
// buffer into the fine columns, and the plot's columns from those.
double FoldKeptMs() {
    // Works on the rows KeepTrendRows has already gathered; with none kept the loop is skipped and
    // only the setting up and the final columns are timed.
    double start = Milliseconds();
    TrendSeries s;
    ResetSeries(s, 30, TrendNarrowing{kTrendEveryCharacter, kTrendEveryCharacter});
    TrendColumns fine, columns;
    ResetFineColumns(fine);
    TrendRowArray chunk;
    GrowingArray<uint32_t> indexes;
    uint32_t count = KeptTrendRowCount();
    // 100000 rows take seven chunks, the last starting at 98304 and asking for rows up to 114688,
    // past the end. The series and fine columns carry over from chunk to chunk, so they are reset
    // once, before the loop.
    for (uint32_t at = 0; at < count; at += 16384) {
        chunk.Empty();
        indexes.Empty();
        CopyKeptTrendRows(nullptr, 0, at, at + 16384, chunk, &indexes);
        ExtendFineColumns(s, fine, chunk.data, 0, chunk.count, indexes.data);
    }
    ColumnsFromFine(columns, fine, 700);
    return Milliseconds() - start;
}

// Handles nothing, so that only the template's cost is measured. TRUE for WM_INITDIALOG lets the
// dialog manager set the focus itself.
INT_PTR CALLBACK BareDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// What making the window costs, part by part: the template's controls
// alone, the hover tip, each kind of control made on its own, and the whole
// window on an empty file until its figures show.
void MakingTheWindow() {
    HWND owner = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, ProgramInstance(), nullptr);
    // The plot's window class has to be registered before a plot can be made outside the real
    // trend window, as happens below.
    RegisterTrendPlotClass();
    std::vector<double> bare, bareShown, tip, combos, buttons, statics, plot, whole;
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    for (int i = 0; i < 9; ++i) {
        double start = Milliseconds();
        HWND dialog = CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(IDD_TREND), owner, BareDialog, 0);
        bare.push_back(Milliseconds() - start);
        ShowWindow(dialog, SW_SHOW);
        UpdateWindow(dialog);
        // Counted from the same start as the creation, so this figure includes the one for the
        // template alone.
        bareShown.push_back(Milliseconds() - start);
        start = Milliseconds();
        HWND t = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0,
                                 0, 0, dialog, nullptr, ProgramInstance(), nullptr);
        tip.push_back(Milliseconds() - start);
        DestroyWindow(t);
        // Gives the time for all count controls together, not for one, with setting their font
        // included. They are children of the dialog and go when it is destroyed.
        auto make = [&](const wchar_t* cls, DWORD style, int count) {
            double from = Milliseconds();
            for (int k = 0; k < count; ++k) {
                HWND w = CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, 10, 10 + k * 30, 120, 200, dialog,
                                         nullptr, ProgramInstance(), nullptr);
                SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
            }
            return Milliseconds() - from;
        };
        combos.push_back(make(L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL, 3));
        buttons.push_back(make(L"BUTTON", BS_PUSHBUTTON, 2));
        statics.push_back(make(L"STATIC", SS_LEFT, 3));
        plot.push_back(make(L"LumbrevalTrendPlot", 0, 1));
        DestroyWindow(dialog);
        TrendOpening opening = {nullptr, 0, 0, nullptr, -1, -1};
        start = Milliseconds();
        HWND trend = OpenTrendWindow(owner, opening);
        // Runs the window's messages until its figures show; the time therefore includes the
        // counting, and the painting still due is forced after it.
        WaitForFigures(trend);
        UpdateWindow(trend);
        whole.push_back(Milliseconds() - start);
        DestroyWindow(trend);
    }
    DestroyWindow(owner);
    printf("\n| making the window (median of 9) | template alone | template shown | hover tip | 3 combo boxes "
           "| 2 buttons | 3 labels | plot | whole window, empty file |\n|---|---|---|---|---|---|---|---|---|\n");
    printf("| ms | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f |\n", Median(bare), Median(bareShown), Median(tip),
           Median(combos), Median(buttons), Median(statics), Median(plot), Median(whole));
}

void Run(int n) {
    TempDir dir;
    std::string path = dir.File("trend-bench.db");
    if (!BuildHistory(path, n)) {
        printf("could not build %d rows\n", n);
        return;
    }
    SetDatabasePath(path.c_str(), TestStore());
    OpenTrackrecord(TestStore());
    HWND owner = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, ProgramInstance(), nullptr);
    TrendOpening opening = {nullptr, 0, 0, nullptr, -1, -1};

    // The rows kept in memory, read once as the program does after its start.
    double keepStart = Milliseconds();
    // Each call does a part of the reading and says whether more is left; any other answer ends
    // the loop. This happens once per size, so its time is a single reading and not a median.
    while (KeepTrendRows(50, TestStore()) == KeptTrendRowsReading) {
    }
    double keepMs = Milliseconds() - keepStart;

    std::vector<double> reads, copies, series, folds, opens;
    for (int i = 0; i < 5; ++i) {
        folds.push_back(FoldKeptMs());
        {
            // Scoped so that this copy is gone before the same rows are read again from the
            // database.
            TrendRowArray kept;
            double start = Milliseconds();
            KeepTrendRows(0, TestStore());
            CopyKeptTrendRows(nullptr, 0, 0, KeptTrendRowCount(), kept);
            copies.push_back(Milliseconds() - start);
        }
        TrendRowArray rows;
        double start = Milliseconds();
        QueryTrendRows(nullptr, 0, 0, rows, TestStore());
        reads.push_back(Milliseconds() - start);
        start = Milliseconds();
        TrendSeries s;
        ResetSeries(s, 30, TrendNarrowing{kTrendEveryCharacter, kTrendEveryCharacter});
        // The whole history in one call, for comparison with the chunked pass in FoldKeptMs; both
        // end in columns for a width of 700.
        ExtendSeries(s, rows.data, 0, rows.count);
        TrendColumns columns;
        BuildColumns(columns, s, 700);
        series.push_back(Milliseconds() - start);
        start = Milliseconds();
        HWND trend = OpenTrendWindow(owner, opening);
        WaitForFigures(trend);
        Paint(trend);
        opens.push_back(Milliseconds() - start);
        DestroyWindow(trend);
    }

    // This window stays open for all the measurements below, so a new point extends a series it
    // already has.
    HWND trend = OpenTrendWindow(owner, opening);
    WaitForFigures(trend);
    Paint(trend);
    int64_t t = NewestTimestamp();
    std::vector<double> points;
    for (int i = 0; i < 20; ++i) {
        MatchRecord record = {};
        // Each match is 600000000 later than the one before, starting from the newest stored, so
        // it always lands at the end of the history.
        record.timestamp = t += 600000000LL;
        lstrcpyA(record.p1name, "Player");
        lstrcpyA(record.p2name, "Newcomer");
        record.p1win = 2;
        record.p2id = 3;
        BeginTransaction(TestStore());
        InsertRecord(record, TestStore());
        EndTransaction(false, TestStore());
        // The clock starts after the transaction has ended, which keeps the cost of writing the
        // row out of the figure.
        double start = Milliseconds();
        TellDataWindows(kRowsAdded);
        Paint(trend);
        points.push_back(Milliseconds() - start);
    }
    std::vector<double> paints, draws;
    for (int i = 0; i < 10; ++i) {
        double start = Milliseconds();
        Paint(trend);
        paints.push_back(Milliseconds() - start);
    }
    // The drawing alone, into memory, without the way to the screen.
    RECT client;
    GetClientRect(GetDlgItem(trend, IDC_TREND_PLOT), &client);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    // Made to match the screen, not the memory DC: a new memory DC holds a one-pixel monochrome
    // bitmap, and a bitmap compatible with it would have no colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ old = SelectObject(memory, bitmap);
    for (int i = 0; i < 10; ++i) {
        double start = Milliseconds();
        PrintWindow(GetDlgItem(trend, IDC_TREND_PLOT), memory, PW_CLIENTONLY);
        draws.push_back(Milliseconds() - start);
    }
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    DestroyWindow(trend);
    DestroyWindow(owner);
    // Closed only after the windows that read from it are gone, and while the temporary directory
    // holding the file still exists.
    CloseTrackrecord(TestStore());
    printf("| %d | %.1f ms | %.0f ms | %.1f ms | %.1f ms | %.1f ms | %.1f ms | %.2f ms | %.2f ms | %.2f ms |\n", n,
           Median(reads), keepMs, Median(copies), Median(series), Median(folds),
           Median(opens), Median(points), Median(paints), Median(draws));
}

}  // namespace

int main(int argc, char** argv) {
    RunStaticConstructors();
    std::vector<int> sizes;
    // An argument that is not a number becomes 0 and is run as a size of 0.
    for (int i = 1; i < argc; ++i) sizes.push_back(atoi(argv[i]));
    if (sizes.empty()) sizes = {10000, 100000, 1000000};
    printf("| rows | read every row | kept rows read once | copy of the kept rows | series and columns, every "
           "point kept | kept rows folded into fine columns | open (pass, paint) | one new point (fold, paint) "
           "| paint | drawing alone |\n");
    printf("|---|---|---|---|---|---|---|---|---|---|\n");
    for (int n : sizes) Run(n);
    // Comes last because its table has its own heading, which would otherwise break up the rows
    // printed by Run.
    MakingTheWindow();
    return 0;
}
