#include "game/csv_log.h"

#include <shlwapi.h>

#include "base/settings.h"
#include "store/local_time.h"
#include "store/trackrecord_db.h"

namespace {

// True when the directory exists or could be made.
bool EnsureDirectory(const char* path) {
    return PathIsDirectoryA(path) || CreateDirectoryA(path, nullptr);
}

// Copies a name field, doubling each double quote. Shift_JIS trail bytes
// never take the value of '"', so a byte-wise scan is safe.
void QuoteField(const char (&name)[36], char (&out)[2 * 36 + 1]) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < sizeof name && name[i]; ++i) {
        if (name[i] == '"') out[n++] = '"';
        out[n++] = name[i];
    }
    out[n] = '\0';
}

}  // namespace

bool AppendCsvLog(const MatchRecord& record) {
    // The line names the moment the match was stamped, not the moment it is
    // written, so a line read back finds its row in that very second even
    // when the write came after a second (or a day) had turned.
    SYSTEMTIME stamped = LocalTimeOfTicks(record.timestamp);
    if (stamped.wYear == 0) GetLocalTime(&stamped);
    return AppendCsvLogAt(record, stamped);
}

bool AppendCsvLogAt(const MatchRecord& record, const SYSTEMTIME& now) {
    LocalString stripped(GetDatabasePath());
    PathStripPathA(stripped.data);
    PathRemoveExtensionA(stripped.data);
    LocalString baseName(stripped.data);

    LocalString path(AppDirectory.data);
    path.AppendPath("Log");
    if (!EnsureDirectory(path.data)) return false;
    path.AppendPath(baseName.data);
    if (!EnsureDirectory(path.data)) return false;
    char fileName[1000];
    path.AppendPath(FormatText(fileName, "%04d%02d%02d.csv", now.wYear, now.wMonth, now.wDay));

    FileWriter file;
    if (file.Open(path.data, OPEN_ALWAYS) != S_OK) return false;
    LARGE_INTEGER none = {};
    if (!SetFilePointerEx(file.handle.Get(), none, nullptr, FILE_END)) return false;
    char p1name[2 * 36 + 1];
    char p2name[2 * 36 + 1];
    QuoteField(record.p1name, p1name);
    QuoteField(record.p2name, p2name);
    file.Print("\"%02d:%02d:%02d\",\"%s\",%d,%d,\"%s\",%d,%d\r\n", now.wHour, now.wMinute, now.wSecond, p1name,
               record.p1id, record.p1win, p2name, record.p2id, record.p2win);
    return file.Finish() == S_OK;
}
