#include "store/trend_rows_kept.h"

#include <string.h>

#include <windows.h>

#include "store/change_feed.h"
#include "store/mapped_read.h"
#include "store/own_schema.h"
#include "store/statement.h"
#include "store/trackrecord_db.h"
#include "store/trend_row_read.h"

namespace {

// A counted row in twelve bytes: at millions of rows the kept copy is half
// the size of the rows a window holds. A counted row's halves are -1, 0 or
// 1 (rounds -2 to 2, halved toward zero).
#pragma pack(push, 4)
struct KeptRow {
    int64_t timestamp;
    // own in bits 0-3, opponent in 4-7, wins + 1 in 8-9, losses + 1 in
    // 10-11, correction in bit 12.
    uint32_t bits;
};
#pragma pack(pop)

enum Phase { Unread, Reading, Complete, Refused };

struct KeptState {
    Phase phase;
    sqlite3* db;  // the connection the rows (or the refusal) belong to
    // While reading: every counted row up to this timestamp is kept; the
    // next slice reads the rows after it.
    int64_t readThrough;
    bool readAny;
    uint64_t generation;
    GrowingArray<KeptRow> rows;
};
KeptState Kept;

Statement SliceRead;
const uint32_t kLeastSliceRows = 4096;
uint32_t LeastSliceRows = kLeastSliceRows;
Statement LogRead;

const char kSliceSql[] = "SELECT " TREND_COLUMNS " FROM main.trackrecord WHERE timestamp >= ? AND " COUNTED_ROW_SQL
                         " ORDER BY timestamp";
const char kLogSql[] = "SELECT " TREND_COLUMNS ", change FROM temp.lmbv_changes WHERE seq > ? AND seq <= ? AND "
                       COUNTED_ROW_SQL " ORDER BY seq";

bool Pack(const TrendRow& row, KeptRow& kept) {
    if (row.wins < -1 || row.wins > 1 || row.losses < -1 || row.losses > 1) return false;
    kept.timestamp = row.timestamp;
    kept.bits = static_cast<uint32_t>(row.own) | static_cast<uint32_t>(row.opponent) << 4 |
                static_cast<uint32_t>(row.wins + 1) << 8 | static_cast<uint32_t>(row.losses + 1) << 10 |
                static_cast<uint32_t>(row.correction ? 1 : 0) << 12;
    return true;
}

TrendRow Unpack(const KeptRow& kept) {
    TrendRow row;
    row.timestamp = kept.timestamp;
    row.own = static_cast<uint8_t>(kept.bits & 15);
    row.opponent = static_cast<uint8_t>(kept.bits >> 4 & 15);
    row.wins = static_cast<int32_t>(kept.bits >> 8 & 3) - 1;
    row.losses = static_cast<int32_t>(kept.bits >> 10 & 3) - 1;
    row.correction = static_cast<uint8_t>(kept.bits >> 12 & 1);
    return row;
}

// The first kept row whose timestamp is not below (or, with after, above) the stamp.
uint32_t LowerBound(int64_t stamp, bool after) {
    uint32_t low = 0, high = Kept.rows.count;
    while (low < high) {
        uint32_t middle = low + (high - low) / 2;
        int64_t t = Kept.rows.data[middle].timestamp;
        if (t < stamp || (after && t == stamp)) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

void Drop(Phase phase) {
    Kept.phase = phase;
    Kept.rows.Release();
    Kept.generation += 1;
    // Before the connection closes: SQLite refuses to close one that still
    // has statements.
    SliceRead.Finalize();
    LogRead.Finalize();
}

void MakeRoom() {
    GrowingArray<KeptRow>& rows = Kept.rows;
    if (rows.count == rows.capacity) rows.Reserve(rows.count + 1);
}

// Room for the matches of a while once the read is complete, so that the
// next ones do not copy millions of rows into a larger array at once.
const uint32_t kRoomAfterRead = 4096;

void Append(const KeptRow& row) {
    MakeRoom();
    Kept.rows.data[Kept.rows.count++] = row;
}

bool Insert(const KeptRow& row) {
    GrowingArray<KeptRow>& rows = Kept.rows;
    if (rows.count == 0 || rows.data[rows.count - 1].timestamp < row.timestamp) {
        Append(row);
        return true;
    }
    uint32_t at = LowerBound(row.timestamp, true);
    MakeRoom();
    memmove(rows.data + at + 1, rows.data + at, (rows.count - at) * sizeof(KeptRow));
    rows.data[at] = row;
    rows.count += 1;
    Kept.generation += 1;
    return true;
}

// False when no kept row is the removed one: the rows no longer match the file.
bool Remove(const KeptRow& row) {
    GrowingArray<KeptRow>& rows = Kept.rows;
    for (uint32_t at = LowerBound(row.timestamp, false); at < rows.count && rows.data[at].timestamp == row.timestamp;
         ++at) {
        if (rows.data[at].bits != row.bits) continue;
        memmove(rows.data + at, rows.data + at + 1, (rows.count - at - 1) * sizeof(KeptRow));
        rows.count -= 1;
        Kept.generation += 1;
        return true;
    }
    return false;
}

// The log rows of (after, through] join the kept rows; while the table is
// still being read, only those among the rows read so far.
bool TakeChanges(void*, sqlite3* db, int64_t afterSeq, int64_t throughSeq) {
    if (Kept.phase != Reading && Kept.phase != Complete) return true;
    if (db != Kept.db) return false;
    StatementUse use(LogRead.On(db, kLogSql));
    sqlite3_stmt* s = use.get();
    if (!s) return false;
    sqlite3_bind_int64(s, 1, afterSeq);
    sqlite3_bind_int64(s, 2, throughSeq);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        TrendRow row;
        KeptRow kept;
        if (!ReadTrendRow(s, row) || !Pack(row, kept)) return false;
        if (Kept.phase == Reading && (!Kept.readAny || row.timestamp > Kept.readThrough)) continue;
        bool came = sqlite3_column_int(s, kTrendColumnCount) > 0;
        if (!(came ? Insert(kept) : Remove(kept))) return false;
    }
    return rc == SQLITE_DONE;
}

void ForgetRows(void*) {
    if (Kept.phase != Unread) Drop(Unread);
}

const ChangeFollower kFollower = {TakeChanges, ForgetRows, nullptr};

double MillisecondsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - start.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Rows in time order from the first not read yet, until the budget is spent
// or the table ends. Inside a feed read, so the file holds still meanwhile.
KeptTrendStep ReadSlice(double budgetMs) {
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    if (Kept.readAny && Kept.readThrough == INT64_MAX) {
        Kept.phase = Complete;
        return KeptTrendRowsReady;
    }
    StatementUse use(SliceRead.On(Kept.db, kSliceSql));
    sqlite3_stmt* s = use.get();
    if (!s) {
        Drop(Refused);
        return KeptTrendRowsNone;
    }
    sqlite3_bind_int64(s, 1, Kept.readAny ? Kept.readThrough + 1 : INT64_MIN);
    BeginMappedRead(Kept.db);
    KeptTrendStep step = KeptTrendRowsReading;
    int rc;
    uint32_t sinceLook = 0;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        TrendRow row;
        KeptRow kept;
        if (!ReadTrendRow(s, row) || !Pack(row, kept)) {
            rc = SQLITE_ERROR;
            break;
        }
        Append(kept);
        Kept.readThrough = row.timestamp;
        Kept.readAny = true;
        // A slice reads a few thousand rows at least, so a short history
        // is read in one.
        if (++sinceLook % 512 == 0 && sinceLook >= LeastSliceRows && MillisecondsSince(start) >= budgetMs) break;
    }
    // A statement still on mapped pages keeps the map.
    sqlite3_reset(s);
    EndMappedRead(Kept.db);
    if (rc == SQLITE_DONE) {
        Kept.phase = Complete;
        Kept.rows.ReserveExactly(Kept.rows.count + kRoomAfterRead);
        step = KeptTrendRowsReady;
    } else if (rc != SQLITE_ROW) {
        Drop(Refused);
        step = KeptTrendRowsNone;
    }
    return step;
}

bool TimeCondition(const FilterCondition& c) { return c.kind == TimeFrom || c.kind == TimeTo; }

bool Passes(const FilterCondition* items, uint32_t count, const TrendRow& row) {
    for (uint32_t i = 0; i < count; ++i) {
        const FilterCondition& c = items[i];
        switch (c.kind) {
            case P1Id:
                if (row.own != c.id) return false;
                break;
            case P2Id:
                if (row.opponent != c.id) return false;
                break;
            case TimeFrom:
                if (row.timestamp < c.ticks) return false;
                break;
            case TimeTo:
                if (row.timestamp > c.ticks) return false;
                break;
            default:
                return false;
        }
    }
    return true;
}

}  // namespace

