#include "ui/common/dialog_answer.h"

#include "base/program_instance.h"

bool AskDialog(HWND owner, int templateId, DLGPROC procedure, void* answer) {
    return DialogBoxParamW(ProgramInstance(), MAKEINTRESOURCEW(templateId), owner, procedure,
                           reinterpret_cast<LPARAM>(answer)) == IDOK;
}

void KeepAnswer(HWND dialog, LPARAM answer) { SetWindowLongPtrA(dialog, DWLP_USER, answer); }
