// Where the game's values lie in its memory and how its main window is
// found: SwrAddr.ini beside the program, every key with the default of game
// version 1.06. Loaded by the shell at start and handed to the watcher,
// which keeps its own copy, so no thread reads another's.
#pragma once

#include <stdint.h>

struct SwrAddressProfile {
    char windowClass[256];
    char windowText[256];
    // Absolute addresses in the game process.
    uint32_t pBattleMgr;   // -> battle manager object
    uint32_t pNetObject;   // -> network object
    uint32_t commMode;
    uint32_t lCharId;
    uint32_t rCharId;
    uint32_t sceneId;
    // Offsets in the battle manager.
    uint32_t lCharOfs;     // -> left character object
    uint32_t rCharOfs;     // -> right character object
    uint32_t btlModeOfs;
    // Offsets in the network object.
    uint32_t lProfOfs;     // left profile name, 32 bytes
    uint32_t rProfOfs;     // right profile name, 32 bytes
    uint32_t netUdpOfs;    // kept; nothing reads through it
    uint32_t adrBegOfs;    // -> first entry of the address list
    uint32_t toAddrOfs;    // destination address record
    // Offset in a character object.
    uint32_t winCntOfs;    // rounds won, one byte
};

// The profile of programFolder\SwrAddr.ini; a missing file or key gives
// that value's default. The file is never written.
SwrAddressProfile LoadSwrAddressProfile(const char* programFolder);
