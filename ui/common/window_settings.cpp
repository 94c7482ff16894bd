/*
 * Forwards a window's settings reads and writes, tolerating a null settings pointer.
 */
#include "ui/common/window_settings.h"

UINT WindowSettingInt(const ProgramSettings* settings, const char* section, const char* key, int defaultValue) {
    // A negative default wraps, -1 to 0xFFFFFFFF; casting back to int restores it.
    return settings ? SettingsReadInt(*settings, section, key, defaultValue) : static_cast<UINT>(defaultValue);
}

void WriteWindowSettingInt(const ProgramSettings* settings, const char* section, const char* key, int value) {
    if (settings) SettingsWriteInt(*settings, section, key, value);
}
