#include "app/pending_notice.h"

#include <sqlite3.h>

#include <shlwapi.h>

#include "base/base.h"
#include "app/left_out_notice.h"
#include "app/tray_icon.h"
#include "base/texts.h"
#include "store/background_commit.h"
#include "store/change_feed.h"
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
// queue: one chunk, whose COMMIT (the wait for the disk) runs on the store's
// worker; the next comes as soon as no other message waits.
const UINT kNextSliceMs = 10;
// Rows taken from the queue that the windows were not told of yet. Through
// a large queue they are told when the change log has no room left for the
// next slice's first chunk (a few thousand rows), and at the end: a refresh
// costs about the same for one slice's rows as for several, so telling
// after every slice made either the slices long or the refreshes many.
int UntoldRows;

TextId FailureText(int sqliteResult) {
    switch (sqliteResult & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return kTextWriteFailLocked;
    case SQLITE_READONLY:
        return kTextWriteFailReadOnly;
    case SQLITE_FULL:
        return kTextWriteFailDiskFull;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        return kTextWriteFailIo;
    case SQLITE_ERROR:
        return kTextWriteFailTable;
    }
    return kTextWriteFailOther;
}

}  // namespace

void UpdatePendingNotice(const Store& store) {
    UpdateLeftOutNotice(store);
    int waiting = PendingMatchCount(store);
    int saved = SavedFromQueue();
    if (EpisodeOpen) SavedInEpisode += saved - SavedSeen;
    SavedSeen = saved;
    char line[1000];
    int lost = LostMatches();
    bool lostChanged = lost != LostSeen;
    if (lostChanged) {
        LostSeen = lost;
        ShowTrayBalloon(kTextBalloonNotSavedTitle, kTextBalloonLost, true);
    }
    // A new match waits: it is tried again soon.
    if (waiting > WaitingSeen) FailedRetries = 0;
    WaitingSeen = waiting;
    const char* tip = Text(PendingCountComplete() ? kTextTipPending : kTextTipPendingAtLeast);
    SetTrayTipLine(TipPending, waiting > 0 ? FormatText(line, tip, waiting) : nullptr);
    bool balloonShown = lostChanged;
    if (waiting > 0 && !EpisodeOpen) {
        EpisodeOpen = true;
        SavedInEpisode = 0;
        int why = TrackrecordWritable(store) ? QueueWaitReason() : SQLITE_READONLY;
        FormatText(line, Text(kTextBalloonPending), Text(FailureText(why)));
        ShowTrayBalloon(Text(kTextBalloonNotSavedTitle), line, true);
        balloonShown = true;
    } else if (waiting == 0 && EpisodeOpen) {
        EpisodeOpen = false;
        // A switch to another database ends the episode too; its queue waits
        // for that file, and nothing was saved to tell about.
        if (SavedInEpisode > 0) {
            FormatText(line, Text(kTextBalloonSaved), SavedInEpisode);
            ShowTrayBalloon(Text(kTextBalloonSavedTitle), line, false);
            balloonShown = true;
        }
    }
    // Once per pass over the queue, when no other balloon has just been shown
    // (a balloon replaces the one before it).
    SetAsideTally setAside = SetAsideSoFar();
    if (setAside.lines > SetAsideSeen && !SliceLeft && !balloonShown && setAside.lastFile[0]) {
        char text[1000];
        wnsprintfA(text, sizeof text, Text(kTextBalloonSetAside), setAside.lines - SetAsideSeen, setAside.lastFile);
        SetAsideSeen = setAside.lines;
        ShowTrayBalloon(Text(kTextBalloonSetAsideTitle), text, true);
    }
}

namespace {

// Rows taken from the queue (by any path: a retry, a reopen, a settled
// chunk, the short look after a stored match) that UntoldRows holds.
int SavedCounted;

bool AfterRetry(RetryOutcome outcome, const Store& store) {
    FailedRetries = outcome == RetryFailed ? FailedRetries + 1 : 0;
    UpdatePendingNotice(store);
    int saved = SavedFromQueue();
    UntoldRows += saved - SavedCounted;
    SavedCounted = saved;
    bool tell = UntoldRows > 0 && (!SliceLeft || ChangeLogRoom() < PendingChunkMostMatches());
    if (tell) UntoldRows = 0;
    return tell;
}

}  // namespace

bool RetryPendingOnTimer(Store& store) {
    // The connection is the commit worker's until its chunk is settled: a
    // retry now would only wait for it.
    if (CommitInFlight(store)) return false;
    DWORD previous = SetBusyWait(0, store);
    if (WaitingSeen > 0) ReopenIfNowWritable(store);
    RetryOutcome outcome = RetryPendingChunkInBackground(nullptr, &SliceLeft, store);
    SetBusyWait(previous, store);
    if (outcome == RetryCommitting) return false;
    return AfterRetry(outcome, store);
}

bool OnQueueCommitDone(Store& store) {
    // The worker tells as soon as it is done, so this does not wait.
    if (!SettleCommit(store, 0)) return false;
    RetryOutcome outcome;
    if (!TakeSettledChunk(&outcome, nullptr, &SliceLeft)) return false;
    return AfterRetry(outcome, store);
}

bool PendingSliceLeft() { return SliceLeft; }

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
