// Times how long the program's main thread stops answering while a file
// it writes will not take the write: another program's lock held while the
// user corrects a count, undoes or redoes, imports another file or switches
// to another database; the database file made immutable at the start and
// between matches while the simulated game plays. Pauses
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
#include "base/texts.h"
#include "res/resource.h"
#include "tests/support/pause_probe.h"
#include "tests/support/dialog_input.h"
#include "tests/support/fixture_database.h"
#include "tests/support/running_program.h"
#include "tests/support/sealed_folder.h"
#include "tests/support/sim_game.h"
#include "tests/support/test_support.h"

using testing_support::AnswerFileDialog;
using testing_support::FileExists;
using testing_support::BenchSeconds;
using testing_support::ItemText;
using testing_support::PauseProbe;
using testing_support::TabCentre;
using testing_support::ReadFileBytes;
using testing_support::SealedFile;
using testing_support::SimGame;
using testing_support::TempDir;
using testing_support::WaitFor;
using testing_support::WindowText;
using testing_support::WriteFileBytes;

namespace {

const int kTotalWonCell = 2030;
const int kMatches = 8;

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
    PauseProbe pinger;
    pinger.Start(nullptr, 5);
    pinger.Watch(program.main());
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
            pinger.TakeLongest();
            double sent = BenchSeconds();
            Make(display, change);
            HWND box = program.WaitForOwnedBox(10000);
            double told = (BenchSeconds() - sent) * 1000.0;
            Sleep(200);
            double pause = pinger.TakeLongest();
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

// --- another program's lock while the user imports or switches ------------

// Another program's connection holding a lock on a file until it goes.
class OtherProgramsLock {
public:
    OtherProgramsLock(const std::string& db, const char* sql) {
        sqlite3_open_v2(db.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        held_ = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~OtherProgramsLock() {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    bool held() const { return held_; }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

// A visible message box of the program (its text control tells it from the
// file dialog, the preview and the progress window).
HWND WaitForMessageBox(const RunningProgram& program, DWORD timeoutMs) {
    HWND box = nullptr;
    WaitFor(
        [&] {
            for (HWND w : program.Dialogs()) {
                if (GetWindow(w, GW_OWNER) && IsWindowVisible(w) && GetDlgItem(w, 0xFFFF)) box = w;
            }
            return box != nullptr;
        },
        timeoutMs);
    return box;
}

HWND WaitForCaption(const RunningProgram& program, const std::string& caption, DWORD timeoutMs) {
    HWND found = nullptr;
    WaitFor(
        [&] {
            for (HWND w : program.Dialogs()) {
                if (IsWindowVisible(w) && WindowText(w) == caption) found = w;
            }
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

// Answers the box and waits until its owner takes input again: a command
// that comes while the owner is still disabled is refused as one that came
// while a box waits for an answer.
void CloseBox(HWND box) {
    if (!box) return;
    HWND owner = GetWindow(box, GW_OWNER);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    WaitFor([&] { return !IsWindow(box) && (!owner || IsWindowEnabled(owner)); }, 10000);
}

// One line of the table: how soon the outcome showed after the user's last
// step, and the longest pause from that step until shortly after.
void PrintLockLine(const char* what, const char* lock, const char* outcome, double afterMs, double pause, bool seen) {
    printf("  %-34s  %-9s  %-16s  %8.0f ms  %10.1f ms%s\n", what, lock, outcome, afterMs, pause,
           seen ? "" : "  (not seen)");
}

// Imports Source.db from the tray menu while another program holds a lock on
// the current database or on the source: the file dialog answered, the
// preview's 取り込む pressed where it comes.
bool MeasureImport(RunningProgram& program, PauseProbe& pinger, const std::string& current, const std::string& source,
                   bool lockSource, const char* lockName, const char* lockSql) {
    PostMessageA(program.main(), WM_COMMAND, IDM_IMPORT_DATABASE, 0);
    HWND chooser = program.WaitForOwnedBox(20000);
    if (!chooser) return false;
    OtherProgramsLock other(lockSource ? source : current, lockSql);
    if (!other.held()) return false;
    Sleep(100);
    pinger.TakeLongest();
    double step = BenchSeconds();
    AnswerFileDialog(chooser, source);
    // Under a reader's lock the preview reads; the write is what meets the lock.
    HWND box = nullptr;
    HWND preview = nullptr;
    WaitFor(
        [&] {
            box = WaitForMessageBox(program, 0);
            if (!box) preview = WaitForCaption(program, Text(kTextImportPreviewCaption), 0);
            return box || preview;
        },
        20000);
    const char* outcome = "refused";
    if (preview && !box) {
        step = BenchSeconds();
        PostMessageA(preview, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        box = WaitForMessageBox(program, 20000);
        outcome = "write refused";
    }
    double afterMs = (BenchSeconds() - step) * 1000.0;
    Sleep(200);
    double pause = pinger.TakeLongest();
    CloseBox(box);
    char what[64];
    wsprintfA(what, "import, lock on the %s", lockSource ? "source file" : "current database");
    PrintLockLine(what, lockName, box ? outcome : "no message", afterMs, pause, box != nullptr);
    return box != nullptr;
}

// A shortcut key's switch to a database another program holds: refused
// under an EXCLUSIVE lock, taken under a RESERVED one (reading is allowed).
bool MeasureSwitch(RunningProgram& program, PauseProbe& pinger, int entry, const std::string& target,
                   const char* lockName, const char* lockSql) {
    HWND display = program.DisplayWindow();
    OtherProgramsLock other(target, lockSql);
    if (!other.held()) return false;
    Sleep(100);
    pinger.TakeLongest();
    std::string name = target.substr(target.find_last_of('\\') + 1);
    name = name.substr(0, name.size() - 3);
    double step = BenchSeconds();
    PostMessageA(display, WM_COMMAND, IDM_FIRST_SHORTCUT + entry, 0);
    HWND box = nullptr;
    bool switched = false;
    WaitFor(
        [&] {
            box = WaitForMessageBox(program, 0);
            std::string title = WindowText(display);
            switched = title.size() >= name.size() && title.compare(title.size() - name.size(), name.size(), name) == 0;
            return box || switched;
        },
        20000);
    double afterMs = (BenchSeconds() - step) * 1000.0;
    Sleep(200);
    double pause = pinger.TakeLongest();
    CloseBox(box);
    PrintLockLine("switch by a shortcut key", lockName, box ? "refused" : switched ? "switched" : "nothing", afterMs,
                  pause, box || switched);
    return box || switched;
}

bool MeasureImportAndSwitch() {
    TempDir dir;
    std::string db = dir.File("Default.db"), source = dir.File("Source.db");
    std::string exclusive = dir.File("Exclusive.db"), reserved = dir.File("Reserved.db");
    for (const std::string& file : {db, source, exclusive, reserved}) {
        std::vector<testing_support::FixtureRow> rows;
        for (int i = 0; i < 200; ++i) {
            // The source's rows are new to the current database.
            long long at = 128850000000000000LL + (file == source ? 1000000000LL : 0) + i * 10000LL;
            rows.push_back({at, "Player", i % 15, 2, "Rival", (i * 7) % 15, i % 2});
        }
        if (!testing_support::WriteFixtureDatabase(file, rows)) return false;
    }
    RunningProgram program(dir.path());
    if (!WriteFileBytes(program.Ini(), "[Shortcut]\r\nKey0=116\r\nPath0=" + exclusive + "\r\nKey1=117\r\nPath1=" +
                                           reserved + "\r\n")) {
        return false;
    }
    if (!program.Start() || !program.WaitForMainWindow(120000)) return false;
    PauseProbe pinger;
    pinger.Start(nullptr, 5);
    pinger.Watch(program.main());
    printf("\nAnother program's lock while the user imports a file or switches the database\n");
    printf("  action                              lock       outcome             after  longest pause\n");
    bool ok = true;
    ok = MeasureImport(program, pinger, db, source, false, "RESERVED", "BEGIN IMMEDIATE") && ok;
    ok = MeasureImport(program, pinger, db, source, false, "EXCLUSIVE", "BEGIN EXCLUSIVE") && ok;
    ok = MeasureImport(program, pinger, db, source, true, "EXCLUSIVE", "BEGIN EXCLUSIVE") && ok;
    ok = MeasureSwitch(program, pinger, 0, exclusive, "EXCLUSIVE", "BEGIN EXCLUSIVE") && ok;
    ok = MeasureSwitch(program, pinger, 1, reserved, "RESERVED", "BEGIN IMMEDIATE") && ok;
    pinger.Stop();
    program.Quit();
    printf("  rows stored in the current database: %lld of 200 (the refused imports wrote nothing)\n", Rows(db));
    return ok && Rows(db) == 200;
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
    double started = BenchSeconds();
    if (!program.Start()) return false;
    // Sealed at the start, the read-only warning stays up unanswered while the matches are played.
    if (atStart) program.WaitForOwnedBox(60000);
    double upMs = (BenchSeconds() - started) * 1000.0;
    if (!program.WaitForMainWindow(60000)) return false;
    PauseProbe pinger;
    pinger.Start(nullptr, 5);
    pinger.Watch(program.main());
    long long stored = 0;
    if (!atStart) {
        game.Send("match lchar=0 rchar=1 lwins=2 rwins=0 comm=3 lname=Before rname=Seal");
        WaitFor([&] { return Rows(db) == 1; }, 10000);
        stored = 1;
        seal = new SealedFile(db);
    }
    pinger.TakeLongest();
    std::vector<double> queuedMs;
    for (int i = 0; i < kMatches; ++i) {
        int lines = QueuedLines(queue);
        char command[200];
        wsprintfA(command, "match lchar=%d rchar=%d lwins=2 rwins=1 comm=3 lname=Sealed%d rname=Rival", i % 15,
                  (i + 3) % 15, i);
        if (!game.Send(command)) break;
        double ended = BenchSeconds();
        if (!WaitFor([&] { return QueuedLines(queue) > lines; }, 10000)) break;
        queuedMs.push_back((BenchSeconds() - ended) * 1000.0);
    }
    double pause = pinger.TakeLongest();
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
    ok = MeasureImportAndSwitch() && ok;
    printf("\nThe database file made immutable, %d matches played back to back, then the seal taken away\n",
           kMatches);
    printf("  sealed            up after  queued  latest end  longest pause  rows\n");
    ok = MeasureSealed(true) && ok;
    ok = MeasureSealed(false) && ok;
    return ok ? 0 : 1;
}
