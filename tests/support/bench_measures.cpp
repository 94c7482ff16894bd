/*
 * Takes a bench's figures from outside the measured program. Waits poll against a deadline on the
 * BenchSeconds clock, windows are looked up by process and exact caption, and SQL figures come
 * through ScalarElsewhere's own connection. MeasureEachSize runs a bench's measure function over
 * the sizes and turns the outcomes into an exit code. Timed-out waits and empty samples give -1,
 * so a caller must test for it before using a figure.
 */
#include "tests/support/bench_measures.h"

#include <stdlib.h>

#include <algorithm>

#include "tests/support/bench_report.h"
#include "tests/support/fixture_database.h"
#include "tests/support/pause_probe.h"
#include "tests/support/test_support.h"

namespace testing_support {

double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    // Four values give index 2, the third smallest; three give index 1.
    return v[v.size() / 2];
}

double Longest(const std::vector<double>& v) { return v.empty() ? -1 : *std::max_element(v.begin(), v.end()); }

double MsUntil(const std::function<bool()>& condition, double since, double deadlineSeconds) {
    // The deadline is tested before the condition, so a condition that comes true too late still
    // counts as a timeout.
    while (BenchSeconds() - since < deadlineSeconds) {
        if (condition()) return (BenchSeconds() - since) * 1000.0;
        Sleep(2);
    }
    return -1;
}

namespace {

struct CaptionSearch {
    DWORD pid;
    const wchar_t* caption;
    HWND found;
};

BOOL CALLBACK FindCaption(HWND window, LPARAM context) {
    CaptionSearch& search = *reinterpret_cast<CaptionSearch*>(context);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t caption[256] = L"";
    if (pid == search.pid && IsWindowVisible(window) && GetWindowTextW(window, caption, 256) &&
        lstrcmpW(caption, search.caption) == 0) {
        search.found = window;
        // FALSE ends the enumeration at the first match. EnumWindows then returns FALSE as well,
        // so ShownWindow goes by found instead of that result.
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND ShownWindow(DWORD pid, const wchar_t* caption) {
    CaptionSearch search = {pid, caption, nullptr};
    EnumWindows(FindCaption, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForShownWindow(DWORD pid, const wchar_t* caption, DWORD timeoutMs) {
    HWND found = nullptr;
    WaitFor([&] { return (found = ShownWindow(pid, caption)) != nullptr; }, timeoutMs);
    return found;
}

bool Answered(HWND window, DWORD timeoutMs) {
    DWORD_PTR answer = 0;
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &answer) != 0;
}

double FullScanMs(const std::string& db, const char* sql) {
    double start = BenchSeconds();
    ScalarElsewhere(db, sql ? sql
                            : "SELECT sum(length(p1name) + length(p2name) + p1id + p2id + p1win + p2win + "
                              "timestamp % 7) FROM trackrecord");
    return (BenchSeconds() - start) * 1000.0;
}

long long ClampedTotal(const std::string& db, const char* half) {
    // Each (p1id, p2id) group is clamped before the outer sum: groups of 5 and -3 give 5, not 2.
    std::string sql = std::string("SELECT sum(w) FROM (SELECT max(0, sum(") + half +
                      ")) AS w FROM trackrecord GROUP BY p1id, p2id)";
    return ScalarElsewhere(db, sql);
}

bool WriteBenchSettings(const std::string& folder, const std::string& db, int mode) {
    return WriteFileBytes(folder + "\\lmv.ini",
                          "[General]\r\nProfile=" + db + "\r\nMode=" + std::to_string(mode) + "\r\n");
}

int MeasureEachSize(int argc, char** argv, const std::vector<int>& defaults, bool (*measure)(int)) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(atoi(argv[i]));
    if (sizes.empty()) sizes = defaults;
    bool ok = true;
    // measure stands left of && so that the remaining sizes still run after one has failed.
    for (int n : sizes) ok = measure(n) && ok;
    BenchPrint("end\n");
    return ok ? 0 : 1;
}

}  // namespace testing_support
