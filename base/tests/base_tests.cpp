#include <gtest/gtest.h>

#include <string>

#include "base/base.h"
#include "tests/support/test_support.h"

using testing_support::RunChild;
using testing_support::TempDir;

TEST(OwnedStringTest, EmptyStringHoldsOnlyTheTerminator) {
    LocalString s;
    EXPECT_EQ(s.length, 0u);
    EXPECT_EQ(s.capacity, 1u);
    EXPECT_EQ(s.data[0], '\0');
    s.Assign("abc");
    s.Assign("");
    EXPECT_EQ(s.length, 0u);
    EXPECT_EQ(s.capacity, 1u);
    EXPECT_STREQ(s.data, "");
}

TEST(OwnedStringTest, EveryChangeFitsTheBufferExactly) {
    LocalString s("ab");
    EXPECT_EQ(s.capacity, 3u);
    s.Append("cde");
    EXPECT_STREQ(s.data, "abcde");
    EXPECT_EQ(s.length, 5u);
    EXPECT_EQ(s.capacity, 6u);
    s.Assign("x");
    EXPECT_EQ(s.capacity, 2u);
    // Assigning a string's own tail must not read freed memory.
    LocalString t("hello world");
    t.Assign(t.data + 6);
    EXPECT_STREQ(t.data, "world");
}

struct AppendPathCase {
    const char* path;
    const char* component;
    const char* expected;
};

class AppendPathTest : public ::testing::TestWithParam<AppendPathCase> {};

TEST_P(AppendPathTest, JoinsWithExactlyOneBackslash) {
    const AppendPathCase& c = GetParam();
    LocalString s(c.path);
    s.AppendPath(c.component);
    EXPECT_STREQ(s.data, c.expected);
    EXPECT_EQ(s.length, strlen(c.expected));
    EXPECT_EQ(s.capacity, strlen(c.path) + strlen(c.component) + 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppendPathTest,
    ::testing::Values(AppendPathCase{"C:\\dir", "lmv.ini", "C:\\dir\\lmv.ini"},
                      AppendPathCase{"C:\\dir\\", "lmv.ini", "C:\\dir\\lmv.ini"},
                      AppendPathCase{"C:\\dir", "\\lmv.ini", "C:\\dir\\lmv.ini"},
                      AppendPathCase{"C:\\", "Default.db", "C:\\Default.db"},
                      // 表 ends in the byte 0x5C, which is no separator in Shift_JIS.
                      AppendPathCase{"C:\\戦績表", "Default.db", "C:\\戦績表\\Default.db"},
                      AppendPathCase{"", "lmv.ini", "lmv.ini"}));

TEST(RecordArrayTest, PushGrowsByExactlyOneElement) {
    LocalArray<int64_t> a;
    EXPECT_EQ(a.data, nullptr);
    for (int i = 0; i < 5; ++i) {
        a.Push(i * 10);
        EXPECT_EQ(a.count, static_cast<uint32_t>(i + 1));
        EXPECT_EQ(a.capacity, static_cast<uint32_t>(i + 1));
    }
    EXPECT_EQ(a.At(4), 40);
    EXPECT_EQ(a.At(0), 0);
    a.Clear();
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0u);
    EXPECT_EQ(a.capacity, 0u);
    a.Clear();  // clearing an empty array frees nothing
    EXPECT_EQ(a.data, nullptr);
}

LUMB_CHILD(IndexAtCount) {
    LocalArray<int> a;
    a.Push(1);
    a.Push(2);
    volatile int last = a.At(1);
    if (last != 2) return 2;
    a.At(2);
    return 0;  // not reached: the bounds fault ends the process
}

LUMB_CHILD(IndexIntoEmpty) {
    LocalArray<int> a;
    a.At(0);
    return 0;
}

TEST(RecordArrayTest, IndexAtOrBeyondCountEndsTheProcessWithTheBoundsFault) {
    EXPECT_EQ(RunChild("IndexAtCount"), static_cast<DWORD>(EXCEPTION_ARRAY_BOUNDS_EXCEEDED));
    EXPECT_EQ(RunChild("IndexIntoEmpty"), static_cast<DWORD>(EXCEPTION_ARRAY_BOUNDS_EXCEEDED));
}

static std::string exitOrder;
static void ExitA() { exitOrder += "A"; }
static void ExitB() { exitOrder += "B"; }
static void ExitC() { exitOrder += "C"; }

LUMB_CHILD(ExitOrder) {
    RunExitFunctions();  // the static objects' own exits first
    exitOrder.clear();
    RegisterExit(ExitA);
    RegisterExit(ExitB);
    RegisterExit(ExitC);
    RunExitFunctions();
    return exitOrder == "ABC" ? 0 : 1;
}

TEST(ExitListTest, RunsFirstRegisteredFirst) { EXPECT_EQ(RunChild("ExitOrder"), 0u); }

TEST(FormatTextTest, CutsAt999Characters) {
    char buf[1200];
    std::string longText(1500, 'x');
    FormatText(buf, "%s", longText.c_str());
    EXPECT_EQ(strlen(buf), 999u);
    FormatText(buf, "%d.%02d%%", 66, 7);
    EXPECT_STREQ(buf, "66.07%");
}

TEST(FileWriterTest, PrintWritesAtMost1024Characters) {
    TempDir dir;
    std::string path = dir.File("out.txt");
    FileWriter w;
    ASSERT_EQ(w.Open(path.c_str(), CREATE_ALWAYS), S_OK);
    std::string longLine(2000, 'q');
    EXPECT_EQ(w.Print("%s", longLine.c_str()), S_OK);
    EXPECT_EQ(w.Print("[%d]", 7), S_OK);
    CloseHandle(w.handle);
    EXPECT_EQ(testing_support::ReadFileBytes(path), std::string(1024, 'q') + "[7]");
}

TEST(FileWriterTest, OpenFailsOnAFileAnotherHandleHolds) {
    TempDir dir;
    std::string path = dir.File("held.txt");
    ASSERT_TRUE(testing_support::WriteFileBytes(path, "keep"));
    HANDLE other = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    FileWriter w;
    EXPECT_EQ(w.Open(path.c_str(), OPEN_ALWAYS), E_FAIL);
    EXPECT_EQ(w.handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(w.Print("lost"), E_FAIL);
    EXPECT_EQ(w.Write("x", 1), E_FAIL);
    CloseHandle(other);
    EXPECT_EQ(testing_support::ReadFileBytes(path), "keep");
}

TEST(ZeroFillTest, ClearsExactlyTheGivenBytes) {
    for (uint32_t n = 0; n <= 9; ++n) {
        unsigned char buf[16];
        memset(buf, 0xAB, sizeof buf);
        EXPECT_EQ(ZeroFill(buf + 1, n), buf + 1);
        EXPECT_EQ(buf[0], 0xAB) << n;
        for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(buf[1 + i], 0) << n << " at " << i;
        EXPECT_EQ(buf[1 + n], 0xAB) << n;
    }
}
