// The reader against the simulated game in another process.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/tests/attached_game.h"

namespace {

const uint32_t kFailed = kGameReadFailed;

std::string NameAt(uint32_t address) {
    return std::string(reinterpret_cast<const char*>(static_cast<uintptr_t>(address)), kProfileNameBytes);
}

using GameReader = AttachedGame;

TEST_F(GameReader, EverySelectorFollowsItsChain) {
    Game("set scene 13");
    Game("set comm 5");
    Game("set battle 4");
    Game("set lchar 3");
    Game("set rchar 14");
    Game("set lwins 2");
    Game("set rwins 1");
    Game("set peerend 0");
    Game("set peer 0x0100007F");
    Game("set targetfamily 2");
    Game("set target 0x0200A8C0");
    const struct {
        uint32_t selector;
        uint32_t expected;
    } kCases[] = {
        {SceneId, 13}, {CommMode, 5}, {BattleMode, 4}, {LeftCharId, 3}, {RightCharId, 14},
        {LeftWins, 2}, {RightWins, 1}, {PeerAddress, 0x0100007F}, {TargetAddress, 0x0200A8C0},
        {9, kFailed}, {12, kFailed}, {0x10000, kFailed},
    };
    for (const auto& c : kCases) EXPECT_EQ(ReadGameValue(c.selector), c.expected) << "selector " << c.selector;
}

TEST_F(GameReader, PointersAreFollowedWhereverTheObjectsLie) {
    // A second battle manager and character object, and a network object
    // elsewhere: the reads must go through the pointers, not fixed places.
    Game("poke 0x740088 9");           // battle mode in the new manager
    Game("poke 0x74000C 0x741000");    // its left character
    Game("poke 0x740010 0x742000");    // its right character
    Game("pokeb 0x7414E8 1");          // left rounds
    Game("pokeb 0x7424E8 0xFF");       // right rounds: a byte, widened with zeros
    Game("poke 0x6E6244 0x740000");
    Game("poke 0x7504B0 0x751000");    // address list of the new network object
    Game("poke 0x751010 0");
    Game("poke 0x751004 0x0A0B0C0D");
    Game("poke 0x7503E0 0");           // no destination
    Game("poke 0x750004 0x6F6C6C48");  // "Hllo" at the left name
    Game("poke 0x6E62FC 0x750000");
    EXPECT_EQ(ReadGameValue(BattleMode), 9u);
    EXPECT_EQ(ReadGameValue(LeftWins), 1u);
    EXPECT_EQ(ReadGameValue(RightWins), 0xFFu);
    EXPECT_EQ(ReadGameValue(PeerAddress), 0x0A0B0C0Du);
    EXPECT_EQ(ReadGameValue(TargetAddress), 0x0A0B0C0Du);
    uint32_t name = ReadGameValue(LeftProfileName);
    ASSERT_NE(name, kFailed);
    EXPECT_EQ(NameAt(name).substr(0, 5), std::string("Hllo\0", 5));
}

TEST_F(GameReader, ANullBattleManagerFailsOnlyItsOwnChains) {
    Game("set scene 13");
    Game("set comm 4");
    Game("set lchar 1");
    Game("set rchar 2");
    Game("set battle 4");
    Game("set battlemgr 0");
    EXPECT_EQ(ReadGameValue(BattleMode), kFailed);
    EXPECT_EQ(ReadGameValue(LeftWins), kFailed);
    EXPECT_EQ(ReadGameValue(RightWins), kFailed);
    EXPECT_EQ(ReadGameValue(SceneId), 13u);
    EXPECT_EQ(ReadGameValue(CommMode), 4u);
    EXPECT_EQ(ReadGameValue(LeftCharId), 1u);
    EXPECT_EQ(ReadGameValue(RightCharId), 2u);
}

TEST_F(GameReader, TargetAddressFallsBackToThePeerAddress) {
    Game("set peerend 0");
    Game("set peer 0x11223344");
    Game("set target 0x55667788");
    const struct {
        const char* why;
        const char* setup;
        uint32_t toAddrOfs;
        uint32_t expected;
    } kCases[] = {
        {"destination present", "set targetfamily 2", profile_.toAddrOfs, 0x55667788},
        {"destination field 0", "set targetfamily 0", profile_.toAddrOfs, 0x11223344},
        {"destination unreadable", "set targetfamily 2", 0x7FFF0000, 0x11223344},
        {"peer list ended too", "set peerend -1", 0x7FFF0000, kFailed},
    };
    for (const auto& c : kCases) {
        Game(c.setup);
        SwrAddressProfile profile = profile_;
        profile.toAddrOfs = c.toAddrOfs;
        AttachGameProcess(process_, profile);
        EXPECT_EQ(ReadGameValue(TargetAddress), c.expected) << c.why;
    }
    AttachGameProcess(process_, profile_);
}

TEST_F(GameReader, AnEndedAddressListGivesMinusOne) {
    Game("set peer 0x11223344");
    Game("set peerend 0");
    EXPECT_EQ(ReadGameValue(PeerAddress), 0x11223344u);
    Game("set peerend -1");
    EXPECT_EQ(ReadGameValue(PeerAddress), kFailed);
    Game("set netobj 0");
    EXPECT_EQ(ReadGameValue(PeerAddress), kFailed);
    EXPECT_EQ(ReadGameValue(TargetAddress), kFailed);
    EXPECT_EQ(ReadGameValue(LeftProfileName), kFailed);
}

TEST_F(GameReader, NamesShareOneBufferOfThirtyTwoBytes) {
    // The left name fills all 32 bytes, without a terminator.
    std::string left = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    Game("set lname " + left);
    Game("set rname \x83\x7D\x83\x8A\x83\x54");  // "マリサ"
    uint32_t first = ReadGameValue(LeftProfileName);
    ASSERT_NE(first, kFailed);
    EXPECT_EQ(NameAt(first), left);
    uint32_t second = ReadGameValue(RightProfileName);
    EXPECT_EQ(second, first) << "one buffer for both names";
    EXPECT_EQ(NameAt(second), std::string("\x83\x7D\x83\x8A\x83\x54") + std::string(26, '\0'));
}

// The match capture reads both names in one pass: each lands in a buffer of
// its own, which a later read cannot overwrite.
TEST_F(GameReader, NamesAreReadIntoTheCallersBuffers) {
    const std::string left = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    const std::string right = std::string("\x83\x7D\x83\x8A\x83\x54") + std::string(26, '\0');
    Game("set lname " + left);
    Game("set rname \x83\x7D\x83\x8A\x83\x54");
    char leftName[kProfileNameBytes], rightName[kProfileNameBytes];
    ASSERT_TRUE(ReadGameName(LeftProfileName, leftName));
    ASSERT_TRUE(ReadGameName(RightProfileName, rightName));
    EXPECT_EQ(std::string(leftName, sizeof leftName), left);
    EXPECT_EQ(std::string(rightName, sizeof rightName), right);

    // A selector that is no name, or a chain that fails, leaves the buffer as it was.
    const struct {
        const char* why;
        const char* setup;
        uint32_t selector;
    } kCases[] = {
        {"scene", "set scene 13", SceneId},
        {"selector 9", "set scene 13", 9},
        {"no network object", "set netobj 0", LeftProfileName},
        {"no network object, right", "set netobj 0", RightProfileName},
    };
    for (const auto& c : kCases) {
        Game(c.setup);
        char kept[kProfileNameBytes];
        memset(kept, 'k', sizeof kept);
        EXPECT_FALSE(ReadGameName(c.selector, kept)) << c.why;
        EXPECT_EQ(std::string(kept, sizeof kept), std::string(kProfileNameBytes, 'k')) << c.why;
    }
}

bool Readable(HANDLE process, uint32_t address) {
    uint32_t value;
    return ReadProcessMemory(process, reinterpret_cast<LPCVOID>(static_cast<uintptr_t>(address)), &value,
                             sizeof value, nullptr) != FALSE;
}

// A page past the game's memory block (which holds its objects) that
// another process cannot read, right after one it can, found by reading:
// under Wine memory the system only reserved reads as zeros, so its own map
// does not tell. 0 when none is found.
uint32_t EndOfReadableMemory(HANDLE process) {
    const uint32_t kStride = 0x100000;
    uint32_t readable = 0x810000 - 0x1000;
    if (!Readable(process, readable)) return 0;
    uint32_t unreadable = 0;
    for (uint32_t at = readable + kStride; at < 0x90000000u; at += kStride) {
        if (!Readable(process, at)) {
            unreadable = at;
            break;
        }
        readable = at;
    }
    if (unreadable == 0) return 0;
    // Halved until the two are neighbouring pages.
    while (unreadable - readable > 0x1000) {
        uint32_t middle = readable + ((unreadable - readable) / 2 & ~0xFFFu);
        (Readable(process, middle) ? readable : unreadable) = middle;
    }
    return unreadable;
}

// Reading every value at once gives, value by value, what each selector's
// own chain gives, also where an object lies at the end of the readable
// memory (so that one read of its fields fails, and some of them can still
// be read alone), where a chain is broken, and with a profile whose fields
// lie too far apart for one read.
TEST_F(GameReader, EveryValueAtOnceIsWhatEachSelectorGives) {
    const uint32_t end = EndOfReadableMemory(process_);
    ASSERT_GT(end, 0x740000u);
    auto number = [](uint32_t v) { return std::to_string(v); };
    const struct {
        const char* why;
        std::vector<std::string> commands;
        uint32_t SwrAddressProfile::*field;  // moved in the profile, or null
        uint32_t value;
        std::set<uint32_t> failing;          // selectors whose reads fail
        // Selectors whose chain goes through bytes the test does not write
        // (the memory below the end belongs to the game's program file).
        std::set<uint32_t> unsure;
    } kCases[] = {
        {"a result in mode 4", {}, nullptr, 0, {}},
        {"no battle manager", {"set battlemgr 0"}, nullptr, 0, {BattleMode, LeftWins, RightWins}},
        {"no network object", {"set netobj 0"}, nullptr, 0,
         {PeerAddress, TargetAddress, LeftProfileName, RightProfileName}},
        {"an ended address list, no destination", {"set peerend -1", "set targetfamily 0"}, nullptr, 0,
         {PeerAddress, TargetAddress}},
        {"an ended address list, a destination", {"set peerend -1"}, nullptr, 0, {PeerAddress}},
        {"a network object whose second name crosses the end of memory",
         {"set netobj " + number(end - 0x30)}, nullptr, 0, {PeerAddress, TargetAddress, RightProfileName}},
        {"a battle manager whose mode lies past the end of memory, its characters before it",
         {"set battlemgr " + number(end - 0x20)}, nullptr, 0, {BattleMode}, {LeftWins, RightWins}},
        {"an address-list entry whose end mark lies past the end of memory",
         {"poke 0x7304B0 " + number(end - 8), "set targetfamily 0"}, nullptr, 0, {PeerAddress, TargetAddress}},
        {"a scene far from the other fixed addresses", {}, &SwrAddressProfile::sceneId, 0x40E000, {}},
        {"a destination far from the names", {}, &SwrAddressProfile::toAddrOfs, 0x100000, {}},
        {"an unreadable character id", {}, &SwrAddressProfile::rCharId, end + 0x10, {RightCharId}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        Game("set battlemgr 0x720000");
        Game("set netobj 0x730000");
        Game("poke 0x7304B0 0x732000");  // the address list where the game keeps it
        Game("set scene 13");
        Game("set comm 4");
        Game("set battle 4");
        Game("set lchar 3");
        Game("set rchar 14");
        Game("set lwins 2");
        Game("set rwins 1");
        Game("set peerend 0");
        Game("set peer 0x0100007F");
        Game("set targetfamily 2");
        Game("set target 0x0200A8C0");
        Game("set lname Alice");
        Game("set rname Bob");
        for (const std::string& command : c.commands) Game(command);
        SwrAddressProfile profile = profile_;
        if (c.field) profile.*c.field = c.value;
        AttachGameProcess(process_, profile);

        GameValues all;
        ReadGameValues(&all);
        for (uint32_t s = 0; s < kPolledValueCount; ++s) {
            uint32_t alone = ReadGameValue(s);
            EXPECT_EQ(all.values[s], alone) << "selector " << s;
            if (c.unsure.count(s) == 0) EXPECT_EQ(alone == kFailed, c.failing.count(s) == 1) << "selector " << s;
        }
        for (int side = 0; side < 2; ++side) {
            uint32_t selector = side == 0 ? LeftProfileName : RightProfileName;
            char name[kProfileNameBytes] = {};
            bool read = ReadGameName(selector, name);
            EXPECT_EQ(all.namesRead[side], read) << "name " << side;
            EXPECT_EQ(read, c.failing.count(selector) == 0) << "name " << side;
            EXPECT_EQ(std::string(all.names[side], kProfileNameBytes),
                      read ? std::string(name, kProfileNameBytes) : std::string(kProfileNameBytes, '\0'))
                << "name " << side;
        }
    }
    AttachGameProcess(process_, profile_);
    DetachGameProcess();
    GameValues none;
    ReadGameValues(&none);
    for (uint32_t s = 0; s < kPolledValueCount; ++s) EXPECT_EQ(none.values[s], kFailed) << "detached, selector " << s;
    EXPECT_FALSE(none.namesRead[0] || none.namesRead[1]);
}

TEST_F(GameReader, EveryReadFailsWithoutAGame) {
    Game("set scene 13");
    ASSERT_EQ(ReadGameValue(SceneId), 13u);
    ASSERT_TRUE(game_.Quit());
    // The handle is still attached, but its process has ended.
    for (uint32_t s = 0; s <= 12; ++s) EXPECT_EQ(ReadGameValue(s), kFailed) << "ended game, selector " << s;
    DetachGameProcess();
    for (uint32_t s = 0; s <= 12; ++s) EXPECT_EQ(ReadGameValue(s), kFailed) << "detached, selector " << s;
}

TEST_F(GameReader, AddressesComeFromTheProfile) {
    // SwrAddr.ini moves the scene onto the communication mode's address and
    // the battle mode to another offset.
    ASSERT_TRUE(testing_support::WriteFileBytes(folder_.File("SwrAddr.ini"),
                                                "[SwrAddress]\r\nSWR_ADDR_SCENEID=7234284\r\n"
                                                "SWR_ADDR_BTLMODEOFS=144\r\n"));
    AttachGameProcess(process_, LoadSwrAddressProfile(folder_.path().c_str()));
    Game("set comm 6");
    Game("set battle 4");
    Game("poke 0x720090 11");  // battle manager + 144 in the game's own layout
    EXPECT_EQ(ReadGameValue(SceneId), 6u);
    EXPECT_EQ(ReadGameValue(BattleMode), 11u);
    // The reader keeps the profile it was given: the file is read only when loaded.
    DeleteFileA(folder_.File("SwrAddr.ini").c_str());
    Game("set scene 9");
    EXPECT_EQ(ReadGameValue(SceneId), 6u);
    AttachGameProcess(process_, profile_);
    EXPECT_EQ(ReadGameValue(SceneId), 9u);
}

}  // namespace
