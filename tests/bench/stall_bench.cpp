// Times how long the program's main thread stops answering while a file
// it writes will not take the write: another program's lock held while the
// user corrects a count, undoes or redoes; the database file made immutable
// at the start and between matches while the simulated game plays. Pauses
// are measured from a thread of this program (WM_NULL sent to the main
// window every 5 ms); beside them, how soon each refused change is told
// and how soon each match end waits in the queue.
//
//   stall_bench.exe
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "app/static_objects.h"
#include "res/resource.h"
#include "tests/support/dialog_input.h"
#include "tests/support/fixture_database.h"
#include "tests/support/running_program.h"
#include "tests/support/sealed_folder.h"
#include "tests/support/sim_game.h"
#include "tests/support/test_support.h"

using testing_support::FileExists;
using testing_support::ItemText;
using testing_support::ReadFileBytes;
using testing_support::SealedFile;
using testing_support::SimGame;
using testing_support::TempDir;
using testing_support::WaitFor;

namespace {

const int kTotalWonCell = 2030;
const int kMatches = 8;

double Seconds() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The longest answer of the main window since the last Take.
struct Pinger {
    HWND window = nullptr;
    volatile LONG stop = 0;
    CRITICAL_SECTION lock;
    double longest = 0;
    HANDLE thread = nullptr;

