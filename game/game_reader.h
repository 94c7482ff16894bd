// Reads one value of the running game out of its process memory, following
// the pointer chain of a GameValue selector through the address profile the
// game was attached with. Every read
// goes to the game afresh; -1 (0xFFFFFFFF) means a read along the chain
// failed, and a value that is itself 0xFFFFFFFF cannot be told from that.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "game/address_profile.h"

enum GameValue : uint32_t {
    SceneId = 0,
    CommMode = 1,
    BattleMode = 2,
    LeftCharId = 3,
    RightCharId = 4,
    LeftWins = 5,
    RightWins = 6,
    PeerAddress = 7,
    TargetAddress = 8,
    // 9 reads nothing.
    LeftProfileName = 10,
    RightProfileName = 11,
};

const uint32_t kGameReadFailed = 0xFFFFFFFFu;
// The selectors the watcher polls: 0 to 8.
const uint32_t kPolledValueCount = 9;
const uint32_t kProfileNameBytes = 32;

// Selectors 0 to 8 give the value (a win count widened with zeros); 10 and
// 11 give the address of the reader's one 32-byte name buffer, which the
// next name read overwrites and which need not hold a terminator.
uint32_t ReadGameValue(uint32_t selector);
// Selector 10 or 11 read into the caller's buffer, so that no other read can
// overwrite it first; false when a read along the chain failed (out is then
// left as it was).
bool ReadGameName(uint32_t selector, char (&out)[kProfileNameBytes]);

// Every value a result is made of, read in one go: selectors 0 to 8 in
// values (-1 where a read failed) and both names (namesRead false where a
// read failed, the name then all zeros). Each read of the other process is a
// call to the system (under Wine a round trip to its server), so the objects
// the chains pass through are read once, and the fields of one object that
// lie close together in one read; where such a read fails, its fields are
// read one by one. Every value is what ReadGameValue would give for it.
struct GameValues {
    uint32_t values[kPolledValueCount];
    bool namesRead[2];
    char names[2][kProfileNameBytes];
};
void ReadGameValues(GameValues* out);

// The attached game process, shared by the watcher (which sets and closes
// it) and the main thread (which reads through it when a match ends). A read
// holds the handle for its whole chain, so detaching waits for a read in
// progress and a later read fails with -1 instead of meeting a closed or
// reused handle.
// The handle and the profile are one module's because both threads reach
// them: the lock makes a detach wait for a read in progress.
// Takes ownership of the handle; a handle attached before is closed. Reads
// go through a copy of the profile.
void AttachGameProcess(HANDLE process, const SwrAddressProfile& profile);
// Closes the attached handle, if any.
void DetachGameProcess();
