// Checks that the build is what it claims: the real SQLite, Shift_JIS
// literals, and a Wine set up with code page 932.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <windows.h>

#include <string>

// The macros come from the header at compile time and the functions from the linked library, so a
// mismatched pair fails here.
TEST(BuildTest, LinksTheRealSqliteLibrary) {
    EXPECT_STREQ(sqlite3_libversion(), SQLITE_VERSION);
    EXPECT_EQ(sqlite3_libversion_number(), SQLITE_VERSION_NUMBER);
    // Encoded as major * 1000000 + minor * 1000 + patch, so 3040000 means 3.40.0.
    EXPECT_GE(sqlite3_libversion_number(), 3040000);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    std::string answer;
    // Captures nothing, so it converts to the plain function pointer sqlite3_exec takes; the
    // string travels through the void pointer instead.
    auto callback = [](void* out, int, char** values, char**) -> int {
        *static_cast<std::string*>(out) = values[0];
        return 0;
    };
    ASSERT_EQ(sqlite3_exec(db, "SELECT sqlite_version() || ':' || (6 * 7)", callback, &answer, nullptr),
              SQLITE_OK);
    EXPECT_EQ(answer, std::string(SQLITE_VERSION) + ":42");
    sqlite3_close(db);
}

TEST(BuildTest, NarrowLiteralsAreShiftJis) {
    // 表 ends in 0x5C, the ASCII backslash; the final 0x00 ends the string built from these bytes.
    const unsigned char expected[] = {0x91, 0xCE, 0x90, 0xED, 0x95, 0x5C, 0x82, 0xF0, 0x95,
                                      0x5C, 0x8E, 0xA6, 0x82, 0xB7, 0x82, 0xE9, 0x00};
    EXPECT_EQ(std::string("対戦表を表示する"), std::string(reinterpret_cast<const char*>(expected)));
}

// The "A" functions of Windows read narrow strings in this code page.
TEST(BuildTest, WineRunsWithCodePage932) { EXPECT_EQ(GetACP(), 932u); }
