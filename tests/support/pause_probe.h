// What the benches that drive the program from outside measure besides their
// own waits: how long the program's window takes to answer (a WM_NULL sent
// again and again from a thread of the bench's), and the program's memory.
#pragma once

#include <windows.h>

namespace testing_support {

// A steady clock in seconds.
double BenchSeconds();

// The client-area centre of tab n of a tab control in another process, read
// through a RECT in that process's memory (a tab-control message's pointer
// is not carried across processes).
bool TabCentre(HWND tabs, int n, POINT* centre);

class PauseProbe {
public:
    PauseProbe() = default;
    PauseProbe(const PauseProbe&) = delete;
    PauseProbe& operator=(const PauseProbe&) = delete;
    ~PauseProbe() { Stop(); }

    // Probes every intervalMs; with a process handle it also samples the
    // process's PagefileUsage (Wine's commit charge) at every probe.
    void Start(HANDLE process, DWORD intervalMs);
    // The window to probe (none: only memory is sampled).
    void Watch(HWND window);
    // The longest answer since the last call, in ms.
    double TakeLongest();
    // The highest memory seen since the last call, in bytes.
    SIZE_T TakePeak();
    void Stop();

private:
    static DWORD WINAPI Run(void* self);

    HWND window_ = nullptr;
    HANDLE process_ = nullptr;
    DWORD intervalMs_ = 50;
    volatile LONG stop_ = 0;
    CRITICAL_SECTION lock_;
    double longest_ = 0;
    SIZE_T peakBytes_ = 0;
    HANDLE thread_ = nullptr;
};

}  // namespace testing_support
