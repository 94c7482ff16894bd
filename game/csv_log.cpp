#include "game/csv_log.h"

#include "base/base.h"
#include "base/file_path.h"
#include "store/local_time.h"
#include "store/trackrecord_db.h"

namespace {

// True when the directory exists or could be made.
bool EnsureDirectory(const FilePath& path) {
    DWORD attributes = GetFileAttributesW(path.Get());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
    return CreateDirectoryW(path.Get(), nullptr) != FALSE;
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

bool AppendCsvLog(const char* programFolder, const char* databasePath, const MatchRecord& record) {
    // The line names the moment the match was stamped, not the moment it is
    // written, so a line read back finds its row in that very second even
    // when the write came after a second (or a day) had turned.
    SYSTEMTIME stamped = LocalTimeOfTicks(record.timestamp);
    if (stamped.wYear == 0) GetLocalTime(&stamped);
    return AppendCsvLogAt(programFolder, databasePath, record, stamped);
}

bool AppendCsvLogAt(const char* programFolder, const char* databasePath, const MatchRecord& record,
                    const SYSTEMTIME& now) {
    // The folder is named by the database's file title; its characters are
    // cut in code page 932, whatever the system's.
    char baseName[1100];
    FileTitleOf(databasePath, baseName, sizeof baseName);

    FilePath path;
    if (!path.Assign(programFolder) || !path.Append("Log") || !EnsureDirectory(path)) return false;
    if (!path.Append(baseName) || !EnsureDirectory(path)) return false;
    char fileName[1000];
    if (!path.Append(FormatText(fileName, "%04d%02d%02d.csv", now.wYear, now.wMonth, now.wDay))) return false;

    FileWriter file;
    if (file.Open(path, OPEN_ALWAYS) != S_OK) return false;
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
