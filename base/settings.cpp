#include "base/settings.h"

#include <shlwapi.h>

OwnedString AppDirectory;
OwnedString SettingsPath;

namespace {

void DestroyAppDirectory() { AppDirectory.Destroy(); }
void DestroySettingsPath() { SettingsPath.Destroy(); }

}  // namespace

void ConstructSettingsPaths() {
    AppDirectory.Construct();
    RegisterExit(DestroyAppDirectory);
    SettingsPath.Construct();
    RegisterExit(DestroySettingsPath);
}

void SetProgramDirectory(const char* directory) {
    AppDirectory.Assign(directory);
    LocalString settings(directory);
    settings.AppendPath("lmv.ini");
    SettingsPath.Assign(settings.data);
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

void SettingsWriteInt(const char* section, const char* key, int value) {
    char text[16];
    wnsprintfA(text, sizeof text, "%d", value);
    SettingsWriteString(section, key, text);
}
