// A UTF-16 text that grows by doubling, for texts built from many pieces
// (the copied rows of a long list, the cells of a picture).
#pragma once

#include <windows.h>
#include <stdint.h>
#include <string.h>

#include "base/base.h"

struct GrowingWideText {
    wchar_t* data = nullptr;  // zero-terminated once anything was appended
    uint32_t length = 0;      // in UTF-16 units
    uint32_t capacity = 0;

    GrowingWideText() = default;
    ~GrowingWideText() {
        if (data) DefaultAllocator.Free(data);
    }
    GrowingWideText(const GrowingWideText&) = delete;
    GrowingWideText& operator=(const GrowingWideText&) = delete;

    GrowingWideText& Append(const wchar_t* text, uint32_t count) {
        if (length + count + 1 > capacity) {
            uint32_t grown = capacity ? capacity : 256;
            while (grown < length + count + 1) grown *= 2;
            void* block = data ? DefaultAllocator.Reallocate(data, grown * sizeof(wchar_t))
                               : DefaultAllocator.Allocate(grown * sizeof(wchar_t));
            data = static_cast<wchar_t*>(block);
            capacity = grown;
        }
        memcpy(data + length, text, count * sizeof(wchar_t));
        length += count;
        data[length] = L'\0';
        return *this;
    }
    GrowingWideText& Append(const wchar_t* text) { return Append(text, static_cast<uint32_t>(lstrlenW(text))); }
    const wchar_t* Text() const { return data ? data : L""; }
};
