/*
 * Builds the address profile from a zeroed struct, filling the two window texts by name and then
 * walking a table that ties each numeric key to its default and its struct member. One loop thus
 * serves every number, and a new address needs a member and a table row but no further code here.
 */
#include "game/address_profile.h"

#include "base/settings.h"

namespace {

struct AddressKey {
    const char* key;
    uint32_t defaultValue;
    // A pointer to member, so a row can name a field before any profile exists; the loop applies
    // it to the one being built.
    uint32_t SwrAddressProfile::*field;
};

// In the order the keys are read.
const AddressKey kAddressKeys[] = {
    {"SWR_ADDR_PBATTLEMGR", 0x6E6244, &SwrAddressProfile::pBattleMgr},
    {"SWR_ADDR_PNETOBJECT", 0x6E62FC, &SwrAddressProfile::pNetObject},
    {"SWR_ADDR_COMMMODE", 0x6E62EC, &SwrAddressProfile::commMode},
    {"SWR_ADDR_LCHARID", 0x6E6FF0, &SwrAddressProfile::lCharId},
    {"SWR_ADDR_RCHARID", 0x6E7010, &SwrAddressProfile::rCharId},
    {"SWR_ADDR_SCENEID", 0x6ECE7C, &SwrAddressProfile::sceneId},
    {"SWR_ADDR_LCHAROFS", 0x0C, &SwrAddressProfile::lCharOfs},
    {"SWR_ADDR_RCHAROFS", 0x10, &SwrAddressProfile::rCharOfs},
    {"SWR_ADDR_BTLMODEOFS", 0x88, &SwrAddressProfile::btlModeOfs},
    {"SWR_ADDR_LPROFOFS", 0x04, &SwrAddressProfile::lProfOfs},
    {"SWR_ADDR_RPROFOFS", 0x24, &SwrAddressProfile::rProfOfs},
    {"SWR_ADDR_NETUDPOFS", 0x3B4, &SwrAddressProfile::netUdpOfs},
    {"SWR_ADDR_ADRBEGOFS", 0x4B0, &SwrAddressProfile::adrBegOfs},
    {"SWR_ADDR_TOADDROFS", 0x3E0, &SwrAddressProfile::toAddrOfs},
    {"SWR_ADDR_WINCNTOFS", 0x4E8, &SwrAddressProfile::winCntOfs},
};

}  // namespace

SwrAddressProfile LoadSwrAddressProfile(const char* programFolder) {
    SwrAddressProfile profile = {};
    LocalString path(programFolder);
    path.AppendPath("SwrAddr.ini");
    IniReadString(path, "SwrName", "SWR_WINDOW_CLASS", "th105_106", profile.windowClass, sizeof profile.windowClass);
    IniReadString(path, "SwrName", "SWR_WINDOW_TEXT", "東方緋想天 Ver1.06", profile.windowText,
                  sizeof profile.windowText);
    for (const AddressKey& k : kAddressKeys) {
        // Every default in the table fits in an int, so the cast keeps its value.
        profile.*k.field = IniReadInt(path, "SwrAddress", k.key, static_cast<int>(k.defaultValue));
    }
    return profile;
}
