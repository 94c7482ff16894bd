#include "ui/browsers/history_order.h"
#include "base/texts.h"

#include "base/base.h"
#include "base/match_record.h"

namespace {

// One key per row: a number, or a name's sort key in the key buffer.
struct RowKey {
    int64_t number;
    uint32_t keyOffset;
    uint32_t keyLength;
};

struct SortContext {
    const RowKey* keys;
    const unsigned char* bytes;
    bool text;
    bool descending;
};

int CompareKeys(uint32_t a, uint32_t b, void* context) {
    const SortContext& c = *static_cast<const SortContext*>(context);
    const RowKey& x = c.keys[c.descending ? b : a];
    const RowKey& y = c.keys[c.descending ? a : b];
    if (!c.text) return CompareNumbers(x.number, y.number);
    return CompareNameKeys(c.bytes + x.keyOffset, x.keyLength, "", c.bytes + y.keyOffset, y.keyLength, "");
}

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

}  // namespace

void InitHistoryOrder(HistoryOrder& order) {
    order.rows = nullptr;
    order.count = 0;
    order.sort = {-1, false};
}

void FreeHistoryOrder(HistoryOrder& order) {
    if (order.rows) DefaultAllocator.Free(order.rows);
    InitHistoryOrder(order);
}

void SortHistory(HistoryOrder& order, HistorySnapshot* snapshot, ListSort sort) {
    uint32_t count = HistoryRowCount(snapshot);
    FreeHistoryOrder(order);
    order.sort = sort;
    if (count == 0) return;
    order.rows = static_cast<uint32_t*>(DefaultAllocator.Allocate(count * sizeof(uint32_t)));
    order.count = count;
    RowKey* keys = static_cast<RowKey*>(DefaultAllocator.Allocate(count * sizeof(RowKey)));
    bool text = TextColumn(sort.column);
    unsigned char* bytes = nullptr;
    uint32_t used = 0, capacity = 0;
    for (uint32_t i = 0; i < count; ++i) {
        order.rows[i] = i;
        keys[i] = {0, 0, 0};
        if (sort.column == 0) {
            keys[i].number = HistoryTimestampAt(snapshot, i);
            continue;
        }
        MatchRecord record;
        // A row gone before it was read has no values: it sorts as the
        // smallest, as an empty cell would.
        bool known = HistoryRowAt(snapshot, i, record);
        if (!text) {
            keys[i].number = !known ? INT64_MIN : sort.column == 3 ? record.p1win : record.p2win;
            continue;
        }
        char shown[64] = "";
        if (known) ShownText(record, sort.column, shown);
        unsigned char key[512];
        uint32_t length = NameSortKey(shown, key, sizeof key);
        if (used + length > capacity) {
            capacity = capacity ? capacity * 2 : 4096;
            while (used + length > capacity) capacity *= 2;
            bytes = static_cast<unsigned char*>(bytes ? DefaultAllocator.Reallocate(bytes, capacity)
                                                      : DefaultAllocator.Allocate(capacity));
        }
        if (length) memcpy(bytes + used, key, length);
        keys[i].keyOffset = used;
        keys[i].keyLength = length;
        used += length;
    }
    SortContext context = {keys, bytes, text, sort.descending};
    StableSortRows(order.rows, count, CompareKeys, &context);
    DefaultAllocator.Free(keys);
    if (bytes) DefaultAllocator.Free(bytes);
}

uint32_t SnapshotRowOf(const HistoryOrder& order, uint32_t shown) {
    return order.rows && shown < order.count ? order.rows[shown] : shown;
}
