// A window's client area as it draws itself for WM_PRINTCLIENT, as 32-bit
// pixels, for comparing how two controls look.
#pragma once

#include <windows.h>

#include <vector>

namespace testing_support {

// Row by row from the top; what the window leaves undrawn is magenta.
std::vector<DWORD> ClientPixels(HWND window);

}  // namespace testing_support
