// A simulated game attached to this process's reader, as the watcher would
// attach it, with the default address profile (AppDirectory points at an
// empty folder, so SwrAddr.ini is missing).
#pragma once

#include <gtest/gtest.h>

#include "base/settings.h"
#include "game/address_profile.h"
#include "game/game_reader.h"
#include "game/game_watcher.h"
#include "tests/support/sim_game.h"
#include "tests/support/test_support.h"

class AttachedGame : public ::testing::Test {
protected:
    void SetUp() override {
        savedDirectory_ = AppDirectory.data;
        AppDirectory.Assign(folder_.path().c_str());
        LoadSwrAddressProfile();
        // A title of its own: no other test's watcher may take this game.
        title_ = testing_support::SimGame::UniqueTitle();
        ASSERT_TRUE(game_.Start("--title \"" + title_ + "\""));
        HANDLE process = OpenProcess(kGameProcessAccess, FALSE, game_.pid());
        ASSERT_NE(process, nullptr);
        AttachGameProcess(process);
    }
    void TearDown() override {
        DetachGameProcess();
        AppDirectory.Assign(savedDirectory_.c_str());
    }
    // Sends a command the test relies on.
    void Game(const std::string& line) {
        std::string reply;
        ASSERT_TRUE(game_.Send(line, &reply)) << line << " -> " << reply;
    }

    testing_support::TempDir folder_;
    testing_support::SimGame game_;
    std::string savedDirectory_;
    std::string title_;
};
