// Match capture against the simulated game: what ends up in the database
// file (read through another connection), on the display window's queue and
// in the CSV log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/data_change.h"
#include "base/window_messages.h"
#include "game/game_events.h"
#include "game/match_capture.h"
#include "game/tests/attached_game.h"
#include "store/local_time.h"
#include "store/trackrecord_db.h"
#include "tests/support/fixture_database.h"
#include "tests/support/message_recorder.h"
#include "tests/support/test_store.h"

using testing_support::TestStore;

namespace {

using testing_support::Expect;
using testing_support::ExpectedMessage;
using testing_support::ReadFileBytes;
using testing_support::ReadRowsElsewhere;
using testing_support::SequenceIs;
using testing_support::StoredRow;
using testing_support::WaitFor;

struct Row {
    std::string p1name;
    int p1id;
    int p1win;
    std::string p2name;
    int p2id;
    int p2win;
    bool operator==(const Row& o) const {
        return p1name == o.p1name && p1id == o.p1id && p1win == o.p1win && p2name == o.p2name && p2id == o.p2id &&
               p2win == o.p2win;
    }
};

std::ostream& operator<<(std::ostream& out, const Row& r) {
    return out << "{" << r.p1name << " " << r.p1id << " " << r.p1win << " | " << r.p2name << " " << r.p2id << " "
               << r.p2win << "}";
}

// The settings the shell would hand the capture: the program's folder is
// the test's, which takes the CSV log; no settings file, so no end is
// remembered from one test to the next. Read by the stand-in main windows.
const ProgramSettings* CaptureSettings;

// A fresh database and CSV log folder, a display window that records what
// the capture posts it, and the limiter and log switches off.
class MatchCapture : public AttachedGame {
protected:
    void SetUp() override {
        AttachedGame::SetUp();
        if (HasFatalFailure()) return;
        settings_.programFolder.Assign(folder_.path().c_str());
        CaptureSettings = &settings_;
        database_ = folder_.File("Default.db");
        SetDatabasePath(database_.c_str(), TestStore());
        ASSERT_TRUE(OpenTrackrecord(TestStore()));
        SetDataChangeListener(display_.window());
        // The kinds announced by the time each notice arrives, taken as the shell takes them.
        display_.SetState([] { return static_cast<long>(TakeDataChanges()); });
        SetLimiterOn(false);
        SetCsvLogOn(false);
    }
    void TearDown() override {
        StopGameWatcher();
        CloseTrackrecord(TestStore());
        SetDataChangeListener(nullptr);
        SetCsvLogOn(false);
        SetLimiterOn(false);
        CaptureSettings = nullptr;
        AttachedGame::TearDown();
    }
    // The watcher's profile, from the folder's SwrAddr.ini as the shell loads it.
    SwrAddressProfile Profile() const { return LoadSwrAddressProfile(folder_.path().c_str()); }
    // The match's end with the result the game shows now, as the watcher
    // hands it over; a new millisecond each time, since the timestamp is the
    // row's key.
    void KnockOut() {
        ASSERT_TRUE(WaitFor([&] { return CurrentLocalTicks() != lastTicks_; }, 5000));
        MatchEnd end = {};
        ReadGamePass(nullptr, &end.result);
        end.seenAt = CurrentLocalTicks();
        outcome_ = Swr_OnKO(end, settings_, TestStore());
        lastTicks_ = end.seenAt;
    }
    // One notice of new rows per stored match (delivered before the next
    // one), and nothing else.
    static std::vector<ExpectedMessage> Refreshes(int matches) {
        return std::vector<ExpectedMessage>(matches, Expect(WMU_DATACHANGE).State(static_cast<long>(kRowsAdded)));
    }
    std::vector<Row> Rows() {
        std::vector<Row> rows;
        for (const StoredRow& r : ReadRowsElsewhere(database_)) {
            rows.push_back({r.p1name, r.p1id, r.p1win, r.p2name, r.p2id, r.p2win});
        }
        return rows;
    }
    // Every line of the log's files for this database, split into fields.
    std::vector<Row> CsvRows() {
        std::vector<Row> rows;
        std::string dir = folder_.File("Log\\Default");
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((dir + "\\*.csv").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return rows;
        do {
            std::string text = ReadFileBytes(dir + "\\" + fd.cFileName);
            size_t start = 0;
            for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
                char p1[64] = "", p2[64] = "";
                int v[4];
                std::string line = text.substr(start, end - start);
                // Names in these cases hold no quotes or commas.
                if (sscanf(line.c_str(), "\"%*d:%*d:%*d\",\"%63[^\"]\",%d,%d,\"%63[^\"]\",%d,%d", p1, &v[0], &v[1], p2,
                           &v[2], &v[3]) == 6) {
                    rows.push_back({p1, v[0], v[1], p2, v[2], v[3]});
                } else {
                    rows.push_back({"unparsed: " + line, 0, 0, "", 0, 0});
                }
            }
        } while (FindNextFileA(h, &fd));
        FindClose(h);
        return rows;
    }

