#include "base/data_change.h"

#include "base/window_messages.h"

// Main thread only: every writer and the listener run there.
namespace {

HWND Listener;
WPARAM Waiting;
bool Posted;

}  // namespace

void SetDataChangeListener(HWND window) {
    Listener = window;
    Waiting = 0;
    Posted = false;
}

void AnnounceDataChange(WPARAM kind) {
    if (!Listener) return;
    Waiting |= kind;
    // A post that fails (a full queue) is tried again at the next announcement.
    if (!Posted) Posted = PostMessageA(Listener, WMU_DATACHANGE, 0, 0) != FALSE;
}

WPARAM TakeDataChanges() {
    WPARAM kinds = Waiting;
    Waiting = 0;
    Posted = false;
    return kinds;
}
