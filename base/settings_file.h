// An INI file read and written by the program itself, byte for byte as the
// platform's profile functions do it on a Japanese Windows: [section] lines,
// key=value lines, CR LF, the text in code page 932.
//
// The platform's own functions convert through the system's code page, so
// on any other Windows they would read a Shift_JIS path in lmv.ini as other
// characters and write it back mangled. Here the code page is always 932.
#pragma once

#include "base/base.h"

class IniFile {
public:
    IniFile() = default;
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // The file's lines; a missing or unreadable file reads as an empty one.
    void Load(const FilePath& path);
    // The value of the key in the first section of that name, null when
    // there is none. Names compare without regard to case.
    const wchar_t* Find(const wchar_t* section, const wchar_t* key) const;
    // Sets the key (a new key goes to the end of its section, a new section
    // to the end of the file); a null value deletes the key, a null key the
    // section. True when the text changed.
    bool Set(const wchar_t* section, const wchar_t* key, const wchar_t* value);
    // Writes the whole file again, in the form it was read in, or leaves it
    // as it was; false when it could not.
    bool Save(const FilePath& path) const;

private:
    struct Line {
        bool section;     // a [section] line, else a key line (comments too)
        wchar_t* name;
        wchar_t* value;   // null: a key line without '='
    };
    enum Encoding { Ansi, Utf8, Utf16 };

    void Parse(const wchar_t* text, uint32_t length);
    void Insert(uint32_t at, bool section, const wchar_t* name, uint32_t nameLength, const wchar_t* value,
                uint32_t valueLength);
    void Remove(uint32_t at);
    // The index of the section's line, or count when there is none; the
    // implicit section before the first header has the empty name.
    uint32_t FindSection(const wchar_t* section) const;
    uint32_t SectionEnd(uint32_t sectionLine) const;
    void Clear();
    // The text in the file's encoding, its byte-order mark first.
    void WriteText(FileWriter& out, const wchar_t* text, uint32_t length) const;

    FixedArray<Line> lines_{&DefaultAllocator, nullptr, 0, 0};
    Encoding encoding_ = Ansi;
};

// What the platform's integer reader makes of a value: leading blanks, a
// sign, a 0x / 0o / 0b prefix, then digits up to the first that is none.
UINT ProfileInteger(const wchar_t* text);
