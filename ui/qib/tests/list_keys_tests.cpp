// Ctrl+C and Ctrl+A in a list window, as another program reads the
// clipboard: the selected rows as tab-separated lines in both text forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/list_view.h"
#include "tests/support/wide_text.h"
#include "ui/qib/tests/qib_fixture.h"

using namespace testing_support;
using qib_fixture::DayTicks;

namespace {

std::string ClipboardText() {
    std::string bytes;
    if (!OpenClipboard(nullptr)) return "(clipboard busy)";
    HANDLE block = GetClipboardData(CF_TEXT);
    if (const char* text = block ? static_cast<const char*>(GlobalLock(block)) : nullptr) {
        bytes = text;
        GlobalUnlock(block);
    }
    CloseClipboard();
    return bytes;
}

void PutMarker() {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 7);
    memcpy(GlobalLock(block), "marker", 7);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

// A key pressed with Ctrl held, as the list's own keyboard handling sees it.
void CtrlKey(HWND list, WORD key) {
    BYTE keys[256];
    GetKeyboardState(keys);
    BYTE saved = keys[VK_CONTROL];
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    SendMessageA(list, WM_KEYDOWN, key, 1);
    keys[VK_CONTROL] = saved;
    SetKeyboardState(keys);
}

void Select(HWND list, int row) {
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    SendMessageA(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

class ListKeysTest : public qib_fixture::QibTest {
protected:
    HWND OpenTable() {
        std::vector<HWND> before = OwnedWindows(qib_, false);
        SysCommand(qib_, IDM_QIB_OPPONENT_TABLE);
        return NewOwnedWindow(qib_, before, false);
    }
};

}  // namespace

TEST_F(ListKeysTest, CtrlCCopiesTheSelectedRowsAndCtrlASelectsAll) {
    UseDatabase({{DayTicks(0, 1, 0, 0), 0, 2, 1, 0, "alice"},
                 {DayTicks(0, 1, 0, 1), 0, 2, 1, 0, "alice"},
                 {DayTicks(0, 1, 0, 2), 0, 0, 1, 2, "表示ソ"},
                 {DayTicks(0, 1, 0, 3), 0, 0, 1, 2, "bob"},
                 {DayTicks(0, 1, 0, 4), 0, 2, 1, 0, "bob"},
                 {DayTicks(0, 1, 0, 5), 0, 2, 1, 0, "bob"}});
    ASSERT_TRUE(OpenQib());
    HWND table = OpenTable();
    ASSERT_TRUE(table);
    HWND list = GetDlgItem(table, IDC_QIB_LIST);
    ASSERT_EQ(RowCount(list), 3);

    PutMarker();
    CtrlKey(list, 'C');  // nothing selected: the clipboard keeps what it had
    EXPECT_EQ(ClipboardText(), "marker");

    Select(list, 0);
    Select(list, 2);
    CtrlKey(list, 'C');
    const std::string expected = "bob\t3\t2\t1\t67\r\n表示ソ\t1\t0\t1\t0\r\n";
    EXPECT_EQ(ClipboardText(), expected);
    std::wstring wide(expected.size(), L'\0');
    wide.resize(MultiByteToWideChar(932, 0, expected.c_str(), static_cast<int>(expected.size()), &wide[0],
                                    static_cast<int>(wide.size())));
    EXPECT_EQ(testing_support::ClipboardUnicode(), wide);

    CtrlKey(list, 'A');
    EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 3);
    CtrlKey(list, 'C');
    EXPECT_EQ(ClipboardText(), "bob\t3\t2\t1\t67\r\nalice\t2\t2\t0\t100\r\n表示ソ\t1\t0\t1\t0\r\n");
    // Without Ctrl, C is the list's own type-to-find and copies nothing.
    PutMarker();
    SendMessageA(list, WM_KEYDOWN, 'C', 1);
    EXPECT_EQ(ClipboardText(), "marker");
}

// The lists that hold their own texts copy the same way: a detail window's
// selected row as the window shows it.
TEST_F(ListKeysTest, CtrlCInADetailWindowCopiesItsSelectedRow) {
    UseDatabase({{DayTicks(0, 1, 0, 0), 3, 2, 5, 0, "x"}, {DayTicks(0, 1, 0, 1), 3, 0, 5, 2, "x"}});
    ASSERT_TRUE(OpenQib());
    SendMessageA(qibList(), LVM_SETSELECTIONMARK, 0, 3);
    NMHDR click = {qibList(), IDC_QIB_LIST, static_cast<UINT>(NM_DBLCLK)};
    SendMessageA(qib_, WM_NOTIFY, IDC_QIB_LIST, reinterpret_cast<LPARAM>(&click));
    std::vector<HWND> owned = OwnedWindows(qib_, false);
    ASSERT_FALSE(owned.empty());
    HWND list = GetDlgItem(owned.back(), IDC_QIB_LIST);
    PutMarker();
    Select(list, 5);
    CtrlKey(list, 'C');
    EXPECT_EQ(ClipboardText(), "妖夢\t2\t1\t1\t50%\t(50%)\r\n");
}