    static DWORD WINAPI Run(void* self) {
        Pinger* p = static_cast<Pinger*>(self);
        while (!p->stop) {
            double t = Seconds();
            DWORD_PTR result = 0;
            SendMessageTimeoutA(p->window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result);
            double ms = (Seconds() - t) * 1000.0;
            EnterCriticalSection(&p->lock);
            if (ms > p->longest) p->longest = ms;
            LeaveCriticalSection(&p->lock);
            Sleep(5);
        }
        return 0;
    }
    void Start(HWND w) {
        window = w;
        InitializeCriticalSection(&lock);
        thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    }
    double Take() {
        EnterCriticalSection(&lock);
        double value = longest;
        longest = 0;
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

// The client-area centre of tab n, read through a RECT in the program's
// own memory (a tab-control message's pointer is not carried across).
bool TabCentre(HWND tabs, int n, POINT* centre) {
    DWORD pid = 0;
    GetWindowThreadProcessId(tabs, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return false;
    RECT rect = {};
    void* remote = VirtualAllocEx(process, nullptr, sizeof rect, MEM_COMMIT, PAGE_READWRITE);
    bool ok = remote && SendMessageA(tabs, TCM_GETITEMRECT, n, reinterpret_cast<LPARAM>(remote)) &&
              ReadProcessMemory(process, remote, &rect, sizeof rect, nullptr);
    if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    centre->x = (rect.left + rect.right) / 2;
    centre->y = (rect.top + rect.bottom) / 2;
    return ok;
}

long long Rows(const std::string& db) { return testing_support::ScalarElsewhere(db, "SELECT count(*) FROM trackrecord"); }

// --- another program's lock while the user changes a count ---------------

enum Change { kCorrect, kUndo, kRedo };
const char* const kChangeNames[] = {"correction", "undo", "redo"};

void Make(HWND display, Change change) {
    if (change == kCorrect) {
        PostMessageA(GetDlgItem(display, IDC_FIRST_CELL), WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
    } else {
        PostMessageA(display, WM_SYSCOMMAND, change == kUndo ? IDM_UNDO : IDM_REDO, 0);
    }
}

bool WaitForTotal(HWND display, const std::string& before) {
    return WaitFor([&] { return ItemText(display, kTotalWonCell) != before; }, 10000);
}

bool MeasureLocks() {
    TempDir dir;
    std::string db = dir.File("Default.db");
    {
        testing_support::FixtureDatabase fixture(db);
        fixture.Add({128850000000000000LL, "Player", 0, 2, "Rival", 0, 0});
    }
    RunningProgram program(dir.path());
    if (!program.Start() || !program.WaitForMainWindow(120000)) return false;
    HWND display = program.DisplayWindow();
    HWND tabs = GetDlgItem(display, IDC_TABS);
    POINT tab;
    if (!TabCentre(tabs, 1, &tab)) return false;
    std::string before = ItemText(display, kTotalWonCell);
    PostMessageA(tabs, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(tab.x, tab.y));
    PostMessageA(tabs, WM_LBUTTONUP, 0, MAKELPARAM(tab.x, tab.y));
    WaitForTotal(display, before);
    Pinger pinger;
    pinger.Start(program.main());
    printf("Another program's lock while the user changes a count (the change is refused with a message)\n");
    printf("  lock       change       told after  longest pause\n");
    bool ok = true;
    const struct {
        const char* name;
        const char* sql;
    } kLocks[] = {{"RESERVED", "BEGIN IMMEDIATE"}, {"EXCLUSIVE", "BEGIN EXCLUSIVE"}};
    for (const auto& lock : kLocks) {
        for (Change change : {kCorrect, kUndo, kRedo}) {
            // The journal holds the step the change moves.
            if (change == kUndo) {
                before = ItemText(display, kTotalWonCell);
                Make(display, kCorrect);
                WaitForTotal(display, before);
            }
            if (change == kRedo) {
                before = ItemText(display, kTotalWonCell);
                Make(display, kUndo);
                WaitForTotal(display, before);
            }
            sqlite3* other = nullptr;
            sqlite3_open_v2(db.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_exec(other, lock.sql, nullptr, nullptr, nullptr);
            Sleep(100);
            pinger.Take();
            double sent = Seconds();
            Make(display, change);
            HWND box = program.WaitForOwnedBox(10000);
            double told = (Seconds() - sent) * 1000.0;
            Sleep(200);
            double pause = pinger.Take();
            if (box) PostMessageA(box, WM_COMMAND, IDOK, 0);
            WaitFor([&] { return !box || !IsWindow(box); }, 10000);
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);
            printf("  %-9s  %-10s  %8.0f ms  %10.1f ms%s\n", lock.name, kChangeNames[change], told, pause,
                   box ? "" : "  (no message)");
            ok = ok && box;
            // The journal back to where it was, unlocked.
            if (change == kRedo) {
                before = ItemText(display, kTotalWonCell);
                Make(display, kRedo);
                WaitForTotal(display, before);
            }
        }
    }
    pinger.Stop();
    program.Quit();
    return ok;
}

// --- the database file made immutable --------------------------------------

int QueuedLines(const std::string& queue) {
    std::string bytes = ReadFileBytes(queue);
    return static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
}

bool MeasureSealed(bool atStart) {
    TempDir dir;
    std::string title = SimGame::UniqueTitle();
    if (!SimGame::PointProgramAt(dir.path(), title)) return false;
    std::string db = dir.File("Default.db");
    {
        testing_support::FixtureDatabase fixture(db);
    }
    std::string queue = db + ".pending";
    SimGame game;
    if (!game.Start("--title \"" + title + "\"")) return false;
    RunningProgram program(dir.path());
    SealedFile* seal = atStart ? new SealedFile(db) : nullptr;
    double started = Seconds();
    if (!program.Start()) return false;
    // Sealed at the start, the read-only warning stays up unanswered while the matches are played.
    if (atStart) program.WaitForOwnedBox(60000);
    double upMs = (Seconds() - started) * 1000.0;
    if (!program.WaitForMainWindow(60000)) return false;
    Pinger pinger;
    pinger.Start(program.main());
    long long stored = 0;
    if (!atStart) {
        game.Send("match lchar=0 rchar=1 lwins=2 rwins=0 comm=3 lname=Before rname=Seal");
        WaitFor([&] { return Rows(db) == 1; }, 10000);
        stored = 1;
        seal = new SealedFile(db);
    }
    pinger.Take();
    std::vector<double> queuedMs;
    for (int i = 0; i < kMatches; ++i) {
        int lines = QueuedLines(queue);
        char command[200];
        wsprintfA(command, "match lchar=%d rchar=%d lwins=2 rwins=1 comm=3 lname=Sealed%d rname=Rival", i % 15,
                  (i + 3) % 15, i);
        if (!game.Send(command)) break;
        double ended = Seconds();
        if (!WaitFor([&] { return QueuedLines(queue) > lines; }, 10000)) break;
        queuedMs.push_back((Seconds() - ended) * 1000.0);
    }
    double pause = pinger.Take();
    delete seal;
    bool all = WaitFor([&] { return Rows(db) == stored + kMatches && !FileExists(queue); }, 30000);
    pinger.Stop();
    HWND box = program.WaitForOwnedBox(500);
    if (box) PostMessageA(box, WM_COMMAND, IDOK, 0);
    program.Quit();
    game.Quit();
    std::sort(queuedMs.begin(), queuedMs.end());
    double worstQueued = queuedMs.empty() ? -1 : queuedMs.back();
    printf("  %-16s  %6.0f ms  %7zu  %9.0f ms  %10.1f ms  %lld%s\n", atStart ? "at the start" : "between matches",
           upMs, queuedMs.size(), worstQueued, pause, Rows(db), all ? "" : "  (not all stored after the seal)");
    return all && queuedMs.size() == static_cast<size_t>(kMatches);
}

}  // namespace

int main() {
    RunStaticConstructors();
    bool ok = MeasureLocks();
    printf("\nThe database file made immutable, %d matches played back to back, then the seal taken away\n",
           kMatches);
    printf("  sealed            up after  queued  latest end  longest pause  rows\n");
    ok = MeasureSealed(true) && ok;
    ok = MeasureSealed(false) && ok;
    return ok ? 0 : 1;
}
