#include "game/match_snapshot.h"

#include "base/base.h"
#include "game/game_reader.h"

namespace {

const uint32_t kBattleModeMatchEnd = 4;
// A pass takes well under a millisecond; a game still writing its result
// settles within a few.
const int kMaxPasses = 8;
const uint32_t kStoredNameBytes = 31;

// A name as a row holds it: at most 31 bytes, zeros after its end; empty
// when it could not be read.
void CopyProfileName(bool read, const char (&name)[kProfileNameBytes], char (&out)[36]) {
    if (!read) return;
    memcpy(out, name, kStoredNameBytes);
    out[kStoredNameBytes] = '\0';
    // Bytes after the terminator are not part of the name, and must not make
    // two passes of one name differ.
    bool ended = false;
    for (char& c : out) {
        ended = ended || c == '\0';
        if (ended) c = '\0';
    }
}

}  // namespace

void ReadGamePass(void*, MatchSnapshot* s) {
    ZeroFill(s, sizeof *s);
    // All values in a few reads: the watcher reads passes until two agree,
    // and the match is not stored before.
    GameValues v;
    ReadGameValues(&v);
    s->battleMode = v.values[BattleMode];
    s->scene = v.values[SceneId];
    s->commMode = v.values[CommMode];
    s->leftCharId = v.values[LeftCharId];
    s->rightCharId = v.values[RightCharId];
    s->leftWins = v.values[LeftWins];
    s->rightWins = v.values[RightWins];
    s->peerAddress = v.values[PeerAddress];
    s->targetAddress = v.values[TargetAddress];
    CopyProfileName(v.namesRead[0], v.names[0], s->leftName);
    CopyProfileName(v.namesRead[1], v.names[1], s->rightName);
}

bool SameResult(const MatchSnapshot& a, const MatchSnapshot& b) {
    return a.commMode == b.commMode && a.leftCharId == b.leftCharId && a.rightCharId == b.rightCharId &&
           a.leftWins == b.leftWins && a.rightWins == b.rightWins &&
           memcmp(a.leftName, b.leftName, sizeof a.leftName) == 0 &&
           memcmp(a.rightName, b.rightName, sizeof a.rightName) == 0;
}

bool ReadSettledSnapshot(SnapshotPass pass, void* context, MatchSnapshot* out) {
    MatchSnapshot last;
    pass(context, &last);
    if (last.battleMode != kBattleModeMatchEnd) return false;
    for (int i = 1; i < kMaxPasses; ++i) {
        MatchSnapshot next;
        pass(context, &next);
        if (next.battleMode != kBattleModeMatchEnd) break;
        bool settled = memcmp(&next, &last, sizeof next) == 0;
        last = next;
        if (settled) break;
    }
    *out = last;
    return true;
}
