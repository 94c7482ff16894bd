#include "app/pending_notice.h"

#include <sqlite3.h>

#include <shlwapi.h>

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
// Lines set aside that the user has been told of.
int SetAsideSeen;
// The last retry left part of a large queue for the next one.
bool SliceLeft;
// Work of one retry tick, so the program answers between slices of a large
// queue; the next slice comes as soon as no other message waits.
const DWORD kRetrySliceMs = 40;
const UINT kNextSliceMs = 10;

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
    bool lostChanged = lost != LostSeen;
    if (lostChanged) {
        LostSeen = lost;
        ShowTrayBalloon("対戦結果を保存できませんでした",
                        "データベースにも、保留用のファイル（.pending）にも書き込めませんでした。"
                        "データベースとプログラムのフォルダーに書き込めるか確かめてください。",
                        true);
    }
    // A new match waits: it is tried again soon.
    if (waiting > WaitingSeen) FailedRetries = 0;
    WaitingSeen = waiting;
    const char* tip = PendingCountComplete() ? "未保存の対戦 %d 件（保存を再試行中）" : "未保存の対戦 %d 件以上（保存を再試行中）";
    SetTrayTipLine(TipPending, waiting > 0 ? FormatText(line, tip, waiting) : nullptr);
    bool balloonShown = lostChanged;
    if (waiting > 0 && !EpisodeOpen) {
        EpisodeOpen = true;
        SavedInEpisode = 0;
        int why = TrackrecordWritable() ? LastWriteError() : SQLITE_READONLY;
        FormatText(line, "%s対戦結果は保留し、保存できるまで自動で再試行します。", FailureText(why));
        ShowTrayBalloon("対戦結果を保存できませんでした", line, true);
        balloonShown = true;
    } else if (waiting == 0 && EpisodeOpen) {
        EpisodeOpen = false;
        // A switch to another database ends the episode too; its queue waits
        // for that file, and nothing was saved to tell about.
        if (SavedInEpisode > 0) {
            FormatText(line, "保留していた対戦結果 %d 件をデータベースに保存しました。", SavedInEpisode);
            ShowTrayBalloon("対戦結果を保存しました", line, false);
            balloonShown = true;
        }
    }
    // Once per pass over the queue, when no other balloon has just been shown
    // (a balloon replaces the one before it).
    int setAside = SetAsideLines();
    char badFile[kLongPathChars];
    if (setAside > SetAsideSeen && !SliceLeft && !balloonShown && LastSetAsideFile(badFile, sizeof badFile)) {
        char text[1000];
        wnsprintfA(text, sizeof text, "保留ファイルの %d 行は対戦結果として読めないため、取り込まずに %s に移しました。",
                   setAside - SetAsideSeen, badFile);
        SetAsideSeen = setAside;
        ShowTrayBalloon("保留ファイルに読めない行がありました", text, true);
    }
}

bool RetryPendingOnTimer() {
    DWORD previous = SetBusyWait(0);
    int written = 0;
    int savedBefore = SavedFromQueue();
    if (WaitingSeen > 0) ReopenIfNowWritable();
    RetryOutcome outcome = RetryPendingSlice(kRetrySliceMs, &written, &SliceLeft);
    SetBusyWait(previous);
    // A reopen takes what waits in as it opens.
    written = SavedFromQueue() - savedBefore;
    FailedRetries = outcome == RetryFailed ? FailedRetries + 1 : 0;
    UpdatePendingNotice();
    return written > 0;
}

void SchedulePendingRetry(HWND window, bool openWaits) {
    UINT interval = kPendingRetrySlowMs;
    if (SliceLeft) {
        interval = kNextSliceMs;
    } else if (openWaits) {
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
