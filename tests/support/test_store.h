// The store the test programs and benches hand to the store's functions and
// to the windows they open, as the program's main window hands its own: one
// per test process, there before any test runs.
#pragma once

#include "store/store.h"

namespace testing_support {

Store& TestStore();

}  // namespace testing_support
