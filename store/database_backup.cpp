#include "store/database_backup.h"

#include <shlwapi.h>
#include <sqlite3.h>

#include "base/sjis_text.h"
#include "store/local_time.h"
#include "store/trackrecord_db.h"

namespace {

struct BackupJob {
    sqlite3* source;  // the connection the copy reads; never written
    sqlite3* copy;
    sqlite3_backup* backup;
    char partPath[1100];
    char finalPath[1100];
    // Writes the complete copy to the disk and gives it its name, off the
    // main thread: the flush of a large copy takes tens of milliseconds.
    HANDLE finisher;
    int error;
};

BackupJob Job;
char FinishedPath[1100];

// The database's base name without its extension, as the copies are named.
bool BaseNameOf(const char* databasePath, char* name, uint32_t capacity) {
    FileTitleOf(databasePath, name, capacity);
    return name[0] != '\0';
}

// The day of a name <base>-YYYYMMDD.db, or -1 when it is no copy of this base.
int32_t DayOfCopyName(const char* fileName, const char* base) {
    int baseLength = lstrlenA(base);
    if (lstrlenA(fileName) != baseLength + 12) return -1;
    // Compared as characters: folding the bytes would take a trail byte 0x61
    // for an 'a' and ア (83 41) for ヂ (83 61).
    Utf16Text name(fileName, baseLength), wanted(base, baseLength);
    if (CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, name.Get(), name.Length(), wanted.Get(), wanted.Length()) !=
        CSTR_EQUAL) {
        return -1;
    }
    const char* rest = fileName + baseLength;
    if (rest[0] != '-' || lstrcmpiA(rest + 9, ".db") != 0) return -1;
    int digits[8];
    for (int i = 0; i < 8; ++i) {
        char c = rest[1 + i];
        if (c < '0' || c > '9') return -1;
        digits[i] = c - '0';
    }
    SYSTEMTIME day = {};
    day.wYear = static_cast<WORD>(digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3]);
    day.wMonth = static_cast<WORD>(digits[4] * 10 + digits[5]);
    day.wDay = static_cast<WORD>(digits[6] * 10 + digits[7]);
    if (LocalTicks(day) == 0) return -1;
    return DayNumber(day);
}

bool Utf8Of(const char* path, char* out, int capacity) {
    wchar_t wide[kLongPathChars];
    if (MultiByteToWideChar(932, 0, path, -1, wide, kLongPathChars) <= 0) return false;
    return WideCharToMultiByte(CP_UTF8, 0, wide, -1, out, capacity, nullptr, nullptr) > 0;
}

DWORD WINAPI FinishCopy(void*) {
    OwnedHandle file(OpenPath(Job.partPath, GENERIC_WRITE, 0, OPEN_EXISTING, 0));
    if (!file.Valid()) return GetLastError();
    DWORD error = FlushFileBuffers(file.Get()) ? 0 : GetLastError();
    // Closed before the copy can be moved into place.
    file.Reset();
    if (error) return error;
    if (!MovePath(Job.partPath, Job.finalPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return GetLastError();
    }
    return 0;
}

void EndJob(bool removePart) {
    if (Job.finisher) {
        WaitForSingleObject(Job.finisher, INFINITE);
        CloseHandle(Job.finisher);
    }
    if (Job.backup) sqlite3_backup_finish(Job.backup);
    if (Job.copy) sqlite3_close(Job.copy);
    if (removePart && Job.partPath[0]) DeletePath(Job.partPath);
    int error = Job.error;
    ZeroFill(&Job, sizeof Job);
    Job.error = error;
}

bool Fail(int error) {
    Job.error = error;
    EndJob(true);
    return false;
}

}  // namespace

int32_t DayNumber(const SYSTEMTIME& day) {
    SYSTEMTIME midnight = {};
    midnight.wYear = day.wYear;
    midnight.wMonth = day.wMonth;
    midnight.wDay = day.wDay;
    return static_cast<int32_t>(LocalTicks(midnight) / TicksPerDay);
}

SYSTEMTIME DayOfNumber(int32_t day) { return LocalTimeOfTicks(static_cast<int64_t>(day) * TicksPerDay); }

bool BackupFolderOf(const char* databasePath, char* folder, uint32_t capacity) {
    // CutToFolder shortens the text in place; the string is made again from
    // it so that its length follows.
    LocalString whole(databasePath);
    if (!CutToFolder(whole.data) || whole.data[0] == '\0') return false;
    LocalString path(whole.data);
    path.AppendPath("Backup");
    lstrcpynA(folder, path.data, static_cast<int>(capacity));
    return static_cast<uint32_t>(lstrlenA(path.data)) < capacity;
}

