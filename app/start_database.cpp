#include "app/start_database.h"

#include <shlwapi.h>

#include "base/base.h"
#include "base/settings.h"
#include "base/settings_keys.h"
#include "ui/common/database_messages.h"

bool StartDatabasePath(const ProgramSettings& settings, char* out) {
    SettingsReadPath(settings, INI_GENERAL, INI_PROFILE, out, kPathBufferSize);
    if (out[0] != '\0') return true;
    LocalString beside(settings.programFolder.data);
    beside.AppendPath("Default.db");
    LocalString inData(settings.dataFolder.data);
    inData.AppendPath("Default.db");
    bool useBeside = settings.dataFolder.length == 0 ||
                     SamePathText(settings.programFolder.data, settings.dataFolder.data) ||
                     DatabaseFileExists(beside.data);
    lstrcpynA(out, useBeside ? beside.data : inData.data, kPathBufferSize);
    return false;
}

bool FileBesideProgram(const ProgramSettings& settings, const char* path, char* out) {
    LocalString beside(settings.programFolder.data);
    beside.AppendPath(FileNamePart(path));
    if (SamePathText(beside.data, path) || !DatabaseFileExists(beside.data)) return false;
    lstrcpynA(out, beside.data, kPathBufferSize);
    return true;
}