    std::string database_;
    ProgramSettings settings_;
    testing_support::MessageRecorder display_{0, HWND_MESSAGE};
    int64_t lastTicks_ = 0;
    // What the last KnockOut came to.
    CaptureOutcome outcome_ = {};
};

// Between two matches of a case: nothing, toggling the limiter off and on,
// or closing the database so that the insert fails.
enum Between { Nothing, ToggleLimiter, CloseDatabase };

struct Step {
    std::vector<std::string> commands;  // to the game, before the knock-out
    Between before;
};

struct Case {
    const char* why;
    bool limiter;
    bool csv;
    std::vector<Step> steps;
    std::vector<Row> rows;
    int refreshes;
    std::vector<Row> csvRows;
};

Step Match(const std::string& args, Between before = Nothing) { return {{"match play=0 " + args}, before}; }

const char kWin21[] = "lchar=0 rchar=3 lwins=2 rwins=1 lname=Alice rname=Bob";
const Row kAliceBob = {"Alice", 0, 2, "Bob", 3, 1};
const Row kBobAlice = {"Bob", 3, 1, "Alice", 0, 2};

std::vector<Step> Repeat(int n, const Step& step) { return std::vector<Step>(n, step); }
std::vector<Row> Repeat(int n, const Row& row) { return std::vector<Row>(n, row); }
template <typename T>
std::vector<T> Join(std::vector<T> a, const std::vector<T>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::string kPeerA = std::string(kWin21) + " peer=0x0100007F";
const std::string kPeerB = std::string(kWin21) + " peer=0x0200007F";

const Case kCases[] = {
    {"a 2-1 win on the left in mode 4", false, true, {Match(kWin21 + std::string(" comm=4"))}, {kAliceBob}, 1,
     {kAliceBob}},
    {"mode 5 puts the right side on side 1", false, true, {Match(kWin21 + std::string(" comm=5"))}, {kBobAlice}, 1,
     {kBobAlice}},
    {"mode 6 leaves no row, no refresh, no line", true, true, {Match(kWin21 + std::string(" comm=6"))}, {}, 0, {}},
    {"limiter in mode 4: three matches per peer, then a new peer counts again", true, false,
     Join(Repeat(4, Match(kPeerA + " comm=4")), {Match(kPeerB + " comm=4")}), Repeat(4, kAliceBob), 4, {}},
    {"limiter in mode 5 keys on the destination", true, false,
     Join(Repeat(4, Match(kPeerA + " comm=5")), {Match(kPeerB + " comm=5")}), Repeat(4, kBobAlice), 4, {}},
    {"limiter outside modes 4 and 5 takes every match as a new opponent", true, false,
     Repeat(5, Match(kPeerA + " comm=3")), Repeat(5, kAliceBob), 5, {}},
    {"toggling the limiter restarts the count", true, false,
     Join(Repeat(3, Match(kPeerA + " comm=4")),
          {Match(kPeerA + " comm=4", ToggleLimiter), Match(kPeerA + " comm=4"), Match(kPeerA + " comm=4")}),
     Repeat(6, kAliceBob), 6, {}},
    {"without the limiter nothing is dropped", false, false, Repeat(4, Match(kPeerA + " comm=4")),
     Repeat(4, kAliceBob), 4, {}},
    {"matches the range test rejects still count against the limit", true, false,
     Join(Repeat(3, Match("lwins=3 rwins=1 lchar=0 rchar=3 comm=4 peer=5")), {Match(kWin21 + std::string(" comm=4 peer=5"))}),
     {}, 0, {}},
    {"impossible rounds or characters leave no row", false, false,
     {Match("lwins=3 rwins=1 lchar=0 rchar=3 comm=4"), Match("lwins=2 rwins=3 lchar=0 rchar=3 comm=4"),
      Match("lwins=2 rwins=1 lchar=15 rchar=3 comm=4"), Match("lwins=2 rwins=1 lchar=0 rchar=15 comm=4"),
      Match("lwins=2 rwins=1 lchar=0 rchar=-1 comm=4"), Match("lwins=2 rwins=2 lchar=14 rchar=14 comm=4 lname=L rname=R")},
     {{"L", 14, 2, "R", 14, 2}}, 1, {}},
    {"rounds unreadable (no battle manager) leave no row", false, false,
     {{{"match play=0 comm=4 " + std::string(kWin21), "set battlemgr 0"}, Nothing}}, {}, 0, {}},
    {"empty or unreadable names give a row with empty names", false, false,
     {Match("lwins=2 rwins=0 lchar=1 rchar=2 comm=4 lname= rname="),
      {{"match play=0 lwins=0 rwins=2 lchar=1 rchar=2 comm=4 lname=x rname=y", "set netobj 0"}, Nothing}},
     {{"", 1, 2, "", 2, 0}, {"", 1, 0, "", 2, 2}}, 2, {}},
    {"names keep at most 31 bytes", false, false,
     {Match("lwins=2 rwins=0 lchar=1 rchar=2 comm=4 lname=ABCDEFGHIJKLMNOPQRSTUVWXYZ012345 rname=%83%7D")},
     {{"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", 1, 2, "\x83\x7D", 2, 0}}, 1, {}},
    {"a match the database does not take waits in its queue, refreshes nothing, still writes the line, and goes "
     "in when the database opens again",
     false, true, {Match(kWin21 + std::string(" comm=4"), CloseDatabase)}, {kAliceBob}, 0, {kAliceBob}},
};

// The caller learns of a CSV line that could not be written, so that the
// user can be told; the match itself is stored all the same.
TEST_F(MatchCapture, ALogLineThatCannotBeWrittenIsToldAndTheMatchIsStoredAllTheSame) {
    const struct {
        const char* why;
        bool csv;
        bool logBlocked;
        bool lost;
    } cases[] = {
        {"the line written", true, false, false},
        {"a file where the log folder should be", true, true, true},
        {"the log off: nothing to lose", false, true, false},
    };
    size_t rows = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        testing_support::RemoveTree(folder_.File("Log"));
        if (c.logBlocked) ASSERT_TRUE(testing_support::WriteFileBytes(folder_.File("Log"), "x"));
        SetCsvLogOn(c.csv);
        Game("match play=0 comm=4 " + std::string(kWin21));
        KnockOut();
        EXPECT_TRUE(outcome_.stored);
        EXPECT_EQ(outcome_.csvLineLost, c.lost);
        EXPECT_EQ(Rows().size(), ++rows);
    }
    DeleteFileA(folder_.File("Log").c_str());
}

TEST_F(MatchCapture, RecordsEachMatchAsTheRulesSay) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        // A new database and log for each case.
        CloseTrackrecord(TestStore());
        DeleteFileA(database_.c_str());
        testing_support::RemoveTree(folder_.File("Log"));
        ASSERT_TRUE(OpenTrackrecord(TestStore()));
        display_.Take();
        std::vector<testing_support::RecordedMessage> notices;
        SetLimiterOn(c.limiter);
        SetCsvLogOn(c.csv);
        for (const Step& step : c.steps) {
            if (step.before == ToggleLimiter) {
                SetLimiterOn(false);
                SetLimiterOn(true);
            }
            if (step.before == CloseDatabase) CloseTrackrecord(TestStore());
            for (const std::string& command : step.commands) Game(command);
            KnockOut();
            for (const testing_support::RecordedMessage& m : display_.Take()) notices.push_back(m);
            // The next match sees the game's objects in place again.
            Game("set battlemgr 0x720000");
            Game("set netobj 0x730000");
        }
        if (!TestStore().db) {
            ASSERT_TRUE(OpenTrackrecord(TestStore()));
        }
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_TRUE(SequenceIs(notices, Refreshes(c.refreshes)));
        EXPECT_EQ(CsvRows(), c.csvRows);
    }
}

