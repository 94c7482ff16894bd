// The settings file a window keeps its place, size and choices in: the
// shell's one settings object, which every window is handed at its creation
// (ProgramParts) and hands on, so that no window names a path.
#pragma once

#include "base/settings.h"

// Read from and written to the given settings; without any (null), every
// read gives its default and nothing is written.
UINT WindowSettingInt(const ProgramSettings* settings, const char* section, const char* key, int defaultValue);
void WriteWindowSettingInt(const ProgramSettings* settings, const char* section, const char* key, int value);
