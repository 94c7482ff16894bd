// The settings file the windows keep their places, sizes and choices in: the
// shell's one settings object, handed over before the first window is made
// and taken back after the last one is gone, so that no window names a path.
#pragma once

#include "base/settings.h"

// Null takes it back.
void UseWindowSettings(const ProgramSettings* settings);
// Read from and written to the settings handed over; without any, every
// read gives its default and nothing is written.
UINT WindowSettingInt(const char* section, const char* key, int defaultValue);
void WriteWindowSettingInt(const char* section, const char* key, int value);
