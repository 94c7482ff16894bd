#include "tests/support/test_store.h"

namespace testing_support {

namespace {

Store TheStore;
bool Made = false;
ProgramParts Parts = {};

}  // namespace

Store& TestStore() {
    // The allocator exists from the test program's start; the store is made
    // at its first use, after it.
    if (!Made) {
        ConstructStore(TheStore);
        Parts.store = &TheStore;
        Made = true;
    }
    return TheStore;
}

ProgramSettings& TestWindowSettings() {
    static ProgramSettings settings;
    return settings;
}

const ProgramParts& TestParts() {
    TestStore();
    Parts.settings = &TestWindowSettings();
    return Parts;
}

LPARAM TestPartsParameter() { return reinterpret_cast<LPARAM>(&TestParts()); }

}  // namespace testing_support