// The battle mode the watcher last posted to a stand-in main window that
// only records it; the test itself then announces what it likes.
int WatchedBattleMode = -1;

LRESULT CALLBACK RecordingMainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WMU_GAMEEVENT && LOWORD(wParam) == ValueChanged && HIWORD(wParam) == BattleMode) {
        WatchedBattleMode = static_cast<int>(lParam);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The game watched by the real watcher, its events recorded, not acted on.
class WatchedGame : public MatchCapture {
protected:
    void SetUp() override {
        MatchCapture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(testing_support::WriteFileBytes(folder_.File("SwrAddr.ini"),
                                                    "[SwrName]\r\nSWR_WINDOW_TEXT=" + title_ + "\r\n"));
        WNDCLASSA wc = {};
        wc.lpfnWndProc = RecordingMainProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "LumbRecordingMain";
        RegisterClassA(&wc);
        main_ = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(main_, nullptr);
        Game("set battle 1");
        WatchedBattleMode = -1;
        ASSERT_TRUE(StartGameWatcher(main_, Profile()));
        ASSERT_TRUE(Seen(1));
    }
    void TearDown() override {
        StopGameWatcher();
        DestroyWindow(main_);
        MatchCapture::TearDown();
    }
    // Takes what the watcher has posted so far.
    void TakePosts() {
        MSG msg;
        while (PeekMessageA(&msg, main_, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    // Waits until the last battle mode the watcher posted is this one.
    bool Seen(int mode) {
        return WaitFor(
            [&] {
                TakePosts();
                return WatchedBattleMode == mode;
            },
            10000);
    }
    // The game changes its battle mode, and the watcher sees it.
    void Watch(int mode) {
        Game("set battle " + std::to_string(mode));
        ASSERT_TRUE(Seen(mode)) << "battle mode " << mode;
    }
    void Announce(int selector, int value) {
        ASSERT_TRUE(WaitFor([&] { return CurrentLocalTicks() != lastTicks_; }, 5000));
        OnGameValueEvent(settings_, TestStore(), selector, value);
        lastTicks_ = CurrentLocalTicks();
    }

    HWND main_ = nullptr;
};

TEST_F(WatchedGame, TheEndOfAMatchIsBattleModeFourInSceneThirteenOrFourteen) {
    const struct {
        int selector;
        int value;
        int scene;
        bool recorded;
    } kEvents[] = {
        {BattleMode, 4, 13, true}, {BattleMode, 4, 14, true}, {BattleMode, 4, 12, false},
        {BattleMode, 4, 15, false}, {BattleMode, 3, 13, false}, {SceneId, 4, 13, false},
        {CommMode, 4, 13, false},   {LeftWins, 4, 14, false},
    };
    Game("match play=0 comm=4 " + std::string(kWin21));
    size_t expected = 0;
    for (const auto& e : kEvents) {
        // Each event meets an end of its own, seen by the watcher.
        Watch(1);
        Game("set scene " + std::to_string(e.scene));
        Watch(4);
        Announce(e.selector, e.value);
        if (e.recorded) ++expected;
        EXPECT_EQ(Rows().size(), expected) << "selector " << e.selector << " value " << e.value << " scene " << e.scene;
    }
}

// Any program can post the game's events, and an end may be handled late;
// the game's memory and the watcher's count of ends decide, so one end gives
// one row however often it is announced, and every end the watcher saw counts.
TEST_F(WatchedGame, EachEndTheWatcherSawRecordsOneMatch) {
    // Steps: "watch N" (the game's battle mode becomes N and the watcher
    // sees it), "unseen N" (the game's battle mode becomes N and the next
    // step comes before the watcher looks again), "announce N" (an end, or a
    // departure, announced by a message).
    const struct {
        const char* why;
        std::vector<std::string> steps;
        size_t rows;
    } kCases[] = {
        {"five announcements of one end", {"watch 4", "announce 4", "announce 4", "announce 4", "announce 4",
                                           "announce 4"}, 1},
        {"an end announced while the game plays", {"announce 4"}, 0},
        {"a departure announced that the game does not show", {"watch 4", "announce 4", "announce 1", "announce 4"},
         1},
        {"a departure and return, each end announced", {"watch 4", "announce 4", "watch 1", "watch 4", "announce 4"},
         2},
        {"the departure handled too late to see", {"watch 4", "announce 4", "watch 1", "watch 4", "announce 1",
                                                   "announce 4"}, 2},
        // The first end's message is handled only when the game already
        // shows the next result screen, which the watcher has not seen yet:
        // the first end is recorded from what the watcher read at the time,
        // the next screen once, when its own end comes.
        {"an end handled after the game reached the next one", {"watch 4", "watch 1", "unseen 4", "announce 4",
                                                                "watch 4", "announce 4"}, 2},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        // A case with an unseen step is played again when the watcher looked
        // before the step after it; it never takes long to look.
        bool watcherLookedFirst = false;
        for (int attempt = 0; attempt < 5; ++attempt) {
            CloseTrackrecord(TestStore());
            DeleteFileA(database_.c_str());
            ASSERT_TRUE(OpenTrackrecord(TestStore()));
            Game("match play=0 comm=4 " + std::string(kWin21));
            Watch(1);
            int unseen = -1;
            watcherLookedFirst = false;
            for (const std::string& step : c.steps) {
                int value = std::stoi(step.substr(step.find(' ') + 1));
                if (step.compare(0, 6, "watch ") == 0) {
                    Watch(value);
                } else if (step.compare(0, 7, "unseen ") == 0) {
                    Game("set battle " + std::to_string(value));
                } else {
                    Announce(BattleMode, value);
                }
                if (unseen >= 0) {
                    TakePosts();
                    watcherLookedFirst = watcherLookedFirst || WatchedBattleMode == unseen;
                }
                unseen = step.compare(0, 7, "unseen ") == 0 ? value : -1;
            }
            if (!watcherLookedFirst) break;
        }
        ASSERT_FALSE(watcherLookedFirst) << "the watcher always looked at once";
        EXPECT_EQ(Rows().size(), c.rows);
    }
}

// Lines given to OutputDebugStringA reach a vectored handler as the
// exception the debugger would see.
std::vector<std::string>* DebugLines;

LONG CALLBACK CatchDebugLine(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* r = info->ExceptionRecord;
    if (r->ExceptionCode != DBG_PRINTEXCEPTION_C || !DebugLines || r->NumberParameters < 2) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    const char* text = reinterpret_cast<const char*>(r->ExceptionInformation[1]);
    size_t length = static_cast<size_t>(r->ExceptionInformation[0]);
    DebugLines->push_back(std::string(text, length && text[length - 1] == '\0' ? length - 1 : length));
    return EXCEPTION_CONTINUE_EXECUTION;
}

TEST_F(MatchCapture, WritesFourDebugLinesPerCapturedMatch) {
    std::vector<std::string> lines;
    DebugLines = &lines;
    PVOID handler = AddVectoredExceptionHandler(1, CatchDebugLine);
    Game("match play=0 comm=5 " + std::string(kWin21));
    KnockOut();
    Game("match play=0 comm=4 lwins=3 rwins=1 lchar=0 rchar=-1");
    KnockOut();
    Game("match play=0 comm=6 " + std::string(kWin21));
    KnockOut();
    RemoveVectoredExceptionHandler(handler);
    DebugLines = nullptr;
    const std::vector<std::string> expected = {
        "Swr_OnKO() : comm=5", "Swr_OnKO() : checking threshold...", "lwin=2 rwin=1 lid=0 rid=3",
        "Swr_OnKO() : reflesh trackrecord...",
        // A rejected match stops after the values; mode 6 before any line.
        "Swr_OnKO() : comm=4", "Swr_OnKO() : checking threshold...", "lwin=3 rwin=1 lid=0 rid=-1",
    };
    EXPECT_EQ(lines, expected);
}

// The watcher's events go where the main window would route them.
LRESULT CALLBACK MainStandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WMU_GAMEEVENT) {
        if (LOWORD(wParam) == ValueChanged) OnGameValueEvent(*CaptureSettings, TestStore(), HIWORD(wParam), static_cast<int>(lParam));
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(MatchCapture, MatchesPlayedInTheGameBecomeRowsAndCsvLines) {
    ASSERT_TRUE(testing_support::WriteFileBytes(folder_.File("SwrAddr.ini"),
                                                "[SwrName]\r\nSWR_WINDOW_TEXT=" + title_ + "\r\n"));
    WNDCLASSA wc = {};
    wc.lpfnWndProc = MainStandInProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "LumbMainStandIn";
    RegisterClassA(&wc);
    HWND main = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(main, nullptr);
    SetCsvLogOn(true);
    // The game already shows the end of a match when the watcher starts:
    // the first poll posts battle mode 4 and that match counts.
    Game("match play=0 comm=3 lchar=5 rchar=6 lwins=1 rwins=2 lname=Early rname=Bird");
    ASSERT_TRUE(StartGameWatcher(main, Profile()));
    // Each match's notice is delivered before the next match ends.
    auto stored = [&](size_t matches) { return Rows().size() == matches && display_.recorded().size() == matches; };
    EXPECT_TRUE(WaitFor([&] { return stored(1); }, 20000));
    Game("match comm=4 peer=0x0100007F " + std::string(kWin21));
    EXPECT_TRUE(WaitFor([&] { return stored(2); }, 20000));
    Game("match comm=5 peer=0x0100007F lchar=14 rchar=8 lwins=0 rwins=2 lname=%82%A0 rname=Me scene=14");
    EXPECT_TRUE(WaitFor([&] { return stored(3); }, 20000));
    const std::vector<Row> expected = {{"Early", 5, 1, "Bird", 6, 2}, kAliceBob, {"Me", 8, 2, "\x82\xA0", 14, 0}};
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(CsvRows(), expected);
    EXPECT_TRUE(SequenceIs(display_.Take(), Refreshes(3)));
    StopGameWatcher();
    DestroyWindow(main);
}

}  // namespace

namespace {

// Battle-mode events the stand-in below has handled, in order, and the
// last destination address it was told of.
std::vector<int>* HandledBattleModes;
int HandledTarget;

LRESULT CALLBACK RoutingMainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WMU_GAMEEVENT) {
        if (LOWORD(wParam) == ValueChanged) {
            if (HIWORD(wParam) == BattleMode && HandledBattleModes) HandledBattleModes->push_back(static_cast<int>(lParam));
            if (HIWORD(wParam) == TargetAddress) HandledTarget = static_cast<int>(lParam);
            OnGameValueEvent(*CaptureSettings, TestStore(), HIWORD(wParam), static_cast<int>(lParam));
        }
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The real watcher feeding a stand-in main window that routes its events as
// the main window does; this thread is the main thread and may be kept busy.
class PlayedGame : public MatchCapture {
protected:
    void SetUp() override {
        MatchCapture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(testing_support::WriteFileBytes(folder_.File("SwrAddr.ini"),
                                                    "[SwrName]\r\nSWR_WINDOW_TEXT=" + title_ + "\r\n"));
        WNDCLASSA wc = {};
        wc.lpfnWndProc = RoutingMainProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "LumbRoutingMain";
        RegisterClassA(&wc);
        main_ = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(main_, nullptr);
        HandledBattleModes = &battleModes_;
        Game("set battle 1");
        ASSERT_TRUE(StartGameWatcher(main_, Profile()));
        ASSERT_TRUE(Handled(1));
    }
    void TearDown() override {
        StopGameWatcher();
        HandledBattleModes = nullptr;
        DestroyWindow(main_);
        MatchCapture::TearDown();
    }
    void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, main_, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    // Waits until the last battle mode handled is this one.
    bool Handled(int mode) {
        return WaitFor(
            [&] {
                Pump();
                return !battleModes_.empty() && battleModes_.back() == mode;
            },
            10000);
    }
    // The destination is polled last in a tick: once a change of it is
    // handled, so is every event of the ticks before. Twice, since the tick
    // that sees the first change may have read the battle mode just before
    // the step the test made ahead of it.
    void Barrier() {
        for (int i = 0; i < 2; ++i) {
            static int serial = 0x6000;
            int mark = ++serial;
            Game("set targetfamily 2");
            Game("set target " + std::to_string(mark));
            ASSERT_TRUE(WaitFor(
                [&] {
                    Pump();
                    return HandledTarget == mark;
                },
                10000));
        }
    }
    bool RowsBecome(size_t n) {
        return WaitFor(
            [&] {
                Pump();
                return Rows().size() == n;
            },
            20000);
    }

    HWND main_ = nullptr;
    std::vector<int> battleModes_;
};

struct Driven {
    testing_support::SimGame* game;
    std::vector<std::string> steps;  // commands, or "sleep N"
    bool ok = true;
};

DWORD WINAPI DriveGame(void* context) {
    Driven* d = static_cast<Driven*>(context);
    for (const std::string& step : d->steps) {
        if (step.compare(0, 6, "sleep ") == 0) {
            Sleep(static_cast<DWORD>(std::stoi(step.substr(6))));
        } else {
            d->ok = d->game->Send(step) && d->ok;
        }
    }
    return 0;
}

// The main thread is kept busy for 3 s while two matches end 0.7 s apart,
// each result shown 300 ms, and the next match already plays other
// characters when the main thread gets to the ends: both are stored, every
// field from its own match, each stamped when its result was seen.
TEST_F(PlayedGame, TwoEndsWhileTheMainThreadIsBusyAreEachStoredWithTheirOwnValues) {
    Driven driven;
    driven.game = &game_;
    driven.steps = {
        "match play=300 comm=4 peer=1 lchar=1 rchar=2 lwins=2 rwins=0 lname=One rname=Uno",
        "sleep 300",
        "match play=400 comm=3 peer=2 lchar=7 rchar=9 lwins=1 rwins=2 lname=Two rname=Dos",
        "sleep 300",
        // The next match begins: characters, names and rounds change.
        "set battle 1", "set scene 5", "set lchar 12", "set rchar 13", "set lwins 0", "set rwins 0",
        "set lname Three", "set rname Tres",
    };
    int64_t before = CurrentLocalTicks();
    HANDLE driver = CreateThread(nullptr, 0, DriveGame, &driven, 0, nullptr);
    ASSERT_NE(driver, nullptr);
    Sleep(3000);  // the busy main thread
    int64_t busyEnd = CurrentLocalTicks();
    WaitForSingleObject(driver, INFINITE);
    CloseHandle(driver);
    ASSERT_TRUE(driven.ok);
    ASSERT_TRUE(RowsBecome(2));
    const std::vector<Row> expected = {{"One", 1, 2, "Uno", 2, 0}, {"Two", 7, 1, "Dos", 9, 2}};
    EXPECT_EQ(Rows(), expected);
    std::vector<StoredRow> stored = ReadRowsElsewhere(database_);
    ASSERT_EQ(stored.size(), 2u);
    // Stamped when seen, not when the main thread got to them.
    for (const StoredRow& r : stored) {
        EXPECT_GT(r.timestamp, before);
        EXPECT_LT(r.timestamp, busyEnd);
    }
    EXPECT_GT(stored[1].timestamp - stored[0].timestamp, 4000000);  // the second ended 0.4 s or more later
}

// A read of the battle mode that fails for a while during a result screen
// (the game busy with its memory) is the same screen when it can be read
// again; a new result shown after such a spell is a new end.
TEST_F(PlayedGame, AFailedReadDuringTheResultDoesNotTakeTheEndAgain) {
    const DWORD kSpellsMs[] = {50, 300, 1000};
    Game("match play=0 comm=4 " + std::string(kWin21));
    ASSERT_TRUE(RowsBecome(1));
    for (DWORD spell : kSpellsMs) {
        SCOPED_TRACE(spell);
        size_t handled = battleModes_.size();
        Game("set battlemgr 0");
        Sleep(spell);  // the game's own spell, not a wait for the program
        Game("set battlemgr 0x720000");
        if (spell >= 300) {
            // The watcher saw the spell: it announces battle mode 4 again.
            ASSERT_TRUE(WaitFor(
                [&] {
                    Pump();
                    return battleModes_.size() > handled;
                },
                10000));
        }
        Barrier();
        EXPECT_EQ(Rows().size(), 1u);
    }
    // Through a spell the game moved to another result: that is a new end.
    Game("set battlemgr 0");
    Sleep(300);
    Game("set lchar 5");
    Game("set battlemgr 0x720000");
    EXPECT_TRUE(RowsBecome(2));
    EXPECT_EQ(Rows().back(), (Row{"Alice", 5, 2, "Bob", 3, 1}));
}

// The program ends while the message of an end the watcher saw is still on
// its way (the window that would take it is going): the end is still taken.
TEST_F(PlayedGame, AnEndWhoseMessageIsNeverHandledIsTakenWhenTheWatcherStops) {
    Game("match play=0 comm=4 " + std::string(kWin21));
    // The watcher keeps the end before it posts it: once the post is there,
    // so is the end. The posts are dropped, as a closing window drops them.
    ASSERT_TRUE(WaitFor(
        [&] {
            MSG msg;
            bool seen = false;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                seen = seen || (msg.hwnd == main_ && msg.message == WMU_GAMEEVENT && LOWORD(msg.wParam) == ValueChanged &&
                                HIWORD(msg.wParam) == BattleMode && msg.lParam == 4);
            }
            return seen;
        },
        30000));
    StopGameWatcher();
    EXPECT_TRUE(Rows().empty());
    TakeWaitingMatchEnds(settings_, TestStore());
    EXPECT_EQ(Rows(), std::vector<Row>{kAliceBob});
}

}  // namespace
