// The statistics window of the Standard (dialog 101) and Q-SR (102) modes.
#pragma once

#include <windows.h>

INT_PTR CALLBACK DefaultDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
