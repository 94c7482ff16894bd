// Paths in lmv.ini relative to the program's folder, and the folder that
// takes the program's files when its own cannot.
#include <gtest/gtest.h>

#include <string>

#include "base/program_folder.h"
#include "base/settings.h"
#include "tests/support/sealed_folder.h"
#include "tests/support/test_support.h"

using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

namespace {

// One settings object per test, as the program has one.
class ProgramFolderTest : public ::testing::Test {
protected:
    ProgramSettings settings_;
};

std::string RawIni(const std::string& ini, const char* key) {
    char text[2048];
    GetPrivateProfileStringA("General", key, "<absent>", text, sizeof text, ini.c_str());
    return text;
}

}  // namespace

TEST_F(ProgramFolderTest, PathsInsideTheFolderAreStoredRelativeAndReadBackFull) {
    const std::string longName = std::string(240, 'n') + ".db";
    const struct {
        const char* name;
        const char* folder;     // the program's folder when writing
        std::string path;       // what is written
        std::string stored;     // what lmv.ini holds
        std::string readBack;   // what reading gives
    } cases[] = {
        {"inside", "C:\\Games\\Lumbreval", "C:\\Games\\Lumbreval\\Default.db", "Default.db",
         "C:\\Games\\Lumbreval\\Default.db"},
        {"below", "C:\\Games\\Lumbreval", "C:\\Games\\Lumbreval\\db\\Main.db", "db\\Main.db",
         "C:\\Games\\Lumbreval\\db\\Main.db"},
        {"other case", "C:\\Games\\Lumbreval", "c:\\GAMES\\lumbreval\\Default.db", "Default.db",
         "C:\\Games\\Lumbreval\\Default.db"},
        {"outside", "C:\\Games\\Lumbreval", "C:\\Games\\Other\\x.db", "C:\\Games\\Other\\x.db",
         "C:\\Games\\Other\\x.db"},
        {"same prefix, other folder", "C:\\Games\\Lumbreval", "C:\\Games\\Lumbreval.old\\x.db",
         "C:\\Games\\Lumbreval.old\\x.db", "C:\\Games\\Lumbreval.old\\x.db"},
        {"climbs out", "C:\\Games\\Lumbreval", "C:\\Games\\Lumbreval\\..\\Other\\x.db",
         "C:\\Games\\Lumbreval\\..\\Other\\x.db", "C:\\Games\\Lumbreval\\..\\Other\\x.db"},
        {"other drive", "C:\\Games\\Lumbreval", "D:\\Games\\Lumbreval\\x.db", "D:\\Games\\Lumbreval\\x.db",
         "D:\\Games\\Lumbreval\\x.db"},
        {"UNC outside", "C:\\Games\\Lumbreval", "\\\\server\\share\\x.db", "\\\\server\\share\\x.db",
         "\\\\server\\share\\x.db"},
        {"UNC program folder", "\\\\server\\share\\Lumbreval", "\\\\server\\share\\Lumbreval\\x.db", "x.db",
         "\\\\server\\share\\Lumbreval\\x.db"},
        {"drive root", "C:\\", "C:\\x.db", "x.db", "C:\\x.db"},
        {"long path", "C:\\Games\\Lumbreval", "C:\\Games\\Lumbreval\\" + longName, longName,
         "C:\\Games\\Lumbreval\\" + longName},
        // ゲーム\表: 表 ends in the byte of the backslash in code page 932.
        {"Japanese folder", "C:\\\x83\x51\x81\x5b\x83\x80\\\x95\x5c", "C:\\\x83\x51\x81\x5b\x83\x80\\\x95\x5c\\x.db",
         "x.db", "C:\\\x83\x51\x81\x5b\x83\x80\\\x95\x5c\\x.db"},
        // ア (83 41) and ヂ (83 61) differ only in a trail byte that looks like a letter's case.
        {"Japanese look-alike", "C:\\\x83\x41", "C:\\\x83\x61\\x.db", "C:\\\x83\x61\\x.db", "C:\\\x83\x61\\x.db"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        settings_.file.Assign(dir.File("lmv.ini").c_str());
        settings_.programFolder.Assign(c.folder);
        SettingsWritePath(settings_, "General", "Profile", c.path.c_str());
        EXPECT_EQ(RawIni(dir.File("lmv.ini"), "Profile"), c.stored);
        char read[2048];
        SettingsReadPath(settings_, "General", "Profile", read, 1025);
        EXPECT_EQ(std::string(read), c.readBack);
    }
}

TEST_F(ProgramFolderTest, StoredFormsOfOlderFilesAndOfAMovedFolderAreRead) {
    const struct {
        const char* stored;
        const char* folder;  // the program's folder when reading
        const char* full;
    } cases[] = {
        // Older files hold absolute paths; they keep working.
        {"D:\\Games\\Lumbreval\\Trackrecord.db", "E:\\Lumbreval", "D:\\Games\\Lumbreval\\Trackrecord.db"},
        {"\\\\pc\\share\\t.db", "E:\\Lumbreval", "\\\\pc\\share\\t.db"},
        // Written in D:\Games\Lumbreval, read after the folder moved to a stick.
        {"db\\Main.db", "F:\\Lumbreval", "F:\\Lumbreval\\db\\Main.db"},
        {"", "F:\\Lumbreval", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        TempDir dir;
        settings_.file.Assign(dir.File("lmv.ini").c_str());
        ASSERT_TRUE(WriteFileBytes(dir.File("lmv.ini"), std::string("[General]\r\nProfile=") + c.stored + "\r\n"));
        settings_.programFolder.Assign(c.folder);
        char read[2048];
        SettingsReadPath(settings_, "General", "Profile", read, 1025);
        EXPECT_STREQ(read, c.full);
    }
}

TEST_F(ProgramFolderTest, AFolderThatTakesNoFilesSendsTheSettingsToThePerUserFolderOnce) {
    TempDir dir;
    // A file where the program's folder should be: nothing can be created in it,
    // as on a read-only medium, and Wine enforces that even for root.
    const std::string blocked = dir.File("Program");
    ASSERT_TRUE(WriteFileBytes(blocked, "not a folder"));
    const std::string perUser = dir.File("PerUser");
    EXPECT_FALSE(FolderTakesFiles(blocked.c_str()));
    EXPECT_TRUE(FolderTakesFiles(dir.path().c_str()));

    SetProgramFolder(&settings_, blocked.c_str());
    EXPECT_EQ(ChooseDataFolder(&settings_, perUser.c_str()), DataPerUserFirst);
    EXPECT_EQ(settings_.dataChoice, DataPerUserFirst);
    EXPECT_EQ(std::string(settings_.dataFolder.data), perUser);
    EXPECT_EQ(std::string(settings_.file.data), perUser + "\\lmv.ini");
    EXPECT_EQ(std::string(settings_.programFolder.data), blocked) << "the program's folder stays where it is";
    EXPECT_TRUE(FileExists(perUser + "\\lmv.ini")) << "the file marks that the user was told";
    EXPECT_EQ(ChooseDataFolder(&settings_, perUser.c_str()), DataPerUser) << "told only once";
    EXPECT_EQ(settings_.dataChoice, DataPerUser);

    // A folder that takes files keeps everything beside the program, and no probe file is left.
    SetProgramFolder(&settings_, dir.path().c_str());
    EXPECT_EQ(ChooseDataFolder(&settings_, perUser.c_str()), DataBesideProgram);
    EXPECT_EQ(settings_.dataChoice, DataBesideProgram);
    EXPECT_EQ(std::string(settings_.file.data), dir.File("lmv.ini"));
    EXPECT_EQ(std::string(settings_.dataFolder.data), dir.path());
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(dir.File("~lmv*").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE);
    if (search != INVALID_HANDLE_VALUE) FindClose(search);

    // Neither folder takes files: the settings stay where they were looked for.
    SetProgramFolder(&settings_, blocked.c_str());
    EXPECT_EQ(ChooseDataFolder(&settings_, (blocked + "\\below").c_str()), DataNowhere);
    EXPECT_EQ(settings_.dataChoice, DataNowhere);
    EXPECT_EQ(std::string(settings_.file.data), blocked + "\\lmv.ini");
}

TEST_F(ProgramFolderTest, ThePerUserSettingsStartAsACopyOfTheOnesBesideTheProgram) {
    TempDir dir;
    const std::string program = dir.File("Program");
    ASSERT_TRUE(CreateDirectoryA(program.c_str(), nullptr));
    const std::string settings = "[General]\r\nMode=2\r\nProfile=Mine.db\r\n";
    ASSERT_TRUE(WriteFileBytes(program + "\\lmv.ini", settings));
    const std::string perUser = dir.File("PerUser");
    SetProgramFolder(&settings_, program.c_str());
    {
        testing_support::SealedFolder seal(program);
        ASSERT_TRUE(seal.sealed());
        EXPECT_FALSE(FolderTakesFiles(program.c_str()));
        EXPECT_EQ(ChooseDataFolder(&settings_, perUser.c_str()), DataPerUserFirst);
        EXPECT_EQ(ReadFileBytes(perUser + "\\lmv.ini"), settings);
        // Later starts keep what the per-user copy became.
        ASSERT_TRUE(WriteFileBytes(perUser + "\\lmv.ini", "[General]\r\nMode=1\r\n"));
        EXPECT_EQ(ChooseDataFolder(&settings_, perUser.c_str()), DataPerUser);
        EXPECT_EQ(ReadFileBytes(perUser + "\\lmv.ini"), "[General]\r\nMode=1\r\n");
    }
    EXPECT_EQ(ReadFileBytes(program + "\\lmv.ini"), settings);
}
