#include "ui/browsers/history_export.h"

#include "base/base.h"
#include "base/file_path.h"
#include "store/history_csv.h"
#include "ui/common/list_window.h"

namespace {

// Rows go to the file in pieces of this many bytes or so, so a history of
// millions of rows never needs its whole text in memory.
const uint32_t kPieceBytes = 256 * 1024;

void AppendRow(GrowingText& text, HistorySnapshot* snapshot, const HistoryOrder& order, uint32_t shown) {
    MatchRecord record;
    ZeroFill(&record, sizeof record);
    uint32_t row = SnapshotRowOf(order, shown);
    bool known = HistoryRowAt(snapshot, row, record);
    record.timestamp = HistoryTimestampAt(snapshot, row);
    AppendHistoryCsvRow(text, record, known);
}

// Every byte written or false: a full disk must not pass for a saved file.
bool WriteAll(HANDLE file, const void* bytes, DWORD count) {
    DWORD written = 0;
    return WriteFile(file, bytes, count, &written, nullptr) && written == count;
}

bool WritePiece(HANDLE file, GrowingText& text) {
    GrowingText utf8;
    bool ok = AppendUtf8(utf8, text.Text(), text.length) && WriteAll(file, utf8.Text(), utf8.length);
    text.Clear();
    return ok;
}

}  // namespace

bool SaveHistoryCsv(HistorySnapshot* snapshot, const HistoryOrder& order, const char* path) {
    FilePath where;
    if (!where.Assign(path)) return false;
    OwnedHandle file(CreateFileW(where.Get(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) return false;
    static const unsigned char kBom[] = {0xEF, 0xBB, 0xBF};
    bool ok = WriteAll(file.Get(), kBom, sizeof kBom);
    GrowingText text;
    AppendHistoryCsvHeader(text);
    uint32_t count = HistoryRowCount(snapshot);
    for (uint32_t shown = 0; shown < count && ok; ++shown) {
        AppendRow(text, snapshot, order, shown);
        if (text.length >= kPieceBytes) ok = WritePiece(file.Get(), text);
    }
    if (ok) ok = WritePiece(file.Get(), text);
    // A close that fails may have lost what was written; closed before a delete.
    ok = file.Reset() && ok;
    if (!ok) DeleteFileW(where.Get());
    return ok;
}

bool CopyHistoryCsv(HistorySnapshot* snapshot, const HistoryOrder& order) {
    GrowingText text;
    AppendHistoryCsvHeader(text);
    uint32_t count = HistoryRowCount(snapshot);
    for (uint32_t shown = 0; shown < count; ++shown) AppendRow(text, snapshot, order, shown);
    return PutClipboardText(text.Text(), text.length);
}
