// The statistics window of the Q-IB mode (dialog 108).
#pragma once

#include <windows.h>

INT_PTR CALLBACK QIBDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
