/*
 * Measures from outside how promptly another process's window answers and how much memory that
 * process commits. The thread made by Start times one probe per round and raises two maxima under
 * lock_, which the Take calls read and set back to zero. That lock exists only from Start to Stop,
 * so the Take calls belong between them.
 */
#include "tests/support/pause_probe.h"

#include <commctrl.h>
#include <psapi.h>

namespace testing_support {

double BenchSeconds() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Once the process is open, *centre is written even when the request fails, as 0,0 from the zeroed
// rect, so the result must be checked.
bool TabCentre(HWND tabs, int n, POINT* centre) {
    DWORD pid = 0;
    GetWindowThreadProcessId(tabs, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return false;
    RECT rect = {};
    void* remote = VirtualAllocEx(process, nullptr, sizeof rect, MEM_COMMIT, PAGE_READWRITE);
    bool ok = remote && SendMessageA(tabs, TCM_GETITEMRECT, n, reinterpret_cast<LPARAM>(remote)) &&
              ReadProcessMemory(process, remote, &rect, sizeof rect, nullptr);
    if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    centre->x = (rect.left + rect.right) / 2;
    centre->y = (rect.top + rect.bottom) / 2;
    return ok;
}

DWORD WINAPI PauseProbe::Run(void* self) {
    PauseProbe* p = static_cast<PauseProbe*>(self);
    while (!p->stop_) {
        double sent = BenchSeconds();
        DWORD_PTR result = 0;
        // Read once per round, since Watch may change the window from another thread during the
        // probe.
        HWND window = p->window_;
        if (window) SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result);
        double took = (BenchSeconds() - sent) * 1000.0;
        PROCESS_MEMORY_COUNTERS memory = {};
        if (p->process_) GetProcessMemoryInfo(p->process_, &memory, sizeof memory);
        EnterCriticalSection(&p->lock_);
        if (window && took > p->longest_) p->longest_ = took;
        if (memory.PagefileUsage > p->peakBytes_) p->peakBytes_ = memory.PagefileUsage;
        LeaveCriticalSection(&p->lock_);
        // The pause is added to the answer time: at 50 ms, answers of 200 ms put probes about 250
        // ms apart.
        Sleep(p->intervalMs_);
    }
    return 0;
}

void PauseProbe::Start(HANDLE process, DWORD intervalMs) {
    process_ = process;
    intervalMs_ = intervalMs;
    InitializeCriticalSection(&lock_);
    thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
}

void PauseProbe::Watch(HWND window) { window_ = window; }

double PauseProbe::TakeLongest() {
    EnterCriticalSection(&lock_);
    double value = longest_;
    longest_ = 0;
    LeaveCriticalSection(&lock_);
    return value;
}

SIZE_T PauseProbe::TakePeak() {
    EnterCriticalSection(&lock_);
    SIZE_T value = peakBytes_;
    peakBytes_ = 0;
    LeaveCriticalSection(&lock_);
    return value;
}

// The thread is joined before lock_ is deleted, because its last round still enters the lock. A
// second call finds thread_ null and returns.
void PauseProbe::Stop() {
    if (!thread_) return;
    stop_ = 1;
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
    DeleteCriticalSection(&lock_);
}

}  // namespace testing_support