KeptTrendStep KeepTrendRows(double budgetMs, const Store& store) {
    if (!store.db) return KeptTrendRowsNone;
    if (Kept.db != store.db && Kept.phase != Unread) Drop(Unread);
    if (Kept.phase == Refused) return KeptTrendRowsNone;
    FollowChanges(&kFollower);
    if (!BeginFeedRead(store)) return ChangeFeedReady(store) ? KeptTrendRowsLater : KeptTrendRowsNone;
    KeptTrendStep step = KeptTrendRowsReady;
    if (Kept.phase == Unread) {
        if (TrackrecordIsOwnTable(store)) {
            Kept.phase = Reading;
            Kept.db = store.db;
            Kept.readAny = false;
            Kept.readThrough = INT64_MIN;
            Kept.rows.Empty();
            Kept.generation += 1;
        } else {
            Kept.phase = Refused;
            Kept.db = store.db;
        }
    }
    if (Kept.phase == Refused) {
        step = KeptTrendRowsNone;
    } else if (Kept.phase == Reading) {
        step = budgetMs > 0 ? ReadSlice(budgetMs) : KeptTrendRowsReading;
    }
    EndFeedRead();
    return step;
}

bool KeptRowsServe(const FilterCondition* items, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        ConditionKind kind = items[i].kind;
        if (kind != P1Id && kind != P2Id && kind != TimeFrom && kind != TimeTo) return false;
    }
    return true;
}

