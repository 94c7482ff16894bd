#include "ui/records/import_progress.h"

#include <commctrl.h>

#include "base/program_instance.h"
#include "res/resource.h"

namespace {

const char kWindowProperty[] = "lmbvImportProgress";

ImportProgressWindow* WindowOf(HWND dialog) {
    return static_cast<ImportProgressWindow*>(GetPropA(dialog, kWindowProperty));
}

INT_PTR CALLBACK ImportProgressDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetPropA(dialog, kWindowProperty, reinterpret_cast<HANDLE>(lParam));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            if (ImportProgressWindow* window = WindowOf(dialog)) window->cancelled = true;
            EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
        }
        return TRUE;
    case WM_CLOSE:
        if (ImportProgressWindow* window = WindowOf(dialog)) window->cancelled = true;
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
    SendMessageA(bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(total ? total : 1));
    SendMessageA(bar, PBM_SETPOS, done, 0);
    MSG msg;
    // Only the progress window's own messages (its button included): a
    // match end or a timer of another window waits until the import ended.
    while (PeekMessageA(&msg, window.dialog, 0, 0, PM_REMOVE)) {
        if (!IsDialogMessageA(window.dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    return !window.cancelled;
}

}  // namespace

void OpenImportProgress(ImportProgressWindow& window, HWND owner, const char* step) {
    window.owner = owner;
    window.cancelled = false;
    window.progress.report = Report;
    window.progress.context = &window;
    window.dialog = CreateDialogParamA(ProgramInstance(), MAKEINTRESOURCEA(IDD_IMPORT_PROGRESS), owner,
                                       ImportProgressDlg, reinterpret_cast<LPARAM>(&window));
    if (owner) EnableWindow(owner, FALSE);
    SetImportProgressStep(window, step);
}

void SetImportProgressStep(ImportProgressWindow& window, const char* step) {
    if (!window.dialog) return;
    SetDlgItemTextA(window.dialog, IDC_IMPORT_STEP, step);
    SendDlgItemMessageA(window.dialog, IDC_IMPORT_BAR, PBM_SETPOS, 0, 0);
    UpdateWindow(window.dialog);
}

void CloseImportProgress(ImportProgressWindow& window) {
    if (window.owner) EnableWindow(window.owner, TRUE);
    if (window.dialog) DestroyWindow(window.dialog);
    window.dialog = nullptr;
}
