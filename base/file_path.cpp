/*
 * Turns Shift_JIS path text into full, prefixed UTF-16 paths, runs the wide file calls on them,
 * and brings paths from the system back to Shift_JIS. Text enters through Widen, which refuses
 * invalid bytes; MakeFull then completes the path and Set stores it. The file call wrappers build
 * a temporary FilePath through Held, so text that gives no path never reaches the file system. The
 * splitting functions work on the Shift_JIS bytes themselves and step by whole characters.
 */
#include "base/file_path.h"

#include "base/base.h"
#include "base/sjis_text.h"

namespace {

// The program's text is Shift_JIS on every system, paths included.
const UINT kPathCodePage = 932;

// The Shift_JIS text as a HeapNew block of UTF-16; null when it is none.
wchar_t* Widen(const char* text) {
    // The length -1 makes the count include the terminator, so n is at least 1 even for an empty
    // text. MB_ERR_INVALID_CHARS makes a bad byte fail the call; without it the byte would be
    // replaced and the path could name another file.
    int n = MultiByteToWideChar(kPathCodePage, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (n <= 0) return nullptr;
    wchar_t* wide = static_cast<wchar_t*>(HeapNew(static_cast<uint32_t>(n) * sizeof(wchar_t)));
    if (wide && MultiByteToWideChar(kPathCodePage, MB_ERR_INVALID_CHARS, text, -1, wide, n) != n) {
        HeapDelete(wide);
        return nullptr;
    }
    return wide;
}

bool StartsWith(const wchar_t* text, const wchar_t* start) {
    while (*start) {
        // A text shorter than the start ends the loop here, because its terminator differs from
        // the expected character, so nothing past its end is read.
        if (*text++ != *start++) return false;
    }
    return true;
}

}  // namespace

FilePath::~FilePath() {
    if (text_) HeapDelete(text_);
}

// Builds the new text completely before it touches the old one; when memory runs out the old path
// stays and the answer is false.
bool FilePath::Set(const wchar_t* prefix, const wchar_t* rest) {
    uint32_t prefixLength = static_cast<uint32_t>(lstrlenW(prefix));
    uint32_t restLength = static_cast<uint32_t>(lstrlenW(rest));
    wchar_t* text = static_cast<wchar_t*>(HeapNew((prefixLength + restLength + 1) * sizeof(wchar_t)));
    if (!text) return false;
    memcpy(text, prefix, prefixLength * sizeof(wchar_t));
    memcpy(text + prefixLength, rest, (restLength + 1) * sizeof(wchar_t));
    // Freed only after both copies: the prefix is this object's own text when AssignSuffixed is
    // given the object itself.
    if (text_) HeapDelete(text_);
    text_ = text;
    length_ = prefixLength + restLength;
    return true;
}

bool FilePath::Assign(const char* path) {
    wchar_t* wide = path && path[0] ? Widen(path) : nullptr;
    bool ok = MakeFull(wide);
    if (wide) HeapDelete(wide);
    return ok;
}

bool FilePath::AssignWide(const wchar_t* path) { return MakeFull(path && path[0] ? path : nullptr); }

// The old path goes first, so a failure leaves the object empty, and wide must not point into this
// object's own text. A text that already has the prefix is stored as it is.
bool FilePath::MakeFull(const wchar_t* wide) {
    if (text_) HeapDelete(text_);
    text_ = nullptr;
    length_ = 0;
    if (!wide) return false;
    bool ok = false;
    if (StartsWith(wide, L"\\\\?\\")) {
        ok = Set(L"", wide);
    } else {
        // The prefix turns off the system's own clean-up of the path, so it is made full first.
        DWORD n = GetFullPathNameW(wide, 0, nullptr, nullptr);
        wchar_t* full = n ? static_cast<wchar_t*>(HeapNew(n * sizeof(wchar_t))) : nullptr;
        // The first call counts the terminator and a successful second one does not: for "C:\x"
        // they give 5 and 4. A result of n or more means the path no longer fits the buffer.
        if (full && GetFullPathNameW(wide, n, full, nullptr) < n) {
            // A share loses its two leading backslashes to the UNC prefix: "\\srv\d\x.db" becomes
            // "\\?\UNC\srv\d\x.db", while "C:\x.db" becomes "\\?\C:\x.db".
            ok = StartsWith(full, L"\\\\") ? Set(L"\\\\?\\UNC\\", full + 2) : Set(L"\\\\?\\", full);
        }
        if (full) HeapDelete(full);
    }
    return ok;
}

bool FilePath::AssignSuffixed(const FilePath& path, const wchar_t* suffix) {
    if (path.Empty()) {
        MakeFull(nullptr);
        return false;
    }
    // The source already carries its prefix and is full, so the text is only joined; a null suffix
    // gives a plain copy.
    return Set(path.Get(), suffix ? suffix : L"");
}

// On failure the path stays as it was. The component is not made full: behind the prefix the
// system no longer resolves ".." or turns slashes round, so it should be plain names joined by
// backslashes.
bool FilePath::Append(const char* component) {
    if (length_ == 0) return false;
    wchar_t* wide = Widen(component);
    if (!wide) return false;
    const wchar_t* rest = wide;
    while (*rest == L'\\' || *rest == L'/') ++rest;
    uint32_t restLength = static_cast<uint32_t>(lstrlenW(rest));
    bool slash = text_[length_ - 1] != L'\\' && restLength > 0;
    wchar_t* text = static_cast<wchar_t*>(HeapNew((length_ + 1 + restLength + 1) * sizeof(wchar_t)));
    if (text) {
        memcpy(text, text_, length_ * sizeof(wchar_t));
        uint32_t at = length_;
        if (slash) text[at++] = L'\\';
        memcpy(text + at, rest, (restLength + 1) * sizeof(wchar_t));
        HeapDelete(text_);
        text_ = text;
        length_ = at + restLength;
    }
    HeapDelete(wide);
    return text != nullptr;
}

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The width of the character at text: two for a lead byte with a trail
// behind it, else one.
uint32_t CharacterWidth(const char* text) {
    // A lead byte right before the terminator counts as one, so that a walk cannot step over the
    // end of the text.
    return IsDBCSLeadByteEx(kPathCodePage, static_cast<BYTE>(text[0])) && text[1] != '\0' ? 2 : 1;
}

}  // namespace

