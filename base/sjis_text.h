// Text in the system code page (Shift_JIS), where a character takes one or
// two bytes.
#pragma once

#include <stdint.h>

// The length of the longest start of text that has at most maxBytes bytes
// and does not end inside a double-byte character, so that a copy of that
// many bytes never holds half a character.
uint32_t FittingLength(const char* text, uint32_t maxBytes);

struct OwnedString;

// A Shift_JIS text (code page 932, whatever the system's code page) as
// UTF-16, for the wide functions; owned, freed with the object.
class Utf16Text {
public:
    // length in bytes, or -1 for a zero-terminated text.
    explicit Utf16Text(const char* sjis, int length = -1);
    ~Utf16Text();
    Utf16Text(const Utf16Text&) = delete;
    Utf16Text& operator=(const Utf16Text&) = delete;

    const wchar_t* Get() const { return text_ ? text_ : L""; }
    // In UTF-16 units, without the terminator.
    int Length() const { return length_; }

private:
    wchar_t* text_ = nullptr;
    int length_ = 0;
};

// The Shift_JIS bytes of a UTF-16 text (length -1: zero-terminated) into out.
// False, and out left empty, when some character has no Shift_JIS form, so
// that nothing typed is ever stored as a look-alike or a '?'.
bool SjisFromUtf16(const wchar_t* text, int length, OwnedString* out);
