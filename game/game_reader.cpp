/*
 * Reads the attached game's memory by following pointers with ReadProcessMemory, under one
 * reader-writer lock that guards the process handle and the profile copy. The public functions
 * take the lock; the helpers in the unnamed namespace expect it held and must not take it again,
 * since an SRW lock is not recursive. Values come either singly, through ReadLocked, or as a set,
 * through ReadValuesLocked, which shares pointer and field reads between values. The two paths
 * spell out the same chains separately, so a change to a chain belongs in both.
 */
#include "game/game_reader.h"

#include <string.h>

#include "base/base.h"

namespace {

// Exclusive for attach and detach, shared for reads.
SRWLOCK ProcessLock = SRWLOCK_INIT;
// Null while no game is attached; owned here until a detach or a different handle closes it.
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

// Follows profile address to manager, manager to character, character to count. The byte is
// unsigned, so a count lies in 0 to 255 and cannot be mistaken for kGameReadFailed.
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
    // An end mark of all one bits means there is no peer entry, so the address field is left
    // unread and the caller gets the same answer as for a failed read.
    if (endMark == kGameReadFailed) return kGameReadFailed;
    return Read32(entry + kEntryAddressOfs);
}

// Never fails on its own: without a destination the peer address stands in.
uint32_t ReadTargetAddress() {
    // The order of the && chain fills net and family before they are used; a failure at any step
    // falls through to the peer address.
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

// The caller has checked that GameProcess is set. Selector 9 and those above 11 reach the default.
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

// A field of one object in the other process; read tells whether out holds it.
struct Field {
    uint32_t offset;
    uint32_t bytes;
    // The caller's storage, with room for the given bytes; its content counts only once read is
    // true.
    void* out;
    bool read;
};

// The most one read of an object's fields takes: the default profile's
// fixed addresses lie within 28 KiB of each other.
const uint32_t kMostSpanBytes = 32 * 1024;

// Reads the fields of the object at base: in one read when they lie within
// kMostSpanBytes, and one by one when they do not or when that read fails
// (one unreadable field must not cost the others).
void ReadFields(uint32_t base, Field* fields, int count) {
    // The span runs from the lowest offset to the highest end, whatever the order of the fields.
    // With the default manager offsets 0x88, 0x0C and 0x10, four bytes each, first is 0x0C and end
    // 0x8C, so one read of 128 bytes serves all three.
    uint32_t first = fields[0].offset, end = fields[0].offset + fields[0].bytes;
    for (int i = 1; i < count; ++i) {
        if (fields[i].offset < first) first = fields[i].offset;
        if (fields[i].offset + fields[i].bytes > end) end = fields[i].offset + fields[i].bytes;
    }
    // Offsets that wrap round the address space are read alone, as the chains read them.
    bool oneRead = end > first && end - first <= kMostSpanBytes && base + first >= base &&
                   base + end - 1 >= base + first;
    if (oneRead) {
        unsigned char span[kMostSpanBytes];
        if (Read(base + first, span, end - first)) {
            for (int i = 0; i < count; ++i) {
                memcpy(fields[i].out, span + (fields[i].offset - first), fields[i].bytes);
                fields[i].read = true;
            }
            return;
        }
    }
    for (int i = 0; i < count; ++i) fields[i].read = Read(base + fields[i].offset, fields[i].out, fields[i].bytes);
}

void ReadValuesLocked(GameValues* v) {
    // Failure is the starting value, so the steps below store only what they did read.
    for (uint32_t& value : v->values) value = kGameReadFailed;
    uint32_t scene, comm, lChar, rChar, battleManager, net;
    Field fixed[] = {
        {Profile.sceneId, 4, &scene, false},         {Profile.commMode, 4, &comm, false},
        {Profile.lCharId, 4, &lChar, false},         {Profile.rCharId, 4, &rChar, false},
        {Profile.pBattleMgr, 4, &battleManager, false}, {Profile.pNetObject, 4, &net, false},
    };
    // Base 0 makes the absolute addresses plain offsets. With the defaults the span is 0x6E6244 to
    // 0x6ECE80, 27708 bytes, which fits one read.
    ReadFields(0, fixed, 6);
    if (fixed[0].read) v->values[SceneId] = scene;
    if (fixed[1].read) v->values[CommMode] = comm;
    if (fixed[2].read) v->values[LeftCharId] = lChar;
    if (fixed[3].read) v->values[RightCharId] = rChar;

    if (fixed[4].read) {
        uint32_t mode, characters[2];
        Field manager[] = {{Profile.btlModeOfs, 4, &mode, false},
                           {Profile.lCharOfs, 4, &characters[0], false},
                           {Profile.rCharOfs, 4, &characters[1], false}};
        ReadFields(battleManager, manager, 3);
        if (manager[0].read) v->values[BattleMode] = mode;
        const uint32_t kWinsOf[2] = {LeftWins, RightWins};
        for (int side = 0; side < 2; ++side) {
            unsigned char wins;
            // Each character is an object of its own, so the counts take separate reads and a
            // failure on one side leaves the other side's count intact.
            if (manager[1 + side].read && Read(characters[side] + Profile.winCntOfs, &wins, 1)) {
                v->values[kWinsOf[side]] = wins;
            }
        }
    }

    // Without the network pointer both addresses stay at kGameReadFailed, and the names keep the
    // zeros and false flags set by ReadGameValues.
    if (fixed[5].read) {
        uint32_t entry, family, target;
        Field object[] = {{Profile.lProfOfs, kProfileNameBytes, v->names[0], false},
                          {Profile.rProfOfs, kProfileNameBytes, v->names[1], false},
                          {Profile.adrBegOfs, 4, &entry, false},
                          {Profile.toAddrOfs, 4, &family, false},
                          {Profile.toAddrOfs + kRecordAddressOfs, 4, &target, false}};
        ReadFields(net, object, 5);
        for (int side = 0; side < 2; ++side) {
            v->namesRead[side] = object[side].read;
            if (!object[side].read) ZeroFill(v->names[side], kProfileNameBytes);
        }
        if (object[2].read) {
            uint32_t endMark, peer;
            Field list[] = {{kEntryEndMarkOfs, 4, &endMark, false}, {kEntryAddressOfs, 4, &peer, false}};
            ReadFields(entry, list, 2);
            // The address was fetched together with the mark, so the mark is checked afterwards to
            // decide whether it counts.
            if (list[0].read && endMark != kGameReadFailed && list[1].read) v->values[PeerAddress] = peer;
        }
        // Without a destination the peer address stands in.
        bool destination = object[3].read && family != 0 && object[4].read;
        // Must follow the peer step, whose result it may copy; that can itself be kGameReadFailed.
        v->values[TargetAddress] = destination ? target : v->values[PeerAddress];
    }
}

}  // namespace

