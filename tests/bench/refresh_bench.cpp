// Times what a player waits for: from the end of a match in the simulated
// game to the statistics window showing one more count, with N matches
// already recorded. The program runs as a user runs it (its own folder, its
// watcher polling the game every 100 ms), so the figure includes the poll
// interval (0 to 100 ms, 50 ms on average), the insert and the refresh. Each
// match ends at a random point of the poll's period. Beside it, the time
// from the database file's last write (the match's row committed, seen as
// the file's write time, which needs no lock) to the cells shown: what the
// window adds after the poll and the insert.
//
//   refresh_bench.exe [--index] [N ...]     default 10000 100000 1000000
//
// Run it inside a Wine desktop (tests/bench/run.sh does).
//
// --index adds a covering index for the matchup query to each database, to
// measure what it would save; the program itself never creates one.
#include <windows.h>
#include <psapi.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "app/static_objects.h"
#include "store/trackrecord_db.h"
#include "tests/support/bench_report.h"
#include "tests/support/dialog_input.h"
#include "tests/support/fixture_database.h"
#include "tests/support/running_program.h"
#include "tests/support/sim_game.h"
#include "tests/support/test_support.h"
#include "tests/support/test_store.h"

using testing_support::TestStore;
using testing_support::BenchPrint;
using testing_support::CloseBenchReport;
using testing_support::OpenBenchReport;
using testing_support::BuildHistory;
using testing_support::ItemText;
using testing_support::SimGame;
using testing_support::TempDir;
using testing_support::WaitFor;
using testing_support::WriteFileBytes;

namespace {

const int kTotalWonCell = 2030;
const int kMatches = 20;
bool WithIndex = false;

// The file's last write time, as 100 ns units.
ULONGLONG WrittenAt(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

double Seconds() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// What an index for the matchup query would save; never made by the program.
bool AddMatchupIndex(const std::string& path) {
    if (!SetDatabasePath(path.c_str(), TestStore()) || !OpenTrackrecord(TestStore())) return false;
    bool ok = sqlite3_exec(TestStore().db, "CREATE INDEX bench_matchup ON trackrecord(p1id, p2id, p1win, p2win)",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    CloseTrackrecord(TestStore());
    return ok;
}

bool Measure(int n) {
    TempDir dir;
    std::string db = dir.File("History.db");
    double built = Seconds();
    if (!BuildHistory(db, n) || (WithIndex && !AddMatchupIndex(db))) {
        BenchPrint("%9d  could not build the database\n", n);
        return false;
    }
    built = Seconds() - built;

    std::string title = SimGame::UniqueTitle();
    SimGame::PointProgramAt(dir.path(), title);
    WriteFileBytes(dir.File("lmv.ini"), "[General]\r\nProfile=" + db + "\r\nMode=0\r\n");
    RunningProgram program(dir.path());
    double started = Seconds();
    if (!program.Start() || !program.WaitForMainWindow(120000)) {
        BenchPrint("%9d  the program did not start\n", n);
        return false;
    }
    // From the start of the process to its window holding the counts of every match.
    started = Seconds() - started;
    HWND display = program.DisplayWindow();
    PostMessageA(program.main(), WM_COMMAND, 40003, 0);
    SimGame game;
    if (!game.Start("--title \"" + title + "\"")) {
        BenchPrint("%9d  the simulated game did not start\n", n);
        return false;
    }
    std::vector<double> waits, afterWrite;
    srand(static_cast<unsigned>(GetTickCount()));
    for (int i = 0; i < kMatches; ++i) {
        // Any phase of the watcher's 100 ms poll.
        Sleep(150 + rand() % 100);
        std::string before = ItemText(display, kTotalWonCell);
        ULONGLONG written = WrittenAt(db);
        char command[160];
        wsprintfA(command, "match lchar=%d rchar=%d lwins=2 rwins=1 comm=3 play=250 lname=Player rname=Bench",
                  i % 15, (i * 7) % 15);
        if (!game.Send(command)) break;
        // The reply comes once the game has written the end of the match.
        double ended = Seconds();
        // Polled every millisecond or so: the file's write, then the cell.
        double writeSeen = -1;
        double shown = -1;
        while (Seconds() - ended < 60) {
            if (writeSeen < 0 && WrittenAt(db) != written) writeSeen = Seconds();
            if (ItemText(display, kTotalWonCell) != before) {
                shown = Seconds();
                break;
            }
            Sleep(1);
        }
        if (shown < 0) break;
        waits.push_back((shown - ended) * 1000.0);
        if (writeSeen >= 0) afterWrite.push_back((shown - writeSeen) * 1000.0);
    }
    // The program's private bytes (its commit charge; Wine leaves the
    // separate PrivateUsage field empty) once it has shown all these matches.
    double privateMb = 0;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, program.pid());
    PROCESS_MEMORY_COUNTERS memory = {};
    if (process && GetProcessMemoryInfo(process, &memory, sizeof memory)) {
        privateMb = memory.PagefileUsage / 1048576.0;
    }
    if (process) CloseHandle(process);
    game.Quit();
    program.Quit();
    if (waits.size() != static_cast<size_t>(kMatches)) {
        BenchPrint("%9d  a match was not shown in time\n", n);
        return false;
    }
    std::sort(waits.begin(), waits.end());
    std::sort(afterWrite.begin(), afterWrite.end());
    BenchPrint("%9d  %8.0f ms  %8.0f ms  %8.0f ms  %8.1f ms  %8.1f ms  %8.0f ms  %8.1f MB  %8.1f s\n", n,
               Median(waits), waits.front(), waits.back(), Median(afterWrite),
               afterWrite.empty() ? -1.0 : afterWrite.back(), started * 1000.0, privateMb, built);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    RunStaticConstructors();
    OpenBenchReport();
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        if (lstrcmpA(argv[i], "--index") == 0) {
            WithIndex = true;
        } else {
            sizes.push_back(atoi(argv[i]));
        }
    }
    if (sizes.empty()) sizes = {10000, 100000, 1000000};
    BenchPrint("From the end of a match to the refreshed window, standard window, period All\n");
    BenchPrint("(%d matches each, ending at random points of the watcher's 100 ms poll, which the first three\n"
               "columns include; 'after the write': from the file's write to the cells shown)%s\n",
               kMatches, WithIndex ? ", with a covering index on (p1id, p2id, p1win, p2win)" : "");
    BenchPrint("  matches    median       min       max  after the write: median  max  program start  private memory  db build\n");
    bool ok = true;
    for (int n : sizes) ok = Measure(n) && ok;
    BenchPrint("end\n");
    CloseBenchReport();
    return ok ? 0 : 1;
}
