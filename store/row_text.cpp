#include "store/row_text.h"

#include <shlwapi.h>

int32_t ParseStoredInt(const char* text) { return text ? StrToIntA(text) : 0; }

int64_t ParseStoredInt64(const char* text) {
    LONGLONG value = 0;
    if (!text || !StrToInt64ExA(text, STIF_DEFAULT, &value)) return 0;
    return value;
}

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
