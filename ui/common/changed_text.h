// Writing a window's texts when it refreshes: only the texts that differ from
// what a control shows are written, each changed control's drawing is held
// while its text changes, and every changed control is painted once, after
// the last write. Under Wine a static control paints itself inside
// WM_SETTEXT, so a refresh that set its 47 cells one by one painted 47 times;
// a refresh that changes nothing now paints nothing. Text cells
// (text_cell.h) only keep their new texts, and the batch draws all that
// changed in one pass when it ends.
#pragma once

#include <windows.h>

#include "base/texts.h"

// True when the text (Shift_JIS, or UTF-16) differed and was written.
bool SetTextIfChanged(HWND control, const char* text);
bool SetTextIfChanged(HWND control, const wchar_t* text);

// The texts of one refresh. Set() writes at once but holds the paint; the
// destructor paints what changed, all in one pass.
class TextBatch {
public:
    explicit TextBatch(HWND window) : window_(window) {}
    ~TextBatch();
    TextBatch(const TextBatch&) = delete;
    TextBatch& operator=(const TextBatch&) = delete;

    // Shift_JIS texts, or texts of the table in the current language.
    void Set(int id, const char* text);
    void Set(int id, TextId text);
    void SetWindow(HWND control, const char* text);
    void SetWindow(HWND control, const wchar_t* text);

private:
    static const int kHeldCells = 64;
    HWND window_;
    bool changed_ = false;
    // Text cells whose text changed, drawn together when the batch ends.
    HWND cells_[kHeldCells];
    int cellCount_ = 0;
};

// The same for a report list's cells; the list view gathers their
// invalidations itself, so only the paint at the end is asked for.
bool SetCellTextIfChanged(HWND list, int row, int column, const char* text);
