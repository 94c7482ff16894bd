// The path of a file the program touches, held as UTF-16 for the wide file
// functions. It is made from the program's own text (settings, dialogs, the
// database path, all in the system's code page) and made full at once; it
// carries the long-path prefix (\\?\, or \\?\UNC\ for a share), so that no
// call stops at MAX_PATH characters as the ANSI ones do.
#pragma once

#include <windows.h>
#include <stdint.h>

class FilePath {
public:
    FilePath() = default;
    ~FilePath();
    FilePath(const FilePath&) = delete;
    FilePath& operator=(const FilePath&) = delete;

    // False, and the path empty, when the text is empty or not a path of the code page.
    bool Assign(const char* path);
    // Joins one more component with a single backslash; false when it is no text of the code page.
    bool Append(const char* component);
    // The prefixed form for the wide functions; L"" when empty.
    const wchar_t* Get() const { return text_ ? text_ : L""; }
    bool Empty() const { return length_ == 0; }

private:
    bool Set(const wchar_t* prefix, const wchar_t* rest);

    wchar_t* text_ = nullptr;
    uint32_t length_ = 0;
};
