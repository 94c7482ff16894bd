// The clipboard text of the Q-IB and detail lists, byte for byte, as another
// program reads it.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "base/texts.h"
#include "tests/support/list_view.h"
#include "tests/support/test_support.h"
#include "tests/support/wide_text.h"
#include "ui/qib/clipboard_text.h"
#include "ui/qib/tests/qib_fixture.h"

using qib_fixture::DayTicks;
using qib_fixture::Row;

namespace {

std::string ClipboardBytes() {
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

// Another process: writes what it reads as CF_TEXT to the file named by its argument.
LUMB_CHILD(WriteClipboardToFile) {
    return testing_support::WriteFileBytes(testing_support::ChildArgument(), ClipboardBytes()) ? 0 : 1;
}

std::string Spaces(int count) { return std::string(count, ' '); }

const std::string kHeader = "名前" + Spaces(7) + " 対戦数" + Spaces(5) + "勝" + Spaces(5) + "負" + Spaces(3) + "勝率" +
                            " 過去30\r\n";

// A character row whose values all fit: 11 bytes of name, 5 x 7 of values.
std::string Line(const std::string& name, const char* n, const char* w, const char* l, const char* r,
                 const char* recent) {
    auto right = [](const std::string& s) { return Spaces(static_cast<int>(7 - s.size())) + s; };
    std::string line = name + Spaces(static_cast<int>(11 - name.size()));
    line += right(n) + right(w) + right(l) + right(r);
    line += recent ? right(recent) : Spaces(7);
    return line + "\r\n";
}

class ClipboardTextTest : public qib_fixture::QibTest {};

struct ClipboardHold {
    HANDLE opened;
    HANDLE release;
    bool ok;
};

DWORD WINAPI HoldClipboard(void* context) {
    ClipboardHold* hold = static_cast<ClipboardHold*>(context);
    // Opened for a window, as a program that copies something does.
    HWND owner = CreateWindowA("STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    hold->ok = OpenClipboard(owner) != FALSE;
    SetEvent(hold->opened);
    WaitForSingleObject(hold->release, 10000);
    if (hold->ok) CloseClipboard();
    DestroyWindow(owner);
    return 0;
}

}  // namespace

TEST_F(ClipboardTextTest, QibListIsPaddedToFixedFieldsWithCrLfLines) {
    // 霊夢 (0): a win; パチュリー (4): a win and a loss.
    UseDatabase({{DayTicks(0, 1, 0, 0), 0, 2, 2, 0, "a"},
                 {DayTicks(0, 1, 0, 1), 4, 2, 3, 0, "a"},
                 {DayTicks(0, 1, 0, 2), 4, 0, 3, 2, "a"}});
    ASSERT_TRUE(OpenQib());
    // No file gives counts of eight digits in a test's time (a row with
    // rounds beyond a match is in no count), so the list is given them: the
    // text is made from what the list shows.
    const struct {
        int row;
        const char* texts[5];
    } eightDigits[] = {
        {0, {"12345678", "12345678", "0", "100%", "(100%)"}},
        {16, {"12345680", "12345679", "1", "100%", ""}},
        {17, {"12345680", "12345679", "1", "100%", ""}},
        {18, {"12345680", "12345679", "1", "100%", ""}},
        {19, {"12345680", "12345679", "1", "100%", ""}},
    };
    for (const auto& w : eightDigits) {
        for (int column = 1; column <= 5; ++column) {
            LVITEMA item = {};
            item.iSubItem = column;
            item.pszText = const_cast<char*>(w.texts[column - 1]);
            SendMessageA(qibList(), LVM_SETITEMTEXTA, w.row, reinterpret_cast<LPARAM>(&item));
        }
    }
    SetClipboardText("old", 3);
    SysCommand(qib_, IDM_QIB_COPY_LIST);

    std::string expected = kHeader;
    // An eight-digit value is written whole and pushes the rest of its line right.
    expected += "霊夢" + Spaces(7) + "12345678" + "12345678" + Spaces(6) + "0" + Spaces(3) + "100%" + " (100%)\r\n";
    const char* names[] = {"魔理沙", "咲夜", "アリス", "パチュリー", "妖夢", "レミリア", "幽々子",
                           "紫", "萃香", "鈴仙", "文", "小町", "衣玖", "天子"};
    for (int c = 1; c < 15; ++c) {
        expected += c == 4 ? Line(names[c - 1], "2", "1", "1", "50%", "(50%)")
                           : Line(names[c - 1], "0", "0", "0", "0%", "(0%)");
    }
    expected += Spaces(46) + "\r\n";
    expected += "総合" + Spaces(7) + "12345680" + "12345679" + Spaces(6) + "1" + Spaces(3) + "100%" + Spaces(7) + "\r\n";
    expected += "過去30戦" + Spaces(3) + "12345680" + "12345679" + Spaces(6) + "1" + Spaces(3) + "100%" + Spaces(7) +
                "\r\n";
    expected += "過去50戦" + Spaces(3) + "12345680" + "12345679" + Spaces(6) + "1" + Spaces(3) + "100%" + Spaces(7) +
                "\r\n";
    expected += "過去100戦" + Spaces(2) + "12345680" + "12345679" + Spaces(6) + "1" + Spaces(3) + "100%" + Spaces(7) +
                "\r\n";

    // Read by another program, as CF_TEXT.
    std::string file = dir_.File("clip.txt");
    ASSERT_EQ(testing_support::RunChild("WriteClipboardToFile", file), 0u);
    std::string text = testing_support::ReadFileBytes(file);
    EXPECT_EQ(text, expected);
    // Every line whose texts fit is 46 bytes before its CR LF; the two with
    // eight-digit values are longer; "パチュリー" has one space, "過去100戦" two.
    size_t start = 0;
    int line = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        bool wide = line == 1 || line >= 17;
        if (wide) {
            EXPECT_GT(end - start, 46u) << line;
        } else {
            EXPECT_EQ(end - start, 46u) << line;
        }
        start = end + 2;
        ++line;
    }
    EXPECT_EQ(line, 21);
    EXPECT_NE(text.find("\r\nパチュリー "), std::string::npos);
    EXPECT_NE(text.find("\r\n過去100戦  "), std::string::npos);

    // A reader asking for Unicode text gets the Shift_JIS bytes read as code page 932.
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE unicode = GetClipboardData(CF_UNICODETEXT);
    const wchar_t* wide = unicode ? static_cast<const wchar_t*>(GlobalLock(unicode)) : nullptr;
    std::wstring wideText = wide ? wide : L"";
    if (wide) GlobalUnlock(unicode);
    CloseClipboard();
    EXPECT_EQ(wideText.substr(0, 2), L"\x540D\x524D");  // 名前
}

TEST_F(ClipboardTextTest, DetailListHasTheHeaderAndOneLinePerOpponent) {
    UseDatabase({{DayTicks(0, 1, 0, 0), 2, 2, 10, 0, "a"}, {DayTicks(0, 1, 0, 1), 2, 2, 10, 1, "a"},
                 {DayTicks(0, 1, 0, 2), 2, 0, 10, 2, "a"}, {DayTicks(0, 1, 0, 3), 3, 2, 10, 0, "a"}});
    ASSERT_TRUE(OpenQib());
    SendMessageA(qibList(), LVM_SETSELECTIONMARK, 0, 2);
    NMHDR click = {qibList(), IDC_QIB_LIST, static_cast<UINT>(NM_DBLCLK)};
    SendMessageA(qib_, WM_NOTIFY, IDC_QIB_LIST, reinterpret_cast<LPARAM>(&click));
    std::vector<HWND> owned = testing_support::OwnedWindows(qib_, false);
    ASSERT_EQ(owned.size(), 1u);
    SysCommand(owned[0], IDM_DETAIL_COPY_LIST);

    const char* names[] = {"霊夢", "魔理沙", "咲夜", "アリス", "パチュリー", "妖夢", "レミリア", "幽々子",
                           "紫", "萃香", "鈴仙", "文", "小町", "衣玖", "天子"};
    std::string expected = kHeader;
    for (int r = 0; r < 15; ++r) {
        expected += r == 10 ? Line(names[r], "3", "2", "1", "67%", "(67%)") : Line(names[r], "0", "0", "0", "0%", "(0%)");
    }
    EXPECT_EQ(ClipboardBytes(), expected);
}

TEST(SetClipboardText, BusyClipboardIsReportedAndKeepsItsText) {
    ASSERT_TRUE(SetClipboardText("kept", 4));
    EXPECT_EQ(ClipboardBytes(), "kept");
    // Another thread holds the clipboard open.
    ClipboardHold hold = {CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr), false};
    HANDLE holder = CreateThread(nullptr, 0, HoldClipboard, &hold, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(hold.opened, 10000), WAIT_OBJECT_0);
    ASSERT_TRUE(hold.ok);
    EXPECT_FALSE(SetClipboardText("lost", 4));
    SetEvent(hold.release);
    WaitForSingleObject(holder, 10000);
    CloseHandle(holder);
    CloseHandle(hold.opened);
    CloseHandle(hold.release);
    EXPECT_EQ(ClipboardBytes(), "kept");
    // The terminator is part of the block: a text given with its length arrives whole.
    ASSERT_TRUE(SetClipboardText("ab\r\ncd", 6));
    EXPECT_EQ(ClipboardBytes(), "ab\r\ncd");
}

