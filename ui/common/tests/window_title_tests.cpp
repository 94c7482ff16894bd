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

// A store of the test's own: the titles name its file, whatever the
// program's store is connected to.
class OwnStore {
public:
    OwnStore() { ConstructStore(store_); }
    ~OwnStore() { DestroyStore(store_); }
    OwnStore(const OwnStore&) = delete;
    OwnStore& operator=(const OwnStore&) = delete;
    Store& store() { return store_; }

private:
    Store store_;
};

class WindowTitleTest : public ::testing::TestWithParam<TitleCase> {
protected:
    OwnStore own_;
};

TEST_P(WindowTitleTest, TheFileNameLosesOnlyItsFolderAndExtension) {
    const TitleCase& c = GetParam();
    Store& store = own_.store();
    ASSERT_TRUE(SetDatabasePath(c.path, store));
    char name[1025];
    DatabaseFileTitle(store, name, sizeof name);
    EXPECT_EQ(std::string(name), c.title);

    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ShowProgramTitle(window, store);
    EXPECT_EQ(WideWindowText(window), WideOf(std::string(PROGRAM_TITLE " - ") + c.title));
    DestroyWindow(window);
}

INSTANTIATE_TEST_SUITE_P(Paths, WindowTitleTest, ::testing::ValuesIn(kTitleCases));

TEST(WindowTitleCutTest, ANameLongerThanTheRoomIsCutAtAWholeCharacter) {
    OwnStore own;
    ASSERT_TRUE(SetDatabasePath("C:\\x\\\x95\x5C\x83\x5C\x95\x5C.db", own.store()));
    char name[5];
    DatabaseFileTitle(own.store(), name, sizeof name);
    // Four bytes of room: 表ソ, never half of the third character.
    EXPECT_EQ(std::string(name), "\x95\x5C\x83\x5C");
    DatabaseFileTitle(own.store(), name, 4);
    EXPECT_EQ(std::string(name), "\x95\x5C");
}

}  // namespace
