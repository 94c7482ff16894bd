// Filters over trackrecord: an ordered AND of equality and range conditions.
#pragma once

#include "app/base.h"

enum ConditionKind : int32_t {
    P1Name = 0,
    P1Id = 1,
    P2Name = 2,
    P2Id = 3,
    TimeFrom = 4,
    TimeTo = 5,
};

// Room for the longest profile name the game delivers (31 bytes) and its terminator.
const int kConditionNameSize = 32;

struct FilterCondition {
    ConditionKind kind;
    union {
        char name[kConditionNameSize];
        int32_t id;
        int64_t ticks;
    };
};

typedef FixedArray<FilterCondition> RecordFilter;

// The custom periods of the standard and the Q-IB window; empty at start.
extern RecordFilter StandardCustomFilter;
extern RecordFilter QibCustomFilter;
