// The kept trend rows' packed storage against a plain sorted list of the
// same rows: seeded appends, inserts and removals, with times chosen around
// the places where a row's kept bits end (a new run begins), below zero and
// at the ends of the 64-bit range; every row's time and bits, both searches
// and a walk from every kind of start.
#include <gtest/gtest.h>

#include <stdint.h>

#include <algorithm>
#include <vector>

#include "store/trend_rows_packed.h"

namespace {

struct Plain {
    int64_t timestamp;
    uint16_t bits;
};

const int64_t kRunSpan = static_cast<int64_t>(1) << 35;

class Seeded {
public:
    explicit Seeded(uint32_t seed) : x_(seed) {}
    uint32_t Next() { return x_ = x_ * 1664525u + 1013904223u; }
    uint32_t Below(uint32_t n) { return (Next() >> 8) % n; }

private:
    uint32_t x_;
};

int64_t Saturated(int64_t a, int64_t b) {
    int64_t sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? INT64_MAX : INT64_MIN;
}

// Times near run boundaries, far apart, below zero, and at the ends.
int64_t TimeNear(Seeded& random, int64_t around) {
    switch (random.Below(6)) {
        case 0: return Saturated(around, static_cast<int64_t>(random.Below(7)) - 3);
        case 1: {
            int64_t boundary;
            int64_t run = around / kRunSpan + static_cast<int64_t>(random.Below(5)) - 2;
            if (__builtin_mul_overflow(run, kRunSpan, &boundary)) boundary = run > 0 ? INT64_MAX : INT64_MIN;
            return Saturated(boundary, static_cast<int64_t>(random.Below(3)) - 1);
        }
        case 2: return Saturated(around, static_cast<int64_t>(random.Below(100000)) * 2400000000LL);
        case 3: return around == INT64_MIN ? INT64_MAX : -around;
        case 4: return random.Below(2) ? INT64_MAX - random.Below(3) : INT64_MIN + random.Below(3);
        default: return Saturated(around, static_cast<int64_t>(random.Below(1u << 30)) * 64);
    }
}

void ExpectSame(const PackedTrendRows& packed, const std::vector<Plain>& plain, Seeded& random) {
    ASSERT_EQ(packed.Count(), plain.size());
    for (uint32_t i = 0; i < plain.size(); ++i) {
        ASSERT_EQ(packed.TimestampAt(i), plain[i].timestamp) << i;
        ASSERT_EQ(packed.RowBits(i), plain[i].bits) << i;
    }
    // A walk from the first row, from a row inside, and from past the end.
    for (uint32_t from : {0u, plain.empty() ? 0u : random.Below(static_cast<uint32_t>(plain.size())),
                          static_cast<uint32_t>(plain.size())}) {
        PackedTrendCursor cursor(packed, from);
        for (uint32_t i = from; i < plain.size(); ++i, cursor.Next()) {
            ASSERT_EQ(cursor.index, i);
            ASSERT_EQ(cursor.Timestamp(), plain[i].timestamp) << from << " " << i;
            ASSERT_EQ(cursor.RowBits(), plain[i].bits) << i;
        }
    }
    // Searches for the rows' own times, their neighbours and far times.
    std::vector<int64_t> probes = {INT64_MIN, INT64_MAX, 0, -1, kRunSpan, kRunSpan - 1};
    for (uint32_t k = 0; k < 40 && !plain.empty(); ++k) {
        int64_t t = plain[random.Below(static_cast<uint32_t>(plain.size()))].timestamp;
        probes.push_back(t);
        if (t > INT64_MIN) probes.push_back(t - 1);
        if (t < INT64_MAX) probes.push_back(t + 1);
    }
    for (int64_t stamp : probes) {
        auto notBelow = std::lower_bound(plain.begin(), plain.end(), stamp,
                                         [](const Plain& p, int64_t s) { return p.timestamp < s; });
        auto above = std::upper_bound(plain.begin(), plain.end(), stamp,
                                      [](int64_t s, const Plain& p) { return s < p.timestamp; });
        ASSERT_EQ(packed.LowerBound(stamp, false), static_cast<uint32_t>(notBelow - plain.begin())) << stamp;
        ASSERT_EQ(packed.LowerBound(stamp, true), static_cast<uint32_t>(above - plain.begin())) << stamp;
    }
}

TEST(PackedTrendRowsTest, AppendsInsertsAndRemovalsKeepEveryRowsTimeAndBits) {
    const struct {
        const char* what;
        int64_t start;
        int appends;
        int changes;
    } cases[] = {
        {"matches minutes apart", 630000000000000000LL, 3000, 1500},
        {"across zero", -5 * kRunSpan, 2000, 2000},
        {"a run boundary", 40 * kRunSpan - 300, 500, 3000},
        {"removals until empty", 100 * kRunSpan, 300, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Seeded random(7 + c.appends);
        PackedTrendRows packed;
        std::vector<Plain> plain;
        int64_t t = c.start;
        for (int i = 0; i < c.appends; ++i) {
            // Minutes apart, now and then an hour or days.
            t += random.Below(10) == 0 ? static_cast<int64_t>(random.Below(50000)) * 1000000000LL
                                       : static_cast<int64_t>(random.Below(3000)) * 1000000LL;
            uint16_t bits = static_cast<uint16_t>(random.Next() & PackedTrendRows::kRowBitsMask);
            packed.Append(t, bits);
            plain.push_back({t, bits});
        }
        ExpectSame(packed, plain, random);
        for (int i = 0; i < c.changes; ++i) {
            if (random.Below(2) == 0 && !plain.empty()) {
                uint32_t at = random.Below(static_cast<uint32_t>(plain.size()));
                packed.RemoveAt(at);
                plain.erase(plain.begin() + at);
            } else {
                int64_t stamp = TimeNear(random, plain.empty() ? c.start : plain[random.Below(
                                                                     static_cast<uint32_t>(plain.size()))].timestamp);
                uint16_t bits = static_cast<uint16_t>(random.Next() & PackedTrendRows::kRowBitsMask);
                auto at = std::upper_bound(plain.begin(), plain.end(), stamp,
                                           [](int64_t s, const Plain& p) { return s < p.timestamp; });
                uint32_t index = static_cast<uint32_t>(at - plain.begin());
                packed.InsertAt(index, stamp, bits);
                plain.insert(at, {stamp, bits});
            }
            if (i % 250 == 0) ExpectSame(packed, plain, random);
        }
        ExpectSame(packed, plain, random);
        while (!plain.empty()) {
            uint32_t at = random.Below(static_cast<uint32_t>(plain.size()));
            packed.RemoveAt(at);
            plain.erase(plain.begin() + at);
            if (plain.size() % 97 == 0) ExpectSame(packed, plain, random);
        }
        ExpectSame(packed, plain, random);
        EXPECT_EQ(packed.runs.count, 0u);
        // Emptied, it takes rows again, and fits its room to them.
        packed.Append(c.start, 5);
        packed.Fit(10);
        plain.push_back({c.start, 5});
        ExpectSame(packed, plain, random);
        EXPECT_EQ(packed.low.capacity, 11u);
    }
}

// A history of matches minutes apart: six bytes a row and a run per hour.
TEST(PackedTrendRowsTest, AHistoryTakesAboutSixBytesARow) {
    PackedTrendRows packed;
    int64_t t = 630000000000000000LL;
    const uint32_t n = 200000;
    for (uint32_t i = 0; i < n; ++i) packed.Append(t += 4 * 60 * 10000000LL, static_cast<uint16_t>(i & 0x1FFF));
    packed.Fit(0);
    size_t bytes = packed.low.capacity * sizeof(uint32_t) + packed.bits.capacity * sizeof(uint16_t) +
                   packed.runs.capacity * sizeof(PackedTrendRows::Run);
    EXPECT_LT(bytes, n * 7u);
    EXPECT_LE(packed.runs.count, n * 4 / 57 + 2);
}

}  // namespace
