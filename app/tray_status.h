// The tray tip's account of what the program does: whether it found the
// game (or was told not to count), and the record of today with the
// current streak, read from the database.
#pragma once

#include <windows.h>

#include "store/day_record.h"

// The game line for the link state and the 自動カウントしない switch.
void SetTrayGameState(bool attached, bool countingPaused);
// The record line of the local day of 'now' (GetLocalTime for the clock).
void RefreshTrayDayRecord(Store& store);
void RefreshTrayDayRecordAt(const SYSTEMTIME& now, Store& store);
// "今日 3勝 2敗・3連勝"; out holds at least 64 bytes.
void FormatDayRecordLine(const DayRecord& record, char* out);
