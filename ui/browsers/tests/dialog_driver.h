// Driving the program's modal dialogs from a second thread while the test's
// own thread sits in the dialog's message loop, as a user would.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "store/period.h"

namespace browsers_testing {

// A plain top-level window that stands in for a statistics window: it owns
// the dialogs, carries period commands in its system menu and counts the
// refreshes it is sent.
class StatisticsStandIn {
public:
    StatisticsStandIn();
    ~StatisticsStandIn();
    HWND window() const { return window_; }
    int refreshes() const;
    // The period the window held when its last refresh came.
    Period periodAtRefresh() const;
    Period period = Period::All;
    // Adds the commands first..last to the system menu, first one checked.
    void AddPeriodCommands(UINT first, UINT last);
    bool Checked(UINT command) const;

private:
    HWND window_;
};

// Runs the steps on a second thread. When they fail (return false), the
// dialog or message box they left open is cancelled, so the test thread
// always gets out of its modal loop.
class ModalDriver {
public:
    ModalDriver(HWND owner, std::function<bool()> steps);
    ~ModalDriver();
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

private:
    HWND owner_;
    std::thread thread_;
};

// The visible dialog (or message box) owned by the window, created by the
// test thread; null when none appears within the deadline.
HWND WaitForOwnedDialog(HWND owner, DWORD timeoutMs = 10000, const std::vector<HWND>& ignored = {});
HWND OwnedDialog(HWND owner, const std::vector<HWND>& ignored = {});
// Every window of the test thread the window owns, or only the visible ones.
std::vector<HWND> OwnedWindows(HWND owner, bool visibleOnly);

// A user's click on a button or check box (delivered synchronously).
void Click(HWND dialog, int id);
// Presses OK without waiting for its end: OK may show a message box.
void PostOk(HWND dialog);
void PostCancel(HWND dialog);
bool WaitUntilClosed(HWND window, DWORD timeoutMs = 10000);

void SetDate(HWND dialog, int pickerId, WORD year, WORD month, WORD day);
void SetText(HWND dialog, int id, const std::string& text);
// Types text the way a user does: the edit box's length limit applies.
void Type(HWND dialog, int id, const std::string& text);
std::string Text(HWND window);
std::string ItemText(HWND dialog, int id);
bool Enabled(HWND dialog, int id);

struct SeenMessage {
    bool shown = false;
    std::string text;
    bool warningIcon = false;
};
// Waits for a message box owned by the dialog, reads it and dismisses it.
SeenMessage TakeMessageBox(HWND dialog, DWORD timeoutMs = 10000);

// Local FILETIME ticks of a calendar time.
int64_t Ticks(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0, WORD ms = 0);

}  // namespace browsers_testing
