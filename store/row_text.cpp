/*
 * Turns trackrecord rows into MatchRecords from text arrays, prepared statements and function
 * arguments. A stored integer that fits its field is taken directly, and everything else goes
 * through the text parsers. The readers of whole rows zero the record first, while
 * HistoryFieldFromValue sets one field and leaves the others as they were.
 */
#include "store/row_text.h"

#include <shlwapi.h>
#include <stdint.h>

// Parsing stops at the first character that is not a digit, so a REAL printed as "2.0" reads as 2.
int32_t ParseStoredInt(const char* text) { return text ? StrToIntA(text) : 0; }

int64_t ParseStoredInt64(const char* text) {
    LONGLONG value = 0;
    if (!text || !StrToInt64ExA(text, STIF_DEFAULT, &value)) return 0;
    return value;
}

// The zero fill and the stop at 35 bytes together guarantee a terminator: a name of 40 bytes keeps
// its first 35.
void CopyStoredName(char (&field)[36], const char* text) {
    ZeroFill(field, sizeof field);
    if (!text) return;
    for (int i = 0; i < static_cast<int>(sizeof field) - 1 && text[i] != '\0'; ++i) field[i] = text[i];
}

void HistoryRecordFromText(char** values, MatchRecord& record) {
    ZeroFill(&record, sizeof record);
    record.timestamp = ParseStoredInt64(values[0]);
    CopyStoredName(record.p1name, values[1]);
    record.p1id = ParseStoredInt(values[2]);
    record.p1win = ParseStoredInt(values[3]);
    CopyStoredName(record.p2name, values[4]);
    record.p2id = ParseStoredInt(values[5]);
    record.p2win = ParseStoredInt(values[6]);
}

void OpponentRecordFromText(char** values, MatchRecord& record) {
    ZeroFill(&record, sizeof record);
    CopyStoredName(record.p2name, values[0]);
    record.p1win = ParseStoredInt(values[1]);
    record.p2win = ParseStoredInt(values[2]);
}

namespace {

// The text belongs to SQLite and lasts only until the statement moves on, so callers parse or copy
// it at once.
const char* ColumnText(sqlite3_stmt* statement, int column) {
    return reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
}

// An integer beyond 32 bits, such as 2147483648, is not truncated here but parsed from its text,
// as HistoryRecordFromText would do.
int32_t IntColumn(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_INTEGER) {
        sqlite3_int64 value = sqlite3_column_int64(statement, column);
        if (value >= INT32_MIN && value <= INT32_MAX) return static_cast<int32_t>(value);
    }
    return ParseStoredInt(ColumnText(statement, column));
}

int64_t Int64Column(sqlite3_stmt* statement, int column) {
    // The type is asked before the text, because its answer is undefined once SQLite has converted
    // the column.
    if (sqlite3_column_type(statement, column) == SQLITE_INTEGER) return sqlite3_column_int64(statement, column);
    return ParseStoredInt64(ColumnText(statement, column));
}

}  // namespace

void HistoryRecordFromStatement(sqlite3_stmt* statement, int first, MatchRecord& record) {
    ZeroFill(&record, sizeof record);
    record.timestamp = Int64Column(statement, first);
    CopyStoredName(record.p1name, ColumnText(statement, first + 1));
    record.p1id = IntColumn(statement, first + 2);
    record.p1win = IntColumn(statement, first + 3);
    CopyStoredName(record.p2name, ColumnText(statement, first + 4));
    record.p2id = IntColumn(statement, first + 5);
    record.p2win = IntColumn(statement, first + 6);
}

namespace {

int32_t IntValue(sqlite3_value* value) {
    if (sqlite3_value_type(value) == SQLITE_INTEGER) {
        sqlite3_int64 number = sqlite3_value_int64(value);
        if (number >= INT32_MIN && number <= INT32_MAX) return static_cast<int32_t>(number);
    }
    return ParseStoredInt(reinterpret_cast<const char*>(sqlite3_value_text(value)));
}

}  // namespace

void HistoryFieldFromValue(sqlite3_value* value, int column, MatchRecord& record) {
    switch (column) {
    case 1: CopyStoredName(record.p1name, reinterpret_cast<const char*>(sqlite3_value_text(value))); break;
    case 2: record.p1id = IntValue(value); break;
    case 3: record.p1win = IntValue(value); break;
    case 4: CopyStoredName(record.p2name, reinterpret_cast<const char*>(sqlite3_value_text(value))); break;
    case 5: record.p2id = IntValue(value); break;
    case 6: record.p2win = IntValue(value); break;
    // Column 0, the timestamp, is not read here and leaves the record unchanged.
    default: break;
    }
}
