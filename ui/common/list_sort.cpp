/*
 * Orders list rows and shows that order in the header. NextListSort turns a click into a ListSort,
 * which ShowListSortArrow draws. StableSortRows merges row numbers back and forth between the
 * caller's array and a spare one, asking a RowCompare for each decision. The comparisons here
 * answer -1, 0 or 1, so such a callback can return them directly or negate them for a descending
 * sort.
 */
#include "ui/common/list_sort.h"

#include <commctrl.h>
#include <string.h>

#include "base/base.h"
#include "base/sjis_text.h"

ListSort NextListSort(ListSort current, int column) {
    if (current.column == column) return {column, !current.descending};
    return {column, false};
}

void ShowListSortArrow(HWND list, ListSort sort) {
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        HDITEMW item;
        ZeroFill(&item, sizeof item);
        item.mask = HDI_FORMAT;
        if (!SendMessageW(header, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&item))) continue;
        // Both arrow bits go first, so a column that changes direction never carries two; the
        // other format bits are written back as read.
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (i == sort.column) item.fmt |= sort.descending ? HDF_SORTDOWN : HDF_SORTUP;
        SendMessageW(header, HDM_SETITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
}

int CompareNumbers(int64_t a, int64_t b) { return a < b ? -1 : a > b ? 1 : 0; }

int CompareRates(int64_t aWins, int64_t aLosses, int64_t bWins, int64_t bLosses) {
    int64_t aTotal = aWins + aLosses, bTotal = bWins + bLosses;
    bool aRated = aTotal > 0, bRated = bTotal > 0;
    // Two rows without games tie, and one without games comes below even 0 wins of 5. Otherwise
    // 3-1 against 5-3 compares 3*8 = 24 with 5*4 = 20, so the first is higher, with no rounding.
    if (!aRated || !bRated) return CompareNumbers(aRated, bRated);
    // The sums of one name stay far below 2^31, so the products cannot overflow.
    return CompareNumbers(aWins * bTotal, bWins * aTotal);
}

int CompareNames(const char* a, const char* b) {
    // Compared as the characters they are (code page 932 whatever the
    // system's), in the order of the user's locale.
    Utf16Text wideA(a), wideB(b);
    int order = CompareStringW(LOCALE_USER_DEFAULT, 0, wideA.Get(), -1, wideB.Get(), -1);
    if (order == CSTR_LESS_THAN) return -1;
    if (order == CSTR_GREATER_THAN) return 1;
    // Also reached when CompareStringW fails and returns 0, so the bytes decide then too.
    int bytes = strcmp(a, b);
    return bytes < 0 ? -1 : bytes > 0 ? 1 : 0;
}

uint32_t NameSortKey(const char* name, unsigned char* key, uint32_t capacity) {
    Utf16Text wide(name);
    // A sort key is bytes, whose room LCMapStringW counts in bytes.
    int length = LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY, wide.Get(), -1, reinterpret_cast<wchar_t*>(key),
                              static_cast<int>(capacity));
    return length > 0 ? static_cast<uint32_t>(length) : 0;
}

int CompareNameKeys(const unsigned char* aKey, uint32_t aLength, const char* aName, const unsigned char* bKey,
                    uint32_t bLength, const char* bName) {
    uint32_t shorter = aLength < bLength ? aLength : bLength;
    int order = memcmp(aKey, bKey, shorter);
    // When one key is the beginning of the other, the shorter comes first.
    if (order == 0) order = CompareNumbers(aLength, bLength);
    if (order == 0) order = strcmp(aName, bName);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

namespace {

// Merges the sorted runs [begin, middle) and [middle, end) of from into the same places of to. An
// empty right run is simply copied.
void Merge(uint32_t* from, uint32_t* to, uint32_t begin, uint32_t middle, uint32_t end, RowCompare compare,
           void* context) {
    uint32_t left = begin, right = middle;
    for (uint32_t k = begin; k < end; ++k) {
        // Taking the left row on a tie is what keeps the sort stable.
        if (left < middle && (right >= end || compare(from[left], from[right], context) <= 0)) {
            to[k] = from[left++];
        } else {
            to[k] = from[right++];
        }
    }
}

}  // namespace

// Needs no recursion: runs of 1, 2, 4 and so on are merged until one covers all rows.
void StableSortRows(uint32_t* order, uint32_t count, RowCompare compare, void* context) {
    if (count < 2) return;
    uint32_t* spare = static_cast<uint32_t*>(DefaultAllocator.Allocate(count * sizeof(uint32_t)));
    uint32_t* from = order;
    uint32_t* to = spare;
    for (uint32_t width = 1; width < count; width *= 2) {
        for (uint32_t begin = 0; begin < count; begin += 2 * width) {
            // Both bounds stop at count: with 5 rows and width 2, the last pair has begin 4,
            // middle 5 and end 5.
            uint32_t middle = begin + width < count ? begin + width : count;
            uint32_t end = begin + 2 * width < count ? begin + 2 * width : count;
            Merge(from, to, begin, middle, end, compare, context);
        }
        uint32_t* swap = from;
        from = to;
        to = swap;
    }
    // After an odd number of passes the result lies in the spare array: 5 rows take three passes
    // (widths 1, 2, 4) and are copied back, 4 rows take two and are not.
    if (from != order) memcpy(order, from, count * sizeof(uint32_t));
    DefaultAllocator.Free(spare);
}
