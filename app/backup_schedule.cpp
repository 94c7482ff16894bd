#include "app/backup_schedule.h"

#include "app/tray_icon.h"
#include "base/settings.h"
#include "base/texts.h"
#include "base/settings_keys.h"
#include "store/database_backup.h"
#include "store/trackrecord_db.h"

namespace {

// 64 KiB of 4 KiB pages: a step of one to three milliseconds (the import
// bench's figures), so a match end that arrives during a step hardly waits.
const int kPagesPerStep = 16;
const UINT kStepIntervalMs = 10;
const int kDefaultKeepDaily = 7;
const int kDefaultKeepWeekly = 4;

// The day and the file a copy was last looked at for: at most one attempt a
// day per database, so a failure is tried again tomorrow, not at every match.
int32_t AttemptedDay = -1;
char AttemptedPath[kPathBufferSize];

// At least the copy just made stays; a value that is no count keeps the default.
int KeptCount(const ProgramSettings& settings, const char* key, int defaultCount, int least) {
    int count = static_cast<int>(SettingsReadInt(settings, INI_BACKUP, key, defaultCount));
    if (count < least || count > 1000) return defaultCount;
    return count;
}

void ReportFailure() {
    char text[1000];
    ShowTrayBalloon(Text(kTextBalloonBackupTitle), FormatText(text, Text(kTextBalloonBackup), LastBackupError()), true);
}

}  // namespace

void StartBackupIfDue(HWND mainWindow, const ProgramSettings& settings, const Store& store) {
    if (BackupInProgress() || !store.db) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    int32_t today = DayNumber(now);
    const char* path = GetDatabasePath(store);
    if (today == AttemptedDay && SamePathText(path, AttemptedPath)) return;
    AttemptedDay = today;
    lstrcpynA(AttemptedPath, path, sizeof AttemptedPath);
    if (SettingsReadInt(settings, INI_BACKUP, INI_BACKUP_ENABLED, 1) == 0) return;
    if (!BackupDueOn(path, today)) return;
    if (!StartBackup(today, store)) {
        ReportFailure();
        return;
    }
    SetTimer(mainWindow, kBackupTimer, kStepIntervalMs, nullptr);
}

void OnBackupTimer(HWND mainWindow, const ProgramSettings& settings, Store& store) {
    switch (StepBackup(kPagesPerStep, store)) {
    case BackupCopying:
    case BackupFlushing:
        return;
    case BackupFinished:
        RotateBackups(GetDatabasePath(store), KeptCount(settings, INI_BACKUP_KEEP_DAILY, kDefaultKeepDaily, 1),
                      KeptCount(settings, INI_BACKUP_KEEP_WEEKLY, kDefaultKeepWeekly, 0));
        break;
    case BackupFailed:
        ReportFailure();
        break;
    case BackupIdle:
        break;
    }
    KillTimer(mainWindow, kBackupTimer);
}
