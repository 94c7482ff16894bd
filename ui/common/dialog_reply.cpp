/*
 * Stores the result on the dialog before answering that it was handled.
 */
#include "ui/common/dialog_reply.h"

INT_PTR DialogReply(HWND dialog, LRESULT result) {
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, result);
    return TRUE;
}
