// The match history and the opponent-profile table of the running program,
// read by this process as another program reads them: LVM_GETITEMTEXTA with
// the item and its text buffer in the program's own memory. The history list
// holds no texts of its own; it makes each when it is asked.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/support/fixture_database.h"
#include "tests/support/running_program.h"
#include "tests/support/test_support.h"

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
