#include "app/tray_status.h"

#include <shlwapi.h>

#include "app/tray_icon.h"
#include "base/texts.h"
#include "store/trackrecord_db.h"

void SetTrayGameState(bool attached, bool countingPaused) {
    TextId text = countingPaused ? kTextTipCountingPaused : attached ? kTextTipGameFound : kTextTipNoGame;
    SetTrayTipLine(TipGame, Text(text));
}

void FormatDayRecordLine(const DayRecord& record, char* out) {
    int length = wnsprintfA(out, 64, Text(kTextTipToday), record.wins, record.losses);
    if (length < 0) length = 0;
    if (record.streak > 0) wnsprintfA(out + length, 64 - length, Text(kTextTipWinStreak), record.streak);
    if (record.streak < 0) wnsprintfA(out + length, 64 - length, Text(kTextTipLossStreak), -record.streak);
}

void RefreshTrayDayRecordAt(const SYSTEMTIME& now, Store& store) {
    DayRecord record;
    // Asked every few seconds: another program's lock must not freeze the
    // windows each time, so the query does not wait, and a failed one keeps
    // the line it had.
    DWORD previous = SetBusyWait(0, store);
    bool read = QueryDayRecord(now, &record, store);
    SetBusyWait(previous, store);
    if (!read) return;
    char line[64];
    FormatDayRecordLine(record, line);
    SetTrayTipLine(TipDay, line);
}

void RefreshTrayDayRecord(Store& store) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    RefreshTrayDayRecordAt(now, store);
}
