// Times the match history window of the real program, measured from outside:
// Lumbreval.exe runs in a folder of its own on a database of N matches
// written by another SQLite client (standard window, period All). The
// window is opened as a user opens it (過去対戦履歴表, then OK in the filter
// dialog without a condition), and the bench reads the list as another
// program reads it until its first row shows the oldest match (first rows),
// and until it holds every row with the newest match last (all rows). Then
// column headers are clicked: the 2P name (ascending, then again for
// descending), the 2P character, and the time again, each timed until the
// list's first row shows what that order puts first. Then it opens the
// history twice more, with 最大件数 at half the rows and with the most
// frequent opponent name, timed as the first opens. A probe sends WM_NULL
// to the statistics window (the same thread) every 50 ms: the longest answer
// in each part is its pause. Beside them, a full scan of the table by
// another connection is the floor.
//
//   history_outside_bench.exe [N ...]     default 10000 1000000
//
// Run it inside a Wine desktop (ui/browsers/bench/outside.sh does).
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "app/static_objects.h"
#include "base/texts.h"
#include "res/resource.h"
#include "tests/support/bench_measures.h"
#include "tests/support/bench_report.h"
#include "tests/support/fixture_database.h"
#include "tests/support/outside_clicks.h"
#include "tests/support/pause_probe.h"
#include "tests/support/running_program.h"
#include "tests/support/test_support.h"
#include "tests/support/wide_text.h"

using testing_support::BenchPrint;
using testing_support::BenchSeconds;
using testing_support::BuildHistory;
using testing_support::CloseBenchReport;
using testing_support::FullScanMs;
using testing_support::Longest;
using testing_support::MeasureEachSize;
using testing_support::Median;
using testing_support::MsUntil;
using testing_support::OpenBenchReport;
using testing_support::OutsideCellText;
using testing_support::PauseProbe;
using testing_support::ShownWindow;
using testing_support::TempDir;
using testing_support::WideOf;
using testing_support::WriteBenchSettings;

