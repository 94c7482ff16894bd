/*
 * Converts between SYSTEMTIME and 64-bit tick counts by joining or splitting the two 32-bit halves
 * of a FILETIME; a failed conversion gives 0 ticks or an all-zero time.
 */
#include "store/local_time.h"

int64_t LocalTicks(const SYSTEMTIME& localTime) {
    FILETIME ft;
    if (!SystemTimeToFileTime(&localTime, &ft)) return 0;
    return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

int64_t CurrentLocalTicks() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return LocalTicks(now);
}

SYSTEMTIME LocalTimeOfTicks(int64_t ticks) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(ticks);
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
    SYSTEMTIME time = {};
    if (!FileTimeToSystemTime(&ft, &time)) time = SYSTEMTIME{};
    return time;
}
