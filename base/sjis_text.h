// Text in the system code page (Shift_JIS), where a character takes one or
// two bytes.
#pragma once

#include <stdint.h>

// The length of the longest start of text that has at most maxBytes bytes
// and does not end inside a double-byte character, so that a copy of that
// many bytes never holds half a character.
uint32_t FittingLength(const char* text, uint32_t maxBytes);
