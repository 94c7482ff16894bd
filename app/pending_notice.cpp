#include "app/pending_notice.h"

#include <sqlite3.h>

#include "base/base.h"
#include "app/tray_icon.h"
#include "store/pending_matches.h"
#include "store/trackrecord_db.h"

namespace {

// An episode runs from the first match that has to wait to the moment the
// queue is empty again.
bool EpisodeOpen;
int SavedSeen;
int SavedInEpisode;
int LostSeen;
int WaitingSeen;
// Retries in a row that left matches waiting.
int FailedRetries;
UINT TimerInterval;
const int kRetriesPerStep = 20;

const char* FailureText(int sqliteResult) {
    switch (sqliteResult & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "データベースが他のプログラムに使用（ロック）されています。";
    case SQLITE_READONLY:
        return "データベースに書き込めません（読み取り専用）。";
    case SQLITE_FULL:
        return "ディスクの空き容量が足りません。";
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        return "データベースの読み書きに失敗しました。";
    case SQLITE_ERROR:
        return "データベースの表が対戦結果を受け付けません。";
    }
    return "データベースに書き込めませんでした。";
}

}  // namespace

void UpdatePendingNotice() {
    int waiting = PendingMatchCount();
    int saved = SavedFromQueue();
    if (EpisodeOpen) SavedInEpisode += saved - SavedSeen;
    SavedSeen = saved;
    char line[1000];
    int lost = LostMatches();
    if (lost != LostSeen) {
        LostSeen = lost;
        ShowTrayBalloon("対戦結果を保存できませんでした",
                        "データベースにも、保留用のファイル（.pending）にも書き込めませんでした。"
                        "データベースとプログラムのフォルダーに書き込めるか確かめてください。",
                        true);
    }
    // A new match waits: it is tried again soon.
    if (waiting > WaitingSeen) FailedRetries = 0;
    WaitingSeen = waiting;
    SetTrayTipLine(TipPending, waiting > 0 ? FormatText(line, "未保存の対戦 %d 件（保存を再試行中）", waiting) : nullptr);
    if (waiting > 0 && !EpisodeOpen) {
        EpisodeOpen = true;
        SavedInEpisode = 0;
        int why = TrackrecordWritable() ? LastWriteError() : SQLITE_READONLY;
        FormatText(line, "%s対戦結果は保留し、保存できるまで自動で再試行します。", FailureText(why));
        ShowTrayBalloon("対戦結果を保存できませんでした", line, true);
    } else if (waiting == 0 && EpisodeOpen) {
        EpisodeOpen = false;
        // A switch to another database ends the episode too; its queue waits
        // for that file, and nothing was saved to tell about.
        if (SavedInEpisode > 0) {
            FormatText(line, "保留していた対戦結果 %d 件をデータベースに保存しました。", SavedInEpisode);
            ShowTrayBalloon("対戦結果を保存しました", line, false);
        }
    }
}

bool RetryPendingOnTimer() {
    DWORD previous = SetBusyWait(0);
    int written = 0;
    int savedBefore = SavedFromQueue();
    if (WaitingSeen > 0) ReopenIfNowWritable();
    RetryOutcome outcome = RetryPendingMatches(&written);
    SetBusyWait(previous);
    // A reopen takes what waits in as it opens.
    written = SavedFromQueue() - savedBefore;
    FailedRetries = outcome == RetryFailed ? FailedRetries + 1 : 0;
    UpdatePendingNotice();
    return written > 0;
}

void SchedulePendingRetry(HWND window, bool openWaits) {
    UINT interval = kPendingRetrySlowMs;
    if (openWaits) {
        interval = kPendingRetryFastMs;
    } else if (WaitingSeen > 0) {
        int steps = FailedRetries / kRetriesPerStep;
        interval = kPendingRetryFastMs << (steps < 4 ? steps : 4);
        if (interval > kPendingRetrySlowMs) interval = kPendingRetrySlowMs;
    }
    if (interval == TimerInterval) return;
    TimerInterval = interval;
    SetTimer(window, kPendingRetryTimer, interval, nullptr);
}

void StopPendingRetry(HWND window) {
    KillTimer(window, kPendingRetryTimer);
    TimerInterval = 0;
}
