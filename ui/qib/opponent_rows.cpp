/*
 * Keeps a table's rows as index arrays over growing blocks. Rows are appended to rows and names,
 * then ArrangeOpponentRows orders their indices in sorted, and NarrowOpponentRows copies the
 * matching ones to shown, which the cell functions read through ShownOpponentRow. The rows
 * themselves never move within the array, so a sort or a search rewrites indices only. After rows
 * are added, ArrangeOpponentRows has to run before anything is narrowed or shown.
 */
#include "ui/qib/opponent_rows.h"

#include "base/base.h"
#include "base/name_search.h"
#include "base/sjis_text.h"
#include "base/win_rate.h"

namespace {

// Doubles a block so that n appended rows cost n copies in all, not n^2.
void* Grow(void* block, uint32_t& capacity, uint32_t needed, uint32_t elementSize) {
    if (needed <= capacity) return block;
    // From an empty block, a need of 700 elements goes 256, 512, 1024.
    uint32_t grown = capacity ? capacity : 256;
    while (grown < needed) grown *= 2;
    capacity = grown;
    return block ? DefaultAllocator.Reallocate(block, grown * elementSize) : DefaultAllocator.Allocate(grown * elementSize);
}

void FreeBlock(void* block) {
    if (block) DefaultAllocator.Free(block);
}

// Keys for every row, made once per fill when the first sort by name asks.
void MakeNameKeys(OpponentRows& table) {
    // Row 0 answers for the whole table: keys are made for all rows or none. Rows added behind
    // keyed ones would stay without a key, so a refill starts with ClearOpponentRows.
    if (table.count == 0 || table.rows[0].keyLength != 0) return;
    for (uint32_t i = 0; i < table.count; ++i) {
        unsigned char key[1024];
        uint32_t length = NameSortKey(OpponentRowName(table, table.rows[i]), key, sizeof key);
        if (length == 0) {
            // A name the locale cannot map sorts by its bytes alone.
            key[0] = 0;
            // The length may not stay 0, since 0 means that no key has been made yet.
            length = 1;
        }
        table.keys = static_cast<unsigned char*>(Grow(table.keys, table.keyCapacity, table.keyBytes + length, 1));
        memcpy(table.keys + table.keyBytes, key, length);
        table.rows[i].keyOffset = table.keyBytes;
        table.rows[i].keyLength = length;
        table.keyBytes += length;
    }
}

int CompareRows(uint32_t a, uint32_t b, void* context) {
    const OpponentRows& table = *static_cast<const OpponentRows*>(context);
    // Descending order swaps the two rows instead of negating the result; equal rows still compare
    // as 0 and keep their added order in both directions.
    const OpponentRow& x = table.rows[table.sort.descending ? b : a];
    const OpponentRow& y = table.rows[table.sort.descending ? a : b];
    switch (table.sort.column) {
    case kOpponentName:
        return CompareNameKeys(table.keys + x.keyOffset, x.keyLength, OpponentRowName(table, x),
                               table.keys + y.keyOffset, y.keyLength, OpponentRowName(table, y));
    case kOpponentMatches:
        // Added in 64 bits, as two large 32-bit counts could overflow.
        return CompareNumbers(int64_t{x.wins} + x.losses, int64_t{y.wins} + y.losses);
    case kOpponentWins:
        return CompareNumbers(x.wins, y.wins);
    case kOpponentLosses:
        return CompareNumbers(x.losses, y.losses);
    case kOpponentRate:
        return CompareRates(x.wins, x.losses, y.wins, y.losses);
    default:
        return 0;
    }
}

}  // namespace

// Overwrites the block pointers without freeing them, so a table in use goes through
// FreeOpponentRows instead.
void InitOpponentRows(OpponentRows& table) {
    ZeroFill(&table, sizeof table);
    table.sort = {kOpponentMatches, true};
}

void FreeOpponentRows(OpponentRows& table) {
    FreeBlock(table.rows);
    FreeBlock(table.names);
    FreeBlock(table.keys);
    FreeBlock(table.sorted);
    FreeBlock(table.shown);
    ListSort sort = table.sort;
    InitOpponentRows(table);
    table.sort = sort;
}

// The blocks and their capacities stay, so a refill reuses the memory.
void ClearOpponentRows(OpponentRows& table) {
    table.count = 0;
    table.nameBytes = 0;
    table.keyBytes = 0;
    table.shownCount = 0;
}

