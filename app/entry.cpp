// The program's entry point: static objects, the main routine, the exit list.
#include <windows.h>

#include "base/base.h"
#include "app/main_routine.h"
#include "app/static_objects.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    RunStaticConstructors();
    int result = MainRoutine();
    RunExitFunctions();
    ExitProcess(static_cast<UINT>(result));
}
