// How long a window's own state lives: from its WM_INITDIALOG to its
// WM_NCDESTROY, or longer while one of its handlers still runs. A handler
// that opens a modal dialog or menu (a file dialog, the custom period) can
// see its window destroyed under it, by a change of mode or of language
// from the tray; the state it holds stays valid until that handler returns,
// and the last handler out frees it.
#pragma once

struct StateLife {
    int handling;  // handlers of the window now running, nested ones too
    bool ended;    // the window is gone: free the state when handling is 0
};

// Around one message: true when the state is to be freed now.
inline void EnterHandler(StateLife& life) { ++life.handling; }
inline bool LeaveHandler(StateLife& life) { return --life.handling == 0 && life.ended; }