void AddOpponentRow(OpponentRows& table, const char* name, int32_t wins, int32_t losses) {
    uint32_t length = static_cast<uint32_t>(lstrlenA(name));
    table.names = static_cast<char*>(Grow(table.names, table.nameCapacity, table.nameBytes + length + 1, 1));
    memcpy(table.names + table.nameBytes, name, length + 1);
    table.rows = static_cast<OpponentRow*>(Grow(table.rows, table.capacity, table.count + 1, sizeof(OpponentRow)));
    // The name is kept as an offset because growing names may move the block. The key length of 0
    // marks the row as not yet keyed.
    table.rows[table.count] = {table.nameBytes, 0, 0, wins, losses};
    table.nameBytes += length + 1;
    table.count += 1;
}

void SortOpponentRows(OpponentRows& table, ListSort sort) {
    table.sort = sort;
    ArrangeOpponentRows(table);
}

void ArrangeOpponentRows(OpponentRows& table) {
    if (table.sort.column == kOpponentName) MakeNameKeys(table);
    if (table.orderCapacity < table.count) {
        // Both arrays share one capacity. The first Grow gets a copy to raise; with orderCapacity
        // already raised, the second would return shown at its old size.
        uint32_t capacity = table.orderCapacity;
        table.sorted = static_cast<uint32_t*>(Grow(table.sorted, capacity, table.count, sizeof(uint32_t)));
        table.shown = static_cast<uint32_t*>(Grow(table.shown, table.orderCapacity, table.count, sizeof(uint32_t)));
    }
    // Starting again from the added order makes ties independent of the sort before; a negative
    // column leaves this order as it is.
    for (uint32_t i = 0; i < table.count; ++i) table.sorted[i] = i;
    if (table.sort.column >= 0) StableSortRows(table.sorted, table.count, CompareRows, &table);
    // Handled before the call below, which would reset the flag.
    if (table.searchMatchesNone) {
        table.shownCount = 0;
        return;
    }
    // NarrowOpponentRows writes to table.search, so it is given a copy rather than its own target
    // as the source.
    char search[sizeof table.search];
    memcpy(search, table.search, sizeof search);
    NarrowOpponentRows(table, search);
}

void NarrowOpponentRowsToNone(OpponentRows& table) {
    table.search[0] = '\0';
    table.searchLength = 0;
    table.searchMatchesNone = true;
    table.shownCount = 0;
}

void NarrowOpponentRows(OpponentRows& table, const char* search) {
    table.searchMatchesNone = false;
    uint32_t length = FittingLength(search, sizeof table.search - 1);
    memcpy(table.search, search, length);
    table.search[length] = '\0';
    table.searchLength = length;
    uint32_t shown = 0;
    // Goes through all sorted rows, not just those shown, so a shortened search brings names back
    // without a new sort.
    for (uint32_t i = 0; i < table.count; ++i) {
        uint32_t row = table.sorted[i];
        const char* name = table.names + table.rows[row].nameOffset;
        // Names lie end to end in added order, so the next row's offset gives the length without a
        // scan. With "AB" and "C" the offsets are 0 and 3 and nameBytes is 5: the lengths are 3 -
        // 0 - 1 = 2 and 5 - 3 - 1 = 1.
        uint32_t nameLength = (row + 1 < table.count ? table.rows[row + 1].nameOffset : table.nameBytes) -
                              table.rows[row].nameOffset - 1;
        if (NameContainsPart(name, nameLength, table.search, length)) table.shown[shown++] = row;
    }
    table.shownCount = shown;
}

const OpponentRow& ShownOpponentRow(const OpponentRows& table, uint32_t index) {
    // Entries of shown past shownCount are left over from earlier searches or never written.
    if (index >= table.shownCount) RaiseBoundsFault();
    return table.rows[table.shown[index]];
}

const char* OpponentRowName(const OpponentRows& table, const OpponentRow& row) { return table.names + row.nameOffset; }

void FormatOpponentCell(const OpponentRows& table, const OpponentRow& row, int column, char* text, uint32_t size) {
    char buffer[1000];
    buffer[0] = '\0';
    switch (column) {
    case kOpponentName:
        // Copied straight to the caller's text, so only size limits a name, not the buffer.
        lstrcpynA(text, OpponentRowName(table, row), static_cast<int>(size));
        return;
    case kOpponentMatches:
        FormatText(buffer, "%d", row.wins + row.losses);
        break;
    case kOpponentWins:
        FormatText(buffer, "%d", row.wins);
        break;
    case kOpponentLosses:
        FormatText(buffer, "%d", row.losses);
        break;
    case kOpponentRate:
        FormatText(buffer, "%d", ListWinRate(row.wins, row.losses));
        break;
    default:
        break;
    }
    lstrcpynA(text, buffer, static_cast<int>(size));
}
