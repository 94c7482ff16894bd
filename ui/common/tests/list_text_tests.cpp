// Names the game and the database hold as Shift_JIS bytes show, copy and
// sort as the characters they are, on a Japanese Windows (code page 932) as
// on any other: the same checks run in both locales.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/texts.h"
#include "tests/support/test_support.h"
#include "tests/support/wide_text.h"
#include "ui/common/list_sort.h"
#include "ui/common/list_view.h"
#include "ui/common/list_window.h"

using namespace testing_support;

namespace {

// Names whose bytes mean something else in any other code page: the wave
// dash 〜 (81 60, which code page 932 reads as U+FF5E), a circled one (87 40), the IBM-extension 髙 (FB FC), half-width ｱ
// (B1), and two characters whose trail byte is a backslash (表 95 5C, ソ 83 5C).
struct SjisName {
    const char* sjis;
    const wchar_t* wide;
};
const SjisName kNames[] = {
    {"\x81\x60" "Ryo", L"\xFF5ERyo"},
    {"\x87\x40" "Ban", L"\x2460" L"Ban"},
    {"\xFB\xFC" "Ken", L"\x9AD9" L"Ken"},
    {"\xB1" "ya", L"\xFF71" L"ya"},
    {"\x95\x5C\x83\x5C", L"\x8868\x30BD"},
};

class ListTextTest : public testing::Test {
protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX init = {sizeof init, ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&init);
        list_ = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_POPUP | LVS_REPORT, 0, 0, 400, 300, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(list_, nullptr);
        const ListColumn columns[] = {{LVCFMT_LEFT, 100, "名前"}, {LVCFMT_RIGHT, 60, kTextPeriodAll}};
        SetUpList(list_, columns, 2);
    }
    void TearDown() override { DestroyWindow(list_); }

