#include "base/settings.h"

#include <shlwapi.h>

#include "base/program_folder.h"
#include "base/settings_keys.h"

OwnedString AppDirectory;
OwnedString SettingsPath;
OwnedString DataDirectory;

namespace {

void DestroyAppDirectory() { AppDirectory.Destroy(); }
void DestroySettingsPath() { SettingsPath.Destroy(); }
void DestroyDataDirectory() { DataDirectory.Destroy(); }

}  // namespace

void ConstructSettingsPaths() {
    AppDirectory.Construct();
    RegisterExit(DestroyAppDirectory);
    SettingsPath.Construct();
    RegisterExit(DestroySettingsPath);
    DataDirectory.Construct();
    RegisterExit(DestroyDataDirectory);
}

void SetProgramDirectory(const char* directory) {
    AppDirectory.Assign(directory);
    LocalString settings(directory);
    settings.AppendPath("lmv.ini");
    SettingsPath.Assign(settings.data);
    DataDirectory.Assign(directory);
}

void IniReadString(const OwnedString& path, const char* section, const char* key,
                   const char* defaultText, char* buffer, DWORD size) {
    GetPrivateProfileStringA(section, key, defaultText, buffer, size, path.data);
}

UINT IniReadInt(const OwnedString& path, const char* section, const char* key, int defaultValue) {
    return GetPrivateProfileIntA(section, key, defaultValue, path.data);
}

void SettingsWriteString(const char* section, const char* key, const char* text) {
    WritePrivateProfileStringA(section, key, text, SettingsPath.data);
}

void IniReadPath(const char* section, const char* key, char* buffer, DWORD size) {
    char stored[kPathBufferSize];
    IniReadString(SettingsPath, section, key, "", stored, sizeof stored);
    ResolveStoredPath(stored, buffer, size);
}

void SettingsWritePath(const char* section, const char* key, const char* path) {
    char stored[kPathBufferSize];
    StoredPathForm(path, stored, sizeof stored);
    SettingsWriteString(section, key, stored);
}

void SettingsWriteInt(const char* section, const char* key, int value) {
    char text[16];
    wnsprintfA(text, sizeof text, "%d", value);
    SettingsWriteString(section, key, text);
}
