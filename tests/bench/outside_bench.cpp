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
#include <psapi.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "app/static_objects.h"
#include "res/resource.h"
#include "tests/support/dialog_input.h"
#include "tests/support/fixture_database.h"
#include "tests/support/running_program.h"
#include "tests/support/test_support.h"

using testing_support::BuildHistory;
using testing_support::ExecElsewhere;
using testing_support::ItemText;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

namespace {

const int kTotalWonCell = 2030;
const int kRepeats = 20;
const int kOutsideWrites = 10;

FILE* Copy = nullptr;

// Each line goes to the console and, under a Wine desktop (no console), to
// the file named by LUMB_BENCH_OUT.
void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    fflush(stdout);
    if (Copy) {
        va_start(args, format);
        vfprintf(Copy, format, args);
        va_end(args);
        fflush(Copy);
    }
}

double Seconds() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The WM_NULL probe, on a thread of its own; it also samples the program's
// memory (PagefileUsage: Wine's commit charge) at every probe.
struct Probe {
    HWND window = nullptr;
    HANDLE process = nullptr;
    volatile LONG stop = 0;
    CRITICAL_SECTION lock;
    double longest = 0;  // since the last Take
    SIZE_T peakBytes = 0;
    HANDLE thread = nullptr;

    static DWORD WINAPI Run(void* self) {
        Probe* p = static_cast<Probe*>(self);
        while (!p->stop) {
            double sent = Seconds();
            DWORD_PTR result;
            if (p->window) SendMessageTimeoutA(p->window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &result);
            double took = (Seconds() - sent) * 1000.0;
            PROCESS_MEMORY_COUNTERS memory = {};
            GetProcessMemoryInfo(p->process, &memory, sizeof memory);
            EnterCriticalSection(&p->lock);
            if (took > p->longest) p->longest = took;
            if (memory.PagefileUsage > p->peakBytes) p->peakBytes = memory.PagefileUsage;
            LeaveCriticalSection(&p->lock);
            Sleep(50);
        }
        return 0;
    }
    void Start(HANDLE program) {
        process = program;
        InitializeCriticalSection(&lock);
        thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    }
    void Watch(HWND w) { window = w; }
    // The longest answer since the last call.
    double Take() {
        EnterCriticalSection(&lock);
        double value = longest;
        longest = 0;
        LeaveCriticalSection(&lock);
        return value;
    }
    SIZE_T TakePeak() {
        EnterCriticalSection(&lock);
        SIZE_T value = peakBytes;
        peakBytes = 0;
        LeaveCriticalSection(&lock);
        return value;
    }
    void Stop() {
        stop = 1;
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        DeleteCriticalSection(&lock);
    }
};

// Milliseconds until the cell shows the text (or, with changed, any other
// text), polled every 2 ms; -1 after 60 s.
double UntilShown(HWND display, const std::string& text, double since, bool changed = false) {
    while (Seconds() - since < 60) {
        if ((ItemText(display, kTotalWonCell) == text) != changed) return (Seconds() - since) * 1000.0;
        Sleep(2);
    }
    return -1;
}

double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

long long Scalar(const std::string& db, const char* sql) { return testing_support::ScalarElsewhere(db, sql); }

// A pass over every column of every row by another connection.
double FullScanMs(const std::string& db) {
    double start = Seconds();
    Scalar(db, "SELECT sum(length(p1name) + length(p2name) + p1id + p2id + p1win + p2win + timestamp % 7) "
               "FROM trackrecord");
    return (Seconds() - start) * 1000.0;
}

// The window's total of won matches: each matchup's sum, at least zero.
std::string AllWonText(const std::string& db) {
    return std::to_string(Scalar(
        db, "SELECT sum(w) FROM (SELECT max(0, sum(p1win / 2)) AS w FROM trackrecord GROUP BY p1id, p2id)"));
}

