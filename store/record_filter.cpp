#include "store/record_filter.h"

#include <sqlite3.h>

#include "store/local_time.h"

RecordFilter StandardCustomFilter = {&DefaultAllocator, nullptr, 0, 0};
RecordFilter QibCustomFilter = {&DefaultAllocator, nullptr, 0, 0};

namespace {

void DestroyStandardCustomFilter() { StandardCustomFilter.Clear(); }
void DestroyQibCustomFilter() { QibCustomFilter.Clear(); }

}  // namespace

void ConstructCustomFilters() {
    RegisterExit(DestroyStandardCustomFilter);
    RegisterExit(DestroyQibCustomFilter);
}

namespace {

// The longest fragment is a name of single quotes, each doubled by %q.
const int kFragmentSize = 16 + 2 * kConditionNameSize;

const char* FragmentFormat(ConditionKind kind) {
    switch (kind) {
        case P1Name: return "p1name = '%q'";
        case P1Id: return "p1id = %ld";
        case P2Name: return "p2name = '%q'";
        case P2Id: return "p2id = %ld";
        case TimeFrom: return "timestamp >= %lld";
        case TimeTo: return "timestamp <= %lld";
    }
    return nullptr;
}

void FormatFragment(const FilterCondition& c, char (&fragment)[kFragmentSize]) {
    fragment[0] = '\0';
    const char* format = FragmentFormat(c.kind);
    if (!format) return;
    if (c.kind == P1Name || c.kind == P2Name) {
        // A value filled in by hand may lack its terminator; read no further than the value.
        char name[kConditionNameSize + 1];
        memcpy(name, c.name, kConditionNameSize);
        name[kConditionNameSize] = '\0';
        sqlite3_snprintf(kFragmentSize, fragment, format, name);
    } else if (c.kind == P1Id || c.kind == P2Id) {
        sqlite3_snprintf(kFragmentSize, fragment, format, static_cast<long>(c.id));
    } else {
        sqlite3_snprintf(kFragmentSize, fragment, format, static_cast<sqlite3_int64>(c.ticks));
    }
}

}  // namespace

namespace {

FilterCondition EmptyCondition(ConditionKind kind) {
    FilterCondition c;
    ZeroFill(&c, sizeof c);
    c.kind = kind;
    return c;
}

}  // namespace

FilterCondition NameCondition(ConditionKind kind, const char* name) {
    FilterCondition c = EmptyCondition(kind);
    int n = 0;
    while (name[n] != '\0') {
        int width = IsDBCSLeadByte(static_cast<BYTE>(name[n])) && name[n + 1] != '\0' ? 2 : 1;
        if (n + width > kConditionNameSize - 1) break;
        n += width;
    }
    memcpy(c.name, name, n);
    return c;
}

FilterCondition IdCondition(ConditionKind kind, int32_t id) {
    FilterCondition c = EmptyCondition(kind);
    c.id = id;
    return c;
}

FilterCondition TicksCondition(ConditionKind kind, int64_t ticks) {
    FilterCondition c = EmptyCondition(kind);
    c.ticks = ticks;
    return c;
}

void BuildWhereClause(const FilterCondition* items, uint32_t count, OwnedString& clause) {
    if (count == 0) return;
    clause.Append(" WHERE ");
    for (uint32_t i = 0; i < count; ++i) {
        if (i > 0) clause.Append(" AND ");
        char fragment[kFragmentSize];
        FormatFragment(items[i], fragment);
        clause.Append(fragment);
    }
}

void AddCondition(RecordFilter& filter, const FilterCondition& condition) { filter.Push(condition); }

void AppendFilter(RecordFilter& destination, const RecordFilter& source) {
    // Copies first: growing the destination may move the source's items when both are one filter.
    uint32_t n = source.count;
    for (uint32_t i = 0; i < n; ++i) {
        FilterCondition c = source.data[i];
        destination.Push(c);
    }
}

FilterCondition& ConditionAt(RecordFilter& filter, uint32_t index) { return filter.At(index); }

void AddDayConditions(const SYSTEMTIME& now, int daysBack, RecordFilter& filter) {
    SYSTEMTIME first = now;
    first.wHour = 0;
    first.wMinute = 0;
    first.wSecond = 0;
    first.wMilliseconds = 0;
    SYSTEMTIME last = now;
    last.wHour = 23;
    last.wMinute = 59;
    last.wSecond = 59;
    last.wMilliseconds = 999;
    // Whole days of ticks, not calendar arithmetic: the local scale has no
    // daylight-saving jumps.
    int64_t shift = daysBack * TicksPerDay;
    filter.Push(TicksCondition(TimeFrom, LocalTicks(first) - shift));
    filter.Push(TicksCondition(TimeTo, LocalTicks(last) - shift));
}

namespace {

// Both bounds come from one clock reading, so a refresh at midnight cannot mix two days.
void AddLocalDay(int daysBack, RecordFilter& filter) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    AddDayConditions(now, daysBack, filter);
}

}  // namespace

void AddPeriodConditions(Period period, RecordFilter& filter) {
    switch (period) {
        case Period::Today: AddLocalDay(0, filter); break;
        case Period::Yesterday: AddLocalDay(1, filter); break;
        case Period::Custom: AppendFilter(filter, StandardCustomFilter); break;
        default: break;
    }
}

void AddPeriodConditions(QibPeriod period, RecordFilter& filter) {
    switch (period) {
        case QibPeriod::Today: AddLocalDay(0, filter); break;
        case QibPeriod::Yesterday: AddLocalDay(1, filter); break;
        case QibPeriod::Custom: AppendFilter(filter, QibCustomFilter); break;
        default: break;
    }
}
