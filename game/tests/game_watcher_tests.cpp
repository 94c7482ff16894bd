// The watcher thread against simulated games in other processes: the events
// it posts, in order, and how it ends.
#include <gtest/gtest.h>

#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

#include "base/settings.h"
#include "base/window_messages.h"
#include "game/address_profile.h"
#include "game/game_reader.h"
#include "game/game_watcher.h"
#include "tests/support/sim_game.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::SimGame;
using testing_support::TempDir;
using testing_support::WaitFor;

struct Event {
    WORD kind;
    WORD detail;  // attached/detached, or the selector
    LPARAM value;
    bool operator==(const Event& o) const { return kind == o.kind && detail == o.detail && value == o.value; }
};

std::ostream& operator<<(std::ostream& out, const Event& e) {
    if (e.kind == LinkChanged) return out << (e.detail ? "attached" : "detached");
    return out << "value(" << e.detail << ", " << static_cast<long>(e.value) << ")";
}

const Event kAttached = {LinkChanged, 1, 0};
const Event kDetached = {LinkChanged, 0, 0};
Event Value(WORD selector, LPARAM value) { return {ValueChanged, selector, value}; }

std::vector<Event>* Received;

LRESULT CALLBACK SinkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WMU_GAMEEVENT && Received) {
        Received->push_back({LOWORD(wParam), HIWORD(wParam), lParam});
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The main window's stand-in: a message-only window that keeps every
// WMU_GAMEEVENT, and a profile that looks for this test's own game title.
class Watcher : public ::testing::Test {
protected:
    void SetUp() override {
        title_ = SimGame::UniqueTitle();
        WriteProfile("[SwrName]\r\nSWR_WINDOW_TEXT=" + title_ + "\r\n");
        WNDCLASSA wc = {};
        wc.lpfnWndProc = SinkProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "LumbGameEventSink";
        RegisterClassA(&wc);
        sink_ = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(sink_, nullptr);
        Received = &events_;
    }
    void TearDown() override {
        StopGameWatcher();
        DetachGameProcess();
        Received = nullptr;
        DestroyWindow(sink_);
    }
    void WriteProfile(const std::string& text) {
        ASSERT_TRUE(testing_support::WriteFileBytes(folder_.File("SwrAddr.ini"), text));
    }
    // The profile the shell would hand the watcher at its start.
    SwrAddressProfile Profile() const { return LoadSwrAddressProfile(folder_.path().c_str()); }
    std::string TitleArgument() const { return "--title \"" + title_ + "\""; }
    void Game(SimGame& game, const std::string& line) {
        std::string reply;
        ASSERT_TRUE(game.Send(line, &reply)) << line << " -> " << reply;
    }
    bool ArrivedSince(size_t from, const Event& e) const {
        for (size_t i = from; i < events_.size(); ++i) {
            if (events_[i] == e) return true;
        }
        return false;
    }
    bool WaitForEvent(const Event& e, DWORD timeoutMs = 20000) {
        return WaitFor([&] { return ArrivedSince(0, e); }, timeoutMs);
    }
    // A fresh game of this test's title, attached, with every event of the
    // attach in.
    void StartAttached(SimGame& game) {
        ASSERT_TRUE(game.Start(TitleArgument()));
        Game(game, "set targetfamily 2");
        ASSERT_TRUE(StartGameWatcher(sink_, Profile()));
        ASSERT_TRUE(WaitForEvent(kAttached));
        Barrier(game);
    }
    // Hands every event already posted to the sink.
    void DrainEvents() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    // Selector 8 is polled last in a tick, so once a change of it has
    // arrived, every event of the ticks before (and of its own) has too.
    // Needs a destination record (targetfamily non-zero).
    void Barrier(SimGame& game) {
        static LONG serial = 0x5000;
        LONG mark = InterlockedIncrement(&serial);
        Game(game, "set target " + std::to_string(mark));
        ASSERT_TRUE(WaitForEvent(Value(TargetAddress, mark))) << "the watcher stopped polling";
        events_.pop_back();
    }

    TempDir folder_;
    std::string title_;
    HWND sink_ = nullptr;
    std::vector<Event> events_;
};

TEST_F(Watcher, AttachPostsTheLinkThenOneEventPerNonZeroValue) {
    SimGame game;
    ASSERT_TRUE(game.Start(TitleArgument()));
    for (const char* line : {"set scene 13", "set comm 4", "set battle 4", "set lchar 3", "set rchar 0",
                             "set lwins 2", "set rwins 0", "set peerend 0", "set peer 0x0100007F",
                             "set targetfamily 2", "set target 0x0200007F"}) {
        Game(game, line);
    }
    ASSERT_TRUE(StartGameWatcher(sink_, Profile()));
    ASSERT_TRUE(WaitForEvent(Value(TargetAddress, 0x0200007F)));
    Barrier(game);
    const std::vector<Event> expected = {
        kAttached,           Value(SceneId, 13), Value(CommMode, 4),
        Value(BattleMode, 4), Value(LeftCharId, 3), Value(LeftWins, 2),
        Value(PeerAddress, 0x0100007F), Value(TargetAddress, 0x0200007F),
    };
    EXPECT_EQ(events_, expected);
}

TEST_F(Watcher, PostsEachChangeOnceAndAgainAfterAnUnreadableSpell) {
    SimGame game;
    ASSERT_NO_FATAL_FAILURE(StartAttached(game));
    ASSERT_EQ(events_, std::vector<Event>{kAttached}) << "a fresh game reads 0 everywhere";
    const struct {
        const char* command;
        std::vector<Event> expected;
    } kSteps[] = {
        {"set battle 4", {Value(BattleMode, 4)}},
        {"set battle 4", {}},
        {"set battle 1", {Value(BattleMode, 1)}},
        {"set battle 4", {Value(BattleMode, 4)}},
        {"set lwins 2", {Value(LeftWins, 2)}},
        // Without a battle manager selectors 2, 5 and 6 fail quietly ...
        {"set battlemgr 0", {}},
        // ... and read again, their values count as new.
        {"set battlemgr 0x720000", {Value(BattleMode, 4), Value(LeftWins, 2)}},
        {"set scene -1", {}},  // the game's own 0xFFFFFFFF reads as failure
        {"set scene 14", {Value(SceneId, 14)}},
    };
    for (const auto& step : kSteps) {
        events_.clear();
        Game(game, step.command);
        Barrier(game);
        EXPECT_EQ(events_, step.expected) << step.command;
    }
}

TEST_F(Watcher, TheGamesEndDetachesOnceAndTheNextGameAttaches) {
    {
        SimGame first;
        ASSERT_TRUE(first.Start(TitleArgument()));
        ASSERT_TRUE(StartGameWatcher(sink_, Profile()));
        ASSERT_TRUE(WaitForEvent(kAttached));
        Game(first, "set scene 3");
        ASSERT_TRUE(WaitForEvent(Value(SceneId, 3)));
        ASSERT_TRUE(first.Quit());
        ASSERT_TRUE(WaitForEvent(kDetached));
    }
    SimGame second;
    ASSERT_TRUE(second.Start(TitleArgument()));
    Game(second, "set targetfamily 2");
    Game(second, "set scene 5");
    ASSERT_TRUE(WaitForEvent(Value(SceneId, 5)));
    Barrier(second);
    const std::vector<Event> expected = {kAttached, Value(SceneId, 3), kDetached, kAttached, Value(SceneId, 5)};
    EXPECT_EQ(events_, expected);
}

// StopGameWatcher on a thread of its own, so that a stop that hangs fails
// the test at the deadline instead of blocking it.
DWORD WINAPI StopThread(void*) {
    StopGameWatcher();
    return 0;
}

bool StopWithin(DWORD timeoutMs, DWORD* tookMs) {
    DWORD start = GetTickCount();
    HANDLE t = CreateThread(nullptr, 0, StopThread, nullptr, 0, nullptr);
    bool ended = WaitFor([&] { return WaitForSingleObject(t, 0) == WAIT_OBJECT_0; }, timeoutMs);
    *tookMs = GetTickCount() - start;
    if (ended) CloseHandle(t);
    return ended;
}

TEST_F(Watcher, StopEndsTheThreadWhileTheGameRuns) {
    SimGame game;
    ASSERT_NO_FATAL_FAILURE(StartAttached(game));
    DWORD took = 0;
    ASSERT_TRUE(StopWithin(10000, &took));
    printf("[ figure ] StopGameWatcher with the game attached: %lu ms\n", took);
    EXPECT_TRUE(game.running()) << "stopping never waits for the game";
    // The thread has ended: a change of the game posts nothing any more,
    // while the reader still reads the game through the attached handle.
    events_.clear();
    Game(game, "set scene 9");
    EXPECT_EQ(ReadGameValue(SceneId), 9u);
    DrainEvents();
    EXPECT_TRUE(events_.empty());
}

TEST_F(Watcher, StopRightAfterStartEnds) {
    // The thread may not have its message queue yet when the stop comes.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(StartGameWatcher(sink_, Profile()));
        DWORD took = 0;
        ASSERT_TRUE(StopWithin(10000, &took)) << "round " << i;
    }
}

