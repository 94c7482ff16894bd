// Times what a user waits for, measured from outside the real program: it
// runs in a folder of its own on a database of N matches written by another
// SQLite client, standard window, period All, shown. A probe sends WM_NULL
// to the window every 50 ms and keeps how long each took to be answered, so
// any pause of the window shows; the figures are read by polling the
// window's total cell every 2 ms. Beside them, a full scan of the table by
// another connection is the floor.
//
//   outside_bench.exe [N ...]     default 10000 1000000
//
// Run it inside a Wine desktop (tests/bench/outside.sh does): without one,
// Wine adds seconds of its own to some window operations.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "app/static_objects.h"
#include "res/resource.h"
#include "tests/support/bench_measures.h"
#include "tests/support/pause_probe.h"
#include "tests/support/dialog_input.h"
#include "tests/support/fixture_database.h"
#include "tests/support/running_program.h"
#include "tests/support/bench_report.h"
#include "tests/support/test_support.h"

using testing_support::BenchPrint;
using testing_support::ClampedTotal;
using testing_support::FullScanMs;
using testing_support::Median;
using testing_support::MeasureEachSize;
using testing_support::MsUntil;
using testing_support::WriteBenchSettings;
using testing_support::BuildHistory;
using testing_support::CloseBenchReport;
using testing_support::ExecElsewhere;
using testing_support::ItemText;
using testing_support::OpenBenchReport;
using testing_support::TempDir;
using testing_support::BenchSeconds;
using testing_support::PauseProbe;
using testing_support::TabCentre;

namespace {

const int kTotalWonCell = 2030;
const int kRepeats = 20;
const int kOutsideWrites = 10;
const int kCorrections = 10;


// Milliseconds until the cell shows the text (or, with changed, any other
// text), polled every 2 ms; -1 after 60 s.
double UntilShown(HWND display, const std::string& text, double since, bool changed = false) {
    return MsUntil([&] { return (ItemText(display, kTotalWonCell) == text) != changed; }, since);
}

bool Measure(int n) {
    TempDir dir;
    std::string db = dir.File("History.db");
    if (!BuildHistory(db, n)) {
        BenchPrint("%9d  could not build the database\n", n);
        return false;
    }
    double floorMs = FullScanMs(db);
    // The window's total of won matches.
    std::string allWon = std::to_string(ClampedTotal(db, "p1win / 2"));
    WriteBenchSettings(dir.path(), db, 0);
    RunningProgram program(dir.path());
    double started = BenchSeconds();
    if (!program.Start()) return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, program.pid());
    PauseProbe probe;
    probe.Start(process, 50);
    if (!program.WaitForMainWindow(120000)) {
        BenchPrint("%9d  the program did not start\n", n);
        probe.Stop();
        return false;
    }
    double windowMs = (BenchSeconds() - started) * 1000.0;
    HWND display = program.DisplayWindow();
    probe.Watch(display);
    double countsMs = UntilShown(display, allWon, started);
    // The probe can reach the window only once it exists: before that the
    // start's pause is the time to "window shown" itself; this one is the
    // longest between the window shown and its counts right.
    double startPause = probe.TakeLongest();
    SIZE_T startPeak = probe.TakePeak();
    PostMessageA(program.main(), WM_COMMAND, 40003, 0);
    Sleep(500);
    probe.TakeLongest();
    probe.TakePeak();
    // At rest: the window shown, its counts built.
    PROCESS_MEMORY_COUNTERS rest = {};
    GetProcessMemoryInfo(process, &rest, sizeof rest);

    // A period chosen, then All again: from the command to the cell.
    std::vector<double> periodMs;
    for (int i = 0; i < kRepeats; ++i) {
        bool toLast30 = i % 2 == 0;
        std::string before = ItemText(display, kTotalWonCell);
        double sent = BenchSeconds();
        PostMessageA(display, WM_SYSCOMMAND, toLast30 ? IDM_PERIOD_LAST30 : IDM_PERIOD_ALL, 0);
        double ms = UntilShown(display, before, sent, true);
        if (ms < 0) break;
        periodMs.push_back(ms);
        Sleep(20 + (i * 13) % 40);
    }
    double periodPause = probe.TakeLongest();

