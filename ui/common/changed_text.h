// Writing a window's texts when it refreshes: only the texts that differ from
// what a control shows are written, each changed control's drawing is held
// while its text changes, and every changed control is painted once, after
// the last write. Under Wine a static control paints itself inside
// WM_SETTEXT, so a refresh that set its 47 cells one by one painted 47 times;
// a refresh that changes nothing now paints nothing.
#pragma once

#include <windows.h>

// True when the text differed and was written.
bool SetTextIfChanged(HWND control, const char* text);

// The texts of one refresh. Set() writes at once but holds the paint; the
// destructor paints what changed, all in one pass.
class TextBatch {
public:
    explicit TextBatch(HWND window) : window_(window) {}
    ~TextBatch();
    TextBatch(const TextBatch&) = delete;
    TextBatch& operator=(const TextBatch&) = delete;

    void Set(int id, const char* text);
    void SetWindow(HWND control, const char* text);

private:
    HWND window_;
    bool changed_ = false;
};

// The same for a report list's cells; the list view gathers their
// invalidations itself, so only the paint at the end is asked for.
bool SetCellTextIfChanged(HWND list, int row, int column, const char* text);