TEST_F(Watcher, OpensTheGameWithNoMoreThanReadAndWaitRights) {
    SimGame game;
    ASSERT_TRUE(game.Start(TitleArgument()));
    // The game's process grants only these rights; asking for more fails.
    Game(game, "access " + std::to_string(kGameProcessAccess));
    HANDLE all = OpenProcess(PROCESS_ALL_ACCESS, FALSE, game.pid());
    ASSERT_EQ(all, nullptr) << "the fixture must refuse full access";
    Game(game, "set targetfamily 2");
    Game(game, "set scene 13");
    ASSERT_TRUE(StartGameWatcher(sink_, Profile()));
    ASSERT_TRUE(WaitForEvent(Value(SceneId, 13)));
    EXPECT_EQ(events_.front(), kAttached);
    EXPECT_EQ(ReadGameValue(SceneId), 13u);
    ASSERT_TRUE(game.Quit());
    EXPECT_TRUE(WaitForEvent(kDetached)) << "the end of the game is seen through SYNCHRONIZE";
}

TEST_F(Watcher, AGameThatCannotBeOpenedPostsNothingUntilItCan) {
    SimGame game;
    ASSERT_TRUE(game.Start(TitleArgument()));
    Game(game, "access 0");
    Game(game, "set targetfamily 2");
    ASSERT_TRUE(StartGameWatcher(sink_, Profile()));
    // About ten ticks with the window found and OpenProcess refused: no
    // event at all may arrive (a flapping watcher posts one every tick).
    EXPECT_FALSE(WaitFor([&] { return !events_.empty(); }, 1000)) << events_.front();
    Game(game, "access " + std::to_string(PROCESS_ALL_ACCESS));
    ASSERT_TRUE(WaitForEvent(kAttached));
    Barrier(game);
    EXPECT_EQ(events_, std::vector<Event>{kAttached});
}

