#include "ui/browsers/history_order.h"
#include "base/texts.h"

#include "base/base.h"
#include "base/match_record.h"
#include "store/byte_key_table.h"

// A sort being made: one pass over the column gives each row the number of
// its value among the column's distinct values; those few are put in order
// once, and the rows then fall into place by their value's rank, keeping
// their order within one value. So a sort of millions of rows compares only
// as many names as there are different ones.
struct HistorySort {
    ListSort sort;
    HistorySnapshot* snapshot;
    HistoryColumnPass* pass;
    uint32_t* values;  // per snapshot row: its value's number, or kGone
    uint32_t count;
    ByteKeyTable distinct;
};

namespace {

const uint32_t kGone = 0xFFFFFFFFu;

bool TextColumn(int column) { return column == 1 || column == 2 || column == 4 || column == 5; }

// The text the list shows in a name or character column.
void ShownText(const MatchRecord& record, int column, char* text) {
    int32_t id = column == 2 ? record.p1id : record.p2id;
    switch (column) {
    case 1:
        lstrcpynA(text, record.p1name, 36);
        break;
    case 4:
        lstrcpynA(text, record.p2name, 36);
        break;
    default:
        if (id >= 0 && id < kCharacterCount) {
            lstrcpynA(text, CharacterShortName(id), 64);
        } else {
            FormatText(text, "%d", id);
        }
        break;
    }
}

void TakeValue(uint32_t index, const MatchRecord* record, void* context) {
    HistorySort& job = *static_cast<HistorySort*>(context);
    if (index >= job.count) return;
    // A row gone before it was read has no values: it sorts as the
    // smallest, as an empty cell would.
    if (!record) {
        job.values[index] = kGone;
        return;
    }
    int column = job.sort.column;
    if (TextColumn(column)) {
        char shown[64] = "";
        ShownText(*record, column, shown);
        job.values[index] = InternKey(job.distinct, shown, static_cast<uint32_t>(lstrlenA(shown)));
        return;
    }
    int32_t number = column == 3 ? record->p1win : record->p2win;
    job.values[index] = InternKey(job.distinct, &number, sizeof number);
}

// The distinct values in order, for their ranks.
struct ValueOrder {
    const HistorySort* job;
    const unsigned char* keys;  // text: the locale's sort keys, one after another
    const uint32_t* offsets;    // key i at keys[offsets[i]] .. keys[offsets[i + 1]]
};

int32_t NumberOf(const ByteKeyTable& table, uint32_t value) {
    int32_t number;
    memcpy(&number, KeyBytes(table, value), sizeof number);
    return number;
}

int CompareValues(uint32_t a, uint32_t b, void* context) {
    const ValueOrder& o = *static_cast<const ValueOrder*>(context);
    if (!TextColumn(o.job->sort.column)) {
        return CompareNumbers(NumberOf(o.job->distinct, a), NumberOf(o.job->distinct, b));
    }
    return CompareNameKeys(o.keys + o.offsets[a], o.offsets[a + 1] - o.offsets[a], "", o.keys + o.offsets[b],
                           o.offsets[b + 1] - o.offsets[b], "");
}

// rank[value] from 1 on (0 is kept for gone rows); values that compare
// equal share a rank.
uint32_t* RankValues(const HistorySort& job, uint32_t* rankCount) {
    uint32_t n = job.distinct.count;
    uint32_t* sorted = static_cast<uint32_t*>(DefaultAllocator.Allocate((n + 1) * sizeof(uint32_t)));
    uint32_t* rank = static_cast<uint32_t*>(DefaultAllocator.Allocate((n + 1) * sizeof(uint32_t)));
    uint32_t* offsets = static_cast<uint32_t*>(DefaultAllocator.Allocate((n + 1) * sizeof(uint32_t)));
    unsigned char* keys = nullptr;
    uint32_t used = 0, capacity = 0;
    offsets[0] = 0;
    for (uint32_t v = 0; v < n; ++v) {
        sorted[v] = v;
        if (TextColumn(job.sort.column)) {
            char name[64];
            uint32_t length = KeyLength(job.distinct, v);
            memcpy(name, KeyBytes(job.distinct, v), length);
            name[length] = '\0';
            unsigned char key[512];
            uint32_t keyLength = NameSortKey(name, key, sizeof key);
            if (used + keyLength > capacity) {
                capacity = capacity ? capacity * 2 : 4096;
                while (used + keyLength > capacity) capacity *= 2;
                keys = static_cast<unsigned char*>(keys ? DefaultAllocator.Reallocate(keys, capacity)
                                                        : DefaultAllocator.Allocate(capacity));
            }
            if (keyLength) memcpy(keys + used, key, keyLength);
            used += keyLength;
        }
        offsets[v + 1] = used;
    }
    ValueOrder order = {&job, keys, offsets};
    StableSortRows(sorted, n, CompareValues, &order);
    uint32_t next = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (i == 0 || CompareValues(sorted[i - 1], sorted[i], &order) != 0) ++next;
        rank[sorted[i]] = next;
    }
    *rankCount = next + 1;
    DefaultAllocator.Free(sorted);
    DefaultAllocator.Free(offsets);
    if (keys) DefaultAllocator.Free(keys);
    return rank;
}

