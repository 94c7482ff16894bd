// The filter of a file dialog from the texts table: the name shown in the
// dialog's type list in the current language, then the pattern.
#pragma once

#include <stdint.h>

#include "base/texts.h"

// Writes "<name>\0<pattern>\0\0" into filter (capacity bytes); a name too
// long for it is cut at a whole character.
void MakeFileFilter(TextId name, const char* pattern, char* filter, uint32_t capacity);
