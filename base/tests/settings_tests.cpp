#include <gtest/gtest.h>

#include <string>

#include "base/settings.h"
#include "tests/support/test_support.h"

using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

namespace {

// Points SettingsPath at a file of a fresh folder for one test.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = SettingsPath.data;
        path_ = dir_.File("lmv.ini");
        SettingsPath.Assign(path_.c_str());
    }
    void TearDown() override { SettingsPath.Assign(saved_.c_str()); }
    std::string ReadText(const char* section, const char* key, const char* def, DWORD size = 1025) {
        char buf[2048];
        IniReadString(SettingsPath, section, key, def, buf, size);
        return buf;
    }
    TempDir dir_;
    std::string path_;
    std::string saved_;
};

}  // namespace

TEST_F(SettingsFileTest, MissingFileAndMissingKeyGiveTheDefault) {
    EXPECT_EQ(ReadText("General", "Profile", ""), "");
    EXPECT_EQ(IniReadInt(SettingsPath, "General", "Mode", 0), 0u);
    EXPECT_EQ(static_cast<int>(IniReadInt(SettingsPath, "DefaultDlg.Display", "X", static_cast<int>(0x80000000u))),
              static_cast<int>(0x80000000u));
    SettingsWriteInt("General", "Mode", 2);
    EXPECT_EQ(IniReadInt(SettingsPath, "General", "tcgLimit", 0), 0u);
    EXPECT_EQ(IniReadInt(SettingsPath, "DefaultDlg.Tab.Arrangement", "7", 7), 7u);
}

struct IntCase {
    int value;
    const char* stored;
};

class SettingsIntTest : public SettingsFileTest, public ::testing::WithParamInterface<IntCase> {};

TEST_P(SettingsIntTest, IntegersAreWrittenInDecimalAndReadBack) {
    const IntCase& c = GetParam();
    SettingsWriteInt("DefaultDlg.Display", "X", c.value);
    EXPECT_EQ(ReadText("DefaultDlg.Display", "X", ""), c.stored);
    EXPECT_EQ(static_cast<int>(IniReadInt(SettingsPath, "DefaultDlg.Display", "X", 5)), c.value);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsIntTest,
                         ::testing::Values(IntCase{0, "0"}, IntCase{1, "1"}, IntCase{-32, "-32"},
                                           IntCase{1234567, "1234567"},
                                           IntCase{static_cast<int>(0x80000000u), "-2147483648"}));

TEST_F(SettingsFileTest, TextIsKeptByteForByteInShiftJis) {
    const char* path = "C:\\対戦表\\ソフト\\戦績.db";  // 表 and ソ end in 0x5C
    SettingsWriteString("Shortcut", "Path0", path);
    EXPECT_EQ(ReadText("Shortcut", "Path0", ""), path);
    std::string file = ReadFileBytes(path_);
    EXPECT_NE(file.find(std::string("Path0=") + path), std::string::npos) << file;
}

TEST_F(SettingsFileTest, TextIsCutToItsBuffer) {
    SettingsWriteString("Gxxxxo", "Shacho", "PiyoPiyoPiyo");
    EXPECT_EQ(ReadText("Gxxxxo", "Shacho", "", 8), "PiyoPiy");
    EXPECT_EQ(ReadText("Gxxxxo", "Shacho", "", 5), "Piyo");
}

TEST_F(SettingsFileTest, NullTextDeletesTheKeyOnly) {
    SettingsWriteInt("Shortcut", "Key0", 0x0841);
    SettingsWriteString("Shortcut", "Path0", "C:\\a.db");
    SettingsWriteInt("Shortcut", "Key1", 0x0842);
    SettingsWriteString("Shortcut", "Key1", nullptr);
    EXPECT_EQ(IniReadInt(SettingsPath, "Shortcut", "Key1", 0), 0u);
    EXPECT_EQ(IniReadInt(SettingsPath, "Shortcut", "Key0", 0), 0x0841u);
    EXPECT_EQ(ReadText("Shortcut", "Path0", ""), "C:\\a.db");
    EXPECT_EQ(ReadFileBytes(path_).find("Key1"), std::string::npos);
}

TEST_F(SettingsFileTest, AHandWrittenFileIsRead) {
    ASSERT_TRUE(WriteFileBytes(path_, "[General]\r\nProfile=D:\\x\\y.db\r\nMode=1\r\ntcgLimit=7\r\n"));
    EXPECT_EQ(ReadText("General", "Profile", ""), "D:\\x\\y.db");
    EXPECT_EQ(IniReadInt(SettingsPath, "General", "Mode", 0), 1u);
    EXPECT_EQ(IniReadInt(SettingsPath, "General", "tcgLimit", 0), 7u);
}

TEST_F(SettingsFileTest, AFailedWriteIsSilent) {
    SettingsPath.Assign(dir_.File("no such folder\\lmv.ini").c_str());
    SettingsWriteInt("General", "Mode", 1);
    EXPECT_EQ(IniReadInt(SettingsPath, "General", "Mode", 9), 9u);
}

TEST(ProgramDirectoryTest, TheSettingsFileIsLmvIniInThatFolder) {
    const std::string savedDirectory = AppDirectory.data, savedSettings = SettingsPath.data;
    const struct {
        const char* directory;
        const char* settings;
    } cases[] = {
        {"C:\\Games\\Lumbreval", "C:\\Games\\Lumbreval\\lmv.ini"},
        {"C:\\Games\\Lumbreval\\", "C:\\Games\\Lumbreval\\lmv.ini"},
        // 表 ends in the byte of the backslash in code page 932.
        {"C:\\\x95\x5C", "C:\\\x95\x5C\\lmv.ini"},
    };
    for (const auto& c : cases) {
        SetProgramDirectory(c.directory);
        EXPECT_STREQ(AppDirectory.data, c.directory);
        EXPECT_STREQ(SettingsPath.data, c.settings);
    }
    AppDirectory.Assign(savedDirectory.c_str());
    SettingsPath.Assign(savedSettings.c_str());
}
