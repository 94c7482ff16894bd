/*
 * Finds, reads and closes dialogs that run in another thread's modal loop. Searches list the
 * top-level windows of one thread and test each against a Wanted; the waiting forms repeat that
 * search until a deadline. ModalDriver notes the windows that exist at its construction and skips
 * them later, so it has to be made before the dialog opens. Run then lets the trigger block on the
 * calling thread while the steps work from a helper, and buttons are pressed by posted messages.
 */
#include "tests/support/modal_dialog.h"

#include <algorithm>
#include <thread>

#include "tests/support/message_box_guard.h"
#include "tests/support/test_support.h"
#include "tests/support/wide_text.h"

namespace testing_support {

const char* const kClosed = "<closed>";
const char* const kTimeout = "<timeout>";

namespace {

// The message text control every message box has.
const int kMessageBoxText = 0xFFFF;

BOOL CALLBACK ListAll(HWND window, LPARAM context) {
    reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
    return TRUE;
}

std::vector<HWND> ThreadWindows(DWORD thread) {
    std::vector<HWND> windows;
    EnumThreadWindows(thread, ListAll, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

bool IsMessageBox(HWND window) { return GetDlgItem(window, kMessageBoxText) != nullptr; }

// The conditions a window must meet together. A null ignored list excludes nothing.
struct Wanted {
    HWND owner;               // null: any window (an unowned one only when it is a message box)
    const char* caption;      // null: any
    bool messageBoxOnly;
    const std::vector<HWND>* ignored;
};

bool Fits(HWND window, const Wanted& wanted) {
    char className[32] = {};
    GetClassNameA(window, className, sizeof className);
    if (lstrcmpA(className, "#32770") != 0 || !IsWindowVisible(window)) return false;
    HWND owner = GetWindow(window, GW_OWNER);
    // Without an owner to look for, an unowned window is a main window, not a dialog it asked for.
    if (wanted.owner ? owner != wanted.owner : !owner && !IsMessageBox(window)) return false;
    if (wanted.messageBoxOnly && !IsMessageBox(window)) return false;
    // An older window is skipped by its handle, so even one with the same owner and caption as the
    // wanted dialog does not count.
    if (wanted.ignored && std::find(wanted.ignored->begin(), wanted.ignored->end(), window) != wanted.ignored->end()) {
        return false;
    }
    // Read wide: the ANSI form gives the system's code page, which on an
    // English Windows cannot hold a Japanese caption.
    if (wanted.caption && WideWindowText(window) != WideOf(wanted.caption)) return false;
    return true;
}

HWND Find(DWORD thread, const Wanted& wanted) {
    for (HWND window : ThreadWindows(thread)) {
        if (Fits(window, wanted)) return window;
    }
    return nullptr;
}

HWND WaitToFind(DWORD thread, const Wanted& wanted, DWORD timeoutMs) {
    HWND found = nullptr;
    // The lambda writes to found by reference, so the window of the last search is what gets
    // returned; it stays null when the deadline passes.
    WaitFor([&] { return (found = Find(thread, wanted)) != nullptr; }, timeoutMs);
    return found;
}

DWORD ThreadOf(HWND window) { return GetWindowThreadProcessId(window, nullptr); }

// A hidden window counts as gone too, since its handle can stay valid for a while after the user
// would see it closed.
bool Gone(HWND window) { return !IsWindow(window) || !IsWindowVisible(window); }

// Takes the null that a timed-out search gives and returns a result with shown false. The box is
// read before IDOK is posted, because its text and icon are lost once it closes.
SeenMessageBox Answer(HWND box) {
    if (!box) return SeenMessageBox();
    SeenMessageBox seen = ReadMessageBox(box);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    WaitFor([&] { return Gone(box); }, 10000);
    return seen;
}

BOOL CALLBACK FindIcon(HWND child, LPARAM context) {
    char className[32] = {};
    GetClassNameA(child, className, sizeof className);
    // Control class names ignore case, hence lstrcmpiA. The style mask separates the icon from the
    // static control that holds the text; returning FALSE ends the enumeration at the first icon.
    if (lstrcmpiA(className, "Static") == 0 && (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        *reinterpret_cast<HICON*>(context) = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
        return FALSE;
    }
    return TRUE;
}

struct OwnedList {
    HWND owner;
    bool visibleOnly;
    std::vector<HWND> found;
};

BOOL CALLBACK ListOwned(HWND window, LPARAM context) {
    auto* list = reinterpret_cast<OwnedList*>(context);
    if (GetWindow(window, GW_OWNER) == list->owner && (!list->visibleOnly || IsWindowVisible(window))) {
        list->found.push_back(window);
    }
    return TRUE;
}

}  // namespace

std::vector<HWND> OwnedWindows(HWND owner, bool visibleOnly) {
    OwnedList list = {owner, visibleOnly, {}};
    // A window's owner may be in another thread, but only windows of the owner's own thread are
    // listed here.
    EnumThreadWindows(ThreadOf(owner), ListOwned, reinterpret_cast<LPARAM>(&list));
    return list.found;
}

HWND NewOwnedWindow(HWND owner, const std::vector<HWND>& earlier, bool visibleOnly) {
    for (HWND window : OwnedWindows(owner, visibleOnly)) {
        if (std::find(earlier.begin(), earlier.end(), window) == earlier.end()) return window;
    }
    return nullptr;
}

SeenMessageBox ReadMessageBox(HWND box) {
    SeenMessageBox seen;
    seen.shown = true;
    seen.owner = GetWindow(box, GW_OWNER);
    // Read wide and given as code page 932 whatever the system's, so that it
    // compares with the program's texts on an English Windows too.
    seen.text = SjisOf(WideItemText(box, kMessageBoxText));
    EnumChildWindows(box, FindIcon, reinterpret_cast<LPARAM>(&seen.icon));
    return seen;
}

HWND FindOwnedBy(HWND dialog, const char* caption) {
    return Find(ThreadOf(dialog), {dialog, caption, false, nullptr});
}

HWND WaitForOwnedBy(HWND dialog, const char* caption, DWORD timeoutMs) {
    return WaitToFind(ThreadOf(dialog), {dialog, caption, false, nullptr}, timeoutMs);
}

std::string PressOk(HWND dialog) {
    AnsweringMessageBoxes answering;
    // Posted, not sent: a sent message would return only after the dialog's handler did, and that
    // handler may be sitting in the message box this function has to answer.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    DWORD thread = ThreadOf(dialog);
    HWND box = nullptr;
    // Two outcomes end the wait, and box tells them apart afterwards: null means the dialog went
    // away, non-null means it put up a message box.
    bool settled = WaitFor(
        [&] { return Gone(dialog) || (box = Find(thread, {dialog, nullptr, true, nullptr})) != nullptr; }, 10000);
    if (!settled) return kTimeout;
    if (!box) return kClosed;
    return Answer(box).text;
}

SeenMessageBox TakeMessageBox(HWND dialog, DWORD timeoutMs) {
    AnsweringMessageBoxes answering;
    return Answer(WaitToFind(ThreadOf(dialog), {dialog, nullptr, true, nullptr}, timeoutMs));
}

// Members are initialised in the order of their declaration, so thread_ is already set when
// before_ lists that thread's windows.
ModalDriver::ModalDriver(HWND owner)
    : thread_(GetCurrentThreadId()), owner_(owner), before_(ThreadWindows(thread_)) {}

HWND ModalDriver::FindDialog(const char* caption) const {
    return Find(thread_, {owner_, caption, false, &before_});
}

HWND ModalDriver::WaitForDialog(const char* caption, DWORD timeoutMs) const {
    return WaitToFind(thread_, {owner_, caption, false, &before_}, timeoutMs);
}

SeenMessageBox ModalDriver::TakeMessageBox(DWORD timeoutMs) const {
    return Answer(WaitToFind(thread_, {owner_, nullptr, true, &before_}, timeoutMs));
}

void ModalDriver::CancelWhatIsLeft() const {
    // The limit keeps a window that refuses to close from holding the helper forever: each round
    // waits up to 5 seconds for Cancel and 5 for OK, so eight rounds take about 80 seconds at
    // most.
    for (int round = 0; round < 8; ++round) {
        // The search starts again from the owner each round and walks down the chain. With dialog
        // D showing box B, the first round closes B and the second closes D.
        HWND innermost = FindDialog();
        if (!innermost) return;
        while (HWND inner = Find(thread_, {innermost, nullptr, false, &before_})) innermost = inner;
        // Cancel first; a box that offers only OK takes that.
        PostMessageA(innermost, WM_COMMAND, IDCANCEL, 0);
        if (!WaitFor([&] { return Gone(innermost); }, 5000)) {
            PostMessageA(innermost, WM_COMMAND, IDOK, 0);
            WaitFor([&] { return Gone(innermost); }, 5000);
        }
    }
}

void ModalDriver::Run(const std::function<void()>& trigger, const std::function<bool()>& steps) {
    // Keeps the message box guard from closing the boxes the steps expect. It is declared before
    // the helper, and the join below means it outlives it.
    AnsweringMessageBoxes answering;
    std::thread helper([&] {
        // Steps that return false leave the dialog open, which would keep trigger in its modal
        // loop.
        if (!steps()) CancelWhatIsLeft();
    });
    trigger();
    // trigger can return while the steps are still finishing. The helper uses steps by reference,
    // and destroying an unjoined std::thread ends the program.
    helper.join();
}

}  // namespace testing_support
