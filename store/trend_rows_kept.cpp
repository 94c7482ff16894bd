#include "store/trend_rows_kept.h"

#include <string.h>

#include <windows.h>

#include "store/change_feed.h"
#include "store/mapped_read.h"
#include "store/own_schema.h"
#include "store/statement.h"
#include "store/trackrecord_db.h"
#include "store/trend_row_read.h"
#include "store/trend_rows_packed.h"

namespace {

// A counted row as the kept rows take it: its time, and 13 bits for the
// rest (stored packed, about six bytes a row: store/trend_rows_packed). A
// counted row's halves are -1, 0 or 1 (rounds -2 to 2, halved toward zero).
struct KeptRow {
    int64_t timestamp;
    // own in bits 0-3, opponent in 4-7, wins + 1 in 8-9, losses + 1 in
    // 10-11, correction in bit 12.
    uint16_t bits;
};

enum Phase { Unread, Reading, Complete, Refused };

struct KeptState {
    Phase phase;
    sqlite3* db;  // the connection the rows (or the refusal) belong to
    // While reading: every counted row up to this timestamp is kept; the
    // next slice reads the rows after it.
    int64_t readThrough;
    bool readAny;
    uint64_t generation;
    PackedTrendRows rows;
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
    kept.bits = static_cast<uint16_t>(static_cast<uint32_t>(row.own) | static_cast<uint32_t>(row.opponent) << 4 |
                                      static_cast<uint32_t>(row.wins + 1) << 8 |
                                      static_cast<uint32_t>(row.losses + 1) << 10 |
                                      static_cast<uint32_t>(row.correction ? 1 : 0) << 12);
    return true;
}

TrendRow Unpack(int64_t timestamp, uint32_t bits) {
    KeptRow kept = {timestamp, static_cast<uint16_t>(bits)};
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
uint32_t LowerBound(int64_t stamp, bool after) { return Kept.rows.LowerBound(stamp, after); }

TrendRow UnpackAt(uint32_t index) { return Unpack(Kept.rows.TimestampAt(index), Kept.rows.RowBits(index)); }

void Drop(Phase phase) {
    Kept.phase = phase;
    Kept.rows.Release();
    Kept.generation += 1;
    // Before the connection closes: SQLite refuses to close one that still
    // has statements.
    SliceRead.Finalize();
    LogRead.Finalize();
}

// Room for the matches of a while once the read is complete, so that the
// next ones do not copy millions of rows into a larger array at once.
const uint32_t kRoomAfterRead = 4096;

void Append(const KeptRow& row) { Kept.rows.Append(row.timestamp, row.bits); }

bool Insert(const KeptRow& row) {
    PackedTrendRows& rows = Kept.rows;
    if (rows.Count() == 0 || rows.TimestampAt(rows.Count() - 1) < row.timestamp) {
        Append(row);
        return true;
    }
    rows.InsertAt(LowerBound(row.timestamp, true), row.timestamp, row.bits);
    Kept.generation += 1;
    return true;
}

// False when no kept row is the removed one: the rows no longer match the file.
bool Remove(const KeptRow& row) {
    PackedTrendRows& rows = Kept.rows;
    for (uint32_t at = LowerBound(row.timestamp, false); at < rows.Count() && rows.TimestampAt(at) == row.timestamp;
         ++at) {
        if (rows.RowBits(at) != row.bits) continue;
        rows.RemoveAt(at);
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

const ChangeFollower kFollower = {TakeChanges, ForgetRows, nullptr, nullptr, nullptr};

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
        // The arrays grew by an eighth at a time: what they hold, and room
        // for the matches of a while.
        Kept.rows.Fit(kRoomAfterRead);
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

uint32_t KeptTrendRowCount() { return Kept.phase == Complete ? Kept.rows.Count() : 0; }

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
                       TrendRowArray& rows, GrowingArray<uint32_t>* indexes) {
    if (to > KeptTrendRowCount()) to = KeptTrendRowCount();
    if (from >= to) return;
    PackedTrendCursor kept(Kept.rows, from);
    if (count == 0) {
        rows.Reserve(rows.count + (to - from));
        if (indexes) indexes->Reserve(indexes->count + (to - from));
        for (uint32_t i = from; i < to; ++i, kept.Next()) {
            rows.data[rows.count++] = Unpack(kept.Timestamp(), kept.RowBits());
            if (indexes) indexes->data[indexes->count++] = i;
        }
        return;
    }
    for (uint32_t i = from; i < to; ++i, kept.Next()) {
        TrendRow row = Unpack(kept.Timestamp(), kept.RowBits());
        if (!Passes(items, count, row)) continue;
        rows.Push(row);
        if (indexes) indexes->Push(i);
    }
}

bool KeptTrendRowAt(const FilterCondition* items, uint32_t count, uint32_t index, TrendRow* row) {
    if (index >= KeptTrendRowCount()) return false;
    *row = UnpackAt(index);
    return Passes(items, count, *row);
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
        if (taken[Kept.rows.RowBits(i - 1) & 15] >= perOwnLimit) continue;
        TrendRow row = UnpackAt(i - 1);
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
