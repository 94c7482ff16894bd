// Sorting the program's lists as Windows lists sort: a click on a column's
// header sorts by it, a second click the other way, and the header shows the
// arrow of the order. Numbers compare as numbers, rates as rates (a row
// without games below every rate), names in the user's locale's order
// (CompareStringW on the names' characters, so あ and ア sit together as a
// Japanese reader expects, not in byte order) and times by time; rows that compare equal keep the
// order they had, so a second key can be chosen by sorting twice.
#pragma once

#include <windows.h>
#include <stdint.h>

struct ListSort {
    int column;       // -1: the rows' own order
    bool descending;
};

// The order after a click on the header of column: the other direction for
// the sorted column, ascending for another.
ListSort NextListSort(ListSort current, int column);
// Puts the sort arrow on the sorted column's header and takes it off the others.
void ShowListSortArrow(HWND list, ListSort sort);

int CompareNumbers(int64_t a, int64_t b);
// wins / (wins + losses) compared exactly; a total of zero or below is no rate.
int CompareRates(int64_t aWins, int64_t aLosses, int64_t bWins, int64_t bLosses);
// Zero-terminated Shift_JIS names in the user's locale's order; names the
// locale calls equal (differing only in what it ignores) compare by bytes,
// so that equal means the same name.
int CompareNames(const char* a, const char* b);

// The locale's sort key of a name (LCMapStringW): keys compared with memcmp
// order names as CompareNames does, without converting both names at every
// comparison, which a sort of many names cannot afford. Writes at most
// capacity bytes and returns the key's length, 0 when it does not fit.
uint32_t NameSortKey(const char* name, unsigned char* key, uint32_t capacity);
// Two keys' order, then the names' bytes: the ties CompareNames breaks.
int CompareNameKeys(const unsigned char* aKey, uint32_t aLength, const char* aName, const unsigned char* bKey,
                    uint32_t bLength, const char* bName);

// Sorts order[0..count) by compare(x, y, context) (< 0: x first), stably:
// rows that compare equal keep their order.
typedef int (*RowCompare)(uint32_t a, uint32_t b, void* context);
void StableSortRows(uint32_t* order, uint32_t count, RowCompare compare, void* context);
