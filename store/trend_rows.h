// The rows a win-rate trend is drawn from: every row that passes a filter,
// oldest first, reduced to what the series needs. Counted as the tables
// count: wins p1win/2 and losses p2win/2, truncated toward zero in SQL.
#pragma once

#include "base/base.h"
#include "store/record_filter.h"
#include "store/store.h"

// An array that doubles its room, for row sets that can reach millions;
// past a million elements it grows by an eighth, so that a long history's
// array stays close to its size and a match more never copies it whole
// into twice the room. Plain records only; the buffer comes from
// DefaultAllocator.
template <typename T>
struct GrowingArray {
    T* data = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;

    GrowingArray() = default;
    ~GrowingArray() { Release(); }
    GrowingArray(const GrowingArray&) = delete;
    GrowingArray& operator=(const GrowingArray&) = delete;

    void Reserve(uint32_t wanted) {
        if (wanted <= capacity) return;
        uint32_t room = capacity < 64 ? 64 : capacity;
        while (room < wanted) room += room < (1u << 20) ? room : room / 8;
        uint32_t bytes = room * sizeof(T);
        data = static_cast<T*>(data ? DefaultAllocator.Reallocate(data, bytes) : DefaultAllocator.Allocate(bytes));
        capacity = room;
    }
    // Room for exactly so many, for an array whose size is known.
    void ReserveExactly(uint32_t wanted) {
        if (wanted <= capacity) return;
        uint32_t bytes = wanted * sizeof(T);
        data = static_cast<T*>(data ? DefaultAllocator.Reallocate(data, bytes) : DefaultAllocator.Allocate(bytes));
        capacity = wanted;
    }
    void Push(const T& element) {
        if (count == capacity) Reserve(count + 1);
        data[count++] = element;
    }
    void Empty() { count = 0; }
    void Release() {
        if (data) DefaultAllocator.Free(data);
        data = nullptr;
        count = 0;
        capacity = 0;
    }
};

struct TrendRow {
    int64_t timestamp;
    int32_t wins;    // p1win / 2
    int32_t losses;  // p2win / 2
    uint8_t own;     // p1id, 0..14
    uint8_t opponent;  // p2id, 0..14
    // IsCorrectionRow of store/row_count.h.
    uint8_t correction;
};

typedef GrowingArray<TrendRow> TrendRowArray;

// Replaces rows with every row that passes the filter, oldest first. With a
// per-own limit above 0, only each own character's 'perOwnLimit' newest
// such rows, which are the rows the last-N tables count. False (rows then
// hold no meaning) on any SQLite error. Rows that count nowhere (a character
// id outside 0..14, rounds no match has) are left out, as the tables leave them.
bool QueryTrendRows(const FilterCondition* items, uint32_t count, int perOwnLimit, TrendRowArray& rows,
                    const Store& store);
// Appends the rows that pass the filter and are newer than 'after', oldest first.
bool QueryTrendRowsAfter(const FilterCondition* items, uint32_t count, int64_t after, TrendRowArray& rows,
                         const Store& store);
