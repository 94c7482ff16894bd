// The store the test programs and benches hand to the store's functions and
// to the windows they open, as the program's main routine owns one and its
// main window hands it on: one per test process, made at its first use.
#pragma once

#include <windows.h>

#include "store/store.h"
#include "ui/common/program_parts.h"

namespace testing_support {

Store& TestStore();
// What a test's windows are handed: the test store and the test settings.
const ProgramParts& TestParts();
// The same as a creation parameter, for the display windows made directly.
LPARAM TestPartsParameter();
// The settings object TestParts hands: its file is the one a test names
// (tests/support/own_settings.h), none otherwise. It outlives every window.
ProgramSettings& TestWindowSettings();

}  // namespace testing_support
