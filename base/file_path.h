// The path of a file the program touches, held as UTF-16 for the wide file
// functions. It is made from the program's own text (settings, dialogs, the
// database path), which is Shift_JIS whatever the system's code page, and
// made full at once; it carries the long-path prefix (\\?\, or \\?\UNC\ for
// a share), so that no call stops at MAX_PATH characters as the ANSI ones do
// and no folder name is lost to a code page that has no form for it.
#pragma once

#include <windows.h>
#include <stdint.h>

struct OwnedString;

class FilePath {
public:
    FilePath() = default;
    ~FilePath();
    FilePath(const FilePath&) = delete;
    FilePath& operator=(const FilePath&) = delete;

    // False, and the path empty, when the text is empty or not Shift_JIS.
    bool Assign(const char* path);
    // The same from UTF-16 (what the wide platform calls give).
    bool AssignWide(const wchar_t* path);
    // Joins one more component with a single backslash; false when it is not Shift_JIS.
    bool Append(const char* component);
    // This path with the text added to the end of its last component,
    // prefix and all (lmv.ini and ".new" give lmv.ini.new beside it): a file
    // next to the other. False, and this path empty, when that one is empty.
    bool AssignSuffixed(const FilePath& path, const wchar_t* suffix);
    // The prefixed form for the wide functions; L"" when empty.
    const wchar_t* Get() const { return text_ ? text_ : L""; }
    bool Empty() const { return length_ == 0; }

private:
    bool MakeFull(const wchar_t* wide);
    bool Set(const wchar_t* prefix, const wchar_t* rest);

    wchar_t* text_ = nullptr;
    uint32_t length_ = 0;
};

// Splitting a Shift_JIS path. A trail byte may be 0x5C (表 95 5C, ソ 83 5C),
// so the text is walked character by character in code page 932: the ANSI
// shell routines walk it in the system's code page and cut such a name in
// two on any other Windows.

// The last component: what follows the last backslash, slash or drive colon.
const char* FileNamePart(const char* path);
// The file name without its extension, as PathStripPath and then
// PathRemoveExtension leave it ("Log\\戦績.db" gives "戦績").
void FileTitleOf(const char* path, char* out, uint32_t size);
// The folder that holds the file, as PathRemoveFileSpec leaves it: a drive's
// root keeps its backslash ("C:\\x.db" gives "C:\\"). False when nothing was cut.
bool CutToFolder(char* path);
// True when the text ends in a backslash that is a character of its own.
bool EndsWithSeparator(const char* text, uint32_t length);

// The UTF-8 form SQLite opens a file by; false when the text is not Shift_JIS.
bool Utf8PathOf(const char* path, OwnedString* out);
// A path the wide calls gave back in Shift_JIS; false when a character of it
// has no Shift_JIS form (the program's text could not name that file).
bool SjisPathOf(const wchar_t* path, OwnedString* out);

// The wide file calls on Shift_JIS paths, through FilePath, so that a long
// path or a folder named outside the system's code page reaches the file
// system whole. Each fails as its platform call does (GetLastError tells why;
// a text that is no path gives ERROR_BAD_PATHNAME).
HANDLE OpenPath(const char* path, DWORD access, DWORD share, DWORD disposition,
                DWORD attributes = FILE_ATTRIBUTE_NORMAL);
bool DeletePath(const char* path);
bool MovePath(const char* from, const char* to, DWORD flags);
bool CopyPath(const char* from, const char* to, bool failIfExists);
bool MakeFolderPath(const char* path);
bool RemoveFolderPath(const char* path);
// INVALID_FILE_ATTRIBUTES when there is nothing at the path.
DWORD PathAttributes(const char* path);
bool IsFolderPath(const char* path);
// FindFirstFileW on a Shift_JIS pattern; the names found are UTF-16 (SjisPathOf).
HANDLE FindFirstPath(const char* pattern, WIN32_FIND_DATAW* found);
// True when two Shift_JIS paths are the same text, letters compared without
// regard to case as the file system compares them; the bytes are compared as
// characters, so a trail byte that looks like a letter is never folded.
bool SamePathText(const char* a, const char* b);
// The folder of this program's file, in Shift_JIS; a folder whose name has
// no Shift_JIS form is named by its short (8.3) form instead.
bool ProgramFileFolder(HMODULE module, OwnedString* out);
// A path the system gave, in Shift_JIS, or its short (8.3) form when the
// long one has a character without a Shift_JIS form; false when neither has one.
bool SjisOrShortPathOf(const wchar_t* path, OwnedString* out);
