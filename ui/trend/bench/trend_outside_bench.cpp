// Times the trend window as a user waits for it, measured from outside the
// real program: it runs in a folder of its own on a database of N matches
// written by another SQLite client, standard window, period All, shown and
// its counts right. Then the trend window is opened from the standard
// window's system menu again and again: from the command to the figures
// line showing the whole history's figures (polled every 2 ms), and the
// longest pause of the program's window meanwhile (a WM_NULL every 50 ms).
// The first opening right after the counts and the later ones are told
// apart, and so is another client's appended match shown by an open trend
// window. Beside them, a full scan of the table by another connection is
// the floor.
//
//   trend_outside_bench.exe [N ...]     default 10000 1000000
//
// Run it inside a Wine desktop (ui/trend/bench/outside.sh does).
#include <windows.h>
#include <psapi.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/static_objects.h"
#include "res/resource.h"
#include "tests/support/bench_measures.h"
#include "tests/support/bench_report.h"
#include "tests/support/dialog_input.h"
#include "tests/support/fixture_database.h"
#include "tests/support/pause_probe.h"
#include "tests/support/running_program.h"
#include "tests/support/test_support.h"

using testing_support::BenchPrint;
using testing_support::BenchSeconds;
using testing_support::BuildHistory;
using testing_support::ClampedTotal;
using testing_support::CloseBenchReport;
using testing_support::ExecElsewhere;
using testing_support::FullScanMs;
using testing_support::ItemText;
using testing_support::Longest;
using testing_support::MeasureEachSize;
using testing_support::Median;
using testing_support::MsUntil;
using testing_support::OpenBenchReport;
using testing_support::PauseProbe;
using testing_support::TempDir;
using testing_support::WriteBenchSettings;

namespace {

const int kTotalWonCell = 2030;
const int kOpenings = 7;
const int kAppends = 5;

// The start of the figures line of every match: games, won, lost.
std::string FiguresStart(long long won, long long lost) {
    char text[128];
    wsprintfA(text, "対戦数 %d　勝 %d　敗 %d", static_cast<int>(won + lost), static_cast<int>(won),
              static_cast<int>(lost));
    return text;
}

bool Starts(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

HWND NewTrendWindow(const RunningProgram& program, HWND display, const std::vector<HWND>& before) {
    for (HWND window : program.Dialogs()) {
        if (GetWindow(window, GW_OWNER) != display || !GetDlgItem(window, IDC_TREND_PLOT)) continue;
        if (std::find(before.begin(), before.end(), window) == before.end()) return window;
    }
    return nullptr;
}

struct Opening {
    double figuresMs;
    double pauseMs;
    HWND window;
};

// From the menu command to the figures; the pause is the longest answer meanwhile.
Opening OpenTrend(const RunningProgram& program, HWND display, PauseProbe& probe, const std::string& figures) {
    Opening result = {-1, 0, nullptr};
    std::vector<HWND> before = program.Dialogs();
    probe.TakeLongest();
    double sent = BenchSeconds();
    PostMessageA(display, WM_SYSCOMMAND, IDM_TREND, 0);
    HWND trend = nullptr;
    result.figuresMs = MsUntil(
        [&] {
            if (!trend) trend = NewTrendWindow(program, display, before);
            return trend && Starts(ItemText(trend, IDC_TREND_FIGURES), figures);
        },
        sent);
    // A pause that began before the figures may end after them.
    Sleep(120);
    result.pauseMs = probe.TakeLongest();
    result.window = trend;
    return result;
}

bool Measure(int n) {
    TempDir dir;
    std::string db = dir.File("History.db");
    if (!BuildHistory(db, n)) {
        BenchPrint("%9d  could not build the database\n", n);
        return false;
    }
    double floorMs = FullScanMs(db);
    long long won = ClampedTotal(db, "p1win / 2");
    long long lost = ClampedTotal(db, "p2win / 2");
    std::string allWon = std::to_string(won);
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
    HWND display = program.DisplayWindow();
    probe.Watch(display);
    MsUntil([&] { return ItemText(display, kTotalWonCell) == allWon; }, started);
    PostMessageA(program.main(), WM_COMMAND, 40003, 0);
    Sleep(300);
    PROCESS_MEMORY_COUNTERS rest = {};
    GetProcessMemoryInfo(process, &rest, sizeof rest);

    std::string figures = FiguresStart(won, lost);
    std::vector<double> laterMs, laterPauses;
    Opening first = {-1, 0, nullptr};
    bool ok = true;
    for (int i = 0; i < kOpenings && ok; ++i) {
        Opening opening = OpenTrend(program, display, probe, figures);
        ok = opening.figuresMs >= 0;
        if (i == 0) {
            first = opening;
        } else if (ok) {
            laterMs.push_back(opening.figuresMs);
            laterPauses.push_back(opening.pauseMs);
        }
        if (opening.window && i + 1 < kOpenings) {
            PostMessageA(opening.window, WM_CLOSE, 0, 0);
            MsUntil([&] { return !IsWindow(opening.window); }, BenchSeconds());
            Sleep(100);
        }
    }
    PROCESS_MEMORY_COUNTERS open = {};
    GetProcessMemoryInfo(process, &open, sizeof open);

    // Another client appends a won match: until the open trend window shows it.
    std::vector<double> appendMs;
    HWND trend = ok ? NewTrendWindow(program, display, {}) : nullptr;
    probe.TakeLongest();
    for (int i = 0; trend && i < kAppends; ++i) {
        double sent = BenchSeconds();
        if (!ExecElsewhere(db, "INSERT INTO trackrecord SELECT max(timestamp) + 10000, 'Player', 0, 2, 'Outside', 1, "
                               "0 FROM trackrecord")) {
            break;
        }
        // The matchup of the appended row is well above zero: one win more.
        std::string now = FiguresStart(++won, lost);
        double ms = MsUntil([&] { return Starts(ItemText(trend, IDC_TREND_FIGURES), now); }, sent);
        if (ms < 0) break;
        appendMs.push_back(ms);
        Sleep(150 + (i * 37) % 200);
    }
    double appendPause = probe.TakeLongest();
    probe.Stop();
    CloseHandle(process);
    program.Quit();
    const double mb = 1048576.0;
    BenchPrint("%9d  %7.0f  %7.0f %6.0f  %7.0f %6.0f %6.0f  %7.0f %6.0f  %7.1f %7.1f %7.1f\n", n, floorMs,
               first.figuresMs, first.pauseMs, Median(laterMs), Longest(laterPauses), Median(laterPauses),
               Median(appendMs), appendPause, rest.PagefileUsage / mb,
               (static_cast<double>(open.PagefileUsage) - static_cast<double>(rest.PagefileUsage)) / mb,
               (static_cast<double>(open.PeakPagefileUsage) - static_cast<double>(rest.PagefileUsage)) / mb);
    return ok && appendMs.size() == static_cast<size_t>(kAppends);
}

}  // namespace

int main(int argc, char** argv) {
    RunStaticConstructors();
    OpenBenchReport();
    BenchPrint("The trend window, from outside (ms; pause = the longest WM_NULL answer meanwhile)\n");
    BenchPrint("  matches     scan  first opening   later openings (median)  outside append  resting  trend open  peak\n");
    BenchPrint("            (floor)  figures  pause  figures  longest median  shown   pause   priv MB  MB more  MB more\n");
    int status = MeasureEachSize(argc, argv, {10000, 1000000}, Measure);
    CloseBenchReport();
    return status;
}
