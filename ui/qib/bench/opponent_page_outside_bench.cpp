// Times an opponent's page of the real program, measured from outside:
// Lumbreval.exe runs in a folder of its own on a database of N realistic
// matches (300 opponents) written by another SQLite client (Q-IB mode); the
// opponent table is opened through its menu command, one name typed into
// its search box and Enter given, and the time runs until the page is shown
// and until it has answered with its totals (not "集計中…"); then each period is chosen in the page's list
// and timed until the page has counted it. Beside every figure, the longest
// time the program's window took to answer meanwhile (a WM_NULL sent every
// 10 ms from a thread of the bench's). A full scan of the table by another
// connection is the floor. Last, five matches against the name appended by
// another client, each timed until the page shows it.
//
//   opponent_page_outside_bench.exe [N ...]     default 1000000 5000000
//
// Run it inside a Wine desktop (ui/qib/bench/page_outside.sh does).
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/static_objects.h"
#include "res/resource.h"
#include "tests/support/bench_measures.h"
#include "tests/support/bench_report.h"
#include "tests/support/fixture_database.h"
#include "tests/support/pause_probe.h"
#include "tests/support/running_program.h"
#include "tests/support/test_support.h"
#include "tests/support/wide_text.h"

using testing_support::Answered;
using testing_support::BenchPrint;
using testing_support::BenchSeconds;
using testing_support::CloseBenchReport;
using testing_support::FullScanMs;
using testing_support::MeasureEachSize;
using testing_support::Median;
using testing_support::OpenBenchReport;
using testing_support::PauseProbe;
using testing_support::TempDir;
using testing_support::WaitFor;
using testing_support::WaitForShownWindow;
using testing_support::WideOf;
using testing_support::WriteBenchSettings;

namespace {

const char kName[] = "Opponent007";

bool Measure(int rows) {
    TempDir dir;
    std::string db = dir.File("Page.db");
    if (!testing_support::BuildHistory(db, rows)) {
        BenchPrint("%9d  could not build the database\n", rows);
        return false;
    }
    double floorMs = FullScanMs(db, "SELECT count(*) + sum(p1win) + sum(length(p2name)) FROM trackrecord");
    WriteBenchSettings(dir.path(), db, 2);
    RunningProgram program(dir.path());
    if (!program.Start() || !program.WaitForMainWindow(300000)) {
        BenchPrint("%9d  the program did not start\n", rows);
        return false;
    }
    HWND display = program.DisplayWindow();
    PostMessageA(display, WM_SYSCOMMAND, IDM_QIB_OPPONENT_TABLE, 0);
    HWND table = WaitForShownWindow(program.pid(), L"相手プロファイル", 120000);
    if (!table || !Answered(table)) {
        BenchPrint("%9d  no table appeared\n", rows);
        program.Quit();
        return false;
    }
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(GetDlgItem(table, IDE_OPPONENT_SEARCH), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kName),
                        SMTO_NORMAL, 60000, &answer);
    Answered(table);
    PauseProbe probe;
    probe.Start(nullptr, 10);
    probe.Watch(table);
    probe.TakeLongest();
    double start = BenchSeconds();
    PostMessageA(table, WM_COMMAND, IDOK, 0);
    std::wstring title = std::wstring(L"相手: ") + WideOf(kName);
    HWND page = WaitForShownWindow(program.pid(), title.c_str(), 300000);
    double shownMs = (BenchSeconds() - start) * 1000;
    char totals[256] = "";
    // Counted once the totals no longer say the rows are being read.
    WaitFor(
        [&] {
            GetDlgItemTextA(page, IDC_PAGE_TOTALS, totals, sizeof totals);
            return page && totals[0] != '\0' && std::string(totals) != "集計中…" && Answered(page);
        },
        300000);
    double openMs = (BenchSeconds() - start) * 1000;
    double openPause = probe.TakeLongest();
    if (!page) {
        BenchPrint("%9d  no page appeared\n", rows);
        program.Quit();
        return false;
    }
    probe.Watch(page);
    // The page's period list: 0 All, 1 last 30, 4 today.
    const int periods[] = {4, 1, 0};
    double periodMs[3] = {}, periodPause[3] = {};
    HWND list = GetDlgItem(page, IDL_PAGE_PERIOD);
    for (int i = 0; i < 3; ++i) {
        SendMessageTimeoutA(list, CB_SETCURSEL, periods[i], 0, SMTO_NORMAL, 60000, &answer);
        probe.TakeLongest();
        start = BenchSeconds();
        SendMessageTimeoutA(page, WM_COMMAND, MAKEWPARAM(IDL_PAGE_PERIOD, CBN_SELCHANGE),
                            reinterpret_cast<LPARAM>(list), SMTO_NORMAL, 300000, &answer);
        periodMs[i] = (BenchSeconds() - start) * 1000;
        periodPause[i] = probe.TakeLongest();
    }
    // Matches against the name appended by another client, each after the
    // newest, until the page's totals show it (period All).
    std::vector<double> appends;
    double appendPause = 0;
    int64_t newest = testing_support::ScalarElsewhere(db, "SELECT max(timestamp) FROM trackrecord");
    for (int i = 0; i < 5; ++i) {
        char before[256] = "";
        GetDlgItemTextA(page, IDC_PAGE_TOTALS, before, sizeof before);
        probe.TakeLongest();
        start = BenchSeconds();
        newest += 600000000;
        testing_support::ExecElsewhere(db, "INSERT INTO trackrecord VALUES(" + std::to_string(newest) +
                                               ", 'Player', 0, 2, '" + kName + "', 3, 0)");
        WaitFor(
            [&] {
                GetDlgItemTextA(page, IDC_PAGE_TOTALS, totals, sizeof totals);
                return std::string(totals) != before;
            },
            300000);
        appends.push_back((BenchSeconds() - start) * 1000);
        double pause = probe.TakeLongest();
        if (pause > appendPause) appendPause = pause;
        Sleep(200);
    }
    probe.Stop();
    BenchPrint("%9d  %8.0f  %6.0f  %8.0f (%5.0f)  %8.0f (%5.0f)  %8.0f (%5.0f)  %8.0f (%5.0f)  %8.0f (%5.0f)\n", rows,
               floorMs, shownMs, openMs, openPause, periodMs[0], periodPause[0], periodMs[1], periodPause[1], periodMs[2], periodPause[2],
               Median(appends), appendPause);
    program.Quit();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    RunStaticConstructors();
    OpenBenchReport();
    BenchPrint("An opponent's page, from outside (ms; in brackets the window's longest wait for an answer)\n");
    BenchPrint("     rows  scan      page    counted         today           last 30         all             a match appended\n");
    BenchPrint("           (floor)   shown   (open)                                                          by another client\n");
    int status = MeasureEachSize(argc, argv, {1000000, 5000000}, Measure);
    CloseBenchReport();
    return status;
}
