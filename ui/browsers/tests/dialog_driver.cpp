#include "ui/browsers/tests/dialog_driver.h"

#include <commctrl.h>

#include <algorithm>

#include "app/base/window_messages.h"
#include "tests/test_support.h"

namespace browsers_testing {

namespace {

// Set while statics are initialised, on the thread doing that, which the lookups take to be the
// one running the dialogs. A driver thread can't use its own id, because EnumThreadWindows lists
// just the windows of the thread it is given.
DWORD TestThread = GetCurrentThreadId();

struct StandInState {
    int refreshes = 0;
    int periodAtRefresh = -1;
    StatisticsStandIn* owner = nullptr;
};

LRESULT CALLBACK StandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<StandInState*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // The state is attached after CreateWindowExA returns, so messages sent during creation find
    // null here and take the default path.
    if (message == WMU_REFRESH && state) {
        state->refreshes += 1;
        state->periodAtRefresh = state->owner->period;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

const char* StandInClass() {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = StandInProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "LumbrevalStatisticsStandIn";
        RegisterClassA(&windowClass);
        registered = true;
    }
    return "LumbrevalStatisticsStandIn";
}

struct OwnedSearch {
    HWND owner;
    const std::vector<HWND>* ignored;
    HWND found;
};

BOOL CALLBACK FindOwned(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<OwnedSearch*>(context);
    char className[32] = {};
    GetClassNameA(window, className, sizeof className);
    // #32770 is the system class of dialogs and message boxes alike, so one test finds both.
    // Returning FALSE ends the walk at the first match.
    if (lstrcmpA(className, "#32770") == 0 && GetWindow(window, GW_OWNER) == search->owner &&
        IsWindowVisible(window) &&
        std::find(search->ignored->begin(), search->ignored->end(), window) == search->ignored->end()) {
        search->found = window;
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

struct BoxParts {
    std::string text;
    HICON icon = nullptr;
};

BOOL CALLBACK ReadBoxPart(HWND child, LPARAM context) {
    auto* parts = reinterpret_cast<BoxParts*>(context);
    char className[32] = {};
    GetClassNameA(child, className, sizeof className);
    if (lstrcmpiA(className, "Static") != 0) return TRUE;
    // A message box holds its icon and its text in separate static controls, told apart by the
    // style's type bits. The first non-empty text is kept.
    if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        parts->icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
    } else if (parts->text.empty()) {
        parts->text = Text(child);
    }
    return TRUE;
}

}  // namespace

StatisticsStandIn::StatisticsStandIn() {
    window_ = CreateWindowExA(0, StandInClass(), "stand-in", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    auto* state = new StandInState;
    state->owner = this;
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
}

StatisticsStandIn::~StatisticsStandIn() {
    delete reinterpret_cast<StandInState*>(GetWindowLongPtrA(window_, GWLP_USERDATA));
    // Emptying the slot before DestroyWindow keeps the window procedure from reaching the deleted
    // state through the messages that destruction sends.
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

int StatisticsStandIn::refreshes() const {
    return reinterpret_cast<StandInState*>(GetWindowLongPtrA(window_, GWLP_USERDATA))->refreshes;
}

int StatisticsStandIn::periodAtRefresh() const {
    return reinterpret_cast<StandInState*>(GetWindowLongPtrA(window_, GWLP_USERDATA))->periodAtRefresh;
}

void StatisticsStandIn::AddPeriodCommands(UINT first, UINT last) {
    HMENU menu = GetSystemMenu(window_, FALSE);
    // Both ends are included: 100 to 102 adds "period 0" checked, then "period 1" and "period 2"
    // unchecked.
    for (UINT command = first; command <= last; ++command) {
        char text[16];
        wsprintfA(text, "period %u", command - first);
        AppendMenuA(menu, MF_STRING | (command == first ? MF_CHECKED : 0), command, text);
    }
}

bool StatisticsStandIn::Checked(UINT command) const {
    return (GetMenuState(GetSystemMenu(window_, FALSE), command, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

HWND OwnedDialog(HWND owner, const std::vector<HWND>& ignored) {
    OwnedSearch search = {owner, &ignored, nullptr};
    EnumThreadWindows(TestThread, FindOwned, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> OwnedWindows(HWND owner, bool visibleOnly) {
    OwnedList list = {owner, visibleOnly, {}};
    EnumThreadWindows(TestThread, ListOwned, reinterpret_cast<LPARAM>(&list));
    return list.found;
}

HWND WaitForOwnedDialog(HWND owner, DWORD timeoutMs, const std::vector<HWND>& ignored) {
    HWND found = nullptr;
    testing_support::WaitFor([&] { return (found = OwnedDialog(owner, ignored)) != nullptr; }, timeoutMs);
    return found;
}

// The list of already visible windows is captured before the thread starts, so the clean-up leaves
// those alone. With a box over a dialog, round one closes the box and round two the dialog; four
// rounds of 5000 ms bound the closing waits at about 20 seconds.
ModalDriver::ModalDriver(HWND owner, std::function<bool()> steps)
    : owner_(owner), thread_([owner, steps, before = OwnedWindows(owner, true)] {
          if (steps()) return;
          // Whatever the steps left open: first the message box, then its dialog.
          for (int round = 0; round < 4; ++round) {
              HWND dialog = OwnedDialog(owner, before);
              if (!dialog) break;
              HWND box = OwnedDialog(dialog);
              HWND target = box ? box : dialog;
              PostMessageA(target, WM_COMMAND, IDCANCEL, 0);
              PostMessageA(target, WM_COMMAND, IDOK, 0);
              WaitUntilClosed(target, 5000);
          }
      }) {}

// The join blocks until the steps end, so whatever they capture by reference must outlive the
// driver.
ModalDriver::~ModalDriver() { thread_.join(); }

void Click(HWND dialog, int id) { SendDlgItemMessageA(dialog, id, BM_CLICK, 0, 0); }

void PostOk(HWND dialog) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

void PostCancel(HWND dialog) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
}

bool WaitUntilClosed(HWND window, DWORD timeoutMs) {
    // A hidden window counts as closed too, since a dialog may be hidden before its handle is
    // destroyed.
    return testing_support::WaitFor([&] { return !IsWindow(window) || !IsWindowVisible(window); }, timeoutMs);
}

void SetDate(HWND dialog, int pickerId, WORD year, WORD month, WORD day) {
    SYSTEMTIME time = {};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = 12;
    SendDlgItemMessageA(dialog, pickerId, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
}

void SetText(HWND dialog, int id, const std::string& text) { SetDlgItemTextA(dialog, id, text.c_str()); }

void Type(HWND dialog, int id, const std::string& text) {
    SetDlgItemTextA(dialog, id, "");
    // EM_REPLACESEL honours the length limit, which SetDlgItemTextA does not, so the latter is
    // used just to empty the box.
    SendDlgItemMessageA(dialog, id, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

std::string Text(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string ItemText(HWND dialog, int id) { return Text(GetDlgItem(dialog, id)); }

bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

SeenMessage TakeMessageBox(HWND dialog, DWORD timeoutMs) {
    SeenMessage seen;
    HWND box = WaitForOwnedDialog(dialog, timeoutMs);
    if (!box) return seen;
    BoxParts parts;
    EnumChildWindows(box, ReadBoxPart, reinterpret_cast<LPARAM>(&parts));
    seen.shown = true;
    seen.text = parts.text;
    // Stock icons are shared, so equal handles mean the same icon.
    seen.warningIcon = parts.icon && parts.icon == LoadIconA(nullptr, IDI_WARNING);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    WaitUntilClosed(box);
    return seen;
}

int64_t Ticks(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second, WORD ms) {
    SYSTEMTIME time = {};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    time.wMilliseconds = ms;
    FILETIME ticks = {};
    SystemTimeToFileTime(&time, &ticks);
    // The high half is widened before the shift, which would not fit in 32 bits: high 1 and low 5
    // give 4294967301. The unit is 100 ns, so one second adds 10,000,000, and no time zone is
    // applied.
    return static_cast<int64_t>((static_cast<uint64_t>(ticks.dwHighDateTime) << 32) | ticks.dwLowDateTime);
}

}  // namespace browsers_testing
