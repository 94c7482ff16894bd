#include "game/game_watcher.h"

#include "base/window_messages.h"
#include "game/address_profile.h"
#include "game/game_reader.h"

namespace {

const DWORD kPollMs = 100;

HANDLE WatcherThread;
DWORD WatcherThreadId;
HWND TargetWindow;
UINT EventMessage;

// Owned by the watcher thread alone.
HWND GameWindow;
HANDLE WatchedProcess;
uint32_t LastValues[kPolledValueCount];

// Written by the watcher thread, read by the main thread.
volatile LONG MatchEndsSeen;
// 1 while the battle mode of the watcher's last look was 4.
volatile LONG LookingAtMatchEnd;
const uint32_t kBattleModeMatchEnd = 4;

void Post(WPARAM wParam, LPARAM lParam) {
    if (TargetWindow) PostMessageA(TargetWindow, EventMessage, wParam, lParam);
}

void PostLink(WORD attached) { Post(MAKEWPARAM(LinkChanged, attached), 0); }

// True when the game was found and opened. A game that cannot be opened
// (for instance one running with higher rights) is looked for again at the
// next tick without any event, so the tray icon does not flicker.
bool Attach() {
    HWND window = FindWindowA(SwrProfile.windowClass, SwrProfile.windowText);
    if (!window) return false;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    HANDLE process = OpenProcess(kGameProcessAccess, FALSE, pid);
    if (!process) return false;
    GameWindow = window;
    WatchedProcess = process;
    AttachGameProcess(process);
    PostLink(1);
    for (uint32_t& v : LastValues) v = 0;
    return true;
}

// True while the game is still attached.
bool Poll() {
    if (WaitForSingleObject(WatchedProcess, 0) != WAIT_TIMEOUT) {
        // Waits for a read of the main thread in progress before closing.
        DetachGameProcess();
        InterlockedExchange(&LookingAtMatchEnd, 0);
        WatchedProcess = nullptr;
        GameWindow = nullptr;
        PostLink(0);
        return false;
    }
    for (uint32_t i = 0; i < kPolledValueCount; ++i) {
        uint32_t v = ReadGameValue(i);
        if (v == kGameReadFailed) {
            // Readable again later, any non-zero value counts as a change.
            LastValues[i] = 0;
            if (i == BattleMode) InterlockedExchange(&LookingAtMatchEnd, 0);
            continue;
        }
        if (i == BattleMode) {
            // Both before the post, so the main thread handling it sees this
            // end counted and looked at; the look after the count, so that
            // a main thread finding it set finds the end counted too.
            if (v == kBattleModeMatchEnd && v != LastValues[i]) InterlockedIncrement(&MatchEndsSeen);
            InterlockedExchange(&LookingAtMatchEnd, v == kBattleModeMatchEnd ? 1 : 0);
        }
        if (v != LastValues[i]) Post(MAKEWPARAM(ValueChanged, i), static_cast<LPARAM>(v));
        LastValues[i] = v;
    }
    return true;
}

DWORD WINAPI WatcherProc(void*) {
    bool attached = false;
    for (;;) {
        // The first call gives the thread its message queue, which
        // StopGameWatcher relies on for WM_QUIT.
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message == WM_QUIT) return 0;
        attached = attached ? Poll() : Attach();
        SleepEx(kPollMs, TRUE);
    }
}

void CALLBACK WakeWatcher(ULONG_PTR) {}

}  // namespace

bool StartGameWatcher(HWND target) {
    LoadSwrAddressProfile();
    TargetWindow = target;
    EventMessage = WMU_GAMEEVENT;
    WatcherThread = CreateThread(nullptr, 0, WatcherProc, nullptr, 0, &WatcherThreadId);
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

bool WatcherLooksAtMatchEnd() { return InterlockedCompareExchange(&LookingAtMatchEnd, 0, 0) != 0; }

uint32_t CountMatchEndsSeen() { return static_cast<uint32_t>(InterlockedCompareExchange(&MatchEndsSeen, 0, 0)); }
