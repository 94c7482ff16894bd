/*
 * Checks how filter conditions are built, turned into SQL and applied. Names, ids and tick bounds
 * become FilterCondition values, and BuildWhereClause appends them to a statement in their order.
 * The day and period tests go the other way, turning ticks back into calendar text or running the
 * filter over rows laid at the edges of a day. The last tests cover copying a filter onto itself
 * and an index past its end, which needs a child process because it ends the process.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/local_time.h"
#include "store/period.h"
#include "store/queries.h"
#include "store/record_filter.h"
#include "store/tests/store_fixture.h"
#include "tests/support/test_store.h"

using testing_support::TestStore;
using testing_support::RunChild;

namespace {

// Starts from a statement that already has text, so the expected strings also show that the clause
// is appended and that no condition means no WHERE.
std::string Clause(const std::vector<FilterCondition>& conditions) {
    LocalString clause("SELECT");
    BuildWhereClause(conditions.data(), static_cast<uint32_t>(conditions.size()), clause);
    return clause.data;
}

SYSTEMTIME Time(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second, WORD ms) {
    // The third member of SYSTEMTIME is the day of the week, left at 0 here; the day of the month
    // comes after it.
    SYSTEMTIME t = {year, month, 0, day, hour, minute, second, ms};
    return t;
}

// Back from ticks to the calendar, the way readers show a timestamp.
std::string Calendar(int64_t ticks) {
    // FILETIME takes the low 32 bits first, then the high ones. No time zone is applied, so the
    // text shows the local time the ticks were made from. Negative ticks have no calendar form and
    // come out as invalid.
    FILETIME ft = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME t;
    if (!FileTimeToSystemTime(&ft, &t)) return "invalid";
    char text[64];
    wsprintfA(text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond,
              t.wMilliseconds);
    return text;
}

}  // namespace

struct ClauseCase {
    const char* name;
    std::vector<FilterCondition> conditions;
    const char* expected;
};

void PrintTo(const ClauseCase& c, std::ostream* os) { *os << c.name; }

class WhereClauseTest : public ::testing::TestWithParam<ClauseCase> {};

TEST_P(WhereClauseTest, JoinsFragmentsWithAndAfterOneWhere) {
    EXPECT_EQ(Clause(GetParam().conditions), GetParam().expected);
}

// The fragments follow the order of the conditions, and an id of 0 or a negative time is written
// out like any other value. In IdAndDay the bounds are 863999990000 ticks apart, which is a day of
// 864000000000 less one millisecond of 10000.
INSTANTIATE_TEST_SUITE_P(
    Cases, WhereClauseTest,
    ::testing::Values(
        ClauseCase{"Empty", {}, "SELECT"},
        ClauseCase{"OneCondition", {IdCondition(P1Id, 3)}, "SELECT WHERE p1id = 3"},
        ClauseCase{"IdAndDay",
                   {IdCondition(P1Id, 3), TicksCondition(TimeFrom, 133540128000000000LL),
                    TicksCondition(TimeTo, 133540991999990000LL)},
                   "SELECT WHERE p1id = 3 AND timestamp >= 133540128000000000 AND timestamp <= 133540991999990000"},
        ClauseCase{"EveryKind",
                   {NameCondition(P1Name, "me"), NameCondition(P2Name, "you"), IdCondition(P1Id, 0),
                    IdCondition(P2Id, 14), TicksCondition(TimeFrom, 1), TicksCondition(TimeTo, -1)},
                   "SELECT WHERE p1name = 'me' AND p2name = 'you' AND p1id = 0 AND p2id = 14 AND timestamp >= 1 "
                   "AND timestamp <= -1"},
        ClauseCase{"QuoteIsDoubled", {NameCondition(P2Name, "O'K")}, "SELECT WHERE p2name = 'O''K'"},
        // A name of the longest length made only of quotes doubles to 62
        // bytes; the fragment must still hold all of them and its closing quote.
        ClauseCase{"LongestNameOfQuotes",
                   {NameCondition(P1Name, std::string(31, '\'').c_str()), IdCondition(P1Id, 1)},
                   "SELECT WHERE p1name = '''''''''''''''''''''''''''''''''''''''''''''''''''''''''''''''' AND "
                   "p1id = 1"},
        ClauseCase{"ShiftJisBytesUntouched", {NameCondition(P2Name, "表示ソフト")},
                   "SELECT WHERE p2name = '表示ソフト'"}),
    [](const ::testing::TestParamInfo<ClauseCase>& info) { return std::string(info.param.name); });

struct NameCase {
    const char* name;
    std::string input;
    std::string stored;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class NameConditionTest : public ::testing::TestWithParam<NameCase> {};

// The cut falls between characters, not merely at 31 bytes. In DoubleByteAcrossTheEnd 30 letters
// and a two-byte character make 32 bytes; keeping 31 would leave half a character, so 30 remain.
TEST_P(NameConditionTest, HoldsEveryNameTheGameDeliversAndCutsLongerOnesAtACharacter) {
    FilterCondition c = NameCondition(P2Name, GetParam().input.c_str());
    EXPECT_EQ(c.kind, P2Name);
    EXPECT_EQ(std::string(c.name), GetParam().stored);
    // The comparison above stops at the first zero byte. This looks at the very end of the field,
    // which must be zero even after a name that was cut.
    EXPECT_EQ(c.name[kConditionNameSize - 1], '\0');
}

// 博 and 麗 are two bytes each in code page 932.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameConditionTest,
    ::testing::Values(NameCase{"Empty", "", ""},
                      NameCase{"ThirtyOneAscii", std::string(31, 'a'), std::string(31, 'a')},
                      NameCase{"ThirtyOneShiftJis", "博麗博麗博麗博麗博麗博麗博麗x", "博麗博麗博麗博麗博麗博麗博麗x"},
                      NameCase{"ThirtyTwoAscii", std::string(32, 'a'), std::string(31, 'a')},
                      NameCase{"DoubleByteAcrossTheEnd", std::string(30, 'a') + "博", std::string(30, 'a')},
                      NameCase{"SixteenFromTheCustomDialog", "博麗博麗博麗博麗", "博麗博麗博麗博麗"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// now stands in for the clock, so month and year ends can be tested on any day; from and to are in
// the form Calendar writes.
struct DayCase {
    const char* name;
    SYSTEMTIME now;
    int daysBack;
    const char* from;
    const char* to;
};

void PrintTo(const DayCase& c, std::ostream* os) { *os << c.name; }

class DayConditionsTest : public ::testing::TestWithParam<DayCase> {};

TEST_P(DayConditionsTest, CoverOneLocalDayFromItsFirstToItsLastMillisecond) {
    const DayCase& c = GetParam();
    LocalArray<FilterCondition> filter;
    AddDayConditions(c.now, c.daysBack, filter);
    // Fatal on purpose, because the lines below read conditions 0 and 1.
    ASSERT_EQ(filter.count, 2u);
    EXPECT_EQ(filter.At(0).kind, TimeFrom);
    EXPECT_EQ(filter.At(1).kind, TimeTo);
    EXPECT_EQ(Calendar(filter.At(0).ticks), c.from);
    EXPECT_EQ(Calendar(filter.At(1).ticks), c.to);
}

// The time of day in now must not move the bounds, hence the first and last millisecond of the
// same date. One day back from 1 March gives 29 February in 2024 but 28 February in 2023, and from
// 1 January it changes the year as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, DayConditionsTest,
    ::testing::Values(
        DayCase{"TodayAtMidday", Time(2024, 6, 15, 13, 5, 7, 250), 0, "2024-06-15 00:00:00.000",
                "2024-06-15 23:59:59.999"},
        DayCase{"TodayAtItsFirstMillisecond", Time(2024, 6, 15, 0, 0, 0, 0), 0, "2024-06-15 00:00:00.000",
                "2024-06-15 23:59:59.999"},
        DayCase{"TodayAtItsLastMillisecond", Time(2024, 6, 15, 23, 59, 59, 999), 0, "2024-06-15 00:00:00.000",
                "2024-06-15 23:59:59.999"},
        DayCase{"YesterdayFromTheFirstOfALeapMarch", Time(2024, 3, 1, 0, 0, 0, 0), 1, "2024-02-29 00:00:00.000",
                "2024-02-29 23:59:59.999"},
        DayCase{"YesterdayFromTheFirstOfMarch", Time(2023, 3, 1, 23, 59, 59, 999), 1, "2023-02-28 00:00:00.000",
                "2023-02-28 23:59:59.999"},
        DayCase{"YesterdayFromNewYear", Time(2024, 1, 1, 12, 0, 0, 0), 1, "2023-12-31 00:00:00.000",
                "2023-12-31 23:59:59.999"}),
    [](const ::testing::TestParamInfo<DayCase>& info) { return std::string(info.param.name); });

namespace {

// Keeps just the stamps, which are enough to tell the rows apart; context must point to a
// std::vector<int64_t>.
void CollectStamp(const MatchRecord& record, void* context) {
    static_cast<std::vector<int64_t>*>(context)->push_back(record.timestamp);
}

}  // namespace

struct PeriodCase {
    const char* name;
    Period period;
    int firstDayBack;  // the day the period covers, counted back from today
};

void PrintTo(const PeriodCase& c, std::ostream* os) { *os << c.name; }

class PeriodBoundsTest : public StoreTest, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(PeriodBoundsTest, SelectsRowsAtBothEndsOfTheDayAndNothingBeyond) {
    const PeriodCase& c = GetParam();
    std::vector<int64_t> got, expected;
    // The rows are laid around the local date read now; should midnight
    // pass meanwhile, the day is read again and the rows laid anew.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Clears the rows of an earlier attempt, which would otherwise turn up in the new result.
        ASSERT_TRUE(ExecElsewhere(path_, "DELETE FROM trackrecord"));
        SYSTEMTIME today;
        GetLocalTime(&today);
        today.wHour = today.wMinute = today.wSecond = today.wMilliseconds = 0;
        int64_t first = LocalTicks(today) - c.firstDayBack * TicksPerDay;
        // The upper bound is inclusive, so the last row belongs one millisecond, 10000 ticks,
        // before the next midnight.
        int64_t last = first + TicksPerDay - 10000;
        // One row lies a millisecond before the day, two at its start, one at its end and one at
        // the next midnight. The first and the last of the five must be missing from the result.
        for (int64_t t : {first - 10000, first, first + 10000, last, last + 10000}) {
            ASSERT_TRUE(Insert(MakeRecord(t, "", 0, 2, "", 1, 0)));
        }
        // A custom filter that must not be taken for a day's.
        LocalArray<FilterCondition> custom, filter;
        // The rows all have p1id 0, so if this condition slipped into the filter the query would
        // find nothing.
        AddCondition(custom, IdCondition(P1Id, 7));
        AddPeriodConditions(c.period, custom, filter);
        got.clear();
        ASSERT_TRUE(QueryHistory(filter.data, filter.count, 0, CollectStamp, &got, TestStore()));
        expected = {last, first + 10000, first};
        SYSTEMTIME after;
        GetLocalTime(&after);
        // The same date after the query means the rows were laid around the right day. The
        // comparison waits until after the loop, so an attempt that midnight spoiled is not
        // reported.
        if (after.wDay == today.wDay) break;
    }
    EXPECT_EQ(got, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PeriodBoundsTest,
    ::testing::Values(
        PeriodCase{"Today", Period::Today, 0},
        PeriodCase{"Yesterday", Period::Yesterday, 1}),
    [](const ::testing::TestParamInfo<PeriodCase>& info) { return std::string(info.param.name); });

TEST(PeriodConditionsTest, CustomCopiesTheWindowsOwnFilterAndTheOthersAddNothing) {
    // The custom filters of two windows.
    LocalArray<FilterCondition> standardCustom, qibCustom;
    AddCondition(standardCustom, NameCondition(P2Name, "standard"));
    AddCondition(standardCustom, TicksCondition(TimeFrom, 5));
    AddCondition(qibCustom, TicksCondition(TimeTo, 7));
    LocalArray<FilterCondition> standard, qib, none;
    AddCondition(standard, IdCondition(P1Id, 2));
    // The period's conditions go behind what the filter already holds: p1id = 2 stays in front of
    // the two custom ones.
    AddPeriodConditions(Period::Custom, standardCustom, standard);
    AddPeriodConditions(Period::Custom, qibCustom, qib);
    // The custom filter is passed along here too, and none must still stay empty: these four
    // periods may add neither it nor bounds of their own.
    for (Period p : {Period::All, Period::Last30, Period::Last50, Period::Last100}) {
        AddPeriodConditions(p, standardCustom, none);
    }
    EXPECT_EQ(Clause({standard.data, standard.data + standard.count}),
              "SELECT WHERE p1id = 2 AND p2name = 'standard' AND timestamp >= 5");
    EXPECT_EQ(Clause({qib.data, qib.data + qib.count}), "SELECT WHERE timestamp <= 7");
    EXPECT_EQ(none.count, 0u);
}

TEST(AppendFilterTest, CopiesEveryConditionInOrderEvenOntoItself) {
    LocalArray<FilterCondition> a;
    AddCondition(a, IdCondition(P1Id, 1));
    AddCondition(a, IdCondition(P2Id, 2));
    // Source and target are the same array. A copy that read the count anew at each step would
    // never end, since the array grows with it; the two conditions must become exactly four.
    AppendFilter(a, a);
    EXPECT_EQ(Clause({a.data, a.data + a.count}), "SELECT WHERE p1id = 1 AND p2id = 2 AND p1id = 1 AND p2id = 2");
}

// Runs in a process of its own, because the last call is expected to end it. The exit codes tell
// the outcomes apart: 2 if the write through ConditionAt did not reach the filter, 0 if the index
// past the end was let through.
LUMB_CHILD(ConditionPastTheCount) {
    LocalArray<FilterCondition> filter;
    AddCondition(filter, IdCondition(P1Id, 1));
    ConditionAt(filter, 0).id = 4;
    if (filter.At(0).id != 4) return 2;
    // With one condition stored, 1 is the first index beyond the end.
    ConditionAt(filter, 1);
    return 0;
}

TEST(ConditionAtTest, IndexPastTheCountEndsTheProcessWithTheBoundsFault) {
    // A process that ends on an unhandled exception has the exception's code as its exit code, so
    // the kind of fault can be checked from outside.
    EXPECT_EQ(RunChild("ConditionPastTheCount"), static_cast<DWORD>(EXCEPTION_ARRAY_BOUNDS_EXCEEDED));
}
