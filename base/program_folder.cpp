#include "base/program_folder.h"

#include "base/base.h"
#include "base/settings.h"

namespace {

// Room for the longest path the settings hold, in UTF-16.
const int kWideChars = 2048;

// Paths are the program's text: Shift_JIS whatever the system's code page.
bool Widen(const char* text, wchar_t* out) {
    return MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, text, -1, out, kWideChars) > 0;
}

// Case-insensitive as the file system is; compared in UTF-16, since a
// Shift_JIS trail byte may look like an ASCII letter and must not be folded.
bool SameText(const wchar_t* a, const wchar_t* b, int count) {
    wchar_t left[kWideChars], right[kWideChars];
    memcpy(left, a, count * sizeof(wchar_t));
    memcpy(right, b, count * sizeof(wchar_t));
    CharUpperBuffW(left, count);
    CharUpperBuffW(right, count);
    return memcmp(left, right, count * sizeof(wchar_t)) == 0;
}

// A ".." step could lead out of the folder while the text still starts with it.
bool ClimbsOut(const wchar_t* rest) {
    for (const wchar_t* at = rest; *at;) {
        const wchar_t* end = at;
        while (*end && *end != L'\\' && *end != L'/') ++end;
        if (end - at == 2 && at[0] == L'.' && at[1] == L'.') return true;
        at = *end ? end + 1 : end;
    }
    return false;
}

bool IsAbsolute(const char* path) {
    // ':' (0x3A) is never a Shift_JIS trail byte, so path[1] is a character.
    return path[0] == '\\' || path[0] == '/' || (path[0] != '\0' && path[1] == ':');
}

void PointSettingsAt(ProgramSettings* settings, const char* folder) {
    settings->dataFolder.Assign(folder);
    settings->file.Assign(folder);
    settings->file.AppendPath("lmv.ini");
}

}  // namespace

void StoredPathForm(const char* programFolder, const char* path, char* out, DWORD size) {
    wchar_t wide[kWideChars], folder[kWideChars];
    if (Widen(path, wide) && Widen(programFolder, folder)) {
        int folderLength = lstrlenW(folder);
        // The drive's root ("C:\") as the program's folder keeps its backslash.
        if (folderLength > 0 && folder[folderLength - 1] == L'\\') --folderLength;
        const wchar_t* rest = wide + folderLength + 1;
        if (folderLength > 0 && lstrlenW(wide) > folderLength + 1 && wide[folderLength] == L'\\' &&
            SameText(wide, folder, folderLength) && *rest != L'\\' && !ClimbsOut(rest)) {
            LocalString relative;
            if (SjisPathOf(rest, &relative)) {
                lstrcpynA(out, relative.data, size);
                return;
            }
        }
    }
    lstrcpynA(out, path, size);
}

void ResolveStoredPath(const char* programFolder, const char* stored, char* out, DWORD size) {
    if (stored[0] == '\0' || IsAbsolute(stored)) {
        lstrcpynA(out, stored, size);
        return;
    }
    LocalString full(programFolder);
    full.AppendPath(stored);
    lstrcpynA(out, full.data, size);
}

bool FolderTakesFiles(const char* folder) {
    char name[64];
    wsprintfA(name, "~lmv-write-test-%lu.tmp", GetCurrentProcessId());
    FilePath probe;
    if (!probe.Assign(folder) || !probe.Append(name)) return false;
    OwnedHandle file(
        CreateFileW(probe.Get(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr));
    if (!file.Valid()) return false;
    // Closed before it can be deleted.
    file.Reset();
    return DeleteFileW(probe.Get()) != FALSE;
}

namespace {

DataFolderChoice Choose(ProgramSettings* settings, const char* perUserFolder) {
    const char* programFolder = settings->programFolder.data;
    PointSettingsAt(settings, programFolder);
    if (FolderTakesFiles(programFolder)) return DataBesideProgram;
    if (perUserFolder[0] == '\0') return DataNowhere;
    FilePath folder;
    if (folder.Assign(perUserFolder)) CreateDirectoryW(folder.Get(), nullptr);
    if (!FolderTakesFiles(perUserFolder)) return DataNowhere;
    FilePath besideProgram;
    besideProgram.Assign(settings->file.data);
    PointSettingsAt(settings, perUserFolder);
    FilePath file;
    if (!file.Assign(settings->file.data)) return DataNowhere;
    if (GetFileAttributesW(file.Get()) != INVALID_FILE_ATTRIBUTES) return DataPerUser;
    // The file itself marks that the user was told; it starts as a copy of
    // the settings beside the program, or empty.
    if (besideProgram.Empty() || !CopyFileW(besideProgram.Get(), file.Get(), TRUE)) {
        OwnedHandle made(CreateFileW(file.Get(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    }
    return DataPerUserFirst;
}

}  // namespace

DataFolderChoice ChooseDataFolder(ProgramSettings* settings, const char* perUserFolder) {
    settings->dataChoice = Choose(settings, perUserFolder);
    return settings->dataChoice;
}
