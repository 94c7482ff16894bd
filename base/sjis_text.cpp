#include "base/sjis_text.h"

#include <windows.h>

uint32_t FittingLength(const char* text, uint32_t maxBytes) {
    uint32_t length = 0;
    while (text[length] != '\0') {
        // A lead byte before the terminator stands alone.
        uint32_t width = IsDBCSLeadByte(static_cast<BYTE>(text[length])) && text[length + 1] != '\0' ? 2 : 1;
        if (length + width > maxBytes) break;
        length += width;
    }
    return length;
}
