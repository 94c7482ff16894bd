#include "ui/standard/tests/standard_fixture.h"

#include <windows.h>
#include <commctrl.h>
#include <sqlite3.h>

#include "app/base/program_instance.h"
#include "app/base/settings.h"
#include "res/resource.h"
#include "store/local_time.h"
#include "store/record_journal.h"
#include "store/trackrecord_db.h"
#include "ui/standard/default_dlg.h"

void StandardWindowTest::SetUp() {
    db_ = dir_.File("Fixture.db");
    ini_ = dir_.File("lmv.ini");
    SettingsPath.Assign(ini_.c_str());
    SetDatabasePath(db_.c_str());
    ASSERT_TRUE(OpenTrackrecord());
    ClearJournal();
    // Fixture rows lie a few days back, so that today and yesterday hold only what a test adds there.
    nextTimestamp_ = CurrentLocalTicks() - 10 * TicksPerDay;
}

void StandardWindowTest::TearDown() {
    Close();
    ClearJournal();
    CloseTrackrecord();
}

HWND StandardWindowTest::Open(int templateId) {
    dialog_ = CreateDialogParamA(ProgramInstance(), MAKEINTRESOURCEA(templateId), nullptr, DefaultDlg, 0);
    return dialog_;
}

void StandardWindowTest::Close() {
    if (dialog_) DestroyWindow(dialog_);
    dialog_ = nullptr;
}

void StandardWindowTest::AddMatch(int64_t timestamp, int own, int opponent, int ownWins, int opponentWins) {
    MatchRecord record = {};
    record.timestamp = timestamp;
    lstrcpyA(record.p1name, "me");
    lstrcpyA(record.p2name, "you");
    record.p1id = own;
    record.p2id = opponent;
    record.p1win = ownWins;
    record.p2win = opponentWins;
    BeginTransaction();
    bool ok = InsertRecord(record);
    EndTransaction(!ok);
    ASSERT_TRUE(ok);
}

void StandardWindowTest::AddMatches(int own, int opponent, int won, int lost) {
    for (int i = 0; i < won; ++i) AddMatch(nextTimestamp_ += 10000, own, opponent, 2, 1);
    for (int i = 0; i < lost; ++i) AddMatch(nextTimestamp_ += 10000, own, opponent, 0, 2);
}

std::string StandardWindowTest::Text(int id) const {
    char text[256];
    GetDlgItemTextA(dialog_, id, text, sizeof text);
    return text;
}

std::string StandardWindowTest::Title() const {
    char text[1100];
    GetWindowTextA(dialog_, text, sizeof text);
    return text;
}

std::string StandardWindowTest::Row(int slot) const {
    int won = slot == 15 ? IDC_TOTAL_WON : IDC_FIRST_CELL + 2 * slot;
    int lost = slot == 15 ? IDC_TOTAL_LOST : won + 1;
    return Text(won) + "/" + Text(lost) + "/" + Text(IDC_FIRST_RATE + slot);
}

void StandardWindowTest::SysCommand(WPARAM command) { SendMessageA(dialog_, WM_SYSCOMMAND, command, 0); }

void StandardWindowTest::ClickTab(int position) {
    HWND tabs = GetDlgItem(dialog_, IDC_TABS);
    RECT r;
    ASSERT_TRUE(TabCtrl_GetItemRect(tabs, position, &r));
    LPARAM point = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageA(tabs, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageA(tabs, WM_LBUTTONUP, 0, point);
}

std::string StandardWindowTest::TabText(int position) const {
    char text[64] = "";
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendDlgItemMessageA(dialog_, IDC_TABS, TCM_GETITEMA, position, reinterpret_cast<LPARAM>(&item));
    return text;
}

void StandardWindowTest::WriteSetting(const char* section, const char* key, const char* value) {
    WritePrivateProfileStringA(section, key, value, ini_.c_str());
}

std::string StandardWindowTest::ReadSetting(const char* section, const char* key) {
    char text[256];
    GetPrivateProfileStringA(section, key, "<absent>", text, sizeof text, ini_.c_str());
    return text;
}

int StandardWindowTest::RowCount() const {
    sqlite3* db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(db_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_exec(
            db, "SELECT count(*) FROM trackrecord",
            [](void* out, int, char** values, char**) {
                *static_cast<int*>(out) = atoi(values[0]);
                return 0;
            },
            &count, nullptr);
    }
    sqlite3_close(db);
    return count;
}

int SlotOf(int character) {
    for (int slot = 0; slot < kCharacterCount; ++slot) {
        if (kSlotToCharacter[slot] == character) return slot;
    }
    return -1;
}