TEST_F(Watcher, FindsTheWindowByTheProfilesClassAndTitle) {
    const struct {
        const char* why;
        std::string gameArguments;
        std::string profile;
    } kCases[] = {
        {"defaults: class th105_106, the 1.06 title", "", ""},
        {"class from the profile", "--class lumb_game_" + title_.substr(8) + " " + TitleArgument(),
         "[SwrName]\r\nSWR_WINDOW_CLASS=lumb_game_" + title_.substr(8) + "\r\nSWR_WINDOW_TEXT=" + title_ + "\r\n"},
    };
    for (const auto& c : kCases) {
        WriteProfile(c.profile);
        DrainEvents();
        events_.clear();
        SimGame game;
        ASSERT_TRUE(game.Start(c.gameArguments)) << c.why;
        ASSERT_TRUE(StartGameWatcher(sink_, Profile()));
        EXPECT_TRUE(WaitForEvent(kAttached)) << c.why;
        StopGameWatcher();
        DetachGameProcess();
    }
    // A game with another title is not taken.
    WriteProfile("[SwrName]\r\nSWR_WINDOW_TEXT=" + title_ + "\r\n");
    DrainEvents();
    events_.clear();
    SimGame other;
    ASSERT_TRUE(other.Start("--title \"" + SimGame::UniqueTitle() + "\""));
    SimGame mine;
    ASSERT_TRUE(mine.Start(TitleArgument()));
    Game(mine, "set scene 21");
    Game(other, "set scene 22");
    ASSERT_TRUE(StartGameWatcher(sink_, Profile()));
    EXPECT_TRUE(WaitForEvent(Value(SceneId, 21)));
}