uint32_t KeptTrendRowCount() { return Kept.phase == Complete ? Kept.rows.count : 0; }

uint64_t KeptTrendGeneration() { return Kept.generation; }

void KeptTrendRange(const FilterCondition* items, uint32_t count, uint32_t* from, uint32_t* to) {
    *from = 0;
    *to = KeptTrendRowCount();
    for (uint32_t i = 0; i < count; ++i) {
        if (!TimeCondition(items[i])) continue;
        if (items[i].kind == TimeFrom) {
            uint32_t first = LowerBound(items[i].ticks, false);
            if (first > *from) *from = first;
        } else {
            uint32_t end = LowerBound(items[i].ticks, true);
            if (end < *to) *to = end;
        }
    }
    if (*from > *to) *from = *to;
}

uint32_t FirstKeptTrendRowAfter(int64_t after) { return LowerBound(after, true); }

void CopyKeptTrendRows(const FilterCondition* items, uint32_t count, uint32_t from, uint32_t to,
                       TrendRowArray& rows) {
    if (to > KeptTrendRowCount()) to = KeptTrendRowCount();
    if (from >= to) return;
    const KeptRow* kept = Kept.rows.data;
    if (count == 0) {
        rows.Reserve(rows.count + (to - from));
        for (uint32_t i = from; i < to; ++i) rows.data[rows.count++] = Unpack(kept[i]);
        return;
    }
    for (uint32_t i = from; i < to; ++i) {
        TrendRow row = Unpack(kept[i]);
        if (Passes(items, count, row)) rows.Push(row);
    }
}

void CopyNewestKeptTrendRows(const FilterCondition* items, uint32_t count, int perOwnLimit, TrendRowArray& rows) {
    rows.Empty();
    uint32_t from, to;
    KeptTrendRange(items, count, &from, &to);
    int taken[kCharacterCount] = {};
    int full = 0;
    // A character with fewer rows than the limit makes this a pass over
    // every row: the own character is looked at before anything is unpacked.
    for (uint32_t i = to; i > from && full < kCharacterCount; --i) {
        if (taken[Kept.rows.data[i - 1].bits & 15] >= perOwnLimit) continue;
        TrendRow row = Unpack(Kept.rows.data[i - 1]);
        if (!Passes(items, count, row)) continue;
        rows.Push(row);
        if (++taken[row.own] == perOwnLimit) ++full;
    }
    // Taken newest first.
    for (uint32_t i = 0, j = rows.count; i + 1 < j; ++i, --j) {
        TrendRow t = rows.data[i];
        rows.data[i] = rows.data[j - 1];
        rows.data[j - 1] = t;
    }
}

void ForgetKeptTrendRows() { Drop(Unread); }

void SetKeptTrendSliceRows(uint32_t least) { LeastSliceRows = least > 0 ? least : kLeastSliceRows; }