namespace {

const int kOpens = 3;
const double kDeadline = 120;

// The first column of every row of a query by another connection.
std::vector<std::string> Texts(const std::string& db, const char* sql) {
    std::vector<std::string> texts;
    sqlite3* connection = nullptr;
    if (sqlite3_open_v2(testing_support::Utf8Path(db).c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                texts.push_back(text ? text : "");
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(connection);
    return texts;
}

// Names in the order the program sorts them: the user's locale, then bytes.
bool LocaleLess(const std::string& a, const std::string& b) {
    std::wstring x = WideOf(a), y = WideOf(b);
    int order = CompareStringW(LOCALE_USER_DEFAULT, 0, x.c_str(), -1, y.c_str(), -1);
    return order == CSTR_EQUAL ? a < b : order == CSTR_LESS_THAN;
}

int RowCount(HWND list) {
    DWORD_PTR count = 0;
    SendMessageTimeoutA(list, LVM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, 60000, &count);
    return static_cast<int>(count);
}

// Milliseconds since 'since' until the condition holds; -1 after the deadline.
double Until(double since, const std::function<bool()>& condition) { return MsUntil(condition, since, kDeadline); }

struct SortStep {
    int column;
    const char* label;
};


// The time column's text of a row, as the list shows it.
std::wstring TimeText(long long ticks) {
    FILETIME file;
    file.dwLowDateTime = static_cast<DWORD>(ticks);
    file.dwHighDateTime = static_cast<DWORD>(static_cast<unsigned long long>(ticks) >> 32);
    SYSTEMTIME time;
    FileTimeToSystemTime(&file, &time);
    wchar_t text[64];
    wsprintfW(text, L"%d/%02d/%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
              time.wSecond);
    return text;
}

// An open with a condition in the filter dialog: the rows it lists are
// those of 'rowsSql' (timestamps, oldest first, as the history statement
// lists them).
struct ConditionedOpen {
    const char* label;
    int box;       // the tick box of the condition
    int edit;      // its text
    std::string text;
    std::string rowsSql;
};

struct OpenFigures {
    double first, all, pause;
    int rows;
};

// Opens the history with the condition, until the list's first row shows
// the oldest row's time and then holds every row with the newest last.
OpenFigures OpenWith(RunningProgram& program, HWND display, PauseProbe& probe, const std::string& db,
                     const ConditionedOpen& open) {
    OpenFigures figures = {-1, -1, -1, 0};
    std::vector<std::string> stamps = Texts(db, open.rowsSql.c_str());
    if (stamps.empty()) return figures;
    figures.rows = static_cast<int>(stamps.size());
    std::wstring firstTime = TimeText(_atoi64(stamps.front().c_str()));
    std::wstring lastTime = TimeText(_atoi64(stamps.back().c_str()));
    PostMessageA(display, WM_SYSCOMMAND, IDM_HISTORY, 0);
    HWND filter = program.WaitForOwnedBox(60000);
    if (!filter) return figures;
    SendMessageW(GetDlgItem(filter, open.box), BM_SETCHECK, BST_CHECKED, 0);
    SetWindowTextW(GetDlgItem(filter, open.edit), WideOf(open.text).c_str());
    Sleep(200);
    probe.TakeLongest();
    double sent = BenchSeconds();
    PostMessageA(filter, WM_COMMAND, IDOK, 0);
    HWND list = nullptr, history = nullptr;
    figures.first = Until(sent, [&] {
        history = ShownWindow(program.pid(), L"対戦履歴");
        list = history ? GetDlgItem(history, IDC_HISTORY_LIST) : nullptr;
        return list && OutsideCellText(list, 0, 0) == firstTime;
    });
    if (figures.first >= 0) {
        figures.all = Until(sent, [&] {
            return RowCount(list) == figures.rows && OutsideCellText(list, figures.rows - 1, 0) == lastTime;
        });
    }
    figures.pause = probe.TakeLongest();
    if (history) {
        PostMessageA(history, WM_COMMAND, IDCANCEL, 0);
        Until(BenchSeconds(), [&] { return !IsWindow(history); });
    }
    return figures;
}

bool Measure(int n) {
    TempDir dir;
    std::string db = dir.File("History.db");
    if (!BuildHistory(db, n)) {
        BenchPrint("%9d  could not build the database\n", n);
        return false;
    }
    double floorMs = FullScanMs(db);
    std::wstring oldestName = WideOf(Texts(db, "SELECT p2name FROM trackrecord ORDER BY timestamp LIMIT 1")[0]);
    std::wstring newestName = WideOf(Texts(db, "SELECT p2name FROM trackrecord ORDER BY timestamp DESC LIMIT 1")[0]);
    std::vector<std::string> names = Texts(db, "SELECT DISTINCT p2name FROM trackrecord");
    std::sort(names.begin(), names.end(), LocaleLess);
    WriteBenchSettings(dir.path(), db, 0);
    RunningProgram program(dir.path());
    if (!program.Start() || !program.WaitForMainWindow(120000)) {
        BenchPrint("%9d  the program did not start\n", n);
        return false;
    }
    HWND display = program.DisplayWindow();
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, program.pid());
    PauseProbe probe;
    probe.Start(process, 50);
    probe.Watch(display);
    // Let the start's own work (its checks over the table) end first.
    Sleep(3000);
    probe.TakeLongest();
    probe.TakePeak();
    PROCESS_MEMORY_COUNTERS rest = {};
    GetProcessMemoryInfo(process, &rest, sizeof rest);

    std::vector<double> firstMs, allMs, openPause;
    HWND history = nullptr, list = nullptr;
    for (int i = 0; i < kOpens; ++i) {
        if (history) {
            PostMessageA(history, WM_COMMAND, IDCANCEL, 0);
            Until(BenchSeconds(), [&] { return !IsWindow(history); });
            Sleep(300);
        }
        PostMessageA(display, WM_SYSCOMMAND, IDM_HISTORY, 0);
        HWND filter = program.WaitForOwnedBox(60000);
        if (!filter) break;
        Sleep(200);
        probe.TakeLongest();
        double sent = BenchSeconds();
        PostMessageA(filter, WM_COMMAND, IDOK, 0);
        double first = Until(sent, [&] {
            history = ShownWindow(program.pid(), L"対戦履歴");
            list = history ? GetDlgItem(history, IDC_HISTORY_LIST) : nullptr;
            // One question to the program per look: row 0's text, which is
            // empty while the list has no rows.
            return list && OutsideCellText(list, 0, 4) == oldestName;
        });
        if (first < 0) break;
        UpdateWindow(list);
        double all = Until(sent, [&] {
            return RowCount(list) == n && OutsideCellText(list, n - 1, 4) == newestName;
        });
        if (all < 0) break;
        firstMs.push_back(first);
        allMs.push_back(all);
        openPause.push_back(probe.TakeLongest());
    }

    const SortStep kSteps[] = {{4, "2P name"}, {4, "2P name, reversed"}, {5, "2P character"}, {0, "time"}};
    const int kStepCount = sizeof kSteps / sizeof kSteps[0];
    double sortMs[kStepCount], sortPause[kStepCount];
    std::wstring wanted[kStepCount] = {WideOf(names.front()), WideOf(names.back()), L"", oldestName};
    int wantedColumn[kStepCount] = {4, 4, 5, 4};
    // The 2P character column's first row after its sort: the locale's first
    // short name among those the rows hold.
    std::vector<std::string> ids = Texts(db, "SELECT DISTINCT p2id FROM trackrecord");
    std::vector<std::string> shortNames;
    for (const std::string& id : ids) {
        int n2 = atoi(id.c_str());
        if (n2 >= 0 && n2 < 15) shortNames.push_back(CharacterShortNameIn(Language::Japanese, n2));
    }
    std::sort(shortNames.begin(), shortNames.end(), LocaleLess);
    if (!shortNames.empty()) wanted[2] = WideOf(shortNames.front());
    bool sorted = list && allMs.size() == static_cast<size_t>(kOpens);
    for (int s = 0; s < kStepCount; ++s) {
        sortMs[s] = sortPause[s] = -1;
        if (!sorted) continue;
        Sleep(300);
        probe.TakeLongest();
        double sent = BenchSeconds();
        if (!testing_support::ClickOutsideHeader(list, kSteps[s].column)) {
            sorted = false;
            continue;
        }
        sortMs[s] = Until(sent, [&] { return OutsideCellText(list, 0, wantedColumn[s]) == wanted[s]; });
        sortPause[s] = probe.TakeLongest();
        if (sortMs[s] < 0) sorted = false;
    }
    SIZE_T peak = probe.TakePeak();
    // With a maximum count of half the rows, and with the most frequent
    // opponent's name.
    OpenFigures limited = {-1, -1, -1, 0}, named = {-1, -1, -1, 0};
    if (history) {
        PostMessageA(history, WM_COMMAND, IDCANCEL, 0);
        Until(BenchSeconds(), [&] { return !IsWindow(history); });
        history = list = nullptr;
        Sleep(300);
        int half = n / 2 > 0 ? n / 2 : 1;
        ConditionedOpen byCount = {"max count", IDX_MAX_COUNT, IDE_MAX_COUNT, std::to_string(half),
                                   "SELECT timestamp FROM (SELECT timestamp FROM trackrecord ORDER BY timestamp DESC "
                                   "LIMIT " + std::to_string(half) + ") ORDER BY timestamp"};
        limited = OpenWith(program, display, probe, db, byCount);
        Sleep(300);
        std::string frequent =
            Texts(db, "SELECT p2name FROM trackrecord GROUP BY p2name ORDER BY count(*) DESC, p2name LIMIT 1")[0];
        ConditionedOpen byName = {"2P name", IDX_OPPONENT_NAME, IDE_OPPONENT_NAME, frequent,
                                  "SELECT timestamp FROM trackrecord WHERE p2name = '" + frequent +
                                      "' ORDER BY timestamp"};
        named = OpenWith(program, display, probe, db, byName);
    }
    probe.Stop();
    CloseHandle(process);
    program.Quit();
    const double mb = 1048576.0;
    BenchPrint("%9d  %7.0f  %7.0f  %7.0f  %6.0f  %7.0f %6.0f  %7.0f %6.0f  %7.0f %6.0f  %7.0f %6.0f  %6.1f %6.1f\n", n,
               floorMs, Median(firstMs), Median(allMs), Longest(openPause),
               sortMs[0], sortPause[0], sortMs[1], sortPause[1], sortMs[2], sortPause[2], sortMs[3], sortPause[3],
               rest.PagefileUsage / mb, (static_cast<double>(peak) - static_cast<double>(rest.PagefileUsage)) / mb);
    BenchPrint("%9d  max count %d: first rows %.0f, all %.0f, pause %.0f;  2P name (%d rows): first rows %.0f, all "
               "%.0f, pause %.0f\n",
               n, limited.rows, limited.first, limited.all, limited.pause, named.rows, named.first, named.all,
               named.pause);
    return sorted && limited.all >= 0 && named.all >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    RunStaticConstructors();
    OpenBenchReport();
    BenchPrint("The history window from outside (ms; medians of %d opens; pause = the longest WM_NULL answer)\n", kOpens);
    BenchPrint("  matches     scan    first      all   open    sort by 2P name  reversed        2P character    time again     commit MB\n");
    BenchPrint("            (floor)    rows     rows  pause    shown  pause    shown  pause    shown  pause    shown  pause    rest  peak+\n");
    int status = MeasureEachSize(argc, argv, {10000, 1000000}, Measure);
    CloseBenchReport();
    return status;
}
