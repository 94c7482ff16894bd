/*
 * Sets how long a slice of work may run by looking at the calling thread's message queue afresh
 * each time.
 */
#include "ui/common/slice_budget.h"

namespace {

bool MessageWaiting() {
    // The high word tells what is in the queue now, the low word only what arrived since the last
    // look.
    return HIWORD(GetQueueStatus(QS_INPUT | QS_POSTMESSAGE | QS_SENDMESSAGE | QS_PAINT | QS_HOTKEY)) != 0;
}

}  // namespace

double SliceBudgetMs() { return MessageWaiting() ? kBusySliceMs : kIdleSliceMs; }

// At 10 ms a slice ends only if a message waits; from 30 ms it ends without asking the queue.
bool SliceSpent(double spentMs) { return spentMs >= kIdleSliceMs || (spentMs >= kBusySliceMs && MessageWaiting()); }

double SliceClockMs() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}
