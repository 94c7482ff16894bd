#include "tests/support/sealed_folder.h"

#include <windows.h>

#include "tests/support/test_support.h"

namespace testing_support {

namespace {

// Wine's own export names the Unix file of a Windows path.
std::string UnixPathOf(const std::string& path) {
    typedef char*(CDECL * UnixName)(LPCWSTR);
    auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    wchar_t wide[1024];
    if (!unixName || MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, 1024) <= 0) return "";
    char* name = unixName(wide);
    if (!name) return "";
    std::string result = name;
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

// A Unix program run to its end; true when it reported success.
bool RunUnix(const std::string& command) {
    HANDLE process = StartProcess("start.exe /wait /unix " + command);
    if (!process) return false;
    DWORD code = 1;
    if (WaitForSingleObject(process, 30000) == WAIT_OBJECT_0) GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code == 0;
}

bool Chattr(const std::string& flag, const std::string& unixPath) {
    return RunUnix("/usr/bin/chattr " + flag + " \"" + unixPath + "\"");
}

bool Writable(const std::string& file) {
    HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

}  // namespace

SealedFolder::SealedFolder(const std::string& folder) : unixPath_(UnixPathOf(folder)) {
    if (unixPath_.empty()) return;
    // What start /wait reports of the Unix program is not always its outcome,
    // nor is its effect always seen at once (under load a probe got in
    // first), so the probe decides: tried until the seal holds or a deadline
    // passes.
    Chattr("+i", unixPath_);
    std::string probe = folder + "\\~seal-probe";
    DWORD start = GetTickCount();
    for (;;) {
        HANDLE file = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) break;
        CloseHandle(file);
        DeleteFileA(probe.c_str());
        if (GetTickCount() - start > 10000) return;
        Sleep(50);
    }
    sealed_ = true;
}

SealedFolder::~SealedFolder() {
    if (!unixPath_.empty()) Chattr("-i", unixPath_);
}

// The same probe as for a folder: the seal is there once the file can no
// longer be opened for writing.
SealedFile::SealedFile(const std::string& file) : path_(file), unixPath_(UnixPathOf(file)) {
    if (unixPath_.empty() || !Writable(path_)) return;
    Chattr("+i", unixPath_);
    sealed_ = WaitFor([&] { return !Writable(path_); }, 10000);
}

SealedFile::~SealedFile() {
    if (unixPath_.empty()) return;
    Chattr("-i", unixPath_);
    WaitFor([&] { return Writable(path_); }, 10000);
}

// The folder's Unix name and the file's own: a file that does not exist yet
// has no Unix name of its own to ask for.
FullDiskFile::FullDiskFile(const std::string& file) : path_(file) {
    size_t cut = file.find_last_of('\\');
    if (cut == std::string::npos) return;
    std::string folder = UnixPathOf(file.substr(0, cut));
    if (folder.empty()) return;
    unixPath_ = folder + "/" + file.substr(cut + 1);
    RunUnix("/bin/ln -sfn /dev/full \"" + unixPath_ + "\"");
    // As for a seal, the outcome is what a write to the file does.
    made_ = WaitFor(
        [&] {
            HANDLE h = CreateFileA(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
            if (h == INVALID_HANDLE_VALUE) return false;
            DWORD written = 0;
            bool full = !WriteFile(h, "x", 1, &written, nullptr) && GetLastError() == ERROR_DISK_FULL;
            CloseHandle(h);
            return full;
        },
        10000);
}

// Wine does not delete a link to a device, so it goes on the Unix side.
FullDiskFile::~FullDiskFile() {
    if (!unixPath_.empty()) RunUnix("/bin/rm -f \"" + unixPath_ + "\"");
}

}  // namespace testing_support
