// "バックアップから戻す…": the daily copies of the current database with
// their dates and match counts; the chosen one is taken in through the
// ordinary import, so a restore adds what the copy has and the file lacks
// and never throws away a newer match.
#pragma once

#include <windows.h>

#include "store/store.h"

// True when rows were written; the caller then refreshes.
bool RestoreFromBackup(HWND owner, Store& store);
