// Plays matches against the real program while another SQLite connection
// holds a lock of a random kind for a random time across each match's end,
// and kills the program (TerminateProcess, as kill -9) at random moments
// after some of them, then counts what ended up in the database: every
// match carries a name of its own, so a missing, doubled or altered row
// shows. Prints figures; not a test.
//
//   durability_soak.exe [matches] [seed]     default 60 1
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <memory>
#include <string>

#include <sqlite3.h>

#include "app/static_objects.h"
#include "tests/support/running_program.h"
#include "tests/support/sim_game.h"
#include "tests/support/test_support.h"

using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::SimGame;
using testing_support::TempDir;
using testing_support::WaitFor;
using testing_support::WriteFileBytes;

namespace {

// Indexed by the same number as kLockNames; the null entry means no second connection is opened. A
// plain BEGIN takes no lock until the first read, so the SHARED entry needs its SELECT, and the
// open transaction then keeps that lock until the rollback.
const char* const kLocks[] = {nullptr, "BEGIN; SELECT count(*) FROM trackrecord;", "BEGIN IMMEDIATE;",
                              "BEGIN EXCLUSIVE;"};
const char* const kLockNames[] = {"none", "SHARED", "RESERVED", "EXCLUSIVE"};
// The closing summary spells these times out as text, so a change here needs one there.
const DWORD kHoldMs[] = {300, 1500, 4000};

// Two capitals per byte, so "S1" becomes "5331". The unsigned loop variable keeps bytes above 0x7F
// from being sign-extended into more digits than the buffer holds.
std::string Hex(const std::string& text) {
    std::string out;
    char two[3];
    for (unsigned char c : text) {
        wsprintfA(two, "%02X", c);
        out += two;
    }
    return out;
}

struct Row {
    int p1id, p1win, p2id, p2win;
    std::string p2name;
};

// Keyed by p1name; a multimap, so that a match stored twice keeps both rows. A failed open or
// prepare gives an empty map, which looks the same to the caller as an empty table.
std::multimap<std::string, Row> ReadRows(const std::string& path) {
    std::multimap<std::string, Row> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT p1name, p1id, p1win, p2name, p2id, p2win FROM trackrecord", -1, &s,
                               nullptr) == SQLITE_OK) {
            while (sqlite3_step(s) == SQLITE_ROW) {
                const char* p1 = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
                const char* p2 = reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
                rows.insert({p1 ? p1 : "", {sqlite3_column_int(s, 1), sqlite3_column_int(s, 2),
                                            sqlite3_column_int(s, 4), sqlite3_column_int(s, 5), p2 ? p2 : ""}});
            }
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return rows;
}

// Ends the other connection's transaction from a thread once the delay is over. The thread uses
// both the struct and the connection, so neither may go away before it has finished.
struct Releaser {
    sqlite3* db;
    DWORD delay;
    static DWORD WINAPI Run(void* self) {
        Releaser* r = static_cast<Releaser*>(self);
        Sleep(r->delay);
        sqlite3_exec(r->db, "ROLLBACK", nullptr, nullptr, nullptr);
        return 0;
    }
};

}  // namespace

