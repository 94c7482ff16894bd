#include "game/game_watcher.h"

#include "base/base.h"
#include "base/window_messages.h"
#include "game/game_reader.h"
#include "store/local_time.h"

namespace {

const DWORD kPollMs = 100;

HANDLE WatcherThread;
DWORD WatcherThreadId;

const uint32_t kBattleModeMatchEnd = 4;
const uint32_t kNoBattleMode = 0xFFFFFFFEu;

// What the thread works with, handed to it at its start and its alone
// afterwards: no other thread reads or writes any of it.
struct Watch {
    HWND target;
    SwrAddressProfile profile;
    HWND gameWindow;
    HANDLE process;
    DWORD processId;
    uint64_t processStart;
    uint32_t lastValues[kPolledValueCount];
    // The battle mode of the last read that succeeded since the attach
    // (kNoBattleMode before the first), and whether a read failed after it: a
    // result screen seen through a spell of failed reads is the same screen,
    // unless it shows another result.
    uint32_t lastReadBattleMode;
    bool battleModeReadFailed;
    MatchSnapshot lastEndResult;
};

// Ends seen and not taken yet, oldest first. The main thread may be busy for
// seconds; a match lasts far longer than the ring takes to fill.
const uint32_t kEndRingSize = 64;
SRWLOCK EndRingLock = SRWLOCK_INIT;
MatchEnd EndRing[kEndRingSize];
uint32_t EndsPushed;
uint32_t EndsTaken;

void PushEnd(const MatchEnd& end) {
    AcquireSRWLockExclusive(&EndRingLock);
    if (EndsPushed - EndsTaken == kEndRingSize) ++EndsTaken;
    EndRing[EndsPushed % kEndRingSize] = end;
    ++EndsPushed;
    ReleaseSRWLockExclusive(&EndRingLock);
}

void Post(const Watch& w, WPARAM wParam, LPARAM lParam) {
    if (w.target) PostMessageA(w.target, WMU_GAMEEVENT, wParam, lParam);
}

void PostLink(const Watch& w, WORD attached) { Post(w, MAKEWPARAM(LinkChanged, attached), 0); }

// True when the game was found and opened. A game that cannot be opened
// (for instance one running with higher rights) is looked for again at the
// next tick without any event, so the tray icon does not flicker.
bool Attach(Watch& w) {
    // The profile's texts are Shift_JIS. A game shown with its characters (a
    // Japanese system, or a locale emulator on another) is found by them; on
    // any other system the game's own ANSI title is its bytes read in the
    // system's code page, which the ANSI call finds.
    wchar_t className[256], title[256];
    HWND window = nullptr;
    if (MultiByteToWideChar(932, 0, w.profile.windowClass, -1, className, 256) > 0 &&
        MultiByteToWideChar(932, 0, w.profile.windowText, -1, title, 256) > 0) {
        window = FindWindowW(className, title);
    }
    if (!window) window = FindWindowA(w.profile.windowClass, w.profile.windowText);
    if (!window) return false;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    HANDLE process = OpenProcess(kGameProcessAccess, FALSE, pid);
    if (!process) return false;
    w.gameWindow = window;
    w.process = process;
    w.processId = pid;
    FILETIME created, exited, kernel, user;
    w.processStart = GetProcessTimes(process, &created, &exited, &kernel, &user)
                           ? (static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime
                           : 0;
    w.lastReadBattleMode = kNoBattleMode;
    w.battleModeReadFailed = false;
    AttachGameProcess(process, w.profile);
    PostLink(w, 1);
    for (uint32_t& v : w.lastValues) v = 0;
    return true;
}

// The battle mode just read as 4: when that is a new end, the whole result
// is read now, while the game shows it, and kept for the main thread.
void OnBattleModeFour(Watch& w) {
    bool wasShowing = w.lastReadBattleMode == kBattleModeMatchEnd;
    if (wasShowing && !w.battleModeReadFailed) return;
    MatchEnd end;
    ZeroFill(&end, sizeof end);
    end.seenAt = CurrentLocalTicks();
    end.seenTick = GetTickCount();
    if (!ReadSettledSnapshot(ReadGamePass, nullptr, &end.result)) return;
    // Seen again after reads that failed: a new end only if it shows another result.
    if (wasShowing && SameResult(end.result, w.lastEndResult)) return;
    end.processId = w.processId;
    end.processStart = w.processStart;
    end.seenAtAttach = w.lastReadBattleMode == kNoBattleMode;
    w.lastEndResult = end.result;
    PushEnd(end);
}

// True while the game is still attached.
bool Poll(Watch& w) {
    if (WaitForSingleObject(w.process, 0) != WAIT_TIMEOUT) {
        // Waits for a read of the main thread in progress before closing.
        DetachGameProcess();
        w.process = nullptr;
        w.gameWindow = nullptr;
        PostLink(w, 0);
        return false;
    }
    for (uint32_t i = 0; i < kPolledValueCount; ++i) {
        uint32_t v = ReadGameValue(i);
        if (v == kGameReadFailed) {
            // Readable again later, any non-zero value counts as a change.
            w.lastValues[i] = 0;
            if (i == BattleMode) w.battleModeReadFailed = true;
            continue;
        }
        if (i == BattleMode) {
            // Kept before the post, so the main thread woken by it finds the end.
            if (v == kBattleModeMatchEnd) OnBattleModeFour(w);
            w.lastReadBattleMode = v;
            w.battleModeReadFailed = false;
        }
        if (v != w.lastValues[i]) Post(w, MAKEWPARAM(ValueChanged, i), static_cast<LPARAM>(v));
        w.lastValues[i] = v;
    }
    return true;
}

DWORD WINAPI WatcherProc(void* parameter) {
    Watch* w = static_cast<Watch*>(parameter);
    bool attached = false;
    for (;;) {
        // The first call gives the thread its message queue, which
        // StopGameWatcher relies on for WM_QUIT.
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message == WM_QUIT) break;
        attached = attached ? Poll(*w) : Attach(*w);
        SleepEx(kPollMs, TRUE);
    }
    HeapDelete(w);
    return 0;
}

void CALLBACK WakeWatcher(ULONG_PTR) {}

}  // namespace

