/*
 * Gives tests files, folders, waiting and child processes. The file helpers turn their Shift_JIS
 * paths into UTF-16 and call the wide API, while the process helpers use the ANSI calls. Child
 * functions enter a map through static ChildRegistration objects; RunChild then starts this same
 * program with a child name, and RunChildIfAsked in the new process finds the function and hands
 * its result back as the exit code. The registrations must therefore have run before
 * RunChildIfAsked looks a name up.
 */
#include "tests/support/test_support.h"

#include <map>
#include <vector>

namespace testing_support {

namespace {

std::map<std::string, ChildFunction>& Children() {
    // Built on first use, so registrations in other source files may run in any order during
    // static construction.
    static std::map<std::string, ChildFunction> children;
    return children;
}

std::string& ChildArgumentStorage() {
    static std::string argument;
    return argument;
}

}  // namespace

// A second registration under the same name replaces the first.
ChildRegistration::ChildRegistration(const char* name, ChildFunction fn) { Children()[name] = fn; }

const std::string& ChildArgument() { return ChildArgumentStorage(); }

// Called by the test main: runs a child function when asked to.
bool RunChildIfAsked(int argc, char** argv, int* exitCode) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--lumb-child=", 0) == 0) {
            // The prefix is 13 characters long, so the rest is the child's name.
            std::string name = a.substr(13);
            if (i + 1 < argc) ChildArgumentStorage() = argv[i + 1];
            // An unregistered name still counts as handled and ends the child with code 3, so it
            // does not go on to run the tests.
            auto it = Children().find(name);
            *exitCode = it == Children().end() ? 3 : it->second();
            return true;
        }
    }
    return false;
}

namespace {

// Test paths are the program's text: Shift_JIS on any system, so a test may
// name a folder 対戦記録 under code page 1252 as under 932.
std::wstring Wide(const std::string& path) {
    // The length -1 makes the count include the terminator: "abc" gives 4, and the final resize
    // drops it to 3. A failed conversion gives 0 and ends as an empty string.
    int n = MultiByteToWideChar(932, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(n > 0 ? n : 1, L'\0');
    if (n > 0) MultiByteToWideChar(932, 0, path.c_str(), -1, &wide[0], n);
    wide.resize(n > 0 ? n - 1 : 0);
    return wide;
}

std::string Sjis(const wchar_t* wide) {
    int n = WideCharToMultiByte(932, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(n > 0 ? n : 1, '\0');
    if (n > 0) WideCharToMultiByte(932, 0, wide, -1, &text[0], n, nullptr, nullptr);
    text.resize(n > 0 ? n - 1 : 0);
    return text;
}

}  // namespace

std::wstring WidePath(const std::string& path) { return Wide(path); }

bool MakeFolder(const std::string& path) { return CreateDirectoryW(Wide(path).c_str(), nullptr) != FALSE; }

TempDir::TempDir() {
    wchar_t wideBase[MAX_PATH];
    GetTempPathW(MAX_PATH, wideBase);
    std::string baseText = Sjis(wideBase);
    const char* base = baseText.c_str();
    static LONG serial = 0;
    // Creating a folder fails when the name exists, so success proves the folder is new. The
    // serial number changes with each try.
    for (;;) {
        char name[MAX_PATH];
        wsprintfA(name, "%slumbtest-%lu-%lu-%ld", base, GetCurrentProcessId(), GetTickCount(),
                  InterlockedIncrement(&serial));
        if (MakeFolder(name)) {
            path_ = name;
            break;
        }
    }
}

TempDir::~TempDir() { RemoveTree(path_); }

std::string TempDir::File(const std::string& name) const { return path_ + "\\" + name; }

void RemoveTree(const std::string& path) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(Wide(path + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string n = Sjis(fd.cFileName);
            // Following these two entries would recurse into the same folder or its parent.
            if (n == "." || n == "..") continue;
            std::string full = path + "\\" + n;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(full);
            } else {
                // DeleteFileW refuses read-only files, so the attribute is cleared first.
                SetFileAttributesW(Wide(full).c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(Wide(full).c_str());
            }
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    // Only an empty folder can be removed, so this comes after the contents are gone and the
    // search handle is closed.
    RemoveDirectoryW(Wide(path).c_str());
}

std::string ReadFileBytes(const std::string& path) {
    // Full sharing lets a test read a file that another handle still holds open for writing. A
    // file that cannot be opened reads as empty.
    HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::string();
    std::string out;
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
    CloseHandle(h);
    return out;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
    return ok && written == bytes.size();
}

// Folders count as well as files.
bool FileExists(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ThisProgram() {
    char path[MAX_PATH * 2];
    GetModuleFileNameA(nullptr, path, sizeof path);
    return path;
}

std::string ThisProgramDirectory() {
    std::string p = ThisProgram();
    return p.substr(0, p.find_last_of('\\'));
}

bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        if (condition()) return true;
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // is 32 ms. The condition gets one last try after the deadline.
        if (GetTickCount() - start > timeoutMs) return condition();
        // Keep this thread's windows alive while waiting.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(10);
    }
}

HANDLE StartProcess(const std::string& commandLine, const std::string& workingDirectory) {
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // CreateProcessA takes a writable command line, hence the copy with its own terminator.
    std::vector<char> cmd(commandLine.begin(), commandLine.end());
    cmd.push_back('\0');
    if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        workingDirectory.empty() ? nullptr : workingDirectory.c_str(), &si, &pi)) {
        return nullptr;
    }
    CloseHandle(pi.hThread);
    // The caller owns this handle and must close it.
    return pi.hProcess;
}

DWORD RunChild(const std::string& name, const std::string& argument, DWORD timeoutMs) {
    std::string cmd = "\"" + ThisProgram() + "\" --lumb-child=" + name;
    if (!argument.empty()) cmd += " \"" + argument + "\"";
    HANDLE process = StartProcess(cmd);
    if (!process) return static_cast<DWORD>(-1);
    // Stays the result after a timeout, because the exit code is not read once the child has been
    // terminated. A child that could not be started gives -1 instead.
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process, &code);
    } else {
        TerminateProcess(process, 1);
    }
    CloseHandle(process);
    return code;
}

}  // namespace testing_support
