// A simulated game attached to this process's reader, as the watcher would
// attach it, with the default address profile (loaded from an empty folder,
// so SwrAddr.ini is missing).
#pragma once

#include <gtest/gtest.h>

#include "game/address_profile.h"
#include "game/game_reader.h"
#include "game/game_watcher.h"
#include "tests/support/sim_game.h"
#include "tests/support/test_support.h"

class AttachedGame : public ::testing::Test {
protected:
    void SetUp() override {
        profile_ = LoadSwrAddressProfile(folder_.path().c_str());
        // A title of its own: no other test's watcher may take this game.
        title_ = testing_support::SimGame::UniqueTitle();
        ASSERT_TRUE(game_.Start("--title \"" + title_ + "\""));
        process_ = OpenProcess(kGameProcessAccess, FALSE, game_.pid());
        ASSERT_NE(process_, nullptr);
        AttachGameProcess(process_, profile_);
    }
    void TearDown() override { DetachGameProcess(); }
    // Sends a command the test relies on.
    void Game(const std::string& line) {
        std::string reply;
        ASSERT_TRUE(game_.Send(line, &reply)) << line << " -> " << reply;
    }

    testing_support::TempDir folder_;
    testing_support::SimGame game_;
    SwrAddressProfile profile_;
    // Owned by the reader once attached; attached again, it reads by another profile.
    HANDLE process_ = nullptr;
    std::string title_;
};
