// The database's name in the windows' titles and pictures, taken from a
// Shift_JIS path whose characters may end in the byte of a backslash
// (表 95 5C, ソ 83 5C), on any code page.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "base/program_title.h"
#include "store/trackrecord_db.h"
#include "tests/support/wide_text.h"
#include "ui/common/window_title.h"
#include "tests/support/test_store.h"

using namespace testing_support;

namespace {

struct TitleCase {
    const char* path;
    const char* title;
};

const TitleCase kTitleCases[] = {
    {"C:\\games\\\x95\x5C\x83\x5C\\\x95\x5C\x83\x5C.db", "\x95\x5C\x83\x5C"},  // 表ソ\表ソ.db
    {"D:\\records\\\x83\x5C\x83\x74\x83\x67.v2.db", "\x83\x5C\x83\x74\x83\x67.v2"},  // ソフト.v2.db
    {"C:\\a.b\\plain", "plain"},
    {"\x95\x5C", "\x95\x5C"},
};

class WindowTitleTest : public ::testing::TestWithParam<TitleCase> {
protected:
    void SetUp() override { kept_ = GetDatabasePath(TestStore()); }
    void TearDown() override { SetDatabasePath(kept_.c_str(), TestStore()); }
    std::string kept_;
};

TEST_P(WindowTitleTest, TheFileNameLosesOnlyItsFolderAndExtension) {
    const TitleCase& c = GetParam();
    ASSERT_TRUE(SetDatabasePath(c.path, TestStore()));
    char name[1025];
    DatabaseFileTitle(name, sizeof name);
    EXPECT_EQ(std::string(name), c.title);

    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ShowProgramTitle(window);
    EXPECT_EQ(WideWindowText(window), WideOf(std::string(PROGRAM_TITLE " - ") + c.title));
    DestroyWindow(window);
}

INSTANTIATE_TEST_SUITE_P(Paths, WindowTitleTest, ::testing::ValuesIn(kTitleCases));

TEST(WindowTitleCutTest, ANameLongerThanTheRoomIsCutAtAWholeCharacter) {
    std::string kept = GetDatabasePath(TestStore());
    ASSERT_TRUE(SetDatabasePath("C:\\x\\\x95\x5C\x83\x5C\x95\x5C.db", TestStore()));
    char name[5];
    DatabaseFileTitle(name, sizeof name);
    // Four bytes of room: 表ソ, never half of the third character.
    EXPECT_EQ(std::string(name), "\x95\x5C\x83\x5C");
    DatabaseFileTitle(name, 4);
    EXPECT_EQ(std::string(name), "\x95\x5C");
    SetDatabasePath(kept.c_str(), TestStore());
}

}  // namespace