// Returns a pointer into path, not a copy; a path that ends in a separator gives the empty text at
// its end.
const char* FileNamePart(const char* path) {
    const char* name = path;
    for (const char* at = path; *at; at += CharacterWidth(at)) {
        if (IsSeparator(*at) || *at == ':') name = at + 1;
    }
    return name;
}

void FileTitleOf(const char* path, char* out, uint32_t size) {
    if (size == 0) return;
    const char* name = FileNamePart(path);
    // The extension starts at the last dot of the name; a space after it
    // makes it none, as the shell has it.
    const char* dot = nullptr;
    // Only the last dot counts: "a.b.db" gives "a.b", while "x.db old" keeps its whole name
    // because the space cancels the dot.
    for (const char* at = name; *at; at += CharacterWidth(at)) {
        if (*at == ' ') dot = nullptr;
        else if (*at == '.') dot = at;
    }
    uint32_t length = static_cast<uint32_t>(dot ? dot - name : lstrlenA(name));
    length = FittingLength(name, length < size - 1 ? length : size - 1);
    memcpy(out, name, length);
    out[length] = '\0';
}

// Called again and again it climbs one folder at a time: "C:\a\b" gives "C:\a", then "C:\", then
// false with the text unchanged.
bool CutToFolder(char* path) {
    // The end of the last separator, and of the one before it.
    char* last = nullptr;
    for (char* at = path; *at; at += CharacterWidth(at)) {
        if (IsSeparator(*at)) last = at;
    }
    if (!last) {
        // "C:x.db" keeps its drive; a bare name leaves nothing.
        bool drive = path[0] != '\0' && path[1] == ':';
        char* cut = drive ? path + 2 : path;
        if (*cut == '\0') return false;
        *cut = '\0';
        return true;
    }
    // The root keeps its backslash: "C:\x" gives "C:\", "\x" gives "\".
    bool root = last == path || (last == path + 2 && path[1] == ':');
    char* cut = root ? last + 1 : last;
    if (*cut == '\0') return false;
    *cut = '\0';
    return true;
}

// Walks from the front because the last byte alone does not tell: 0x5C after the lead byte 0x83 is
// half of a character, after a single-byte character it is a backslash. A forward slash does not
// count.
bool EndsWithSeparator(const char* text, uint32_t length) {
    bool ends = false;
    for (uint32_t at = 0; at < length;) {
        uint32_t width = IsDBCSLeadByteEx(kPathCodePage, static_cast<BYTE>(text[at])) && at + 1 < length ? 2 : 1;
        ends = width == 1 && text[at] == '\\';
        at += width;
    }
    return ends;
}

bool Utf8PathOf(const char* path, OwnedString* out) {
    // Emptied first, so a failure leaves an empty string; path must therefore not point into out's
    // own buffer.
    out->Assign("");
    wchar_t* wide = path && path[0] ? Widen(path) : nullptr;
    if (!wide) return false;
    bool ok = false;
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    char* utf8 = bytes > 0 ? static_cast<char*>(HeapNew(static_cast<uint32_t>(bytes))) : nullptr;
    if (utf8 && WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, bytes, nullptr, nullptr) == bytes) {
        out->Assign(utf8);
        ok = true;
    }
    if (utf8) HeapDelete(utf8);
    HeapDelete(wide);
    return ok;
}

