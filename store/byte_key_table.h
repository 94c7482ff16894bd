// A set of byte strings numbered 0, 1, 2 … in the order they were first
// added: the derived data of large histories keys names with it instead of
// holding one copy of a name per row. Plain C layout; Reset frees it all.
#pragma once

#include "base/base.h"

struct ByteKeyTable {
    char* bytes;        // every key, one after another
    uint32_t* offsets;  // key i is bytes[offsets[i]] .. bytes[offsets[i + 1]]
    uint32_t* slots;    // open addressing: key index + 1, 0 for an empty slot
    uint32_t count;
    uint32_t byteCount;
    uint32_t byteCapacity;
    uint32_t offsetCapacity;
    uint32_t slotCount;  // a power of two, or 0 before the first key
};

// The index of the key, added when new.
uint32_t InternKey(ByteKeyTable& table, const void* key, uint32_t length);
const char* KeyBytes(const ByteKeyTable& table, uint32_t index);
uint32_t KeyLength(const ByteKeyTable& table, uint32_t index);
void ResetKeys(ByteKeyTable& table);
