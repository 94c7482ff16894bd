#include "base/settings_file.h"

namespace {

// The code page of lmv.ini and SwrAddr.ini whatever the system's.
const UINT kIniCodePage = 932;

// Blanks as the platform's reader trims them: the Unicode spaces (the
// full-width one among them) and the end-of-file mark Ctrl+Z.
bool IsBlank(wchar_t c) {
    if (c == 0x1A) return true;
    WORD type = 0;
    return GetStringTypeW(CT_CTYPE1, &c, 1, &type) && (type & C1_SPACE);
}

wchar_t Lower(wchar_t c) { return static_cast<wchar_t>(reinterpret_cast<UINT_PTR>(CharLowerW(reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(c))))); }

// The text without its leading and trailing blanks, as start and length.
void Trim(const wchar_t*& start, uint32_t& length) {
    while (length > 0 && IsBlank(*start)) {
        ++start;
        --length;
    }
    while (length > 0 && IsBlank(start[length - 1])) --length;
}

bool SameName(const wchar_t* stored, const wchar_t* wanted, uint32_t wantedLength) {
    for (uint32_t i = 0; i < wantedLength; ++i) {
        if (stored[i] == L'\0' || Lower(stored[i]) != Lower(wanted[i])) return false;
    }
    return stored[wantedLength] == L'\0';
}

wchar_t* Copy(const wchar_t* text, uint32_t length) {
    wchar_t* copy = static_cast<wchar_t*>(DefaultAllocator.Allocate((length + 1) * sizeof(wchar_t)));
    memcpy(copy, text, length * sizeof(wchar_t));
    copy[length] = L'\0';
    return copy;
}

uint32_t Length(const wchar_t* text) { return static_cast<uint32_t>(lstrlenW(text)); }

// A growing UTF-16 text for the file's new contents.
struct WideText {
    wchar_t* data = nullptr;
    uint32_t length = 0;
    uint32_t capacity = 0;
    ~WideText() {
        if (data) DefaultAllocator.Free(data);
    }
    void Append(const wchar_t* text, uint32_t count) {
        if (length + count + 1 > capacity) {
            capacity = (length + count + 1) * 2;
            data = static_cast<wchar_t*>(data ? DefaultAllocator.Reallocate(data, capacity * sizeof(wchar_t))
                                              : DefaultAllocator.Allocate(capacity * sizeof(wchar_t)));
        }
        memcpy(data + length, text, count * sizeof(wchar_t));
        length += count;
        data[length] = L'\0';
    }
    void Append(const wchar_t* text) { Append(text, Length(text)); }
};

// The written file takes the old one's place. Under Wine a file another
// program holds open, even for reading, cannot be replaced, so a moment's
// hold (an editor or a checker reading it) is waited out briefly; a
// read-only file is refused at once, as writing it was.
bool Replace(const FilePath& from, const FilePath& to) {
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(from.Get(), to.Get(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        DWORD error = GetLastError();
        bool held = error == ERROR_SHARING_VIOLATION ||
                    (error == ERROR_ACCESS_DENIED && !(GetFileAttributesW(to.Get()) & FILE_ATTRIBUTE_READONLY));
        if (!held || attempt == 10) return false;
        Sleep(20);
    }
}

}  // namespace

IniFile::~IniFile() { Clear(); }

void IniFile::Clear() {
    for (uint32_t i = 0; i < lines_.count; ++i) {
        DefaultAllocator.Free(lines_.data[i].name);
        if (lines_.data[i].value) DefaultAllocator.Free(lines_.data[i].value);
    }
    lines_.Clear();
    // The lines before the first header form a section of the empty name;
    // it has no header line of its own when written.
    Insert(0, true, L"", 0, nullptr, 0);
}

void IniFile::Insert(uint32_t at, bool section, const wchar_t* name, uint32_t nameLength, const wchar_t* value,
                     uint32_t valueLength) {
    Line line = {section, Copy(name, nameLength), value ? Copy(value, valueLength) : nullptr};
    lines_.Push(line);
    memmove(&lines_.data[at + 1], &lines_.data[at], (lines_.count - 1 - at) * sizeof(Line));
    lines_.data[at] = line;
}

void IniFile::Remove(uint32_t at) {
    DefaultAllocator.Free(lines_.data[at].name);
    if (lines_.data[at].value) DefaultAllocator.Free(lines_.data[at].value);
    memmove(&lines_.data[at], &lines_.data[at + 1], (lines_.count - 1 - at) * sizeof(Line));
    lines_.count -= 1;
}