    void Select(int row) {
        LVITEMW item = {};
        item.stateMask = LVIS_SELECTED;
        item.state = LVIS_SELECTED;
        SendMessageW(list_, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
    }

    HWND list_ = nullptr;
};

TEST_F(ListTextTest, RowsAndTitlesShowTheCharactersOfTheirShiftJisBytes) {
    for (int i = 0; i < static_cast<int>(sizeof kNames / sizeof kNames[0]); ++i) {
        AppendListRow(list_, kNames[i].sjis);
        SetCellText(list_, i, 1, kNames[i].sjis);
    }
    for (int i = 0; i < static_cast<int>(sizeof kNames / sizeof kNames[0]); ++i) {
        EXPECT_EQ(WideCellText(list_, i, 0), kNames[i].wide) << i;
        EXPECT_EQ(WideCellText(list_, i, 1), kNames[i].wide) << i;
        EXPECT_EQ(ListRowNumber(list_, i), i);
    }
    EXPECT_EQ(WideColumnTitle(list_, 0), L"\x540D\x524D");  // 名前
    // A title given by its id is shown in the language current at the time.
    EXPECT_EQ(WideColumnTitle(list_, 1), WideText(kTextPeriodAll));
}

TEST_F(ListTextTest, CopiedRowsKeepTheCharactersAsUnicodeAndTheBytesAsText) {
    std::wstring wide;
    std::string bytes;
    for (int i = 0; i < static_cast<int>(sizeof kNames / sizeof kNames[0]); ++i) {
        AppendListRow(list_, kNames[i].sjis);
        // A tab inside a cell would shift the pasted columns: it becomes a space.
        std::string second = std::string(kNames[i].sjis) + "\t1";
        SetCellText(list_, i, 1, second.c_str());
        // Every other row is copied, top to bottom.
        if (i % 2 == 0) {
            Select(i);
            wide += std::wstring(kNames[i].wide) + L"\t" + kNames[i].wide + L" 1\r\n";
            bytes += std::string(kNames[i].sjis) + "\t" + kNames[i].sjis + " 1\r\n";
        }
    }
    ASSERT_TRUE(CopySelectedRows(list_));
    EXPECT_EQ(ClipboardUnicode(), wide);
    EXPECT_EQ(ClipboardBytes(), bytes);
}

TEST_F(ListTextTest, NothingSelectedCopiesNothingAndKeepsTheClipboard) {
    AppendListRow(list_, kNames[0].sjis);
    ASSERT_TRUE(PutClipboardText("kept", 4));
    EXPECT_FALSE(CopySelectedRows(list_));
    EXPECT_EQ(ClipboardBytes(), "kept");
    EXPECT_EQ(ClipboardUnicode(), L"kept");
}

TEST(ClipboardTextTest, ShiftJisTextGoesOnTheClipboardInBothForms) {
    std::string text;
    std::wstring wide;
    for (const SjisName& name : kNames) {
        text += std::string(name.sjis) + "\r\n";
        wide += std::wstring(name.wide) + L"\r\n";
    }
    ASSERT_TRUE(PutClipboardText(text.c_str(), static_cast<uint32_t>(text.size())));
    EXPECT_EQ(ClipboardBytes(), text);
    EXPECT_EQ(ClipboardUnicode(), wide);
}

// Names as a Japanese reader orders them, in the locale of the user whatever
// it is: hiragana, katakana and half-width katakana of one sound side by
// side and before the next sound, kana before kanji, Latin letters before
// kana. Compared byte by byte (or in code page 1252) these fall apart: い
// (82 A2) before ア (83 41), 表 (95 5C) before ソ (83 5C) read as "•\" and "ƒ\".
TEST(NameOrderTest, NamesSortAsTheCharactersTheyAre) {
    const std::vector<std::string> names = {"\x95\x5C", "\x82\xA2", "\x83\x41", "\xB1", "\x82\xA0", "\x83\x5C", "abc"};
    std::vector<std::string> byCompare = names;
    std::stable_sort(byCompare.begin(), byCompare.end(),
                     [](const std::string& a, const std::string& b) { return CompareNames(a.c_str(), b.c_str()) < 0; });
    auto at = [&](const char* name) {
        return std::find(byCompare.begin(), byCompare.end(), std::string(name)) - byCompare.begin();
    };
    EXPECT_EQ(at("abc"), 0);
    // あ, ア and ｱ take places 1 to 3 in some order, い the fourth, ソ then 表.
    std::vector<long> a = {static_cast<long>(at("\x82\xA0")), static_cast<long>(at("\x83\x41")),
                           static_cast<long>(at("\xB1"))};
    std::sort(a.begin(), a.end());
    EXPECT_EQ(a, (std::vector<long>{1, 2, 3}));
    EXPECT_EQ(at("\x82\xA2"), 4);
    EXPECT_EQ(at("\x83\x5C"), 5);
    EXPECT_EQ(at("\x95\x5C"), 6);

    // The sort keys give the same order.
    std::vector<std::string> byKey = names;
    auto key = [](const std::string& name) {
        unsigned char bytes[256];
        uint32_t length = NameSortKey(name.c_str(), bytes, sizeof bytes);
        EXPECT_GT(length, 0u) << name;
        return std::string(reinterpret_cast<char*>(bytes), length);
    };
    std::stable_sort(byKey.begin(), byKey.end(), [&](const std::string& a, const std::string& b) {
        std::string ka = key(a), kb = key(b);
        return CompareNameKeys(reinterpret_cast<const unsigned char*>(ka.data()), static_cast<uint32_t>(ka.size()),
                               a.c_str(), reinterpret_cast<const unsigned char*>(kb.data()),
                               static_cast<uint32_t>(kb.size()), b.c_str()) < 0;
    });
    EXPECT_EQ(byKey, byCompare);
}

TEST(NameOrderTest, NamesTheLocaleCallsEqualStillDifferByTheirBytes) {
    EXPECT_EQ(CompareNames("\x95\x5C", "\x95\x5C"), 0);
    EXPECT_NE(CompareNames("\x82\xA0", "\x83\x41"), 0);
    EXPECT_EQ(CompareNames("\x82\xA0", "\x83\x41"), -CompareNames("\x83\x41", "\x82\xA0"));
}

}  // namespace
