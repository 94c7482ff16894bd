// The main routine: finds the program's directory and settings file, then
// runs the program. Returns the process exit code.
#pragma once

#include <windows.h>

int MainRoutine();