void EndJob(HistoryOrder& order) {
    HistorySort* job = order.pending;
    if (!job) return;
    EndHistoryColumnPass(job->pass);
    if (job->values) DefaultAllocator.Free(job->values);
    ResetKeys(job->distinct);
    DefaultAllocator.Free(job);
    order.pending = nullptr;
}

void ReplaceRows(HistoryOrder& order, uint32_t* rows, uint32_t count, ListSort sort) {
    if (order.rows) DefaultAllocator.Free(order.rows);
    order.rows = rows;
    order.count = count;
    order.sort = sort;
}

// Every value is read: the rows by their value's rank, stably.
void FinishJob(HistoryOrder& order) {
    HistorySort& job = *order.pending;
    uint32_t rankCount = 0;
    uint32_t* rank = RankValues(job, &rankCount);
    uint32_t* starts = static_cast<uint32_t*>(DefaultAllocator.Allocate((rankCount + 1) * sizeof(uint32_t)));
    ZeroFill(starts, (rankCount + 1) * sizeof(uint32_t));
    bool descending = job.sort.descending;
    auto place = [&](uint32_t row) {
        uint32_t r = job.values[row] == kGone ? 0 : rank[job.values[row]];
        return descending ? rankCount - 1 - r : r;
    };
    for (uint32_t i = 0; i < job.count; ++i) starts[place(i) + 1] += 1;
    for (uint32_t r = 0; r < rankCount; ++r) starts[r + 1] += starts[r];
    uint32_t* rows = static_cast<uint32_t*>(DefaultAllocator.Allocate(job.count * sizeof(uint32_t)));
    for (uint32_t i = 0; i < job.count; ++i) rows[starts[place(i)]++] = i;
    DefaultAllocator.Free(starts);
    DefaultAllocator.Free(rank);
    ListSort sort = job.sort;
    uint32_t count = job.count;
    EndJob(order);
    ReplaceRows(order, rows, count, sort);
}

}  // namespace

void InitHistoryOrder(HistoryOrder& order) {
    order.rows = nullptr;
    order.count = 0;
    order.sort = {-1, false};
    order.pending = nullptr;
}

void FreeHistoryOrder(HistoryOrder& order) {
    EndJob(order);
    if (order.rows) DefaultAllocator.Free(order.rows);
    InitHistoryOrder(order);
}

void StartHistorySort(HistoryOrder& order, HistorySnapshot* snapshot, ListSort sort) {
    EndJob(order);
    uint32_t count = snapshot ? HistoryRowCount(snapshot) : 0;
    if (snapshot && sort.column > 0 && sort.column <= 6) FinishHistorySnapshot(snapshot);
    count = snapshot ? HistoryRowCount(snapshot) : 0;
    // By time the snapshot's own order is the answer, or its reverse.
    if (count == 0 || sort.column <= 0 || sort.column > 6) {
        uint32_t* rows = nullptr;
        if (count && sort.descending) {
            // Equal times (a table another tool made) keep their order.
            rows = static_cast<uint32_t*>(DefaultAllocator.Allocate(count * sizeof(uint32_t)));
            uint32_t at = 0;
            for (uint32_t end = count; end > 0;) {
                uint32_t begin = end - 1;
                int64_t stamp = HistoryTimestampAt(snapshot, begin);
                while (begin > 0 && HistoryTimestampAt(snapshot, begin - 1) == stamp) --begin;
                for (uint32_t i = begin; i < end; ++i) rows[at++] = i;
                end = begin;
            }
        }
        ReplaceRows(order, rows, rows ? count : 0, sort);
        return;
    }
    HistorySort* job = static_cast<HistorySort*>(DefaultAllocator.Allocate(sizeof(HistorySort)));
    ZeroFill(job, sizeof *job);
    job->sort = sort;
    job->snapshot = snapshot;
    job->count = count;
    job->values = static_cast<uint32_t*>(DefaultAllocator.Allocate(count * sizeof(uint32_t)));
    order.pending = job;
    job->pass = StartHistoryColumnPass(snapshot, sort.column, TakeValue, job);
}

bool ContinueHistorySort(HistoryOrder& order, double budgetMs) {
    if (!order.pending) return true;
    if (!ContinueHistoryColumnPass(order.pending->pass, budgetMs)) return false;
    FinishJob(order);
    return true;
}

void SortHistory(HistoryOrder& order, HistorySnapshot* snapshot, ListSort sort) {
    StartHistorySort(order, snapshot, sort);
    while (!ContinueHistorySort(order, 1e12)) {
    }
}

ListSort WantedHistorySort(const HistoryOrder& order) { return order.pending ? order.pending->sort : order.sort; }

uint32_t SnapshotRowOf(const HistoryOrder& order, uint32_t shown) {
    return order.rows && shown < order.count ? order.rows[shown] : shown;
}
