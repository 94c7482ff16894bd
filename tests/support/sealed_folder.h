// A folder in which nothing can be created or removed, as on a read-only
// share or under Program Files. Wine runs as root here, which ignores Unix
// permissions and the read-only attribute of folders, so the folder is made
// immutable on the Unix side (chattr +i), which binds root too. Beside them,
// a file on a full disk.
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

// A file that cannot be written, renamed or removed (chattr +i as above),
// while its folder stays writable: a file on a medium that was made
// read-only under the program, or guarded by another program.
class SealedFile {
public:
    // Seals an existing file; sealed() tells whether that worked.
    explicit SealedFile(const std::string& file);
    // Unseals it, and waits until it can be written again.
    ~SealedFile();
    SealedFile(const SealedFile&) = delete;
    SealedFile& operator=(const SealedFile&) = delete;
    bool sealed() const { return sealed_; }

private:
    std::string path_;
    std::string unixPath_;
    bool sealed_ = false;
};

// A file on a full disk: the path is made a link to the Unix /dev/full, so
// it opens and is created over as any file, and every write to it fails as
// on a disk without room. It goes when the owner does.
class FullDiskFile {
public:
    explicit FullDiskFile(const std::string& file);
    ~FullDiskFile();
    FullDiskFile(const FullDiskFile&) = delete;
    FullDiskFile& operator=(const FullDiskFile&) = delete;
    bool made() const { return made_; }

private:
    std::string path_;
    std::string unixPath_;
    bool made_ = false;
};

}  // namespace testing_support
