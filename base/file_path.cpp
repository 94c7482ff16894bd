#include "base/file_path.h"

#include "base/base.h"

namespace {

// The code page's text as a HeapNew block of UTF-16; null when it is none.
wchar_t* Widen(const char* text) {
    int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (n <= 0) return nullptr;
    wchar_t* wide = static_cast<wchar_t*>(HeapNew(static_cast<uint32_t>(n) * sizeof(wchar_t)));
    if (wide && MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, -1, wide, n) != n) {
        HeapDelete(wide);
        return nullptr;
    }
    return wide;
}

bool StartsWith(const wchar_t* text, const wchar_t* start) {
    while (*start) {
        if (*text++ != *start++) return false;
    }
    return true;
}

}  // namespace

FilePath::~FilePath() {
    if (text_) HeapDelete(text_);
}

bool FilePath::Set(const wchar_t* prefix, const wchar_t* rest) {
    uint32_t prefixLength = static_cast<uint32_t>(lstrlenW(prefix));
    uint32_t restLength = static_cast<uint32_t>(lstrlenW(rest));
    wchar_t* text = static_cast<wchar_t*>(HeapNew((prefixLength + restLength + 1) * sizeof(wchar_t)));
    if (!text) return false;
    memcpy(text, prefix, prefixLength * sizeof(wchar_t));
    memcpy(text + prefixLength, rest, (restLength + 1) * sizeof(wchar_t));
    if (text_) HeapDelete(text_);
    text_ = text;
    length_ = prefixLength + restLength;
    return true;
}

bool FilePath::Assign(const char* path) {
    if (text_) HeapDelete(text_);
    text_ = nullptr;
    length_ = 0;
    wchar_t* wide = path && path[0] ? Widen(path) : nullptr;
    if (!wide) return false;
    bool ok = false;
    if (StartsWith(wide, L"\\\\?\\")) {
        ok = Set(L"", wide);
    } else {
        // The prefix turns off the system's own clean-up of the path, so it is made full first.
        DWORD n = GetFullPathNameW(wide, 0, nullptr, nullptr);
        wchar_t* full = n ? static_cast<wchar_t*>(HeapNew(n * sizeof(wchar_t))) : nullptr;
        if (full && GetFullPathNameW(wide, n, full, nullptr) < n) {
            ok = StartsWith(full, L"\\\\") ? Set(L"\\\\?\\UNC\\", full + 2) : Set(L"\\\\?\\", full);
        }
        if (full) HeapDelete(full);
    }
    HeapDelete(wide);
    return ok;
}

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
