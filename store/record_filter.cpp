/*
 * Builds filter conditions and turns them into the text of an SQL WHERE clause. Each condition
 * holds one value in a union, and its kind decides both which member is read and which format
 * prints it. The clause builders format conditions one at a time into a fixed buffer and join them
 * with AND, so a row must pass them all.
 */
#include "store/record_filter.h"

#include <sqlite3.h>

#include "base/sjis_text.h"
#include "store/row_count.h"


namespace {

// The longest fragment is a name of single quotes, each doubled by %q.
const int kFragmentSize = 16 + 2 * kConditionNameSize;

// %q doubles single quotes, so the name a'b becomes 'a''b' and cannot end the literal early.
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

// The buffer holds 16 + 2 * 32 = 80 bytes. The worst name, 32 quotes, needs 11 for the text around
// it, 64 for the doubled quotes and 1 for the terminator, 76 in all.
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
    // Copies at most 31 bytes, so the last byte keeps the zero from EmptyCondition as terminator.
    memcpy(c.name, name, FittingLength(name, kConditionNameSize - 1));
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

// The test for counted rows comes first, so every condition can be led by AND, and callers may
// append further AND terms even without a filter.
void BuildCountedWhereClause(const FilterCondition* items, uint32_t count, OwnedString& clause) {
    clause.Append(" WHERE " COUNTED_ROW_SQL);
    for (uint32_t i = 0; i < count; ++i) {
        clause.Append(" AND ");
        char fragment[kFragmentSize];
        FormatFragment(items[i], fragment);
        clause.Append(fragment);
    }
}

void AddCondition(RecordFilter& filter, const FilterCondition& condition) { filter.Push(condition); }

void AppendFilter(RecordFilter& destination, const RecordFilter& source) {
    // Copies first: growing the destination may move the source's items when both are one filter.
    uint32_t n = source.count;
    // The count is fixed before the loop: a filter of 2 appended to itself ends at 4, where a
    // count read anew each turn would keep growing.
    for (uint32_t i = 0; i < n; ++i) {
        FilterCondition c = source.data[i];
        destination.Push(c);
    }
}

FilterCondition& ConditionAt(RecordFilter& filter, uint32_t index) { return filter.At(index); }