bool StartGameWatcher(HWND target, const SwrAddressProfile& profile) {
    Watch* w = static_cast<Watch*>(HeapNew(sizeof(Watch)));
    ZeroFill(w, sizeof *w);
    w->target = target;
    w->profile = profile;
    // Ends of an earlier run were given out or are no longer anybody's.
    EndsTaken = EndsPushed;
    WatcherThread = CreateThread(nullptr, 0, WatcherProc, w, 0, &WatcherThreadId);
    if (!WatcherThread) HeapDelete(w);
    return WatcherThread != nullptr;
}

void StopGameWatcher() {
    if (!WatcherThread) return;
    // The thread makes its queue with its first PeekMessageA; until then a
    // post fails, so a stop right after the start tries again.
    while (!PostThreadMessageA(WatcherThreadId, WM_QUIT, 0, 0) &&
           WaitForSingleObject(WatcherThread, 1) == WAIT_TIMEOUT) {
    }
    QueueUserAPC(WakeWatcher, WatcherThread, 0);
    WaitForSingleObject(WatcherThread, INFINITE);
    CloseHandle(WatcherThread);
    WatcherThread = nullptr;
    WatcherThreadId = 0;
}

bool TakeMatchEnd(MatchEnd* out) {
    AcquireSRWLockExclusive(&EndRingLock);
    bool any = EndsTaken != EndsPushed;
    if (any) *out = EndRing[EndsTaken++ % kEndRingSize];
    ReleaseSRWLockExclusive(&EndRingLock);
    return any;
}
