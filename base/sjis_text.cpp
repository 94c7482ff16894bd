/*
 * Converts between code page 932 bytes and UTF-16, and finds where such bytes can be cut between
 * characters. Both conversions ask the platform for the size first, then convert into a buffer
 * from DefaultAllocator.
 */
#include "base/sjis_text.h"

#include <windows.h>

#include "base/base.h"

uint32_t FittingLength(const char* text, uint32_t maxBytes) {
    uint32_t length = 0;
    while (text[length] != '\0') {
        // A lead byte before the terminator stands alone.
        uint32_t width = IsDBCSLeadByteEx(932, static_cast<BYTE>(text[length])) && text[length + 1] != '\0' ? 2 : 1;
        // For the bytes 41 95 5C and maxBytes 2, the pair would reach 3, so the result is 1.
        if (length + width > maxBytes) break;
        length += width;
    }
    return length;
}

Utf16Text::Utf16Text(const char* sjis, int length) {
    if (!sjis || length == 0) return;
    int units = MultiByteToWideChar(932, 0, sjis, length, nullptr, 0);
    // Leaves text_ null, which Get turns into an empty text.
    if (units <= 0) return;
    text_ = static_cast<wchar_t*>(DefaultAllocator.Allocate((units + 1) * sizeof(wchar_t)));
    MultiByteToWideChar(932, 0, sjis, length, text_, units);
    // With length -1 the count holds the terminator; with a length it does not.
    length_ = length < 0 ? units - 1 : units;
    text_[length_] = L'\0';
}

Utf16Text::~Utf16Text() {
    if (text_) DefaultAllocator.Free(text_);
}

bool SjisFromUtf16(const wchar_t* text, int length, OwnedString* out) {
    out->Assign("");
    // Empty input succeeds here; the platform call fails on length 0.
    if (!text || length == 0 || (length < 0 && text[0] == L'\0')) return true;
    BOOL lossy = FALSE;
    // Without best-fit mapping, a character that has only a look-alike sets lossy too.
    int bytes = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, text, length, nullptr, 0, nullptr, &lossy);
    if (bytes <= 0 || lossy) return false;
    char* buffer = static_cast<char*>(DefaultAllocator.Allocate(bytes + 1));
    WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, text, length, buffer, bytes, nullptr, &lossy);
    buffer[bytes] = '\0';
    if (!lossy) out->Assign(buffer);
    DefaultAllocator.Free(buffer);
    return !lossy;
}