namespace {

std::wstring FromShiftJis(const std::string& bytes) {
    std::wstring wide(bytes.size() + 1, L'\0');
    int n = MultiByteToWideChar(932, 0, bytes.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
    wide.resize(n > 0 ? n - 1 : 0);
    return wide;
}

class ClipboardLanguageTest : public ClipboardTextTest, public ::testing::WithParamInterface<Language> {
protected:
    void SetUp() override {
        ClipboardTextTest::SetUp();
        saved_ = CurrentLanguage();
        SetLanguage(GetParam());
    }
    void TearDown() override {
        ClipboardTextTest::TearDown();
        SetLanguage(saved_);
    }
    Language saved_ = Language::Japanese;
};

}  // namespace

// The labels are the language's, padded by their bytes; a reader of either
// form gets the same characters, whatever the system's code page.
TEST_P(ClipboardLanguageTest, CopiedListHasTheLanguagesLabelsInBothForms) {
    bool english = GetParam() == Language::English;
    UseDatabase({{DayTicks(0, 1, 0, 0), 0, 2, 2, 0, "a"}});
    ASSERT_TRUE(OpenQib());
    SetClipboardText("old", 3);
    SysCommand(qib_, IDM_QIB_COPY_LIST);
    std::string bytes = ClipboardBytes();
    std::string header = english ? "Name" + Spaces(7) + "Matches" + Spaces(4) + "Won" + Spaces(3) + "Lost" + Spaces(3) +
                                       "Rate" + "Last 30\r\n"
                                 : kHeader;
    std::string first = Line(english ? "Reimu" : "霊夢", "1", "1", "0", "100%", "(100%)");
    std::string total = Line(english ? "Total" : "総合", "1", "1", "0", "100%", nullptr);
    std::string last100 = Line(english ? "Last 100" : "過去100戦", "1", "1", "0", "100%", nullptr);
    EXPECT_EQ(bytes.substr(0, header.size() + first.size()), header + first);
    EXPECT_NE(bytes.find("\r\n" + total), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - last100.size()), last100);
    EXPECT_EQ(testing_support::ClipboardUnicode(), FromShiftJis(bytes));
}

INSTANTIATE_TEST_SUITE_P(Languages, ClipboardLanguageTest, ::testing::Values(Language::Japanese, Language::English),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return info.param == Language::English ? "English" : "Japanese";
                         });
