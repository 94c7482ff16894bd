// What an opponent-profile table shows, free of the window: one row per
// opponent name with its wins and losses, the rows in the order the user
// chose, and the part of them whose name holds the search text. The list is
// an owner-data list, so filling, sorting and narrowing cost only this
// array's work at any number of names, never one list item per name.
#pragma once

#include <stdint.h>

#include "ui/common/list_sort.h"

// The columns, in the list's order.
enum OpponentColumn { kOpponentName, kOpponentMatches, kOpponentWins, kOpponentLosses, kOpponentRate };

struct OpponentRow {
    uint32_t nameOffset;  // into names, zero-terminated
    uint32_t keyOffset;   // into keys; keyLength 0 until a sort by name asks for it
    uint32_t keyLength;
    int32_t wins;
    int32_t losses;
};

struct OpponentRows {
    OpponentRow* rows;
    uint32_t count;
    uint32_t capacity;
    char* names;
    uint32_t nameBytes;
    uint32_t nameCapacity;
    unsigned char* keys;
    uint32_t keyBytes;
    uint32_t keyCapacity;
    uint32_t* sorted;  // every row, in the chosen order
    uint32_t* shown;   // the sorted rows whose name holds the search text
    uint32_t shownCount;
    uint32_t orderCapacity;  // of sorted and shown
    ListSort sort;
    char search[256];
    uint32_t searchLength;
    bool searchMatchesNone;
};

// An empty table sorted by matches, most first.
void InitOpponentRows(OpponentRows& table);
void FreeOpponentRows(OpponentRows& table);
// Drops the rows and keeps the order and the search text.
void ClearOpponentRows(OpponentRows& table);
// Appends a row; the order and the narrowing wait for ArrangeOpponentRows.
void AddOpponentRow(OpponentRows& table, const char* name, int32_t wins, int32_t losses);
// Sorts every row by the table's sort (stably, over the order the rows were
// added in) and narrows them to the search text.
void ArrangeOpponentRows(OpponentRows& table);
void SortOpponentRows(OpponentRows& table, ListSort sort);
// Narrows the sorted rows to the names holding the text (at most 255 bytes kept).
void NarrowOpponentRows(OpponentRows& table, const char* search);
// For a search no name can hold (a character without a Shift_JIS form):
// no row is shown, also after a sort or a refill, until the next search.
void NarrowOpponentRowsToNone(OpponentRows& table);

// Row 'index' of the shown rows; its name, and the text of one of its cells:
// matches are wins plus losses, the rate the lists' "n%".
const OpponentRow& ShownOpponentRow(const OpponentRows& table, uint32_t index);
const char* OpponentRowName(const OpponentRows& table, const OpponentRow& row);
void FormatOpponentCell(const OpponentRows& table, const OpponentRow& row, int column, char* text, uint32_t size);
