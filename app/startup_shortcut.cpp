#include "app/startup_shortcut.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace {

// The shell's link object and its two interfaces, by their documented ids:
// taking them from the import libraries would link GUID data of another
// library into the program.
const CLSID kShellLinkClass = {0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID kShellLinkW = {0x000214F9, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID kPersistFile = {0x0000010B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// COM for the length of one use: the main thread never needs it otherwise.
struct ComScope {
    HRESULT result;
    ComScope() : result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(result)) CoUninitialize();
    }
};

template <typename T>
struct Released {
    T* object = nullptr;
    ~Released() {
        if (object) object->Release();
    }
};

bool ProgramFile(wchar_t* out) {
    DWORD n = GetModuleFileNameW(nullptr, out, MAX_PATH);
    return n > 0 && n < MAX_PATH;
}

}  // namespace

bool StartupShortcutFile(wchar_t* out) {
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_STARTUP, nullptr, SHGFP_TYPE_CURRENT, out))) return false;
    int n = lstrlenW(out);
    const wchar_t name[] = L"\\Lumbreval.lnk";
    if (n + lstrlenW(name) >= MAX_PATH) return false;
    lstrcpyW(out + n, name);
    return true;
}

bool ReadShortcut(const wchar_t* link, wchar_t* target, wchar_t* workingFolder) {
    ComScope com;
    Released<IShellLinkW> shellLink;
    Released<IPersistFile> file;
    if (FAILED(CoCreateInstance(kShellLinkClass, nullptr, CLSCTX_INPROC_SERVER, kShellLinkW,
                                reinterpret_cast<void**>(&shellLink.object))) ||
        FAILED(shellLink.object->QueryInterface(kPersistFile, reinterpret_cast<void**>(&file.object))) ||
        FAILED(file.object->Load(link, STGM_READ))) {
        return false;
    }
    target[0] = workingFolder[0] = L'\0';
    // SLGP_RAWPATH: the path as written, not one the shell resolved to another file.
    if (FAILED(shellLink.object->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH))) return false;
    if (FAILED(shellLink.object->GetWorkingDirectory(workingFolder, MAX_PATH))) workingFolder[0] = L'\0';
    return true;
}

bool ShortcutStartsProgram(const wchar_t* link, const wchar_t* program) {
    wchar_t target[MAX_PATH], folder[MAX_PATH];
    return ReadShortcut(link, target, folder) && lstrcmpiW(target, program) == 0;
}

bool WriteShortcut(const wchar_t* link, const wchar_t* program) {
    wchar_t folder[MAX_PATH];
    lstrcpynW(folder, program, MAX_PATH);
    wchar_t* slash = nullptr;
    for (wchar_t* at = folder; *at; ++at) {
        if (*at == L'\\') slash = at;
    }
    if (!slash) return false;
    *slash = L'\0';
    ComScope com;
    Released<IShellLinkW> shellLink;
    Released<IPersistFile> file;
    return SUCCEEDED(CoCreateInstance(kShellLinkClass, nullptr, CLSCTX_INPROC_SERVER, kShellLinkW,
                                      reinterpret_cast<void**>(&shellLink.object))) &&
           SUCCEEDED(shellLink.object->SetPath(program)) &&
           // Started from the Startup folder, the program must still find its own files.
           SUCCEEDED(shellLink.object->SetWorkingDirectory(folder)) &&
           SUCCEEDED(shellLink.object->SetDescription(L"Lumbreval")) &&
           SUCCEEDED(shellLink.object->QueryInterface(kPersistFile, reinterpret_cast<void**>(&file.object))) &&
           SUCCEEDED(file.object->Save(link, TRUE));
}

bool StartsWithWindows() {
    wchar_t link[MAX_PATH], program[MAX_PATH];
    return StartupShortcutFile(link) && ProgramFile(program) && ShortcutStartsProgram(link, program);
}

bool SetStartWithWindows(bool on) {
    wchar_t link[MAX_PATH], program[MAX_PATH];
    if (!StartupShortcutFile(link) || !ProgramFile(program)) return false;
    if (on) return WriteShortcut(link, program);
    return DeleteFileW(link) || GetLastError() == ERROR_FILE_NOT_FOUND;
}
