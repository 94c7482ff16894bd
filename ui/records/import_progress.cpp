/*
 * Keeps a modeless progress dialog alive from inside a long store operation. Opening it disables
 * the owner and sets up a callback; each call of that callback moves the bar, handles the dialog's
 * waiting messages and returns false once the user has cancelled. The dialog and the callback both
 * hold the address of the ImportProgressWindow, so it must not move or die before it is closed.
 */
#include "ui/records/import_progress.h"

#include <commctrl.h>

#include "base/program_instance.h"
#include "res/resource.h"
#include "ui/common/shown_text.h"

namespace {

const char kWindowProperty[] = "lmbvImportProgress";

ImportProgressWindow* WindowOf(HWND dialog) {
    return static_cast<ImportProgressWindow*>(GetPropA(dialog, kWindowProperty));
}

INT_PTR CALLBACK ImportProgressDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        static const DialogText kTexts[] = {{0, kTextImportProgressCaption}, {IDCANCEL, kTextRecordsCancel}};
        ApplyDialogTexts(dialog, kTexts);
        // Messages that arrive before this find no property, hence the null checks on WindowOf.
        SetPropA(dialog, kWindowProperty, reinterpret_cast<HANDLE>(lParam));
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            if (ImportProgressWindow* window = WindowOf(dialog)) window->cancelled = true;
            // Cancelling only sets a flag that Report returns later; the disabled button shows
            // that the click was taken.
            EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
        }
        return TRUE;
    case WM_CLOSE:
        if (ImportProgressWindow* window = WindowOf(dialog)) window->cancelled = true;
        // Closing counts as a cancel and does not destroy the window; CloseImportProgress does
        // that.
        return TRUE;
    case WM_DESTROY:
        RemovePropA(dialog, kWindowProperty);
        return FALSE;
    }
    return FALSE;
}

// The store calls this every few thousand rows.
bool Report(void* context, uint32_t done, uint32_t total) {
    ImportProgressWindow& window = *static_cast<ImportProgressWindow*>(context);
    if (!window.dialog) return true;
    HWND bar = GetDlgItem(window.dialog, IDC_IMPORT_BAR);
    // An empty total still gets a range of 0 to 1.
    SendMessageW(bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(total ? total : 1));
    SendMessageW(bar, PBM_SETPOS, done, 0);
    MSG msg;
    // Only the progress window's own messages (its button included): a
    // match end or a timer of another window waits until the import ended.
    while (PeekMessageW(&msg, window.dialog, 0, 0, PM_REMOVE)) {
        if (!IsDialogMessageW(window.dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return !window.cancelled;
}

}  // namespace

void OpenImportProgress(ImportProgressWindow& window, HWND owner, TextId step) {
    window.owner = owner;
    window.cancelled = false;
    window.progress.report = Report;
    window.progress.context = &window;
    window.dialog = CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(IDD_IMPORT_PROGRESS), owner,
                                       ImportProgressDlg, reinterpret_cast<LPARAM>(&window));
    if (owner) EnableWindow(owner, FALSE);
    SetImportProgressStep(window, step);
}

void SetImportProgressStep(ImportProgressWindow& window, TextId step) {
    if (!window.dialog) return;
    SetItemShownText(window.dialog, IDC_IMPORT_STEP, step);
    SendDlgItemMessageW(window.dialog, IDC_IMPORT_BAR, PBM_SETPOS, 0, 0);
    UpdateWindow(window.dialog);
}

void CloseImportProgress(ImportProgressWindow& window) {
    // The owner is enabled before the dialog goes, or Windows could activate another program's
    // window instead.
    if (window.owner) EnableWindow(window.owner, TRUE);
    if (window.dialog) DestroyWindow(window.dialog);
    window.dialog = nullptr;
}
