// What the shell hands every window it opens, and each window hands on to
// the windows it opens in turn: the program's one store (the database the
// windows show and change) and its one settings object (where windows keep
// their places and choices; null where nothing is kept, as in a test that
// keeps none). Both outlive every window. A window keeps a copy in its state.
#pragma once

#include "base/settings.h"
#include "store/store.h"

struct ProgramParts {
    Store* store;
    const ProgramSettings* settings;
};
