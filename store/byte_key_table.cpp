/*
 * Interns byte strings: InternKey hashes a key, probes the slots for an equal one, and on a miss
 * appends its bytes, an end offset and a slot entry. KeyBytes and KeyLength read a key back
 * through the offsets, which probing and rehashing also rely on. A table must start zeroed, as
 * null pointers and zero capacities trigger the first allocations.
 */
#include "store/byte_key_table.h"

namespace {

uint32_t Hash(const void* key, uint32_t length) {
    // FNV-1a: names differ mostly in their last bytes ("相手001", "相手002").
    const unsigned char* p = static_cast<const unsigned char*>(key);
    uint32_t h = 2166136261u;
    for (uint32_t i = 0; i < length; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

void* Grow(void* block, uint32_t bytes) {
    return block ? DefaultAllocator.Reallocate(block, bytes) : DefaultAllocator.Allocate(bytes);
}

bool SameKey(const ByteKeyTable& table, uint32_t index, const void* key, uint32_t length) {
    return KeyLength(table, index) == length && memcmp(KeyBytes(table, index), key, length) == 0;
}

// Linear probing that wraps through the mask, so slotCount must be a nonzero power of two. The
// loop ends only at a match or an empty slot.
uint32_t* FindSlot(const ByteKeyTable& table, const void* key, uint32_t length, uint32_t hash) {
    uint32_t mask = table.slotCount - 1;
    for (uint32_t i = hash & mask;; i = (i + 1) & mask) {
        uint32_t* slot = &table.slots[i];
        if (*slot == 0 || SameKey(table, *slot - 1, key, length)) return slot;
    }
}

// Kept at most half full, so a probe ends soon.
void Rehash(ByteKeyTable& table) {
    uint32_t slotCount = table.slotCount ? table.slotCount * 2 : 64;
    // The old slots needn't be copied: every entry is rebuilt from the stored keys.
    if (table.slots) DefaultAllocator.Free(table.slots);
    table.slots = static_cast<uint32_t*>(DefaultAllocator.Allocate(slotCount * sizeof(uint32_t)));
    ZeroFill(table.slots, slotCount * sizeof(uint32_t));
    table.slotCount = slotCount;
    for (uint32_t index = 0; index < table.count; ++index) {
        const char* key = KeyBytes(table, index);
        uint32_t length = KeyLength(table, index);
        *FindSlot(table, key, length, Hash(key, length)) = index + 1;
    }
}

}  // namespace

uint32_t InternKey(ByteKeyTable& table, const void* key, uint32_t length) {
    // Must precede FindSlot, since rehashing frees the array its result points into. With 64
    // slots, the 33rd key gives 66 > 64 and doubles them.
    if ((table.count + 1) * 2 > table.slotCount) Rehash(table);
    uint32_t hash = Hash(key, length);
    uint32_t* slot = FindSlot(table, key, length, hash);
    if (*slot != 0) return *slot - 1;
    // One more offset than keys is needed: the 64th key needs 65 entries, so 64 grow to 128.
    if (table.count + 2 > table.offsetCapacity) {
        table.offsetCapacity = table.offsetCapacity ? table.offsetCapacity * 2 : 64;
        table.offsets = static_cast<uint32_t*>(Grow(table.offsets, table.offsetCapacity * sizeof(uint32_t)));
    }
    if (table.byteCount + length > table.byteCapacity) {
        uint32_t capacity = table.byteCapacity ? table.byteCapacity : 1024;
        while (capacity < table.byteCount + length) capacity *= 2;
        table.bytes = static_cast<char*>(Grow(table.bytes, capacity));
        table.byteCapacity = capacity;
    }
    if (length) memcpy(table.bytes + table.byteCount, key, length);
    table.offsets[table.count] = table.byteCount;
    table.byteCount += length;
    table.offsets[table.count + 1] = table.byteCount;
    *slot = ++table.count;
    return table.count - 1;
}

// The bytes have no terminator, and growth in InternKey can move them.
const char* KeyBytes(const ByteKeyTable& table, uint32_t index) { return table.bytes + table.offsets[index]; }

uint32_t KeyLength(const ByteKeyTable& table, uint32_t index) {
    return table.offsets[index + 1] - table.offsets[index];
}

void ResetKeys(ByteKeyTable& table) {
    if (table.bytes) DefaultAllocator.Free(table.bytes);
    if (table.offsets) DefaultAllocator.Free(table.offsets);
    if (table.slots) DefaultAllocator.Free(table.slots);
    ZeroFill(&table, sizeof table);
}
