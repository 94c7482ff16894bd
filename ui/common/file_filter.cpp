/*
 * Builds a dialog filter in the caller's buffer, shortening the name but never the pattern.
 */
#include "ui/common/file_filter.h"

#include <string.h>
#include <windows.h>

#include "base/sjis_text.h"

void MakeFileFilter(TextId name, const char* pattern, char* filter, uint32_t capacity) {
    uint32_t patternLength = static_cast<uint32_t>(lstrlenA(pattern));
    // With "*.db" the least capacity is 8: one byte of name, its zero, four of pattern and two
    // zeros. Below that the filter is left empty.
    if (capacity < patternLength + 4) {
        if (capacity >= 2) filter[0] = filter[1] = '\0';
        return;
    }
    // Room for the name's zero, the pattern, its zero and the closing zero.
    uint32_t nameLength = FittingLength(Text(name), capacity - patternLength - 3);
    memcpy(filter, Text(name), nameLength);
    filter[nameLength] = '\0';
    memcpy(filter + nameLength + 1, pattern, patternLength);
    filter[nameLength + 1 + patternLength] = '\0';
    filter[nameLength + 2 + patternLength] = '\0';
}