int main(int argc, char** argv) {
    RunStaticConstructors();
    int matches = argc > 1 ? atoi(argv[1]) : 60;
    // The same seed repeats the draws of lock, hold time and kill; a kill takes one extra draw for
    // its delay.
    srand(argc > 2 ? atoi(argv[2]) : 1);
    TempDir dir;
    std::string title = SimGame::UniqueTitle();
    SimGame::PointProgramAt(dir.path(), title);
    std::string database = dir.File("Default.db");
    std::string queue = database + ".pending";
    auto program = std::make_unique<RunningProgram>(dir.path());
    if (!program->Start() || !program->WaitForMainWindow(120000)) {
        printf("the program did not start\n");
        return 1;
    }
    SimGame game;
    if (!game.Start("--title \"" + title + "\"")) {
        printf("the simulated game did not start\n");
        return 1;
    }
    int locked[4] = {0, 0, 0, 0}, kills = 0, uncaptured = 0;
    std::string history;
    for (int i = 0; i < matches; ++i) {
        int kind = rand() % 4;
        DWORD hold = kHoldMs[rand() % 3];
        locked[kind] += 1;
        sqlite3* other = nullptr;
        HANDLE releaser = nullptr;
        Releaser release = {nullptr, hold};
        // The lock is taken before the match is sent, and its hold time runs from here, not from
        // the match's end.
        if (kLocks[kind]) {
            sqlite3_open_v2(database.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_exec(other, kLocks[kind], nullptr, nullptr, nullptr);
            release.db = other;
            releaser = CreateThread(nullptr, 0, Releaser::Run, &release, 0, nullptr);
        }
        char name[32];
        wsprintfA(name, "S%d", i);
        char command[200];
        // Each doubled percent sign comes out single: for match 5 the name is sent as %82%A05,
        // which the final check expects as the bytes 82 A0 followed by "5".
        wsprintfA(command, "match lchar=%d rchar=%d lwins=2 rwins=%d comm=3 play=200 lname=%s rname=%%82%%A0%d",
                  i % 15, (i * 7) % 15, i % 2, name, i);
        game.Send(command);
        // Captured: in the queue file (names are hexadecimal there) or in the database.
        std::string needle = "x" + Hex(name) + " ";
        bool captured = WaitFor(
            [&] {
                // The database is read only when no lock was chosen or the releaser has ended;
                // otherwise the read could sit in its busy timeout and use up most of the 8
                // seconds.
                return ReadFileBytes(queue).find(needle) != std::string::npos ||
                       (!kLocks[kind] || WaitForSingleObject(releaser, 0) == WAIT_OBJECT_0
                            ? ReadRows(database).count(name) > 0
                            : false);
            },
            8000);
        if (!captured) ++uncaptured;
        bool kill = rand() % 6 == 0;
        char step[100];
        wsprintfA(step, "  %s: %s %lu ms%s%s\n", name, kLockNames[kind], hold, captured ? "" : ", not captured",
                  kill ? ", then killed" : "");
        history += step;
        // Joined on every pass, because the thread works on this pass's local struct and on the
        // connection closed just below.
        if (releaser) {
            WaitForSingleObject(releaser, INFINITE);
            CloseHandle(releaser);
            sqlite3_close(other);
        }
        if (kill) {
            // Somewhere in the retries that follow the release.
            Sleep(static_cast<DWORD>(rand() % 3500));
            HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, program->pid());
            TerminateProcess(process, 9);
            WaitForSingleObject(process, 10000);
            CloseHandle(process);
            ++kills;
            // Off the result screen, so the next start does not take that end as a new match.
            game.Send("set battle 1");
            // The old object goes first; assignment alone would construct the new one while the
            // old still existed.
            program.reset();
            program = std::make_unique<RunningProgram>(dir.path());
            if (!program->Start() || !program->WaitForMainWindow(60000)) {
                printf("the program did not start again after kill %d\n", kills);
                return 1;
            }
        }
    }
    // The queue file's disappearance is the sign that the waiting matches were taken; the result
    // is only printed and does not affect the exit code.
    bool drained = WaitFor([&] { return !FileExists(queue); }, 20000);
    program->Quit();
    game.Quit();

    std::multimap<std::string, Row> rows = ReadRows(database);
    int lost = 0, doubled = 0, altered = 0;
    for (int i = 0; i < matches; ++i) {
        char name[32];
        wsprintfA(name, "S%d", i);
        auto range = rows.equal_range(name);
        size_t n = rows.count(name);
        if (n == 0) ++lost;
        // Counts the surplus copies: three rows of one name add 2.
        if (n > 1) doubled += static_cast<int>(n - 1);
        char opponent[32];
        wsprintfA(opponent, "\x82\xA0%d", i);
        for (auto it = range.first; it != range.second; ++it) {
            const Row& r = it->second;
            // Recomputes what the command asked for: match 17 must have p1id 2, p2id 14 (119 %
            // 15), p1win 2 and p2win 1. Each copy of a doubled match is checked by itself.
            if (r.p1id != i % 15 || r.p2id != (i * 7) % 15 || r.p1win != 2 || r.p2win != i % 2 ||
                r.p2name != opponent) {
                ++altered;
            }
        }
    }
    printf("matches %d (locks: none %d, SHARED %d, RESERVED %d, EXCLUSIVE %d; held 0.3/1.5/4 s), kills %d\n", matches,
           locked[0], locked[1], locked[2], locked[3], kills);
    printf("rows %u, lost %d, duplicated %d, altered %d, not captured in time %d, queue left %s, set aside %s\n",
           static_cast<unsigned>(rows.size()), lost, doubled, altered, uncaptured, drained ? "no" : "YES",
           FileExists(queue + ".bad") ? "YES" : "no");
    if (lost || doubled || altered || uncaptured) printf("%s", history.c_str());
    // A match not captured in time prints the history but does not fail the run; 1 is kept for a
    // program or game that did not start.
    return lost || doubled || altered ? 2 : 0;
}
