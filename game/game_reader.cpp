#include "game/game_reader.h"

namespace {

// Exclusive for attach and detach, shared for reads.
SRWLOCK ProcessLock = SRWLOCK_INIT;
HANDLE GameProcess;
SwrAddressProfile Profile;
char NameBuffer[kProfileNameBytes];

// The offsets in an address-list entry and a destination record are the
// game's own layout, not part of the profile.
const uint32_t kEntryEndMarkOfs = 0x10;
const uint32_t kEntryAddressOfs = 4;
const uint32_t kRecordAddressOfs = 4;

bool Read(uint32_t address, void* out, SIZE_T bytes) {
    // The number of bytes reported is not examined: a call either fails or
    // fills the whole buffer.
    return ReadProcessMemory(GameProcess, reinterpret_cast<LPCVOID>(static_cast<uintptr_t>(address)), out, bytes,
                             nullptr) != FALSE;
}

uint32_t Read32(uint32_t address) {
    uint32_t value;
    return Read(address, &value, sizeof value) ? value : kGameReadFailed;
}

// [[pointer] + offset]; -1 when either read fails.
uint32_t ReadThrough(uint32_t pointerAddress, uint32_t offset) {
    uint32_t object;
    if (!Read(pointerAddress, &object, sizeof object)) return kGameReadFailed;
    return Read32(object + offset);
}

uint32_t ReadWins(uint32_t characterOffset) {
    uint32_t character;
    uint32_t battleManager;
    if (!Read(Profile.pBattleMgr, &battleManager, sizeof battleManager)) return kGameReadFailed;
    if (!Read(battleManager + characterOffset, &character, sizeof character)) return kGameReadFailed;
    unsigned char wins;
    return Read(character + Profile.winCntOfs, &wins, 1) ? wins : kGameReadFailed;
}

uint32_t ReadPeerAddress() {
    uint32_t net, entry, endMark;
    if (!Read(Profile.pNetObject, &net, sizeof net)) return kGameReadFailed;
    if (!Read(net + Profile.adrBegOfs, &entry, sizeof entry)) return kGameReadFailed;
    if (!Read(entry + kEntryEndMarkOfs, &endMark, sizeof endMark)) return kGameReadFailed;
    if (endMark == kGameReadFailed) return kGameReadFailed;
    return Read32(entry + kEntryAddressOfs);
}

// Never fails on its own: without a destination the peer address stands in.
uint32_t ReadTargetAddress() {
    uint32_t net, family, address;
    if (Read(Profile.pNetObject, &net, sizeof net) &&
        Read(net + Profile.toAddrOfs, &family, sizeof family) && family != 0 &&
        Read(net + Profile.toAddrOfs + kRecordAddressOfs, &address, sizeof address)) {
        return address;
    }
    return ReadPeerAddress();
}

bool ReadNameInto(uint32_t nameOffset, char (&out)[kProfileNameBytes]) {
    uint32_t net;
    return Read(Profile.pNetObject, &net, sizeof net) && Read(net + nameOffset, out, sizeof out);
}

uint32_t ReadName(uint32_t nameOffset) {
    if (!ReadNameInto(nameOffset, NameBuffer)) return kGameReadFailed;
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(NameBuffer));
}

uint32_t ReadLocked(uint32_t selector) {
    switch (selector) {
    case SceneId: return Read32(Profile.sceneId);
    case CommMode: return Read32(Profile.commMode);
    case BattleMode: return ReadThrough(Profile.pBattleMgr, Profile.btlModeOfs);
    case LeftCharId: return Read32(Profile.lCharId);
    case RightCharId: return Read32(Profile.rCharId);
    case LeftWins: return ReadWins(Profile.lCharOfs);
    case RightWins: return ReadWins(Profile.rCharOfs);
    case PeerAddress: return ReadPeerAddress();
    case TargetAddress: return ReadTargetAddress();
    case LeftProfileName: return ReadName(Profile.lProfOfs);
    case RightProfileName: return ReadName(Profile.rProfOfs);
    default: return kGameReadFailed;
    }
}

}  // namespace

uint32_t ReadGameValue(uint32_t selector) {
    AcquireSRWLockShared(&ProcessLock);
    uint32_t value = GameProcess ? ReadLocked(selector) : kGameReadFailed;
    ReleaseSRWLockShared(&ProcessLock);
    return value;
}

bool ReadGameName(uint32_t selector, char (&out)[kProfileNameBytes]) {
    if (selector != LeftProfileName && selector != RightProfileName) return false;
    char name[kProfileNameBytes];
    AcquireSRWLockShared(&ProcessLock);
    bool read = GameProcess && ReadNameInto(selector == LeftProfileName ? Profile.lProfOfs : Profile.rProfOfs, name);
    ReleaseSRWLockShared(&ProcessLock);
    if (read) memcpy(out, name, sizeof out);
    return read;
}

void AttachGameProcess(HANDLE process, const SwrAddressProfile& profile) {
    AcquireSRWLockExclusive(&ProcessLock);
    if (GameProcess && GameProcess != process) CloseHandle(GameProcess);
    GameProcess = process;
    Profile = profile;
    ReleaseSRWLockExclusive(&ProcessLock);
}

void DetachGameProcess() {
    AcquireSRWLockExclusive(&ProcessLock);
    if (GameProcess) CloseHandle(GameProcess);
    GameProcess = nullptr;
    ReleaseSRWLockExclusive(&ProcessLock);
}

