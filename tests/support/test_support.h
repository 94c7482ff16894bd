// Helpers shared by the test programs: temporary folders, files, child
// processes, and waiting for a condition with a deadline.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace testing_support {

// A fresh folder under the temporary directory, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // path() joined with a name by one backslash.
    std::string File(const std::string& name) const;

private:
    std::string path_;
};

// Paths are Shift_JIS on any system, as the program's own are.
std::string ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
void RemoveTree(const std::string& path);
bool MakeFolder(const std::string& path);
// The UTF-16 form of a Shift_JIS path, for a test's own wide calls.
std::wstring WidePath(const std::string& path);

// The full path of this test program and its folder.
std::string ThisProgram();
std::string ThisProgramDirectory();

// Polls the condition every 10 ms until it holds or the deadline passes.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs);

// Runs a function of this program in a child process (see LUMB_CHILD) and
// returns its exit code, or STILL_ACTIVE when it did not end in time.
DWORD RunChild(const std::string& name, const std::string& argument = "", DWORD timeoutMs = 30000);

// Starts a process with the given command line and working directory (empty:
// inherit). Returns the process handle, or null.
HANDLE StartProcess(const std::string& commandLine, const std::string& workingDirectory = "");

// The argument given to RunChild, inside a child.
const std::string& ChildArgument();

typedef int (*ChildFunction)();
struct ChildRegistration {
    ChildRegistration(const char* name, ChildFunction fn);
};

}  // namespace testing_support

// Defines a function that runs only in a child process started by RunChild;
// its result becomes the child's exit code.
#define LUMB_CHILD(name)                                                   \
    static int name();                                                     \
    static ::testing_support::ChildRegistration name##_registration(#name, \
                                                                     name); \
    static int name()
