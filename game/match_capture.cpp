#include "game/match_capture.h"

#include "base/base.h"
#include "base/data_change.h"
#include "base/match_record.h"
#include "game/csv_log.h"
#include "game/game_reader.h"
#include "store/pending_matches.h"
#include "store/trackrecord_db.h"

namespace {

bool LimiterOn;
// Matches counted against LastOpponentKey.
uint32_t LimiterCount;
uint32_t LastOpponentKey;
bool CsvLogOn;

const uint32_t kModeNotRecorded = 6;
const uint32_t kModeWithPeer = 4;
const uint32_t kModeWithTarget = 5;  // the local player is on the right
const uint32_t kMaxRounds = 2;
const uint32_t kMaxCharacterId = kCharacterCount - 1;
// A match end waits only briefly for another program's lock: the main
// thread must go on to the next end and the next message, and a match the
// database does not take at once is safe in the queue.
const DWORD kMatchSaveWaitMs = 100;

// False when this match is one too many against the same opponent.
bool CountAgainstLimit(const MatchSnapshot& result) {
    // Outside modes 4 and 5 every match counts as a new opponent.
    uint32_t key = result.commMode == kModeWithPeer     ? result.peerAddress
                   : result.commMode == kModeWithTarget ? result.targetAddress
                                                        : LastOpponentKey + 1;
    if (key != LastOpponentKey) {
        LimiterCount = 0;
        LastOpponentKey = key;
    }
    LimiterCount += 1;
    return LimiterCount <= kConsecutiveMatchLimit;
}

void Debug(const char* format, ...) {
    char line[1000];
    va_list args;
    va_start(args, format);
    OutputDebugStringA(FormatTextV(line, format, args));
    va_end(args);
}

void SetSide(char (&name)[36], int32_t* id, int32_t* win, const char (&fromName)[36], uint32_t fromId,
             uint32_t fromWin) {
    memcpy(name, fromName, sizeof name);
    *id = static_cast<int32_t>(fromId);
    *win = static_cast<int32_t>(fromWin);
}

}  // namespace

void SetLimiterOn(bool on) {
    LimiterOn = on;
    LimiterCount = 0;
}

bool LimiterIsOn() { return LimiterOn; }

void SetCsvLogOn(bool on) { CsvLogOn = on; }


CaptureOutcome Swr_OnKO(const MatchEnd& end, const ProgramSettings& settings, Store& store) {
    const MatchSnapshot& result = end.result;
    uint32_t mode = result.commMode;
    if (mode == kModeNotRecorded) return {};
    Debug("Swr_OnKO() : comm=%d", mode);
    if (LimiterOn && !CountAgainstLimit(result)) return {};

    const char(&left)[36] = result.leftName;
    const char(&right)[36] = result.rightName;
    uint32_t lwin = result.leftWins;
    uint32_t rwin = result.rightWins;
    uint32_t lid = result.leftCharId;
    uint32_t rid = result.rightCharId;
    Debug("Swr_OnKO() : checking threshold...");
    Debug("lwin=%d rwin=%d lid=%d rid=%d", lwin, rwin, lid, rid);
    // Unsigned, so a failed read (-1) is out of range too.
    if (lwin > kMaxRounds || rwin > kMaxRounds || lid > kMaxCharacterId || rid > kMaxCharacterId) return {};

    MatchRecord record;
    ZeroFill(&record, sizeof record);
    record.timestamp = end.seenAt;
    if (mode == kModeWithTarget) {
        SetSide(record.p1name, &record.p1id, &record.p1win, right, rid, rwin);
        SetSide(record.p2name, &record.p2id, &record.p2win, left, lid, lwin);
    } else {
        SetSide(record.p1name, &record.p1id, &record.p1win, left, lid, lwin);
        SetSide(record.p2name, &record.p2id, &record.p2win, right, rid, rwin);
    }
    Debug("Swr_OnKO() : reflesh trackrecord...");
    // A match the database does not take now waits in its queue on disk.
    DWORD previousWait = SetBusyWait(kMatchSaveWaitMs, store);
    bool ok = SaveMatch(record, store) == MatchStored;
    SetBusyWait(previousWait, store);
    if (ok) AnnounceDataChange(kRowsAdded);
    bool csvLineLost = CsvLogOn && !AppendCsvLog(settings.programFolder.data, GetDatabasePath(store), record);
    return {ok, csvLineLost};
}
