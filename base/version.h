// The program's version: the one place it is kept. The version resource of
// the exe and tools/package.sh (the name of the zip) both read it from here.
#pragma once

#define LUMB_VERSION_MAJOR 1
#define LUMB_VERSION_MINOR 0
#define LUMB_VERSION_PATCH 0

#define LUMB_VERSION_STR2(x) #x
#define LUMB_VERSION_STR(x) LUMB_VERSION_STR2(x)
// "1.0.0"
#define LUMB_VERSION_TEXT \
    LUMB_VERSION_STR(LUMB_VERSION_MAJOR) "." LUMB_VERSION_STR(LUMB_VERSION_MINOR) "." LUMB_VERSION_STR(LUMB_VERSION_PATCH)
