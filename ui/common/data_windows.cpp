#include "ui/common/data_windows.h"

#include "base/base.h"
#include "base/data_change.h"
#include "base/window_messages.h"

namespace {

FixedArray<HWND> Joined = {&DefaultAllocator, nullptr, 0, 0};

bool HasJoined(HWND window) {
    for (uint32_t i = 0; i < Joined.count; ++i) {
        if (Joined.data[i] == window) return true;
    }
    return false;
}

}  // namespace

void JoinDataWindows(HWND window) {
    if (window && !HasJoined(window)) Joined.Push(window);
}

void LeaveDataWindows(HWND window) {
    for (uint32_t i = 0; i < Joined.count; ++i) {
        if (Joined.data[i] != window) continue;
        for (uint32_t j = i + 1; j < Joined.count; ++j) Joined.data[j - 1] = Joined.data[j];
        Joined.count -= 1;
        // The last one gone gives the block back, so no run ends holding it.
        if (Joined.count == 0) Joined.Clear();
        return;
    }
}

void TellDataWindows(WPARAM kinds) {
    if (kinds == 0 || Joined.count == 0) return;
    // A copy, since a refresh may make or destroy windows while this walks.
    LocalArray<HWND> told;
    for (uint32_t i = 0; i < Joined.count; ++i) told.Push(Joined.data[i]);
    for (uint32_t i = 0; i < told.count; ++i) {
        if (HasJoined(told.data[i])) SendMessageA(told.data[i], WMU_REFRESH, kinds, 0);
    }
}

void DeliverDataChanges() { TellDataWindows(TakeDataChanges()); }
