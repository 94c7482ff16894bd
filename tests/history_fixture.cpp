/*
 * Fills a match database inside one transaction; the constant seed repeats names, characters and
 * results from run to run, while timestamps follow the local clock.
 */
#include "tests/history_fixture.h"

#include <windows.h>

#include "app/base/match_record.h"
#include "store/trackrecord_db.h"

bool BuildHistory(const std::string& path, int n) {
    if (!SetDatabasePath(path.c_str()) || !OpenTrackrecord()) return false;
    const int mains[] = {0, 4, 10};
    SYSTEMTIME st;
    GetLocalTime(&st);
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    const int64_t fourMinutes = 2400000000LL;
    int64_t now = (static_cast<int64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // In 100 ns units, one hour plus n steps back: with n = 1 the match lies 64 minutes ago.
    int64_t first = now - 36000000000LL - static_cast<int64_t>(n) * fourMinutes;
    uint32_t seed = 12345;
    auto next = [&](uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        // The generator's lowest bits repeat quickly, so they are dropped.
        return (seed >> 8) % below;
    };
    BeginTransaction();
    bool ok = true;
    for (int i = 0; i < n && ok; ++i) {
        MatchRecord r = {};
        r.timestamp = first + static_cast<int64_t>(i) * fourMinutes;
        lstrcpyA(r.p1name, "Player");
        r.p1id = mains[next(3)];
        wsprintfA(r.p2name, "Opponent%03u", next(300));
        r.p2id = static_cast<int32_t>(next(15));
        bool won = next(100) < 55;
        // The loser gets 0 or 1. Each draw advances the seed, so reordering draws changes the
        // history.
        r.p1win = won ? 2 : static_cast<int32_t>(next(2));
        r.p2win = won ? static_cast<int32_t>(next(2)) : 2;
        ok = InsertRecord(r);
    }
    EndTransaction(!ok);
    CloseTrackrecord();
    return ok;
}
