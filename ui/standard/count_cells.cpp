// Corrections by double-click on the count cells 2000..2029: a left
// double-click adds one match to the clicked count, a right one takes one
// away. The correction is an extra trackrecord row of +2 or -2 rounds on the
// journal, so counts keep coming from the table alone and undo can take it back.
// The keyboard reaches the same corrections through the focused cell's
// context menu (Shift+F10 or the menu key), with undo and redo beside them.
#include "base/data_change.h"
#include "base/match_record.h"
#include "base/texts.h"
#include "res/resource.h"
#include "store/record_journal.h"
#include "ui/common/dialog_keys.h"
#include "ui/common/system_menu.h"
#include "ui/common/user_changes.h"
#include "ui/standard/standard_window.h"

namespace {

const int kCountCellCount = 30;

// The tab and the direction are the cell's window's.
void Correct(HWND cell, int amount) {
    const StandardWindowState* window = StandardWindowOf(GetParent(cell));
    if (!window || window->tabValue == 0) return;
    int offset = GetDlgCtrlID(cell) - IDC_FIRST_CELL;
    int slot = offset / 2;
    bool lostCell = offset % 2 == 1;
    int tabCharacter = window->tabValue - 1;
    int own = window->ownDirection ? tabCharacter : kSlotToCharacter[slot];
    int opponent = window->ownDirection ? kSlotToCharacter[slot] : tabCharacter;
    // The won cell counts the own side's wins, the lost cell its losses.
    CorrectCount(GetParent(cell), own, opponent, lostCell ? 0 : amount, lostCell ? amount : 0, *window->store);
}

enum CellCommand : UINT { kAddOne = 1, kTakeOne, kUndo, kRedo };

struct CellMenuItem {
    TextId text;  // kTextCount: a separator
    UINT command;
};
const CellMenuItem kCellMenu[] = {
    {kTextCellAddOne, kAddOne}, {kTextCellTakeOne, kTakeOne}, {kTextCount, 0},
    {kTextCellUndo, kUndo},     {kTextCellRedo, kRedo},
};

// Only the keyboard asks for it: right clicks are taken before the edit
// control sees them, so that a right double-click stays a correction.
void ShowCellMenu(HWND cell) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    const StandardWindowState* window = StandardWindowOf(GetParent(cell));
    UINT correction = !window || window->tabValue == 0 ? MF_GRAYED : MF_ENABLED;
    for (const CellMenuItem& item : kCellMenu) {
        if (item.text == kTextCount) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            UINT state = item.command == kAddOne || item.command == kTakeOne ? correction : MF_ENABLED;
            AppendMenuW(menu, MF_STRING | state, item.command, WideText(item.text));
        }
    }
    EnableUndoItems(menu, kUndo, kRedo);
    UINT chosen = TrackMenuAtControl(menu, cell, nullptr);
    DestroyMenu(menu);
    HWND dialog = GetParent(cell);
    switch (chosen) {
    case kAddOne:
        Correct(cell, 2);
        break;
    case kTakeOne:
        Correct(cell, -2);
        break;
    // The window's own undo and redo, so they refresh what those refresh.
    case kUndo:
        SendMessageW(dialog, WM_SYSCOMMAND, IDM_UNDO, 0);
        break;
    case kRedo:
        SendMessageW(dialog, WM_SYSCOMMAND, IDM_REDO, 0);
        break;
    }
}

LRESULT CALLBACK CountCellProc(HWND cell, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(cell, GWLP_USERDATA));
    switch (message) {
    case WM_LBUTTONDBLCLK:
        Correct(cell, 2);
        return 0;
    case WM_RBUTTONDBLCLK:
        Correct(cell, -2);
        return 0;
    case WM_CONTEXTMENU:
        ShowCellMenu(cell);
        return 0;
    // No context menu, and a right click does not take the focus.
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return 1;
    }
    return CallWindowProcW(previous, cell, message, wParam, lParam);
}

}  // namespace

void InstallCountCells(HWND dialog) {
    for (int i = 0; i < kCountCellCount; ++i) {
        HWND cell = GetDlgItem(dialog, IDC_FIRST_CELL + i);
        if (!cell) continue;
        // The wide forms: a procedure set with the ANSI ones would have every
        // text passed through the system's code page on its way.
        // The cell's own procedure is kept in its user data, read in this
        // process: a window property is asked of the wineserver (about 50 µs)
        // and a refresh sends the cells well over a hundred messages.
        LONG_PTR previous = GetWindowLongPtrW(cell, GWLP_WNDPROC);
        SetWindowLongPtrW(cell, GWLP_USERDATA, previous);
        SetWindowLongPtrW(cell, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountCellProc));
    }
}

void RemoveCountCells(HWND dialog) {
    for (int i = 0; i < kCountCellCount; ++i) {
        HWND cell = GetDlgItem(dialog, IDC_FIRST_CELL + i);
        LONG_PTR previous = cell ? GetWindowLongPtrW(cell, GWLP_USERDATA) : 0;
        if (!previous) continue;
        SetWindowLongPtrW(cell, GWLP_WNDPROC, previous);
        SetWindowLongPtrW(cell, GWLP_USERDATA, 0);
    }
}
