#include "app/main_routine.h"

#include <shlwapi.h>

#include "app/settings.h"

HINSTANCE AppInstance;

int MainRoutine() {
    AppInstance = GetModuleHandleA(nullptr);
    char modulePath[1028];
    GetModuleFileNameA(AppInstance, modulePath, 1025);
    PathRemoveFileSpecA(modulePath);
    AppDirectory.Assign(modulePath);

    LocalString settings(AppDirectory.data);
    settings.AppendPath("lmv.ini");
    OutputDebugStringA(settings.data);
    SettingsPath.Assign(settings.data);
    return 0;
}