void ReadGameValues(GameValues* out) {
    // Clears the names and their flags; the values need kGameReadFailed instead, because 0 is a
    // legitimate reading, and both branches below set it.
    ZeroFill(out, sizeof *out);
    AcquireSRWLockShared(&ProcessLock);
    if (GameProcess) {
        ReadValuesLocked(out);
    } else {
        for (uint32_t& value : out->values) value = kGameReadFailed;
    }
    ReleaseSRWLockShared(&ProcessLock);
}

uint32_t ReadGameValue(uint32_t selector) {
    AcquireSRWLockShared(&ProcessLock);
    uint32_t value = GameProcess ? ReadLocked(selector) : kGameReadFailed;
    ReleaseSRWLockShared(&ProcessLock);
    return value;
}

bool ReadGameName(uint32_t selector, char (&out)[kProfileNameBytes]) {
    if (selector != LeftProfileName && selector != RightProfileName) return false;
    // A local buffer keeps out untouched until the whole chain has succeeded.
    char name[kProfileNameBytes];
    AcquireSRWLockShared(&ProcessLock);
    bool read = GameProcess && ReadNameInto(selector == LeftProfileName ? Profile.lProfOfs : Profile.rProfOfs, name);
    ReleaseSRWLockShared(&ProcessLock);
    if (read) memcpy(out, name, sizeof out);
    return read;
}

void AttachGameProcess(HANDLE process, const SwrAddressProfile& profile) {
    AcquireSRWLockExclusive(&ProcessLock);
    // Attaching the same handle again only replaces the profile; closing it here would leave
    // GameProcess holding a closed handle.
    if (GameProcess && GameProcess != process) CloseHandle(GameProcess);
    GameProcess = process;
    // Changed under the same exclusive lock as the handle, so no chain mixes one game's handle
    // with another's offsets.
    Profile = profile;
    ReleaseSRWLockExclusive(&ProcessLock);
}

void DetachGameProcess() {
    AcquireSRWLockExclusive(&ProcessLock);
    if (GameProcess) CloseHandle(GameProcess);
    // Cleared before the lock is released, so waiting reads find null, and a second detach closes
    // nothing.
    GameProcess = nullptr;
    ReleaseSRWLockExclusive(&ProcessLock);
}

