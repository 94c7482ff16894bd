// Finding part of a name as a user types it: the part may start at any
// character of the name (never inside a double-byte one, so a typed "\" does
// not find the 0x5C trail byte of 表 or ソ), ASCII letters match either case,
// and every other character only as the same bytes (full-width and half-width
// forms stay apart, as they are different names in the game).
#pragma once

#include <stdint.h>

// True when part (partLength bytes of Shift_JIS) occurs in name; an empty
// part is found in every name.
bool NameContainsPart(const char* name, uint32_t nameLength, const char* part, uint32_t partLength);
