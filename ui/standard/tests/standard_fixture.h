// The real standard window on a database and an lmv.ini of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/match_record.h"
#include "tests/support/own_settings.h"
#include "tests/support/shell_stand_in.h"
#include "tests/support/test_support.h"

class StandardWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the window from template 101 or 102 (hidden, as the program does).
    HWND Open(int templateId = 101);
    void Close();
    // Inserts one row of own/opponent with rounds won on each side.
    void AddMatch(int64_t timestamp, int own, int opponent, int ownWins, int opponentWins);
    // n won (2:0) or lost (0:2) matches of one matchup, one millisecond apart.
    void AddMatches(int own, int opponent, int won, int lost);

    // What the controls show, as the Shift_JIS bytes of the characters (read
    // as UTF-16, so the same on any code page).
    std::string Text(int id) const;
    std::string Title() const;
    // Row i's won, lost and rate texts joined by '/'.
    std::string Row(int slot) const;
    // Sent, then what it announced delivered, as the shell delivers it.
    void SysCommand(WPARAM command);
    // A left click on the tab at a position, as the user makes it.
    void ClickTab(int position);
    std::string TabText(int position) const;
    void WriteSetting(const char* section, const char* key, const char* value);
    std::string ReadSetting(const char* section, const char* key);
    int RowCount() const;

    testing_support::TempDir dir_;
    testing_support::ShellStandIn shell_;
    std::string db_;
    std::string ini_;
    testing_support::OwnWindowSettings settings_;
    HWND dialog_ = nullptr;
    int64_t nextTimestamp_ = 0;
};

// A window's text as the Shift_JIS bytes of its characters, on any code page.
std::string ShownSjis(HWND window);
std::string SjisOfWide(const wchar_t* text);

// Slot of a character in the standard window's row order.
int SlotOf(int character);
