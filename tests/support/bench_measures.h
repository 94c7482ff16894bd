// The small measures every bench that drives the program from outside takes
// beside its PauseProbe: medians, waits timed against a deadline, the
// program's windows found by their captions, the scan that is the floor, the
// sizes asked for on the command line.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// The middle value (the upper one of an even count); -1 for none.
double Median(std::vector<double> v);
// The largest value; -1 for none.
double Longest(const std::vector<double>& v);

// Milliseconds from since (BenchSeconds) until the condition holds, polled
// every 2 ms; -1 once deadlineSeconds have passed since then.
double MsUntil(const std::function<bool()>& condition, double since, double deadlineSeconds = 60);

// A visible top-level window of the process whose caption is exactly the
// text, read from what the window manager keeps, so that looking sends the
// program nothing; null when none is shown.
HWND ShownWindow(DWORD pid, const wchar_t* caption);
// The same, waited for up to timeoutMs.
HWND WaitForShownWindow(DWORD pid, const wchar_t* caption, DWORD timeoutMs);

// Whether the window answered a WM_NULL within the time: it has handled
// every message sent before.
bool Answered(HWND window, DWORD timeoutMs = 120000);

// A pass over every column of every row of trackrecord by another
// connection (or over what sql reads), in ms: the floor a figure is held to.
double FullScanMs(const std::string& db, const char* sql = nullptr);
// Each matchup's sum of one side's half (e.g. "p1win / 2"), at least zero,
// summed: what the program's totals show for the whole history.
long long ClampedTotal(const std::string& db, const char* half);

// The lmv.ini that starts the program in the folder on the database, in the
// mode given (0 standard window, 2 Q-IB).
bool WriteBenchSettings(const std::string& folder, const std::string& db, int mode);

// The sizes named on the command line, or the defaults; measure runs for
// each, then "end" is printed. 0 when every size measured, 1 otherwise.
int MeasureEachSize(int argc, char** argv, const std::vector<int>& defaults, bool (*measure)(int));

}  // namespace testing_support
