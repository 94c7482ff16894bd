// Window settings in a file of the test's own for as long as the object
// lives, so that the place, size and choices a window keeps neither come
// from nor go to another test.
#pragma once

#include <string>

#include "base/settings.h"
#include "ui/common/window_settings.h"

namespace testing_support {

class OwnWindowSettings {
public:
    OwnWindowSettings() = default;
    ~OwnWindowSettings() {
        if (used_) UseWindowSettings(nullptr);
    }
    OwnWindowSettings(const OwnWindowSettings&) = delete;
    OwnWindowSettings& operator=(const OwnWindowSettings&) = delete;

    // The windows read and write ini from now on.
    void Use(const std::string& ini) {
        settings_.file.Assign(ini.c_str());
        UseWindowSettings(&settings_);
        used_ = true;
    }
    const ProgramSettings& settings() const { return settings_; }

private:
    ProgramSettings settings_;
    bool used_ = false;
};

}  // namespace testing_support