    // Corrections: the first character's tab, then a double-click on its
    // won cell against itself adds one win, a right double-click takes it
    // away again; from the click to the total cell.
    std::vector<double> correctionMs;
    HWND tabs = GetDlgItem(display, IDC_TABS);
    POINT tab;
    if (TabCentre(tabs, 1, &tab)) {
        std::string before = ItemText(display, kTotalWonCell);
        PostMessageA(tabs, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(tab.x, tab.y));
        PostMessageA(tabs, WM_LBUTTONUP, 0, MAKELPARAM(tab.x, tab.y));
        UntilShown(display, before, BenchSeconds(), true);
        HWND cell = GetDlgItem(display, IDC_FIRST_CELL);
        for (int i = 0; i < kCorrections; ++i) {
            std::string shown = ItemText(display, kTotalWonCell);
            double sent = BenchSeconds();
            PostMessageA(cell, i % 2 == 0 ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
            double ms = UntilShown(display, shown, sent, true);
            if (ms < 0) break;
            correctionMs.push_back(ms);
            Sleep(20 + (i * 17) % 40);
        }
        // Back to 全体 for the appends below.
        TabCentre(tabs, 0, &tab);
        before = ItemText(display, kTotalWonCell);
        PostMessageA(tabs, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(tab.x, tab.y));
        PostMessageA(tabs, WM_LBUTTONUP, 0, MAKELPARAM(tab.x, tab.y));
        UntilShown(display, before, BenchSeconds(), true);
    }
    double correctionPause = probe.TakeLongest();

    // Another client appends a won match: until the window shows it by itself.
    std::vector<double> outsideMs;
    long long won = atoll(allWon.c_str());
    for (int i = 0; i < kOutsideWrites; ++i) {
        char sql[300];
        wsprintfA(sql, "INSERT INTO trackrecord SELECT max(timestamp) + 10000, 'Player', 0, 2, 'Outside', 1, 0 FROM trackrecord");
        double sent = BenchSeconds();
        if (!ExecElsewhere(db, sql)) break;
        double ms = UntilShown(display, std::to_string(++won), sent);
        if (ms < 0) break;
        outsideMs.push_back(ms);
        Sleep(100 + (i * 37) % 200);
    }
    double outsidePause = probe.TakeLongest();

    // Another client turns a won match into a lost one: the newest such row
    // (an undo in another copy of the program) and then the oldest (an edit
    // of old history); until the window shows it by itself.
    double rewriteMs[2] = {-1, -1};
    const char* const kRewriteOrder[2] = {"DESC", "ASC"};
    for (int i = 0; i < 2; ++i) {
        std::string before = ItemText(display, kTotalWonCell);
        char sql[400];
        wsprintfA(sql,
                  "UPDATE trackrecord SET p1win = 0, p2win = 2 WHERE timestamp = (SELECT timestamp FROM trackrecord "
                  "WHERE p1win = 2 AND p2win = 0 ORDER BY timestamp %s LIMIT 1)",
                  kRewriteOrder[i]);
        double sent = BenchSeconds();
        if (!ExecElsewhere(db, sql)) break;
        rewriteMs[i] = UntilShown(display, before, sent, true);
        if (rewriteMs[i] < 0) break;
        Sleep(300);
    }
    double rewritePause = probe.TakeLongest();
    SIZE_T laterPeak = probe.TakePeak();
    probe.Stop();
    // The working set's high-water mark counts the pages of the file mapped
    // in as well, which the commit charge does not.
    PROCESS_MEMORY_COUNTERS end = {};
    GetProcessMemoryInfo(process, &end, sizeof end);
    CloseHandle(process);
    program.Quit();
    const double mb = 1048576.0;
    BenchPrint("%9d  %7.0f  %7.0f  %6.0f  %6.0f  %8.1f  %6.0f  %8.1f  %6.0f  %8.0f  %6.0f  %6.0f %6.0f  %6.0f  %6.1f %6.1f  %6.1f %6.1f  %6.1f\n", n,
          floorMs, windowMs, countsMs, startPause, Median(periodMs), periodPause, Median(correctionMs), correctionPause,
          Median(outsideMs), outsidePause, rewriteMs[0], rewriteMs[1], rewritePause, rest.PagefileUsage / mb, rest.WorkingSetSize / mb,
          (startPeak > laterPeak ? startPeak : laterPeak) / mb, end.PeakWorkingSetSize / mb,
          // Signed: Wine's peak can read below the resting set, which an
          // unsigned difference turned into 4 GB.
          (static_cast<double>(end.PeakWorkingSetSize) - static_cast<double>(rest.WorkingSetSize)) / mb);
    return periodMs.size() == static_cast<size_t>(kRepeats) && outsideMs.size() == static_cast<size_t>(kOutsideWrites) &&
           rewriteMs[0] >= 0 && rewriteMs[1] >= 0 &&
           correctionMs.size() == static_cast<size_t>(kCorrections);
}

}  // namespace

int main(int argc, char** argv) {
    RunStaticConstructors();
    OpenBenchReport();
    BenchPrint("What a user waits for, from outside (ms; medians; pause = the longest WM_NULL answer in that part)\n");
    BenchPrint("  matches     scan   window  counts   pause    period   pause  correct-   pause   outside   pause  old row changed  resting MB     peak MB    peak WS\n");
    BenchPrint("            (floor)   shown   right            choice             ion              append         newest oldest pause  priv    WS    priv    WS   over rest\n");
    int status = MeasureEachSize(argc, argv, {10000, 1000000}, Measure);
    CloseBenchReport();
    return status;
}