bool SjisPathOf(const wchar_t* path, OwnedString* out) { return SjisFromUtf16(path, -1, out); }

namespace {

// The path for a wide call, or false with ERROR_BAD_PATHNAME.
bool Held(const char* text, FilePath& path) {
    if (path.Assign(text)) return true;
    SetLastError(ERROR_BAD_PATHNAME);
    return false;
}

}  // namespace

HANDLE OpenPath(const char* path, DWORD access, DWORD share, DWORD disposition, DWORD attributes) {
    FilePath file;
    if (!Held(path, file)) return INVALID_HANDLE_VALUE;
    return CreateFileW(file.Get(), access, share, nullptr, disposition, attributes, nullptr);
}

bool DeletePath(const char* path) {
    FilePath file;
    return Held(path, file) && DeleteFileW(file.Get()) != FALSE;
}

bool MovePath(const char* from, const char* to, DWORD flags) {
    FilePath source, target;
    // Both names have to convert before the call is made, so a bad target leaves the source
    // untouched.
    return Held(from, source) && Held(to, target) && MoveFileExW(source.Get(), target.Get(), flags) != FALSE;
}

bool CopyPath(const char* from, const char* to, bool failIfExists) {
    FilePath source, target;
    return Held(from, source) && Held(to, target) && CopyFileW(source.Get(), target.Get(), failIfExists) != FALSE;
}

bool MakeFolderPath(const char* path) {
    FilePath folder;
    return Held(path, folder) && CreateDirectoryW(folder.Get(), nullptr) != FALSE;
}

bool RemoveFolderPath(const char* path) {
    FilePath folder;
    return Held(path, folder) && RemoveDirectoryW(folder.Get()) != FALSE;
}

DWORD PathAttributes(const char* path) {
    FilePath file;
    return Held(path, file) ? GetFileAttributesW(file.Get()) : INVALID_FILE_ATTRIBUTES;
}

bool IsFolderPath(const char* path) {
    DWORD attributes = PathAttributes(path);
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so it has to be ruled out
    // before that bit is tested.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The caller owns the search handle and closes it with FindClose.
HANDLE FindFirstPath(const char* pattern, WIN32_FIND_DATAW* found) {
    FilePath file;
    if (!Held(pattern, file)) return INVALID_HANDLE_VALUE;
    return FindFirstFileW(file.Get(), found);
}

// Compares text only: a relative path and its full form differ, and so do a slash and a backslash.
// Null counts as empty.
bool SamePathText(const char* a, const char* b) {
    wchar_t* left = Widen(a ? a : "");
    wchar_t* right = Widen(b ? b : "");
    bool same = false;
    if (left && right) {
        CharUpperW(left);
        CharUpperW(right);
        same = lstrcmpW(left, right) == 0;
    } else {
        // When either text cannot be widened the bytes must match exactly, case included.
        same = lstrcmpA(a ? a : "", b ? b : "") == 0;
    }
    if (left) HeapDelete(left);
    if (right) HeapDelete(right);
    return same;
}

bool SjisOrShortPathOf(const wchar_t* path, OwnedString* out) {
    if (SjisPathOf(path, out)) return true;
    // The system gives a short form only for a path that exists, so a file not yet created fails
    // here.
    DWORD n = GetShortPathNameW(path, nullptr, 0);
    wchar_t* shortForm = n ? static_cast<wchar_t*>(HeapNew(n * sizeof(wchar_t))) : nullptr;
    bool ok = shortForm && GetShortPathNameW(path, shortForm, n) < n && SjisPathOf(shortForm, out);
    if (shortForm) HeapDelete(shortForm);
    return ok;
}

bool ProgramFileFolder(HMODULE module, OwnedString* out) {
    // The module's name may be longer than MAX_PATH; the buffer grows until it fits.
    for (DWORD size = MAX_PATH;; size *= 2) {
        wchar_t* name = static_cast<wchar_t*>(HeapNew(size * sizeof(wchar_t)));
        if (!name) return false;
        DWORD n = GetModuleFileNameW(module, name, size);
        // A result equal to size means the name was cut, and the next round doubles the buffer.
        // Doubling from 260 reaches 33280 at the latest, where the loop ends either way.
        if (n == 0 || (n < size && n > 0) || size >= 32768) {
            bool ok = n > 0 && n < size;
            if (ok) {
                // The file's own name goes; the folder stays, without a
                // trailing backslash unless it is a drive's root.
                wchar_t* last = nullptr;
                for (wchar_t* at = name; *at; ++at) {
                    if (*at == L'\\' || *at == L'/') last = at;
                }
                if (last) last[last == name + 2 && name[1] == L':' ? 1 : 0] = L'\0';
                ok = SjisOrShortPathOf(name, out);
            }
            HeapDelete(name);
            return ok;
        }
        HeapDelete(name);
    }
}