// A game shown with the characters of its title (a Japanese system, or a
// locale emulator on an English one) is found whatever this system's code page.
TEST_F(Watcher, FindsAGameWhoseTitleIsShownInItsCharacters) {
    WriteProfile("");
    DrainEvents();
    events_.clear();
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"th105_106";
    ASSERT_TRUE(RegisterClassW(&wc));
    HWND game = CreateWindowExW(0, L"th105_106", L"\u6771\u65b9\u7dcb\u60f3\u5929 Ver1.06", WS_POPUP, 0, 0, 10, 10,
                                nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(StartGameWatcher(sink_, Profile()));
    EXPECT_TRUE(WaitForEvent(kAttached));
    StopGameWatcher();
    DetachGameProcess();
    DestroyWindow(game);
    UnregisterClassW(L"th105_106", wc.hInstance);
}

DWORD DecoyPid;
volatile LONG StopOpening;

DWORD WINAPI OpenDecoyAgainAndAgain(void*) {
    while (!StopOpening) {
        HANDLE h = OpenProcess(kGameProcessAccess, FALSE, DecoyPid);
        if (h) CloseHandle(h);
    }
    return 0;
}

TEST_F(Watcher, AReadOnTheMainThreadMeetsOnlyTheAttachedGame) {
    // Games come and go while this thread reads the peer address (a chain
    // of four reads) without pause; another thread keeps opening and
    // closing a decoy game, whose handle could take the slot of a closed
    // one. A read must give a value of the attached game or -1.
    SimGame decoy;
    ASSERT_TRUE(decoy.Start("--title \"" + SimGame::UniqueTitle() + "\""));
    Game(decoy, "set peerend 0");
    Game(decoy, "set peer 0xDEC0DE");
    DecoyPid = decoy.pid();
    StopOpening = 0;
    HANDLE opener = CreateThread(nullptr, 0, OpenDecoyAgainAndAgain, nullptr, 0, nullptr);
    ASSERT_TRUE(StartGameWatcher(sink_, Profile()));
    int reads = 0, attachedReads = 0;
    bool onlyGameValues = true;
    const int kGames = 8;
    for (int g = 0; g < kGames && onlyGameValues; ++g) {
        SimGame game;
        ASSERT_TRUE(game.Start(TitleArgument()));
        Game(game, "set peerend 0");
        Game(game, "set peer " + std::to_string(100 + g));
        size_t attachedAt = events_.size();
        auto readUntil = [&](const std::function<bool()>& done) {
            return WaitFor([&] {
                for (int i = 0; i < 50; ++i) {
                    uint32_t v = ReadGameValue(PeerAddress);
                    ++reads;
                    // 0 is the game's own value before its peer is set.
                    if (v == static_cast<uint32_t>(100 + g)) ++attachedReads;
                    else if (v != kGameReadFailed && v != 0) onlyGameValues = false;
                }
                return done() || !onlyGameValues;
            }, 20000);
        };
        ASSERT_TRUE(readUntil([&] { return ArrivedSince(attachedAt, Value(PeerAddress, 100 + g)); }));
        size_t detachedAt = events_.size();
        Game(game, "quit");
        ASSERT_TRUE(readUntil([&] { return ArrivedSince(detachedAt, kDetached); }));
    }
    StopOpening = 1;
    WaitForSingleObject(opener, 10000);
    CloseHandle(opener);
    printf("[ figure ] %d reads across %d attach/detach rounds, %d of them of the attached game\n", reads, kGames,
           attachedReads);
    EXPECT_TRUE(onlyGameValues) << "a read met a handle that was not the attached game's";
    EXPECT_GT(attachedReads, 0);
}

}  // namespace
