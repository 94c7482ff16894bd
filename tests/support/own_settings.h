// Window settings in a file of the test's own for as long as the object
// lives, so that the place, size and choices a window keeps neither come
// from nor go to another test. The windows are handed the settings with the
// test store (TestParts); without a file named, or once the object is gone,
// every read gives its default and nothing is written.
#pragma once

#include <string>

#include "base/settings.h"
#include "tests/support/test_store.h"

namespace testing_support {

class OwnWindowSettings {
public:
    OwnWindowSettings() = default;
    ~OwnWindowSettings() {
        if (used_) TestWindowSettings().file.Assign("");
    }
    OwnWindowSettings(const OwnWindowSettings&) = delete;
    OwnWindowSettings& operator=(const OwnWindowSettings&) = delete;

    // The windows read and write ini from now on.
    void Use(const std::string& ini) {
        TestWindowSettings().file.Assign(ini.c_str());
        used_ = true;
    }
    const ProgramSettings& settings() const { return TestWindowSettings(); }

private:
    bool used_ = false;
};

}  // namespace testing_support
