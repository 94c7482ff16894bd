// The kept trend rows' storage: six bytes a row and a few per hour of play,
// so that millions of rows stay small in a 32-bit process. A row's time is
// split: its low 35 bits stay with the row (a 32-bit word, and three bits
// of the row's 16 beside the 13 of characters, halves and correction); the
// rest is kept once for each run of consecutive rows that share it. 2^35
// ticks are about 57 minutes, so a run is an hour of play at most.
#pragma once

#include "store/trend_rows.h"

struct PackedTrendRows {
    struct Run {
        uint32_t first;  // index of the run's first row
        int32_t high;    // the time's bits above the 35 kept per row
    };
    GrowingArray<uint32_t> low;
    GrowingArray<uint16_t> bits;
    GrowingArray<Run> runs;

    uint32_t Count() const { return low.count; }
    int64_t TimestampAt(uint32_t index) const;
    // The row's own 13 bits, without the time's.
    uint16_t RowBits(uint32_t index) const { return static_cast<uint16_t>(bits.data[index] & kRowBitsMask); }
    // The first row whose time is not below (with after: above) the stamp.
    uint32_t LowerBound(int64_t stamp, bool after) const;

    void Append(int64_t timestamp, uint16_t rowBits);
    // At 'at', which must keep the rows in time order.
    void InsertAt(uint32_t at, int64_t timestamp, uint16_t rowBits);
    void RemoveAt(uint32_t at);
    void Empty();
    void Release();
    // Room for 'room' more rows and no more than that.
    void Fit(uint32_t room);

    static const uint16_t kRowBitsMask = 0x1FFF;
};

// Rows in order from 'index', each time without a search.
struct PackedTrendCursor {
    const PackedTrendRows* rows;
    uint32_t index;
    uint32_t run;     // the run 'index' is in
    uint32_t runEnd;  // the first row after that run
    int64_t base;     // the run's time without the rows' bits

    PackedTrendCursor(const PackedTrendRows& packed, uint32_t from);
    int64_t Timestamp() const;
    uint16_t RowBits() const { return rows->RowBits(index); }
    void Next();
};
