/*
 * Checks how the address profile is loaded from SwrAddr.ini: which values stand in for missing
 * keys, and what becomes of odd ones. Each test passes the contents of an ini file to Load, which
 * writes them to a temporary folder and fills profile_ from there. The table kDefaults pairs each
 * address key with its field and default, so that the tests can loop over all the numbers and also
 * notice a key that changes a field other than its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/settings.h"
#include "game/address_profile.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteFileBytes;

// Loads the profile from a SwrAddr.ini with the given contents (none: no file).
class ProfileFile : public ::testing::Test {
protected:
    // Must return void, since ASSERT_TRUE leaves the function with a plain return. With nullptr no
    // file is written, which is not the same case as an empty file.
    void Load(const char* contents) {
        if (contents) {
            ASSERT_TRUE(WriteFileBytes(folder_.File("SwrAddr.ini"), contents));
        }
        memset(&profile_, 0xCC, sizeof profile_);
        profile_ = LoadSwrAddressProfile(folder_.path().c_str());
    }
    TempDir folder_;
    SwrAddressProfile profile_;
};

struct AddressDefault {
    const char* key;
    // A pointer to member, so that one loop can reach whichever field a row names, as
    // profile_.*d.field.
    uint32_t SwrAddressProfile::*field;
    uint32_t value;
};

// The addresses and offsets of game version 1.06.
const AddressDefault kDefaults[] = {
    {"SWR_ADDR_PBATTLEMGR", &SwrAddressProfile::pBattleMgr, 0x6E6244},
    {"SWR_ADDR_PNETOBJECT", &SwrAddressProfile::pNetObject, 0x6E62FC},
    {"SWR_ADDR_COMMMODE", &SwrAddressProfile::commMode, 0x6E62EC},
    {"SWR_ADDR_LCHARID", &SwrAddressProfile::lCharId, 0x6E6FF0},
    {"SWR_ADDR_RCHARID", &SwrAddressProfile::rCharId, 0x6E7010},
    {"SWR_ADDR_SCENEID", &SwrAddressProfile::sceneId, 0x6ECE7C},
    {"SWR_ADDR_LCHAROFS", &SwrAddressProfile::lCharOfs, 0x0C},
    {"SWR_ADDR_RCHAROFS", &SwrAddressProfile::rCharOfs, 0x10},
    {"SWR_ADDR_BTLMODEOFS", &SwrAddressProfile::btlModeOfs, 0x88},
    {"SWR_ADDR_LPROFOFS", &SwrAddressProfile::lProfOfs, 0x04},
    {"SWR_ADDR_RPROFOFS", &SwrAddressProfile::rProfOfs, 0x24},
    {"SWR_ADDR_NETUDPOFS", &SwrAddressProfile::netUdpOfs, 0x3B4},
    {"SWR_ADDR_ADRBEGOFS", &SwrAddressProfile::adrBegOfs, 0x4B0},
    {"SWR_ADDR_TOADDROFS", &SwrAddressProfile::toAddrOfs, 0x3E0},
    {"SWR_ADDR_WINCNTOFS", &SwrAddressProfile::winCntOfs, 0x4E8},
};

// "東方緋想天 Ver1.06" in Shift_JIS.
const char kDefaultTitle[] = "\x93\x8C\x95\xFB\x94\xEA\x91\x7A\x93\x56 Ver1.06";

TEST_F(ProfileFile, WithoutTheFileEveryValueIsThatOfVersion106) {
    Load(nullptr);
    EXPECT_STREQ(profile_.windowClass, "th105_106");
    EXPECT_STREQ(profile_.windowText, kDefaultTitle);
    for (const AddressDefault& d : kDefaults) EXPECT_EQ(profile_.*d.field, d.value) << d.key;
    EXPECT_FALSE(testing_support::FileExists(folder_.File("SwrAddr.ini"))) << "the profile is never written";
}

TEST_F(ProfileFile, OnlyTheTitleSetLeavesEverythingElseAtItsDefault) {
    Load("[SwrName]\r\nSWR_WINDOW_TEXT=\x93\x8C\x95\xFB Test\r\n");
    EXPECT_STREQ(profile_.windowText, "\x93\x8C\x95\xFB Test");
    EXPECT_STREQ(profile_.windowClass, "th105_106");
    for (const AddressDefault& d : kDefaults) EXPECT_EQ(profile_.*d.field, d.value) << d.key;
}

TEST_F(ProfileFile, EachAddressKeyIsReadOnItsOwn) {
    for (size_t i = 0; i < sizeof kDefaults / sizeof kDefaults[0]; ++i) {
        // Row i gets 1000 + i, so SWR_ADDR_COMMMODE, row 2, is set to 1002. The values 1000 to
        // 1014 differ from each other and from every default, so a key read into the wrong field
        // shows up. Each round needs the file of the round before to be replaced, or an earlier
        // key would still be set.
        std::string file = "[SwrAddress]\r\n" + std::string(kDefaults[i].key) + "=" + std::to_string(1000 + i) + "\r\n";
        Load(file.c_str());
        for (const AddressDefault& d : kDefaults) {
            // Rows are told apart by their address in the table, which works because d is a
            // reference and not a copy.
            uint32_t expected = &d == &kDefaults[i] ? 1000 + i : d.value;
            EXPECT_EQ(profile_.*d.field, expected) << "file sets " << kDefaults[i].key << ", checking " << d.key;
        }
    }
}

TEST_F(ProfileFile, TextsAndNumbersAsTheIniReaderGivesThem) {
    // Decimal only; text without leading digits reads as 0; the window texts
    // keep at most 255 characters.
    std::string longClass(300, 'c');
    // The number for SWR_ADDR_COMMMODE is 16 above its default of 7234284 (0x6E62EC), so reading
    // it back proves that the file was used.
    std::string file = "[SwrName]\r\nSWR_WINDOW_CLASS=" + longClass +
                       "\r\n[SwrAddress]\r\nSWR_ADDR_SCENEID=abc\r\nSWR_ADDR_COMMMODE=7234300\r\n"
                       "SWR_ADDR_LCHARID=12xyz\r\n";
    Load(file.c_str());
    EXPECT_EQ(std::string(profile_.windowClass), longClass.substr(0, 255));
    // A key that is there but holds no number gives 0, not the default that a missing key gives.
    EXPECT_EQ(profile_.sceneId, 0u);
    EXPECT_EQ(profile_.commMode, 7234300u);
    EXPECT_EQ(profile_.lCharId, 12u);
    // The class was set in the same section, yet the title, whose key is missing, keeps its
    // default.
    EXPECT_STREQ(profile_.windowText, kDefaultTitle);
}

}  // namespace
