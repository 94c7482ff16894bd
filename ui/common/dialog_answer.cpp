#include "ui/common/dialog_answer.h"

#include "base/program_instance.h"

bool AskDialog(HWND owner, int templateId, DLGPROC procedure, void* answer) {
    // A Unicode dialog, so that its controls show every text as the
    // characters it holds whatever the system's code page.
    return DialogBoxParamW(ProgramInstance(), MAKEINTRESOURCEW(templateId), owner, procedure,
                           reinterpret_cast<LPARAM>(answer)) == IDOK;
}

void KeepAnswer(HWND dialog, LPARAM answer) { SetWindowLongPtrA(dialog, DWLP_USER, answer); }
