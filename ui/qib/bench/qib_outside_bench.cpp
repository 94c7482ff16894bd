// Times what a user of the Q-IB window waits for, measured from outside:
// Lumbreval.exe runs in a folder of its own on a database of N matches
// written by another SQLite client, Q-IB mode, its window shown. Read by
// polling the total row's match count every 2 ms, through a buffer in the
// program's memory:
//  - a period chosen (今日, then 全体 again): from the command to the count;
//  - a match played in the simulated game, ending at a random point of the
//    watcher's 100 ms poll: from the game's end of the match to the count,
//    and from the database file's last write (the row committed) to it;
// with a WM_NULL sent every 50 ms to find the window's longest pause, and a
// full scan of the table by another connection as the floor.
//
//   qib_outside_bench.exe [N ...]     default 10000 1000000
//
// Run it inside a Wine desktop (ui/qib/bench/qib_outside.sh does).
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
#include "tests/support/sim_game.h"
#include "tests/support/test_support.h"
#include "tests/support/wide_text.h"

using testing_support::BenchPrint;
using testing_support::BenchSeconds;
using testing_support::BuildHistory;
using testing_support::CloseBenchReport;
using testing_support::FullScanMs;
using testing_support::MeasureEachSize;
using testing_support::Median;
using testing_support::MsUntil;
using testing_support::OpenBenchReport;
using testing_support::OutsideCellText;
using testing_support::PauseProbe;
using testing_support::SimGame;
using testing_support::TempDir;
using testing_support::WriteBenchSettings;

namespace {

// The Q-IB list's total row and its match count.
const int kTotalRow = 16;
const int kMatchesColumn = 1;
const int kPeriodChoices = 20;
const int kMatches = 20;

// The file's last write time, as 100 ns units; read without a lock.
ULONGLONG WrittenAt(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

bool Measure(int n) {
    TempDir dir;
    std::string db = dir.File("History.db");
    if (!BuildHistory(db, n)) {
        BenchPrint("%9d  could not build the database\n", n);
        return false;
    }
    double floorMs = FullScanMs(db);
    std::string title = SimGame::UniqueTitle();
    SimGame::PointProgramAt(dir.path(), title);
    WriteBenchSettings(dir.path(), db, 2);
    RunningProgram program(dir.path());
    if (!program.Start() || !program.WaitForMainWindow(120000)) {
        BenchPrint("%9d  the program did not start\n", n);
        return false;
    }
    HWND display = program.DisplayWindow();
    HWND list = GetDlgItem(display, IDC_QIB_LIST);
    PostMessageA(program.main(), WM_COMMAND, 40003, 0);
    auto total = [&] { return OutsideCellText(list, kTotalRow, kMatchesColumn); };
    // The counts of the whole history, built after the start: shown, and
    // the same a second later.
    std::wstring settled;
    bool counted = MsUntil(
                       [&] {
                           std::wstring now = total();
                           if (now.empty() || now != settled) {
                               settled = now;
                               Sleep(1000);
                               return false;
                           }
                           return true;
                       },
                       BenchSeconds(), 300) >= 0;
    if (!counted) {
        BenchPrint("%9d  the counts did not come\n", n);
        return false;
    }
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, program.pid());
    PauseProbe probe;
    probe.Start(process, 50);
    probe.Watch(display);
    Sleep(300);
    probe.TakeLongest();

    // 今日 and 全体 in turn: the fixture's history lies before today.
    std::vector<double> periodMs;
    for (int i = 0; i < kPeriodChoices; ++i) {
        std::wstring before = total();
        double sent = BenchSeconds();
        PostMessageA(display, WM_SYSCOMMAND, i % 2 == 0 ? IDM_QIB_PERIOD_TODAY : IDM_QIB_PERIOD_ALL, 0);
        double ms = MsUntil([&] { return total() != before; }, sent);
        if (ms < 0) break;
        periodMs.push_back(ms);
        Sleep(20 + (i * 13) % 40);
    }
    double periodPause = probe.TakeLongest();

    SimGame game;
    if (!game.Start("--title \"" + title + "\"")) {
        BenchPrint("%9d  the simulated game did not start\n", n);
        probe.Stop();
        CloseHandle(process);
        return false;
    }
    std::vector<double> endMs, afterWriteMs;
    srand(static_cast<unsigned>(GetTickCount()));
    for (int i = 0; i < kMatches; ++i) {
        // Any phase of the watcher's 100 ms poll.
        Sleep(150 + rand() % 100);
        std::wstring before = total();
        ULONGLONG written = WrittenAt(db);
        char command[160];
        wsprintfA(command, "match lchar=%d rchar=%d lwins=2 rwins=1 comm=3 play=250 lname=Player rname=Bench",
                  i % 15, (i * 7) % 15);
        if (!game.Send(command)) break;
        // The reply comes once the game has written the end of the match.
        double ended = BenchSeconds();
        double writeSeen = -1;
        double ms = MsUntil(
            [&] {
                if (writeSeen < 0 && WrittenAt(db) != written) writeSeen = BenchSeconds();
                return total() != before;
            },
            ended);
        if (ms < 0) break;
        endMs.push_back(ms);
        if (writeSeen >= 0) afterWriteMs.push_back(ms - (writeSeen - ended) * 1000.0);
    }
    double endPause = probe.TakeLongest();
    probe.Stop();
    CloseHandle(process);
    game.Quit();
    program.Quit();
    BenchPrint("%9d  %7.0f  %8.1f  %6.0f  %8.1f  %6.1f  %6.1f  %8.1f  %6.0f\n", n, floorMs, Median(periodMs), periodPause,
               Median(endMs), endMs.empty() ? -1.0 : *std::min_element(endMs.begin(), endMs.end()),
               endMs.empty() ? -1.0 : *std::max_element(endMs.begin(), endMs.end()), Median(afterWriteMs), endPause);
    return periodMs.size() == static_cast<size_t>(kPeriodChoices) && endMs.size() == static_cast<size_t>(kMatches);
}

}  // namespace

int main(int argc, char** argv) {
    RunStaticConstructors();
    OpenBenchReport();
    BenchPrint("What a user of the Q-IB window waits for, from outside (ms; medians; pause = the longest WM_NULL answer)\n");
    BenchPrint("  matches     scan    period   pause  match end -> total shown      row in the   pause\n");
    BenchPrint("            (floor)   choice          median     min     max  file -> shown\n");
    int status = MeasureEachSize(argc, argv, {10000, 1000000}, Measure);
    CloseBenchReport();
    return status;
}
