// A folder in which nothing can be created or removed, as on a read-only
// share or under Program Files. Wine runs as root here, which ignores Unix
// permissions and the read-only attribute of folders, so the folder is made
// immutable on the Unix side (chattr +i), which binds root too.
#pragma once

#include <string>

namespace testing_support {

class SealedFolder {
public:
    // Seals an existing folder; sealed() tells whether that worked.
    explicit SealedFolder(const std::string& folder);
    // Unseals, so that the folder can be removed.
    ~SealedFolder();
    SealedFolder(const SealedFolder&) = delete;
    SealedFolder& operator=(const SealedFolder&) = delete;
    bool sealed() const { return sealed_; }

private:
    std::string unixPath_;
    bool sealed_ = false;
};

}  // namespace testing_support
