// The one door of a modal dialog that answers its caller: the caller's
// answer record goes in as the creation parameter, rides on the dialog, and
// is written only by the dialog's OK, so no answer passes through a global.
#pragma once

#include <windows.h>

// Runs the dialog of the template modal, owned by owner; true when it ended
// with IDOK.
bool AskDialog(HWND owner, int templateId, DLGPROC procedure, void* answer);

// WM_INITDIALOG: keeps the record given as the creation parameter.
void KeepAnswer(HWND dialog, LPARAM answer);
// The record kept on the dialog.
template <typename Answer>
Answer& AnswerOf(HWND dialog) {
    return *reinterpret_cast<Answer*>(GetWindowLongPtrA(dialog, DWLP_USER));
}
