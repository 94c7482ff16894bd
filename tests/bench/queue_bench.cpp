// Times what a user meets when a large queue waits beside the database at
// the start: how long until the program's windows answer, the main window's
// answers while the queue goes in (WM_NULL sent every 20 ms from a thread of
// this program: the median, the 99th percentile, the longest and how many
// took over 100 ms), and how long until every match is stored, with the
// rows counted afterwards. A full read of the queue file is printed
// beside, as the floor.
//
//   queue_bench.exe [MB ...]     default 50; "d50" for 50 MB of damaged lines
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "app/static_objects.h"
#include "store/pending_matches.h"
#include "tests/support/fixture_database.h"
#include "tests/support/running_program.h"
#include "tests/support/test_support.h"

using testing_support::FileExists;
using testing_support::TempDir;
using testing_support::WaitFor;

namespace {

double Seconds() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Writes lines of distinct matches until the file holds the size (damaged
// ones: the same lines with a wrong tag); the count of lines.
long long MakeQueue(const std::string& path, long long bytes, bool damaged) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    std::string buffer;
    long long lines = 0, written = 0;
    const long long start = 128850000000000000LL;  // 2009
    while (written < bytes) {
        MatchRecord r = {};
        r.timestamp = start + lines * 10000;
        lstrcpyA(r.p1name, "Player");
        lstrcpyA(r.p2name, "Opponent");
        r.p1id = static_cast<int32_t>(lines % 15);
        r.p2id = static_cast<int32_t>((lines / 15) % 15);
        r.p1win = 2;
        r.p2win = static_cast<int32_t>(lines % 2);
        char text[256];
        uint32_t n = PendingLineText(r, text);
        // A wrong tag: the line is whole but no queue line.
        if (damaged) text[0] = 'X';
        buffer.append(text, n);
        written += n;
        ++lines;
        if (buffer.size() > (1 << 20) || written >= bytes) {
            DWORD done = 0;
            if (!WriteFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &done, nullptr)) lines = -1;
            buffer.clear();
            if (lines < 0) break;
        }
    }
    CloseHandle(file);
    return lines;
}

double ReadWhole(const std::string& path) {
    double t = Seconds();
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    std::vector<char> chunk(1 << 20);
    DWORD got = 0;
    while (file != INVALID_HANDLE_VALUE && ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr) &&
           got > 0) {
    }
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return Seconds() - t;
}

long long CountRows(const std::string& path) {
    sqlite3* db = nullptr;
    long long count = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM trackrecord", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW) {
            count = sqlite3_column_int64(s, 0);
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return count;
}

struct Pinger {
    HWND window = nullptr;
    volatile LONG stop = 0;
    std::vector<double> answers;  // milliseconds per WM_NULL
};

DWORD WINAPI Ping(void* context) {
    Pinger* p = static_cast<Pinger*>(context);
    while (!p->stop) {
        double t = Seconds();
        DWORD_PTR result = 0;
        SendMessageTimeoutA(p->window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result);
        p->answers.push_back((Seconds() - t) * 1000.0);
        Sleep(20);
    }
    return 0;
}

bool Measure(long long megabytes, bool damaged) {
    TempDir dir;
    std::string db = dir.File("Default.db");
    {
        testing_support::FixtureDatabase fixture(db);
    }
    std::string queue = db + ".pending";
    long long lines = MakeQueue(queue, megabytes * 1048576, damaged);
    if (lines <= 0) {
        printf("%6lld MB  could not write the queue\n", megabytes);
        return false;
    }
    double floor = ReadWhole(queue);
    RunningProgram program(dir.path());
    double started = Seconds();
    if (!program.Start() || !program.WaitForMainWindow(600000)) {
        printf("%6lld MB  the program did not start\n", megabytes);
        return false;
    }
    started = Seconds() - started;
    Pinger pinger;
    pinger.window = program.main();
    HANDLE thread = CreateThread(nullptr, 0, Ping, &pinger, 0, nullptr);
    double stored = Seconds();
    bool done = WaitFor([&] { return !FileExists(queue); }, 3600000);
    stored = Seconds() - stored + started;
    InterlockedExchange(&pinger.stop, 1);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    program.Quit();
    long long rows = CountRows(db);
    std::vector<double> a = pinger.answers;
    std::sort(a.begin(), a.end());
    double median = a.empty() ? 0 : a[a.size() / 2];
    double p99 = a.empty() ? 0 : a[a.size() * 99 / 100];
    double worst = a.empty() ? 0 : a.back();
    size_t over = static_cast<size_t>(a.end() - std::upper_bound(a.begin(), a.end(), 100.0));
    printf("%6lld MB%s  %9lld  %9lld  %8.0f ms  %8.1f s  %6.1f ms  %6.1f ms  %6.1f ms  %6zu  %6zu  %8.2f s%s\n",
           megabytes, damaged ? " damaged" : "", lines, rows, started * 1000.0, stored, median, p99, worst, a.size(),
           over, floor, done ? "" : "  (not all taken in time)");
    return done && rows == (damaged ? 0 : lines);
}

}  // namespace

int main(int argc, char** argv) {
    RunStaticConstructors();
    std::vector<std::string> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(argv[i]);
    if (sizes.empty()) sizes = {"50"};
    printf("A queue of valid lines beside the database at the start\n");
    printf("  queue      lines       rows   window up   all stored  median      99%%   longest   pings  >100ms  full read\n");
    bool ok = true;
    for (const std::string& size : sizes) {
        bool damaged = !size.empty() && size[0] == 'd';
        ok = Measure(atoll(size.c_str() + (damaged ? 1 : 0)), damaged) && ok;
    }
    return ok ? 0 : 1;
}