void IniFile::Load(const FilePath& path) {
    Clear();
    encoding_ = Ansi;
    // Shared for deletion too, so that a save may replace the file under a read.
    HANDLE file = CreateFileW(path.Get(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    OwnedHandle held(file);
    LARGE_INTEGER size;
    // Settings files are small; anything past 16 MiB is no settings file.
    if (!GetFileSizeEx(file, &size) || size.QuadPart > 16 * 1024 * 1024 || size.QuadPart == 0) return;
    DWORD bytes = static_cast<DWORD>(size.QuadPart);
    char* raw = static_cast<char*>(DefaultAllocator.Allocate(bytes));
    DWORD read = 0;
    if (ReadFile(file, raw, bytes, &read, nullptr) && read == bytes) {
        const char* start = raw;
        UINT codePage = kIniCodePage;
        // A file saved by an editor with a byte-order mark keeps that form.
        if (bytes >= 3 && memcmp(raw, "\xEF\xBB\xBF", 3) == 0) {
            encoding_ = Utf8;
            codePage = CP_UTF8;
            start += 3;
        } else if (bytes >= 2 && memcmp(raw, "\xFF\xFE", 2) == 0) {
            encoding_ = Utf16;
        }
        if (encoding_ == Utf16) {
            uint32_t units = (bytes - 2) / 2;
            wchar_t* wide = static_cast<wchar_t*>(DefaultAllocator.Allocate((units + 1) * sizeof(wchar_t)));
            memcpy(wide, raw + 2, units * sizeof(wchar_t));
            Parse(wide, units);
            DefaultAllocator.Free(wide);
        } else {
            int count = static_cast<int>(bytes - (start - raw));
            int units = count > 0 ? MultiByteToWideChar(codePage, 0, start, count, nullptr, 0) : 0;
            if (units > 0) {
                wchar_t* wide = static_cast<wchar_t*>(DefaultAllocator.Allocate(units * sizeof(wchar_t)));
                MultiByteToWideChar(codePage, 0, start, count, wide, units);
                Parse(wide, static_cast<uint32_t>(units));
                DefaultAllocator.Free(wide);
            }
        }
    }
    DefaultAllocator.Free(raw);
}

void IniFile::Parse(const wchar_t* text, uint32_t length) {
    const wchar_t* end = text + length;
    const wchar_t* next = text;
    // Two key lines of the empty name in a row keep only the first, as the
    // platform's reader does.
    bool lastKeyUnnamed = false;
    bool anyKey = false;
    while (next < end) {
        const wchar_t* start = next;
        const wchar_t* stop = start;
        while (stop < end && *stop != L'\n') ++stop;
        if (stop == end) {
            stop = start;
            while (stop < end && *stop != L'\r') ++stop;
        }
        next = stop < end ? stop + 1 : end;
        uint32_t lineLength = static_cast<uint32_t>(next - start);
        Trim(start, lineLength);
        if (lineLength == 0) continue;
        if (*start == L'[') {
            const wchar_t* close = start + lineLength;
            while (close > start && *(close - 1) != L']') --close;
            // close points just past the last ']', or at the '[' when there is none.
            if (close > start) {
                Insert(lines_.count, true, start + 1, static_cast<uint32_t>(close - 1 - (start + 1)), nullptr, 0);
                anyKey = false;
                lastKeyUnnamed = false;
                continue;
            }
        }
        const wchar_t* equals = start;
        while (equals < start + lineLength && *equals != L'=') ++equals;
        uint32_t nameLength = static_cast<uint32_t>(equals - start);
        const wchar_t* value = nullptr;
        uint32_t valueLength = 0;
        if (equals < start + lineLength) {
            while (nameLength > 0 && IsBlank(start[nameLength - 1])) --nameLength;
            value = equals + 1;
            valueLength = static_cast<uint32_t>(start + lineLength - value);
            while (valueLength > 0 && IsBlank(*value)) {
                ++value;
                --valueLength;
            }
        }
        if (nameLength == 0 && anyKey && lastKeyUnnamed) continue;
        Insert(lines_.count, false, start, nameLength, value ? value : L"", valueLength);
        if (!value) {
            DefaultAllocator.Free(lines_.data[lines_.count - 1].value);
            lines_.data[lines_.count - 1].value = nullptr;
        }
        anyKey = true;
        lastKeyUnnamed = nameLength == 0;
    }
}

uint32_t IniFile::FindSection(const wchar_t* section) const {
    const wchar_t* name = section;
    uint32_t length = Length(section);
    Trim(name, length);
    for (uint32_t i = 0; i < lines_.count; ++i) {
        if (lines_.data[i].section && SameName(lines_.data[i].name, name, length)) return i;
    }
    return lines_.count;
}

uint32_t IniFile::SectionEnd(uint32_t sectionLine) const {
    uint32_t end = sectionLine + 1;
    while (end < lines_.count && !lines_.data[end].section) ++end;
    return end;
}

const wchar_t* IniFile::Find(const wchar_t* section, const wchar_t* key) const {
    uint32_t at = FindSection(section);
    if (at == lines_.count) return nullptr;
    const wchar_t* name = key;
    uint32_t length = Length(key);
    Trim(name, length);
    for (uint32_t i = at + 1, end = SectionEnd(at); i < end; ++i) {
        if (SameName(lines_.data[i].name, name, length)) return lines_.data[i].value;
    }
    return nullptr;
}

bool IniFile::Set(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
    if (!key) {
        for (uint32_t i = 1; i < lines_.count; ++i) {
            if (lines_.data[i].section && SameName(lines_.data[i].name, section, Length(section))) {
                uint32_t end = SectionEnd(i);
                while (end-- > i) Remove(end);
                return true;
            }
        }
        return false;
    }
    if (!value) {
        // Every section of that name is searched; the first such key goes.
        for (uint32_t i = 0; i < lines_.count; ++i) {
            if (!lines_.data[i].section || !SameName(lines_.data[i].name, section, Length(section))) continue;
            for (uint32_t k = i + 1, end = SectionEnd(i); k < end; ++k) {
                if (SameName(lines_.data[k].name, key, Length(key))) {
                    Remove(k);
                    return true;
                }
            }
        }
        return false;
    }
    while (IsBlank(*value)) ++value;
    const wchar_t* sectionName = section;
    uint32_t sectionLength = Length(section);
    while (sectionLength > 0 && IsBlank(*sectionName)) {
        ++sectionName;
        --sectionLength;
    }
    const wchar_t* keyName = key;
    uint32_t keyLength = Length(key);
    while (keyLength > 0 && IsBlank(*keyName)) {
        ++keyName;
        --keyLength;
    }
    uint32_t at = FindSection(section);
    if (at == lines_.count) {
        Insert(lines_.count, true, sectionName, sectionLength, nullptr, 0);
        Insert(lines_.count, false, keyName, keyLength, value, Length(value));
        return true;
    }
    uint32_t end = SectionEnd(at);
    const wchar_t* trimmedKey = key;
    uint32_t trimmedLength = Length(key);
    Trim(trimmedKey, trimmedLength);
    for (uint32_t i = at + 1; i < end; ++i) {
        Line& line = lines_.data[i];
        if (!SameName(line.name, trimmedKey, trimmedLength)) continue;
        if (line.value && lstrcmpW(line.value, value) == 0) return false;
        if (line.value) DefaultAllocator.Free(line.value);
        line.value = Copy(value, Length(value));
        return true;
    }
    Insert(end, false, keyName, keyLength, value, Length(value));
    return true;
}

bool IniFile::Save(const FilePath& path) const {
    WideText text;
    for (uint32_t i = 0; i < lines_.count; ++i) {
        const Line& line = lines_.data[i];
        if (line.section) {
            if (line.name[0] == L'\0') continue;
            text.Append(L"[");
            text.Append(line.name);
            text.Append(L"]\r\n");
            continue;
        }
        text.Append(line.name);
        if (line.value) {
            text.Append(L"=");
            text.Append(line.value);
        }
        text.Append(L"\r\n");
    }
    // The new text goes to a file beside the old one, which it replaces only
    // once all of it is on the disk: a crash or a full disk half-way leaves
    // the old settings whole. A .new left by such a crash is written over.
    FilePath temporary;
    if (!temporary.AssignSuffixed(path, L".new")) return false;
    FileWriter out;
    if (out.Open(temporary, CREATE_ALWAYS) == S_OK) {
        WriteText(out, text.data, text.length);
        out.Flush();
    }
    if (out.Finish() == S_OK && Replace(temporary, path)) return true;
    DeleteFileW(temporary.Get());
    return false;
}

void IniFile::WriteText(FileWriter& out, const wchar_t* text, uint32_t length) const {
    if (encoding_ == Utf16) {
        out.Write("\xFF\xFE", 2);
        out.Write(text, length * sizeof(wchar_t));
        return;
    }
    if (encoding_ == Utf8) out.Write("\xEF\xBB\xBF", 3);
    if (length == 0) return;
    UINT codePage = encoding_ == Utf8 ? CP_UTF8 : kIniCodePage;
    int bytes = WideCharToMultiByte(codePage, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    char* encoded = static_cast<char*>(DefaultAllocator.Allocate(bytes > 0 ? bytes : 1));
    WideCharToMultiByte(codePage, 0, text, static_cast<int>(length), encoded, bytes, nullptr, nullptr);
    out.Write(encoded, static_cast<DWORD>(bytes));
    DefaultAllocator.Free(encoded);
}

UINT ProfileInteger(const wchar_t* text) {
    // The platform reads the value into 30 characters before it parses it.
    uint32_t left = Length(text);
    if (left > 29) left = 29;
    while (left > 0 && *text <= L' ') {
        ++text;
        --left;
    }
    bool negative = false;
    if (left > 0 && (*text == L'+' || *text == L'-')) {
        negative = *text == L'-';
        ++text;
        --left;
    }
    UINT base = 10;
    if (left >= 2 && text[0] == L'0' && (text[1] == L'b' || text[1] == L'o' || text[1] == L'x')) {
        base = text[1] == L'b' ? 2 : text[1] == L'o' ? 8 : 16;
        text += 2;
        left -= 2;
    }
    UINT total = 0;
    for (; left > 0; ++text, --left) {
        wchar_t c = *text;
        UINT digit = c >= L'0' && c <= L'9'   ? c - L'0'
                     : c >= L'A' && c <= L'Z' ? c - L'A' + 10
                     : c >= L'a' && c <= L'z' ? c - L'a' + 10
                                              : 99;
        if (digit >= base) break;
        total = total * base + digit;
    }
    return negative ? 0u - total : total;
}
