#include "store/trend_rows_packed.h"

#include <string.h>

namespace {

const int64_t kSpan = static_cast<int64_t>(1) << 35;
const uint64_t kLowMask = static_cast<uint64_t>(kSpan) - 1;

uint64_t LowOf(int64_t timestamp) { return static_cast<uint64_t>(timestamp) & kLowMask; }

// Rounded toward minus infinity, so that times below zero split as the
// others do and every 64-bit time has a high part that fits 32 bits.
int32_t HighOf(int64_t timestamp) {
    return static_cast<int32_t>((timestamp - static_cast<int64_t>(LowOf(timestamp))) / kSpan);
}

int64_t Join(int32_t high, uint64_t low) { return static_cast<int64_t>(high) * kSpan + static_cast<int64_t>(low); }

uint64_t LowAt(const PackedTrendRows& p, uint32_t i) {
    return p.low.data[i] | static_cast<uint64_t>(p.bits.data[i] >> 13) << 32;
}

uint16_t BitsWith(int64_t timestamp, uint16_t rowBits) {
    return static_cast<uint16_t>((rowBits & PackedTrendRows::kRowBitsMask) | (LowOf(timestamp) >> 32) << 13);
}

// The run row i is in: the last one that begins at or before it.
uint32_t RunOf(const PackedTrendRows& p, uint32_t i) {
    uint32_t low = 0, high = p.runs.count;
    while (low < high) {
        uint32_t middle = low + (high - low) / 2;
        if (p.runs.data[middle].first <= i) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low - 1;
}

uint32_t RunEnd(const PackedTrendRows& p, uint32_t run) {
    return run + 1 < p.runs.count ? p.runs.data[run + 1].first : p.Count();
}

void ShiftRuns(PackedTrendRows& p, uint32_t fromRun, int by) {
    for (uint32_t r = fromRun; r < p.runs.count; ++r) p.runs.data[r].first += by;
}

template <typename T>
void Fit(GrowingArray<T>& array, uint32_t wanted) {
    if (wanted < array.count) wanted = array.count;
    if (wanted == array.capacity) return;
    if (wanted == 0) {
        array.Release();
        return;
    }
    array.data = static_cast<T*>(array.data ? DefaultAllocator.Reallocate(array.data, wanted * sizeof(T))
                                            : DefaultAllocator.Allocate(wanted * sizeof(T)));
    array.capacity = wanted;
}

}  // namespace

int64_t PackedTrendRows::TimestampAt(uint32_t index) const {
    return Join(runs.data[RunOf(*this, index)].high, LowAt(*this, index));
}

uint32_t PackedTrendRows::LowerBound(int64_t stamp, bool after) const {
    int32_t high = HighOf(stamp);
    uint64_t lowPart = LowOf(stamp);
    uint32_t a = 0, b = runs.count;
    while (a < b) {
        uint32_t middle = a + (b - a) / 2;
        if (runs.data[middle].high < high) {
            a = middle + 1;
        } else {
            b = middle;
        }
    }
    if (a == runs.count) return Count();
    if (runs.data[a].high > high) return runs.data[a].first;
    // Inside the run of the same high part the low parts are in order; past
    // its end the next run's times are all higher.
    uint32_t first = runs.data[a].first, end = RunEnd(*this, a);
    while (first < end) {
        uint32_t middle = first + (end - first) / 2;
        uint64_t v = LowAt(*this, middle);
        if (v < lowPart || (after && v == lowPart)) {
            first = middle + 1;
        } else {
            end = middle;
        }
    }
    return first;
}

void PackedTrendRows::Append(int64_t timestamp, uint16_t rowBits) {
    int32_t high = HighOf(timestamp);
    if (runs.count == 0 || runs.data[runs.count - 1].high != high) runs.Push(Run{Count(), high});
    low.Push(static_cast<uint32_t>(LowOf(timestamp)));
    bits.Push(BitsWith(timestamp, rowBits));
}

void PackedTrendRows::InsertAt(uint32_t at, int64_t timestamp, uint16_t rowBits) {
    if (at >= Count()) {
        Append(timestamp, rowBits);
        return;
    }
    int32_t high = HighOf(timestamp);
    // The first run that begins at or after the new row's place.
    uint32_t r = 0;
    while (r < runs.count && runs.data[r].first < at) ++r;
    if (r < runs.count && runs.data[r].first == at && runs.data[r].high == high) {
        // The new row begins the run it is put in front of.
        ShiftRuns(*this, r + 1, 1);
    } else if (r > 0 && runs.data[r - 1].high == high) {
        // It ends the run before, or lies inside it.
        ShiftRuns(*this, r, 1);
    } else {
        runs.Push(Run{0, 0});
        memmove(runs.data + r + 1, runs.data + r, (runs.count - 1 - r) * sizeof(Run));
        runs.data[r] = Run{at, high};
        ShiftRuns(*this, r + 1, 1);
    }
    low.Push(0);
    bits.Push(0);
    memmove(low.data + at + 1, low.data + at, (low.count - 1 - at) * sizeof(uint32_t));
    memmove(bits.data + at + 1, bits.data + at, (bits.count - 1 - at) * sizeof(uint16_t));
    low.data[at] = static_cast<uint32_t>(LowOf(timestamp));
    bits.data[at] = BitsWith(timestamp, rowBits);
}

void PackedTrendRows::RemoveAt(uint32_t at) {
    uint32_t r = RunOf(*this, at);
    bool alone = RunEnd(*this, r) - runs.data[r].first == 1;
    memmove(low.data + at, low.data + at + 1, (low.count - at - 1) * sizeof(uint32_t));
    memmove(bits.data + at, bits.data + at + 1, (bits.count - at - 1) * sizeof(uint16_t));
    low.count -= 1;
    bits.count -= 1;
    ShiftRuns(*this, r + 1, -1);
    if (alone) {
        // Its neighbours' high parts differ from each other: the times are in order.
        memmove(runs.data + r, runs.data + r + 1, (runs.count - r - 1) * sizeof(Run));
        runs.count -= 1;
    }
}

void PackedTrendRows::Empty() {
    low.Empty();
    bits.Empty();
    runs.Empty();
}

void PackedTrendRows::Release() {
    low.Release();
    bits.Release();
    runs.Release();
}

void PackedTrendRows::Fit(uint32_t room) {
    ::Fit(low, low.count + room);
    ::Fit(bits, bits.count + room);
    ::Fit(runs, runs.count + 64);
}

PackedTrendCursor::PackedTrendCursor(const PackedTrendRows& packed, uint32_t from)
    : rows(&packed), index(from), run(0), runEnd(0), base(0) {
    if (from >= packed.Count()) return;
    run = RunOf(packed, from);
    runEnd = RunEnd(packed, run);
    base = Join(packed.runs.data[run].high, 0);
}

int64_t PackedTrendCursor::Timestamp() const { return base + static_cast<int64_t>(LowAt(*rows, index)); }

void PackedTrendCursor::Next() {
    ++index;
    if (index != runEnd || index >= rows->Count()) return;
    ++run;
    runEnd = RunEnd(*rows, run);
    base = Join(rows->runs.data[run].high, 0);
}
