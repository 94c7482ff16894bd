// The match history and the opponent-profile table of the running program,
// read by this process as another program reads them: LVM_GETITEMTEXTA with
// the item and its text buffer in the program's own memory. The history list
// holds no texts of its own; it makes each when it is asked.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/support/fixture_database.h"
#include "tests/support/outside_clicks.h"
#include "tests/support/running_program.h"
#include "tests/support/test_support.h"
#include "tests/support/wide_text.h"

using testing_support::FixtureRow;
using testing_support::TempDir;
using testing_support::Ticks;
using testing_support::WaitFor;
using testing_support::WriteFixtureDatabase;

namespace {

// One cell through a buffer in the list's process.
std::string RemoteCellText(HWND list, int row, int column) {
    DWORD pid = 0;
    GetWindowThreadProcessId(list, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return "<no process>";
    const SIZE_T textSize = 256;
    char* remote = static_cast<char*>(VirtualAllocEx(process, nullptr, sizeof(LVITEMA) + textSize, MEM_COMMIT,
                                                     PAGE_READWRITE));
    std::string text = "<unreadable>";
    if (remote) {
        LVITEMA item = {};
        item.iSubItem = column;
        item.pszText = remote + sizeof(LVITEMA);
        item.cchTextMax = textSize;
        char buffer[textSize] = {};
        if (WriteProcessMemory(process, remote, &item, sizeof item, nullptr) &&
            WriteProcessMemory(process, remote + sizeof(LVITEMA), buffer, textSize, nullptr)) {
            SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(remote));
            if (ReadProcessMemory(process, remote + sizeof(LVITEMA), buffer, textSize - 1, nullptr)) text = buffer;
        }
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return text;
}

std::string RemoteRow(HWND list, int row, int columns) {
    std::string text;
    for (int c = 0; c < columns; ++c) text += (c ? "|" : "") + RemoteCellText(list, row, c);
    return text;
}

int RowCount(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

// The window of the program with this caption that was not there before.
HWND WaitForNewWindow(const RunningProgram& program, const std::vector<HWND>& before, const char* caption) {
    HWND found = nullptr;
    WaitFor(
        [&] {
            for (HWND w : program.Dialogs()) {
                char text[64] = {};
                GetWindowTextA(w, text, sizeof text);
                bool old = false;
                for (HWND b : before) old = old || b == w;
                if (!old && IsWindowVisible(w) && std::string(text) == caption) found = w;
            }
            return found != nullptr;
        },
        30000);
    return found;
}

}  // namespace

TEST(ListsFromOutside, HistoryAndOpponentTableReadFromAnotherProcess) {
    TempDir dir;
    std::vector<FixtureRow> rows;
    const int count = 2000;
    const int64_t first = Ticks(2009, 5, 3);
    for (int i = 0; i < count; ++i) {
        bool won = i % 4 != 0;
        rows.push_back({first + static_cast<int64_t>(i) * 600000000, "me", i % 15, won ? 2 : 0,
                        i % 2 ? "rival" : "O'K", (i + 3) % 15, won ? 1 : 2});
    }
    ASSERT_TRUE(WriteFixtureDatabase(dir.File("Default.db"), rows));
    RunningProgram program(dir.path());
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForMainWindow());
    HWND display = program.DisplayWindow();
    ASSERT_TRUE(display);

    std::vector<HWND> before = program.Dialogs();
    PostMessageA(display, WM_SYSCOMMAND, IDM_HISTORY, 0);
    HWND filter = program.WaitForOwnedBox();
    ASSERT_TRUE(filter);
    PostMessageA(filter, WM_COMMAND, IDOK, 0);
    HWND history = WaitForNewWindow(program, before, "対戦履歴");
    ASSERT_TRUE(history);
    HWND list = GetDlgItem(history, IDC_HISTORY_LIST);
    ASSERT_EQ(count, RowCount(list));
    EXPECT_EQ("2009/05/03 00:00:00|me|霊夢|0|O'K|アリス|2", RemoteRow(list, 0, 7));
    EXPECT_EQ("2009/05/03 00:01:00|me|魔理沙|2|rival|パチュリー|1", RemoteRow(list, 1, 7));
    EXPECT_EQ("2009/05/04 09:19:00|me|パチュリー|2|rival|幽々子|1", RemoteRow(list, count - 1, 7));

    before = program.Dialogs();
    PostMessageA(display, WM_SYSCOMMAND, IDM_OPPONENT_TABLE, 0);
    HWND table = WaitForNewWindow(program, before, "相手プロファイル");
    ASSERT_TRUE(table);
    HWND opponents = GetDlgItem(table, IDC_QIB_LIST);
    ASSERT_EQ(2, RowCount(opponents));
    // 1000 matches each: every odd one won, every other even one. Equal
    // matches keep the names' byte order.
    EXPECT_EQ("O'K|1000|500|500|50", RemoteRow(opponents, 0, 5));
    EXPECT_EQ("rival|1000|1000|0|100", RemoteRow(opponents, 1, 5));
    EXPECT_EQ(0u, program.Quit());
}

namespace {

// The history's rows, oldest first: each opponent with its own number of
// matches, so that the page's list tells which opponent it is for.
struct Opponent {
    const char* name;
    int matches;
};
const Opponent kOpponents[] = {{"alice", 1}, {"対戦相手ソ", 2}, {"O'K", 3}, {"Bob", 4}};

// A row's context menu: which row, after which header clicks (the list's
// shown order is then not the snapshot's).
struct RowMenuCase {
    const char* name;
    std::vector<int> headerClicks;
    int row;  // in the shown order
};

void PrintTo(const RowMenuCase& c, std::ostream* out) { *out << c.name; }

class HistoryRowMenuTest : public ::testing::TestWithParam<RowMenuCase> {};

std::wstring PageCaption(const std::string& name) {
    return L"相手: " + testing_support::WideOf(name);
}

}  // namespace

// "この相手のページ" in a history row's context menu opens the page of the
// opponent that row shows, also once a header click has sorted the list.
TEST_P(HistoryRowMenuTest, OpensThePageOfTheRowsOpponent) {
    const RowMenuCase& c = GetParam();
    TempDir dir;
    std::vector<FixtureRow> rows;
    const int64_t first = Ticks(2009, 5, 3);
    // Interleaved, so that neither the oldest nor the newest row of one
    // opponent lies next to another of theirs.
    for (int round = 0; round < 4; ++round) {
        for (const Opponent& o : kOpponents) {
            if (round >= o.matches) continue;
            rows.push_back({first + static_cast<int64_t>(rows.size()) * 600000000, "me", 0, 2, o.name, 1, 0});
        }
    }
    ASSERT_TRUE(WriteFixtureDatabase(dir.File("Default.db"), rows));
    // The order the list shows after the clicks: the time column (0) by
    // time, the 2P name column (4) by the locale's order of the names.
    std::vector<FixtureRow> shown = rows;
    int sorted = -1;
    bool descending = false;
    for (int column : c.headerClicks) {
        descending = column == sorted ? !descending : false;
        sorted = column;
        std::stable_sort(shown.begin(), shown.end(), [&](const FixtureRow& a, const FixtureRow& b) {
            const FixtureRow& x = descending ? b : a;
            const FixtureRow& y = descending ? a : b;
            if (column == 0) return x.timestamp < y.timestamp;
            std::wstring p = testing_support::WideOf(x.p2name), q = testing_support::WideOf(y.p2name);
            int order = CompareStringW(LOCALE_USER_DEFAULT, 0, p.c_str(), -1, q.c_str(), -1);
            return order == CSTR_EQUAL ? x.p2name < y.p2name : order == CSTR_LESS_THAN;
        });
    }
    const std::string opponent = shown[c.row].p2name;
    int expectedMatches = 0;
    for (const FixtureRow& r : rows) expectedMatches += r.p2name == opponent;

    RunningProgram program(dir.path());
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForMainWindow());
    HWND display = program.DisplayWindow();
    std::vector<HWND> before = program.Dialogs();
    PostMessageA(display, WM_SYSCOMMAND, IDM_HISTORY, 0);
    HWND filter = program.WaitForOwnedBox();
    ASSERT_TRUE(filter);
    PostMessageA(filter, WM_COMMAND, IDOK, 0);
    HWND history = WaitForNewWindow(program, before, "対戦履歴");
    ASSERT_TRUE(history);
    HWND list = GetDlgItem(history, IDC_HISTORY_LIST);
    ASSERT_TRUE(WaitFor([&] { return RowCount(list) == static_cast<int>(rows.size()); }, 10000));
    for (int column : c.headerClicks) {
        ASSERT_TRUE(testing_support::ClickOutsideHeader(list, column));
    }
    // The clicks are taken in order; the list shows the row the test expects.
    ASSERT_TRUE(WaitFor([&] { return testing_support::OutsideCellText(list, c.row, 4) ==
                                     testing_support::WideOf(opponent); }, 10000))
        << testing_support::Utf8Of(testing_support::OutsideCellText(list, c.row, 4));

