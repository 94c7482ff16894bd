#include "ui/common/window_settings.h"

namespace {

const ProgramSettings* Current;

}  // namespace

void UseWindowSettings(const ProgramSettings* settings) { Current = settings; }

UINT WindowSettingInt(const char* section, const char* key, int defaultValue) {
    return Current ? SettingsReadInt(*Current, section, key, defaultValue) : static_cast<UINT>(defaultValue);
}

void WriteWindowSettingInt(const char* section, const char* key, int value) {
    if (Current) SettingsWriteInt(*Current, section, key, value);
}
