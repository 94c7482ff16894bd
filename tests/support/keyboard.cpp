/*
 * Plays keystrokes by posting key messages to the focused window. For the calling thread,
 * PumpMessages then runs them through the dialog key translation, while HeldModifiers keeps Shift,
 * Ctrl or Alt down in the thread's key state. TabWalkOfThread instead leaves the messages to the
 * other thread's own loop and polls for the focus to move.
 */
#include "tests/support/keyboard.h"

#include "tests/support/test_support.h"
#include "ui/common/dialog_keys.h"

namespace testing_support {

namespace {

// GetKeyState answers from the thread's key state, which is what the dialog
// manager and the windows read for Shift and Ctrl.
class HeldModifiers {
public:
    // Adds the modifiers to the current state and puts the old state back at the end. It must
    // outlive the pumping, since handlers read the state then. 0x80 is the bit that marks a key as
    // down.
    explicit HeldModifiers(unsigned modifiers) {
        GetKeyboardState(kept_);
        BYTE state[256];
        GetKeyboardState(state);
        if (modifiers & kShift) state[VK_SHIFT] = state[VK_LSHIFT] = 0x80;
        if (modifiers & kControl) state[VK_CONTROL] = state[VK_LCONTROL] = 0x80;
        if (modifiers & kAlt) state[VK_MENU] = state[VK_LMENU] = 0x80;
        SetKeyboardState(state);
    }
    ~HeldModifiers() { SetKeyboardState(kept_); }

private:
    BYTE kept_[256];
};

void Deliver(MSG& message) {
    // A key the dialog handling has consumed must not be dispatched too, or it would act twice.
    if (TranslateDialogKeys(&message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

// F10 and keys with Alt held come as system keys, as the keyboard's do.
void PostKey(HWND window, UINT key, bool down) {
    bool alt = GetKeyState(VK_MENU) < 0;
    bool system = key == VK_F10 || key == VK_MENU || alt;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // Repeat count 1, the scan code from bit 16, and for a release the two top bits: was down, now
    // going up.
    LPARAM flags = 1 | (static_cast<LPARAM>(MapVirtualKeyA(key, 0)) << 16) | (down ? 0 : 0xC0000000u);
    if (alt) flags |= 1 << 29;
    PostMessageA(window, message, key, flags);
}

}  // namespace

void PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) Deliver(message);
}

void PressKey(UINT key, unsigned modifiers) {
    HeldModifiers held(modifiers);
    PostKey(GetFocus(), key, true);
    PumpMessages();
    // The key goes up where the focus is now, as the keyboard's does.
    PostKey(GetFocus(), key, false);
    PumpMessages();
}

// Everything is queued before the first message is handled, so the following keys are already
// waiting while the first one works. All go to the window focused at the start, even if the focus
// moves meanwhile.
void PressKeyThen(UINT key, unsigned modifiers, const std::vector<UINT>& following) {
    HeldModifiers held(modifiers);
    HWND focus = GetFocus();
    PostKey(focus, key, true);
    PostKey(focus, key, false);
    for (UINT next : following) {
        PostKey(focus, next, true);
        PostKey(focus, next, false);
    }
    PumpMessages();
}

std::vector<int> TabWalk(unsigned modifiers) {
    std::vector<int> walk;
    HWND start = GetFocus();
    HWND previous = start;
    for (int step = 0; step < 64; ++step) {
        PressKey(VK_TAB, modifiers);
        HWND focus = GetFocus();
        // Stops when the focus is back at the start or did not move. From A in a ring A, B, C the
        // walk is B, C. The limit of 64 steps ends a ring that never returns to the start.
        if (focus == start || focus == previous) break;
        walk.push_back(GetDlgCtrlID(focus));
        previous = focus;
    }
    return walk;
}

std::vector<int> TabWalkOfThread(DWORD thread) {
    std::vector<int> walk;
    HWND start = FocusOf(thread);
    HWND previous = start;
    for (int step = 0; step < 64 && previous; ++step) {
        PostKey(previous, VK_TAB, true);
        PostKey(previous, VK_TAB, false);
        HWND focus = previous;
        // The other thread handles the key in its own time, so the focus is polled; two seconds
        // without a change end the walk.
        if (!WaitFor([&] { return (focus = FocusOf(thread)) != previous; }, 2000)) break;
        if (focus == start) break;
        walk.push_back(GetDlgCtrlID(focus));
        previous = focus;
    }
    return walk;
}

HWND FocusOf(DWORD thread) {
    GUITHREADINFO info;
    ZeroMemory(&info, sizeof info);
    // GetGUIThreadInfo fails unless the size is filled in.
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(thread, &info)) return nullptr;
    return info.hwndFocus;
}

}  // namespace testing_support
