// Times typing into the opponent-profile table of the real program, measured
// from outside: Lumbreval.exe runs in a folder of its own on a database of N
// distinct opponent names written by another SQLite client (Q-IB mode); the
// table is opened through its menu command, then each key of a few words is
// put into the search box (WM_SETTEXT, as typing ends in EN_CHANGE) and the
// list made to paint (UpdateWindow); the time runs until the program has
// answered both. A full scan of the table by another connection is the floor.
//
//   opponent_outside_bench.exe [N ...]     default 1000 100000
//
// Run it inside a Wine desktop (ui/qib/bench/outside.sh does).
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/static_objects.h"
#include "res/resource.h"
#include "tests/support/bench_measures.h"
#include "tests/support/fixture_database.h"
#include "tests/support/pause_probe.h"
#include "tests/support/running_program.h"
#include "tests/support/bench_report.h"
#include "tests/support/test_support.h"
#include "ui/qib/bench/opponent_names.h"

using testing_support::Answered;
using testing_support::BenchPrint;
using testing_support::BenchSeconds;
using testing_support::CloseBenchReport;
using testing_support::FullScanMs;
using testing_support::MeasureEachSize;
using testing_support::Median;
using testing_support::OpenBenchReport;
using testing_support::TempDir;
using testing_support::WaitForShownWindow;
using testing_support::WriteBenchSettings;

namespace {

double BenchMs() { return BenchSeconds() * 1000.0; }

bool Measure(int names) {
    TempDir dir;
    std::string db = dir.File("Names.db");
    if (!BuildNames(db, names)) {
        BenchPrint("%8d  could not build the database\n", names);
        return false;
    }
    double floorMs = FullScanMs(db, "SELECT count(*) + sum(p1win) + sum(length(p2name)) FROM trackrecord");
    WriteBenchSettings(dir.path(), db, 2);
    RunningProgram program(dir.path());
    if (!program.Start() || !program.WaitForMainWindow(120000)) {
        BenchPrint("%8d  the program did not start\n", names);
        return false;
    }
    HWND display = program.DisplayWindow();
    double opened = BenchMs();
    PostMessageA(display, WM_SYSCOMMAND, IDM_QIB_OPPONENT_TABLE, 0);
    HWND table = WaitForShownWindow(program.pid(), L"相手プロファイル", 60000);
    if (!table) {
        BenchPrint("%8d  no table appeared\n", names);
        program.Quit();
        return false;
    }
    HWND list = GetDlgItem(table, IDC_QIB_LIST);
    UpdateWindow(list);
    Answered(table, 60000);
    double openMs = BenchMs() - opened;
    HWND edit = GetDlgItem(table, IDE_OPPONENT_SEARCH);
    const char* words[] = {"Rival0", "表示ソ0", "rIVAL12", "ソ00"};
    std::vector<double> keys, trips, texts, paints;
    double longest = 0;
    for (const char* word : words) {
        std::vector<std::string> steps;
        std::string typed;
        for (const char* c = word; *c;) {
            int width = IsDBCSLeadByte(static_cast<BYTE>(*c)) && c[1] ? 2 : 1;
            typed.append(c, width);
            c += width;
            steps.push_back(typed);
        }
        for (int i = static_cast<int>(steps.size()) - 2; i >= 0; --i) steps.push_back(steps[i]);
        steps.push_back("");
        for (const std::string& step : steps) {
            // An empty round trip first, the floor of any answer from there.
            double start = BenchMs();
            Answered(list, 60000);
            trips.push_back(BenchMs() - start);
            start = BenchMs();
            DWORD_PTR answer = 0;
            SendMessageTimeoutA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(step.c_str()), SMTO_NORMAL, 60000,
                                &answer);
            double set = BenchMs();
            texts.push_back(set - start);
            UpdateWindow(list);
            paints.push_back(BenchMs() - set);
            Answered(list, 60000);
            double ms = BenchMs() - start;
            keys.push_back(ms);
            longest = std::max(longest, ms);
            Sleep(30);
        }
    }
    char count[128] = "";
    GetDlgItemTextA(table, IDC_OPPONENT_COUNT, count, sizeof count);
    int slow = 0;
    for (double k : keys) slow += k > 16.7 ? 1 : 0;
    BenchPrint("%8d  %8.1f  %8.1f  %8.2f  %8.2f  %4d of %d  %6.2f / %6.2f / %6.2f  %s\n", names, floorMs, openMs,
               Median(keys), longest, slow, static_cast<int>(keys.size()), Median(trips), Median(texts),
               Median(paints), count);
    program.Quit();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    RunStaticConstructors();
    OpenBenchReport();
    BenchPrint("Typing into the opponent table, from outside (ms)\n");
    BenchPrint("   names  scan      open to   per key   longest   keys over   medians: empty round trip /   last count shown\n");
    BenchPrint("          (floor)   painted   median    key       a frame     text set (narrowed) / paint\n");
    int status = MeasureEachSize(argc, argv, {1000, 100000}, Measure);
    CloseBenchReport();
    return status;
}
