/*
 * Runs a standard window against its own database and ini file, both in dir_, and reads back what
 * it shows as Shift-JIS text. SetUp prepares the store before a test calls Open, which keeps the
 * window in dialog_; the clicks, commands and text readers all work on that handle. Rows are
 * written straight to the database file, and RowCount counts them there, so a test can compare
 * stored data with what is shown.
 */
#include "ui/standard/tests/standard_fixture.h"

#include <windows.h>
#include <commctrl.h>

#include "base/program_instance.h"
#include "base/settings.h"
#include "res/resource.h"
#include "store/local_time.h"
#include "store/record_journal.h"
#include "store/trackrecord_db.h"
#include "tests/support/fixture_database.h"
#include "ui/standard/default_dlg.h"
#include "tests/support/test_store.h"

using testing_support::TestStore;

void StandardWindowTest::SetUp() {
    db_ = dir_.File("Fixture.db");
    ini_ = dir_.File("lmv.ini");
    settings_.Use(ini_);
    // The path has to be set before OpenTrackrecord opens the store.
    SetDatabasePath(db_.c_str(), TestStore());
    ASSERT_TRUE(OpenTrackrecord(TestStore()));
    ClearJournal();
    // Fixture rows lie a few days back, so that today and yesterday hold only what a test adds there.
    nextTimestamp_ = CurrentLocalTicks() - 10 * TicksPerDay;
}

void StandardWindowTest::TearDown() {
    // The window is destroyed while the database is still open.
    Close();
    ClearJournal();
    CloseTrackrecord(TestStore());
}

HWND StandardWindowTest::Open(int templateId) {
    // A Unicode dialog, as the program makes its windows.
    dialog_ = CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(templateId), nullptr, DefaultDlg, 0);
    return dialog_;
}

void StandardWindowTest::Close() {
    if (dialog_) DestroyWindow(dialog_);
    // Clearing the handle lets TearDown call Close again after a test has closed the window
    // itself.
    dialog_ = nullptr;
}

void StandardWindowTest::AddMatch(int64_t timestamp, int own, int opponent, int ownWins, int opponentWins) {
    ASSERT_TRUE(testing_support::WriteFixtureDatabase(db_, {{timestamp, "me", own, ownWins, "you", opponent, opponentWins}}));
}

void StandardWindowTest::AddMatches(int own, int opponent, int won, int lost) {
    std::vector<testing_support::FixtureRow> rows;
    // Each row moves nextTimestamp_ on by 10000, so no two rows share a time, even across calls. A
    // win is stored as 2 to 1, a loss as 0 to 2.
    for (int i = 0; i < won; ++i) rows.push_back({nextTimestamp_ += 10000, "me", own, 2, "you", opponent, 1});
    for (int i = 0; i < lost; ++i) rows.push_back({nextTimestamp_ += 10000, "me", own, 0, "you", opponent, 2});
    ASSERT_TRUE(testing_support::WriteFixtureDatabase(db_, rows));
}

std::string SjisOfWide(const wchar_t* text) {
    // The length -1 makes the count include the terminator, which the resize drops: "AB" gives 3
    // bytes, then a string of 2. A failed conversion gives an empty string.
    int bytes = WideCharToMultiByte(932, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string sjis(bytes > 0 ? bytes : 1, '\0');
    if (bytes > 0) WideCharToMultiByte(932, 0, text, -1, &sjis[0], bytes, nullptr, nullptr);
    sjis.resize(sjis.size() - 1);
    return sjis;
}

std::string ShownSjis(HWND window) {
    wchar_t text[1100] = L"";
    GetWindowTextW(window, text, 1100);
    return SjisOfWide(text);
}

std::string StandardWindowTest::Text(int id) const { return ShownSjis(GetDlgItem(dialog_, id)); }

std::string StandardWindowTest::Title() const { return ShownSjis(dialog_); }

std::string StandardWindowTest::Row(int slot) const {
    // Slot 15 is the total line; slot 3 reads cells IDC_FIRST_CELL + 6 and + 7.
    int won = slot == 15 ? IDC_TOTAL_WON : IDC_FIRST_CELL + 2 * slot;
    int lost = slot == 15 ? IDC_TOTAL_LOST : won + 1;
    return Text(won) + "/" + Text(lost) + "/" + Text(IDC_FIRST_RATE + slot);
}

void StandardWindowTest::SysCommand(WPARAM command) {
    SendMessageA(dialog_, WM_SYSCOMMAND, command, 0);
    testing_support::ShellStandIn::Deliver();
}

void StandardWindowTest::ClickTab(int position) {
    HWND tabs = GetDlgItem(dialog_, IDC_TABS);
    RECT r;
    // Asked anew for each click, since selecting a tab can move the lines of a multi-line control.
    ASSERT_TRUE(TabCtrl_GetItemRect(tabs, position, &r));
    LPARAM point = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageA(tabs, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageA(tabs, WM_LBUTTONUP, 0, point);
}

std::string StandardWindowTest::TabText(int position) const {
    wchar_t text[64] = L"";
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    SendDlgItemMessageW(dialog_, IDC_TABS, TCM_GETITEMW, position, reinterpret_cast<LPARAM>(&item));
    return SjisOfWide(text);
}

void StandardWindowTest::WriteSetting(const char* section, const char* key, const char* value) {
    WritePrivateProfileStringA(section, key, value, ini_.c_str());
}

std::string StandardWindowTest::ReadSetting(const char* section, const char* key) {
    char text[256];
    // The default tells a missing key from an empty value.
    GetPrivateProfileStringA(section, key, "<absent>", text, sizeof text, ini_.c_str());
    return text;
}

int StandardWindowTest::RowCount() const {
    return static_cast<int>(testing_support::ScalarElsewhere(db_, "SELECT count(*) FROM trackrecord"));
}

int SlotOf(int character) {
    for (int slot = 0; slot < kCharacterCount; ++slot) {
        if (kSlotToCharacter[slot] == character) return slot;
    }
    // Not a usable slot: cell arithmetic on it would land before IDC_FIRST_CELL.
    return -1;
}