void ListBackups(const char* databasePath, FixedArray<BackupCopy>& copies) {
    copies.Clear();
    char folder[1100], base[300];
    if (!BackupFolderOf(databasePath, folder, sizeof folder) || !BaseNameOf(databasePath, base, sizeof base)) return;
    LocalString pattern(folder);
    pattern.AppendPath("*.db");
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstPath(pattern.data, &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        // A name without a Shift_JIS form is no copy this program made.
        LocalString name;
        if (!SjisPathOf(found.cFileName, &name)) continue;
        int32_t day = DayOfCopyName(name.data, base);
        if (day < 0) continue;
        BackupCopy copy;
        ZeroFill(&copy, sizeof copy);
        LocalString path(folder);
        path.AppendPath(name.data);
        lstrcpynA(copy.path, path.data, sizeof copy.path);
        copy.day = day;
        // Newest first: insertion keeps the few copies in order.
        copies.Push(copy);
        for (uint32_t i = copies.count - 1; i > 0 && copies.data[i - 1].day < copies.data[i].day; --i) {
            BackupCopy t = copies.data[i - 1];
            copies.data[i - 1] = copies.data[i];
            copies.data[i] = t;
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

bool BackupDueOn(const char* databasePath, int32_t today) {
    LocalArray<BackupCopy> copies;
    ListBackups(databasePath, copies);
    return copies.count == 0 || copies.data[0].day < today;
}

void ChooseBackupsToKeep(const int32_t* days, uint32_t count, int keepDaily, int keepWeekly, bool* keep) {
    int weeksKept = 0;
    int32_t lastWeek = -1;
    for (uint32_t i = 0; i < count; ++i) {
        keep[i] = false;
        if (static_cast<int>(i) < keepDaily) {
            keep[i] = true;
            continue;
        }
        int32_t week = days[i] / 7;
        // Days come newest first, so the first of a week met is its newest.
        if (week != lastWeek && weeksKept < keepWeekly) {
            keep[i] = true;
            ++weeksKept;
        }
        lastWeek = week;
    }
}

uint32_t RotateBackups(const char* databasePath, int keepDaily, int keepWeekly) {
    LocalArray<BackupCopy> copies;
    ListBackups(databasePath, copies);
    if (copies.count == 0) return 0;
    LocalArray<int32_t> days;
    LocalArray<bool> keep;
    for (uint32_t i = 0; i < copies.count; ++i) {
        days.Push(copies.data[i].day);
        keep.Push(true);
    }
    ChooseBackupsToKeep(days.data, days.count, keepDaily, keepWeekly, keep.data);
    uint32_t deleted = 0;
    for (uint32_t i = 0; i < copies.count; ++i) {
        if (!keep.data[i] && DeletePath(copies.data[i].path)) ++deleted;
    }
    return deleted;
}

bool StartBackup(int32_t day, const Store& store) {
    AbortBackup();
    Job.error = 0;
    if (!store.db) return Fail(SQLITE_MISUSE);
    const char* databasePath = GetDatabasePath(store);
    char folder[1100], base[300];
    if (!BackupFolderOf(databasePath, folder, sizeof folder) || !BaseNameOf(databasePath, base, sizeof base)) {
        return Fail(ERROR_BAD_PATHNAME);
    }
    if (!IsFolderPath(folder) && !MakeFolderPath(folder)) return Fail(static_cast<int>(GetLastError()));
    SYSTEMTIME d = DayOfNumber(day);
    char name[400];
    wnsprintfA(name, sizeof name, "%s-%04d%02d%02d.db", base, d.wYear, d.wMonth, d.wDay);
    LocalString finalPath(folder);
    finalPath.AppendPath(name);
    lstrcpynA(Job.finalPath, finalPath.data, sizeof Job.finalPath);
    wnsprintfA(Job.partPath, sizeof Job.partPath, "%s.part", Job.finalPath);
    // A part left by a copy that never ended is no copy of anything.
    DeletePath(Job.partPath);
    char utf8[3 * kLongPathChars];
    if (!Utf8Of(Job.partPath, utf8, sizeof utf8)) return Fail(ERROR_BAD_PATHNAME);
    if (sqlite3_open_v2(utf8, &Job.copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        return Fail(Job.copy ? sqlite3_errcode(Job.copy) : SQLITE_CANTOPEN);
    }
    // The copy is a new file of its own, removed on any failure: it needs no
    // journal, and it is flushed once, when complete, instead of at commit.
    // A small cache makes each step write its own pages, instead of the last
    // step writing all that the cache held.
    sqlite3_exec(Job.copy, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = 64", nullptr,
                 nullptr, nullptr);
    Job.backup = sqlite3_backup_init(Job.copy, "main", store.db, "main");
    if (!Job.backup) return Fail(sqlite3_errcode(Job.copy));
    Job.source = store.db;
    return true;
}

BackupState StepBackup(int pages, Store& store) {
    if (Job.finisher) {
        if (WaitForSingleObject(Job.finisher, 0) == WAIT_TIMEOUT) return BackupFlushing;
        DWORD error = 0;
        GetExitCodeThread(Job.finisher, &error);
        CloseHandle(Job.finisher);
        Job.finisher = nullptr;
        if (error) {
            Fail(static_cast<int>(error));
            return BackupFailed;
        }
        lstrcpynA(FinishedPath, Job.finalPath, sizeof FinishedPath);
        EndJob(false);
        Job.error = 0;
        return BackupFinished;
    }
    if (!Job.backup) return BackupIdle;
    // A step never waits for another program's lock: the next one tries again.
    DWORD wait = SetBusyWait(0, store);
    int rc = sqlite3_backup_step(Job.backup, pages);
    SetBusyWait(wait, store);
    // Busy or locked: another program writes now; the next step tries again.
    if (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) return BackupCopying;
    if (rc != SQLITE_DONE) {
        Fail(rc);
        return BackupFailed;
    }
    rc = sqlite3_backup_finish(Job.backup);
    Job.backup = nullptr;
    if (rc != SQLITE_OK) {
        Fail(rc);
        return BackupFailed;
    }
    rc = sqlite3_close(Job.copy);
    Job.copy = nullptr;
    if (rc != SQLITE_OK) {
        Fail(rc);
        return BackupFailed;
    }
    Job.finisher = CreateThread(nullptr, 0, FinishCopy, nullptr, 0, nullptr);
    if (!Job.finisher) {
        Fail(static_cast<int>(GetLastError()));
        return BackupFailed;
    }
    return BackupFlushing;
}

bool BackupInProgress() { return Job.backup != nullptr || Job.finisher != nullptr; }

void AbortBackup() {
    if (!Job.backup && !Job.copy && !Job.finisher) return;
    EndJob(true);
}

int LastBackupError() { return Job.error; }

const char* LastBackupPath() { return FinishedPath; }