    before = program.Dialogs();
    ASSERT_TRUE(testing_support::RightClickOutsideRow(list, c.row));
    ASSERT_TRUE(WaitFor(
        [&] {
            for (HWND menu : program.Windows("#32768")) {
                if (IsWindowVisible(menu)) return true;
            }
            return false;
        },
        10000));
    // The menu's one item, as a keyboard user picks it.
    PostMessageA(history, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageA(history, WM_KEYDOWN, VK_RETURN, 0);
    HWND page = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            page = nullptr;
            for (HWND w : program.Dialogs()) {
                bool old = std::find(before.begin(), before.end(), w) != before.end();
                if (!old && IsWindowVisible(w) && testing_support::WideWindowText(w).rfind(L"相手: ", 0) == 0) page = w;
            }
            return page != nullptr;
        },
        10000));
    EXPECT_EQ(PageCaption(opponent), testing_support::WideWindowText(page))
        << testing_support::Utf8Of(testing_support::WideWindowText(page));
    // Its own history list holds that opponent's matches.
    HWND pageHistory = GetDlgItem(page, IDC_PAGE_HISTORY_LIST);
    EXPECT_TRUE(WaitFor([&] { return RowCount(pageHistory) == expectedMatches; }, 10000)) << RowCount(pageHistory);
    for (int i = 0; i < RowCount(pageHistory); ++i) {
        EXPECT_EQ(testing_support::WideOf(opponent), testing_support::OutsideCellText(pageHistory, i, 4)) << i;
    }
    EXPECT_EQ(0u, program.Quit());
}

INSTANTIATE_TEST_SUITE_P(
    ListsFromOutside, HistoryRowMenuTest,
    ::testing::Values(RowMenuCase{"OldestRow", {}, 0}, RowMenuCase{"NewestRow", {}, 9},
                      RowMenuCase{"MiddleRow", {}, 5},
                      RowMenuCase{"FirstRowNewestFirst", {0, 0}, 0},
                      RowMenuCase{"FirstRowByName", {4}, 0}, RowMenuCase{"LastRowByNameReversed", {4, 4}, 9},
                      RowMenuCase{"SecondRowByNameReversed", {4, 4}, 1}),
    [](const ::testing::TestParamInfo<RowMenuCase>& info) { return std::string(info.param.name); });
