// A text that grows by doubling, for texts built from very many small pieces
// (a CSV of a long history, the copied rows of a long list): OwnedString
// reallocates to the exact length at every Append, which costs a copy of
// the whole text per piece.
#pragma once

#include "base/base.h"

struct GrowingText {
    char* data = nullptr;  // zero-terminated once anything was appended
    uint32_t length = 0;
    uint32_t capacity = 0;

    GrowingText() = default;
    ~GrowingText() {
        if (data) DefaultAllocator.Free(data);
    }
    GrowingText(const GrowingText&) = delete;
    GrowingText& operator=(const GrowingText&) = delete;

    GrowingText& Append(const char* bytes, uint32_t count) {
        if (length + count + 1 > capacity) {
            uint32_t grown = capacity ? capacity : 256;
            while (grown < length + count + 1) grown *= 2;
            data = static_cast<char*>(data ? DefaultAllocator.Reallocate(data, grown) : DefaultAllocator.Allocate(grown));
            capacity = grown;
        }
        memcpy(data + length, bytes, count);
        length += count;
        data[length] = '\0';
        return *this;
    }
    GrowingText& Append(const char* text) { return Append(text, static_cast<uint32_t>(lstrlenA(text))); }
    void Clear() {
        length = 0;
        if (data) data[0] = '\0';
    }
    const char* Text() const { return data ? data : ""; }
};
