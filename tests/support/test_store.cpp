/*
 * Hands tests the very store that ProgramStore returns, by reference.
 */
#include "tests/support/test_store.h"

namespace testing_support {

Store& TestStore() { return ProgramStore(); }

}  // namespace testing_support