bool Measure(int n) {
    TempDir dir;
    std::string db = dir.File("History.db");
    if (!BuildHistory(db, n)) {
        Print("%9d  could not build the database\n", n);
        return false;
    }
    double floorMs = FullScanMs(db);
    std::string allWon = AllWonText(db);
    WriteFileBytes(dir.File("lmv.ini"), "[General]\r\nProfile=" + db + "\r\nMode=0\r\n");
    RunningProgram program(dir.path());
    double started = Seconds();
    if (!program.Start()) return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, program.pid());
    Probe probe;
    probe.Start(process);
    if (!program.WaitForMainWindow(120000)) {
        Print("%9d  the program did not start\n", n);
        probe.Stop();
        return false;
    }
    double windowMs = (Seconds() - started) * 1000.0;
    HWND display = program.DisplayWindow();
    probe.Watch(display);
    double countsMs = UntilShown(display, allWon, started);
    double startPause = probe.Take();
    SIZE_T startPeak = probe.TakePeak();
    PostMessageA(program.main(), WM_COMMAND, 40003, 0);
    Sleep(500);
    probe.Take();
    SIZE_T resting = probe.TakePeak();

    // A period chosen, then All again: from the command to the cell.
    std::vector<double> periodMs;
    for (int i = 0; i < kRepeats; ++i) {
        bool toLast30 = i % 2 == 0;
        std::string before = ItemText(display, kTotalWonCell);
        double sent = Seconds();
        PostMessageA(display, WM_SYSCOMMAND, toLast30 ? IDM_PERIOD_LAST30 : IDM_PERIOD_ALL, 0);
        double ms = UntilShown(display, before, sent, true);
        if (ms < 0) break;
        periodMs.push_back(ms);
        Sleep(20 + (i * 13) % 40);
    }
    double periodPause = probe.Take();

    // Another client appends a won match: until the window shows it by itself.
    std::vector<double> outsideMs;
    long long won = atoll(allWon.c_str());
    for (int i = 0; i < kOutsideWrites; ++i) {
        char sql[300];
        wsprintfA(sql, "INSERT INTO trackrecord SELECT max(timestamp) + 10000, 'Player', 0, 2, 'Outside', 1, 0 FROM trackrecord");
        double sent = Seconds();
        if (!ExecElsewhere(db, sql)) break;
        double ms = UntilShown(display, std::to_string(++won), sent);
        if (ms < 0) break;
        outsideMs.push_back(ms);
        Sleep(100 + (i * 37) % 200);
    }
    double outsidePause = probe.Take();
    SIZE_T laterPeak = probe.TakePeak();
    probe.Stop();
    CloseHandle(process);
    program.Quit();
    Print("%9d  %7.0f  %7.0f  %6.0f  %8.0f  %8.1f  %6.0f  %8.0f  %6.0f  %7.1f  %7.1f  %7.1f\n", n, floorMs,
           windowMs, countsMs, startPause, Median(periodMs), periodPause, Median(outsideMs), outsidePause,
           resting / 1048576.0, startPeak / 1048576.0, laterPeak / 1048576.0);
    return periodMs.size() == static_cast<size_t>(kRepeats) && outsideMs.size() == static_cast<size_t>(kOutsideWrites);
}

}  // namespace

int main(int argc, char** argv) {
    RunStaticConstructors();
    const char* copy = getenv("LUMB_BENCH_OUT");
    if (copy && *copy) Copy = fopen(copy, "w");
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(atoi(argv[i]));
    if (sizes.empty()) sizes = {10000, 1000000};
    Print("What a user waits for, from outside (ms; medians; pause = the longest WM_NULL answer in that part)\n");
    Print("  matches     scan   window  counts  start    period   pause   outside   pause  resting  peak at  peak\n");
    Print("            (floor)   shown   right  pause    choice           write            MB       start MB later MB\n");
    bool ok = true;
    for (int n : sizes) ok = Measure(n) && ok;
    Print("end\n");
    if (Copy) fclose(Copy);
    return ok ? 0 : 1;
}
