/*
 * Checks how settings reach lmv.ini on disk and come back, from missing files and failed saves to
 * the exact bytes written. The fixture points one ProgramSettings at a path in a temporary folder,
 * and a test lays down whatever file it needs there. Writes go through SettingsWriteString and
 * SettingsWriteInt, or straight through IniFile where the outcome of a save matters. The results
 * are then compared both as the readers return them and as raw bytes. Where the system's code page
 * is 932, the platform's own private-profile functions serve as a second reference.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/file_path.h"
#include "base/settings.h"
#include "base/settings_file.h"
#include "tests/support/sealed_folder.h"
#include "tests/support/test_support.h"

using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

namespace {

// Settings whose file lies in a fresh folder, one per test.
class SettingsFileTest : public ::testing::Test {
protected:
    // Only the name is set and no file is created, so a test that writes nothing first meets the
    // missing-file behaviour.
    void SetUp() override {
        path_ = dir_.File("lmv.ini");
        settings_.file.Assign(path_.c_str());
    }
    // size is the limit passed to SettingsReadString, not the true room, which lets a test ask for
    // a cut. It must stay within the 2048 bytes of buf.
    std::string ReadText(const char* section, const char* key, const char* def, DWORD size = 1025) {
        char buf[2048];
        SettingsReadString(settings_, section, key, def, buf, size);
        return buf;
    }
    TempDir dir_;
    // The name settings_.file starts out with. A test that assigns another name to settings_.file
    // leaves this one pointing at the old place.
    std::string path_;
    ProgramSettings settings_;
};

}  // namespace

TEST_F(SettingsFileTest, MissingFileAndMissingKeyGiveTheDefault) {
    EXPECT_EQ(ReadText("General", "Profile", ""), "");
    EXPECT_EQ(SettingsReadInt(settings_, "General", "Mode", 0), 0u);
    // The smallest int as a default: it has to pass through the unsigned result unchanged, so that
    // the cast back gives the same negative number.
    EXPECT_EQ(static_cast<int>(SettingsReadInt(settings_, "DefaultDlg.Display", "X", static_cast<int>(0x80000000u))),
              static_cast<int>(0x80000000u));
    // From here on the file and its [General] section exist, so the next two reads cover a missing
    // key in a present section and a missing section in a present file.
    SettingsWriteInt(settings_, "General", "Mode", 2);
    EXPECT_EQ(SettingsReadInt(settings_, "General", "tcgLimit", 0), 0u);
    EXPECT_EQ(SettingsReadInt(settings_, "DefaultDlg.Tab.Arrangement", "7", 7), 7u);
}

struct IntCase {
    int value;
    // The exact text expected in the file, so that sign and decimal form are checked apart from
    // the number read back.
    const char* stored;
};

// Each IntCase runs as a test of its own with its own SetUp, so the X written for one value is not
// there for the next.
class SettingsIntTest : public SettingsFileTest, public ::testing::WithParamInterface<IntCase> {};

TEST_P(SettingsIntTest, IntegersAreWrittenInDecimalAndReadBack) {
    const IntCase& c = GetParam();
    SettingsWriteInt(settings_, "DefaultDlg.Display", "X", c.value);
    EXPECT_EQ(ReadText("DefaultDlg.Display", "X", ""), c.stored);
    // The default 5 is none of the values in the cases, so a read that fell back to it would fail.
    EXPECT_EQ(static_cast<int>(SettingsReadInt(settings_, "DefaultDlg.Display", "X", 5)), c.value);
}

// The last value has no positive counterpart in an int; a conversion that negated first and then
// printed the digits would break on it.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsIntTest,
                         ::testing::Values(IntCase{0, "0"}, IntCase{1, "1"}, IntCase{-32, "-32"},
                                           IntCase{1234567, "1234567"},
                                           IntCase{static_cast<int>(0x80000000u), "-2147483648"}));

TEST_F(SettingsFileTest, TextIsKeptByteForByteInShiftJis) {
    const char* path = "C:\\対戦表\\ソフト\\戦績.db";  // 表 and ソ end in 0x5C
    SettingsWriteString(settings_, "Shortcut", "Path0", path);
    EXPECT_EQ(ReadText("Shortcut", "Path0", ""), path);
    // The raw file is searched as well, because a conversion that went wrong the same way in both
    // directions would still pass the read above.
    std::string file = ReadFileBytes(path_);
    EXPECT_NE(file.find(std::string("Path0=") + path), std::string::npos) << file;
}

// The limit counts the terminating zero: 8 leaves seven bytes of text, "PiyoPiy", and 5 leaves
// four, "Piyo".
TEST_F(SettingsFileTest, TextIsCutToItsBuffer) {
    SettingsWriteString(settings_, "Gxxxxo", "Shacho", "PiyoPiyoPiyo");
    EXPECT_EQ(ReadText("Gxxxxo", "Shacho", "", 8), "PiyoPiy");
    EXPECT_EQ(ReadText("Gxxxxo", "Shacho", "", 5), "Piyo");
}

TEST_F(SettingsFileTest, NullTextDeletesTheKeyOnly) {
    SettingsWriteInt(settings_, "Shortcut", "Key0", 0x0841);
    SettingsWriteString(settings_, "Shortcut", "Path0", "C:\\a.db");
    SettingsWriteInt(settings_, "Shortcut", "Key1", 0x0842);
    // Key1 was written just before, so there is something to delete, while Key0 and Path0 in the
    // same section have to survive.
    SettingsWriteString(settings_, "Shortcut", "Key1", nullptr);
    EXPECT_EQ(SettingsReadInt(settings_, "Shortcut", "Key1", 0), 0u);
    EXPECT_EQ(SettingsReadInt(settings_, "Shortcut", "Key0", 0), 0x0841u);
    EXPECT_EQ(ReadText("Shortcut", "Path0", ""), "C:\\a.db");
    // A line "Key1=" left behind would also read as the default, so only the bytes show that the
    // whole line is gone.
    EXPECT_EQ(ReadFileBytes(path_).find("Key1"), std::string::npos);
}

TEST_F(SettingsFileTest, AHandWrittenFileIsRead) {
    ASSERT_TRUE(WriteFileBytes(path_, "[General]\r\nProfile=D:\\x\\y.db\r\nMode=1\r\ntcgLimit=7\r\n"));
    EXPECT_EQ(ReadText("General", "Profile", ""), "D:\\x\\y.db");
    EXPECT_EQ(SettingsReadInt(settings_, "General", "Mode", 0), 1u);
    EXPECT_EQ(SettingsReadInt(settings_, "General", "tcgLimit", 0), 7u);
}

TEST_F(SettingsFileTest, AFailedWriteIsSilent) {
    // The folder part of this name does not exist, so no file can be made there. The default 9
    // below differs from the 1 that is written, so reading 9 shows that nothing was stored.
    settings_.file.Assign(dir_.File("no such folder\\lmv.ini").c_str());
    SettingsWriteInt(settings_, "General", "Mode", 1);
    EXPECT_EQ(SettingsReadInt(settings_, "General", "Mode", 9), 9u);
}

// lmv.ini is written whole or not at all: a save that cannot finish leaves
// the old settings as they were, to be read again.
TEST_F(SettingsFileTest, ASaveThatCannotFinishLeavesTheOldFileWhole) {
    const std::string old = "[General]\r\nProfile=a.db\r\nMode=1\r\n";
    const struct {
        const char* name;
        bool sealFolder;
    } cases[] = {
        {"no new file can be made beside it", true},
        {"the disk is full while the new file is written", false},
    };
    // Names the same file as settings_.file, in the form IniFile takes.
    FilePath file;
    ASSERT_TRUE(file.Assign(path_.c_str()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Comes before the obstacle is set up: once the folder is sealed, lmv.ini could no longer
        // be created in it.
        ASSERT_TRUE(WriteFileBytes(path_, old));
        // Both pointers belong to one pass of the loop, so the obstacle stands through all the
        // checks and is gone before the next case writes its file.
        std::unique_ptr<testing_support::SealedFolder> sealed;
        std::unique_ptr<testing_support::FullDiskFile> full;
        if (c.sealFolder) {
            sealed.reset(new testing_support::SealedFolder(dir_.path()));
            ASSERT_TRUE(sealed->sealed());
        } else {
            // A save writes its new text under this name before it takes the place of lmv.ini, so
            // the full disk is met while the old file is still untouched.
            full.reset(new testing_support::FullDiskFile(path_ + ".new"));
            ASSERT_TRUE(full->made());
        }
        IniFile ini;
        ini.Load(file);
        // The change has to be accepted in memory first; otherwise the failed save below could
        // merely mean that there was nothing to write.
        ASSERT_TRUE(ini.Set(L"General", L"Mode", L"2"));
        EXPECT_FALSE(ini.Save(file)) << "a save that did not happen is not reported as done";
        EXPECT_EQ(ReadFileBytes(path_), old);
        // Read from disk again: the answer must be the old 1, not the 2 that only ini holds.
        EXPECT_EQ(SettingsReadInt(settings_, "General", "Mode", 0), 1u);
        EXPECT_EQ(ReadText("General", "Profile", ""), "a.db");
    }
}

// A save replaces the file with exactly the new text, whatever an earlier
// crash left beside it, and leaves nothing there itself.
TEST_F(SettingsFileTest, ASaveReplacesTheFileWholeWhateverACrashLeftBesideIt) {
    const struct {
        const char* name;
        const char* leftover;  // the .new before the save; null: none
    } cases[] = {
        {"nothing beside it", nullptr},
        {"a longer new file of a crash", "[General]\r\nProfile=stale, longer than what is saved now.db\r\n"},
        {"an empty new file of a crash", ""},
    };
    // The name a save uses for its new text; a file found here comes from a save that ended before
    // the replacement.
    const std::string beside = path_ + ".new";
    FilePath file;
    ASSERT_TRUE(file.Assign(path_.c_str()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileBytes(path_, "[General]\r\nMode=1\r\n"));
        // The case without a leftover comes first and needs no clean-up; each pass ends by
        // checking that nothing is left under this name.
        if (c.leftover) ASSERT_TRUE(WriteFileBytes(beside, c.leftover));
        IniFile ini;
        ini.Load(file);
        ASSERT_TRUE(ini.Set(L"General", L"Mode", L"2"));
        EXPECT_TRUE(ini.Save(file));
        // The new text is 19 bytes long. A save that wrote over the longer leftover without
        // cutting it first would carry the stale tail into lmv.ini.
        EXPECT_EQ(ReadFileBytes(path_), "[General]\r\nMode=2\r\n");
        EXPECT_FALSE(testing_support::FileExists(beside));
        EXPECT_EQ(SettingsReadInt(settings_, "General", "Mode", 0), 2u);
    }
}

// The joining backslash is added only where the folder does not end in one already. A look at the
// last byte alone would take the end of 表 for a separator and run the file name straight onto the
// folder's.
TEST(ProgramDirectoryTest, TheSettingsFileIsLmvIniInThatFolder) {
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
        ProgramSettings settings;
        SetProgramFolder(&settings, c.directory);
        // Both folders are kept exactly as given, a trailing backslash included; only the file
        // name is joined with care.
        EXPECT_STREQ(settings.programFolder.data, c.directory);
        EXPECT_STREQ(settings.dataFolder.data, c.directory);
        EXPECT_STREQ(settings.file.data, c.settings);
    }
}

namespace {

struct Write {
    const char* section;
    const char* key;
    const char* text;  // null deletes
};

// One start of the file, the writes applied to it in order, and the whole content expected
// afterwards, byte for byte.
struct LayoutCase {
    const char* name;
    const char* before;  // null: no file
    std::vector<Write> writes;
    const char* after;   // null: still no file
};

// 対戦記録\表ソ: 表 (95 5C) and ソ (83 5C) end in the byte of the backslash,
// and none of these characters exists in code page 1252.
const char kJapanesePath[] = "C:\\\x91\xce\x90\xed\x8b\x4c\x98\x5e\\\x95\x5c\x83\x5c\\x.db";

// In the hand-written case only Mode changes, yet the whole file takes the tidy form: blank lines
// and the blanks around names and the equals sign go, and the lone \n becomes \r\n. The remark and
// the x without an equals sign stay. Deleting Path1, which is not there, changes nothing.
const LayoutCase kLayoutCases[] = {
    {"a new file", nullptr,
     {{"General", "Profile", kJapanesePath}, {"General", "Mode", "1"}, {"Shortcut", "Key0", "65"}},
     "[General]\r\nProfile=C:\\\x91\xce\x90\xed\x8b\x4c\x98\x5e\\\x95\x5c\x83\x5c\\x.db\r\nMode=1\r\n"
     "[Shortcut]\r\nKey0=65\r\n"},
    {"a new key goes to the end of its own section", "[General]\r\nMode=0\r\n[Shortcut]\r\nKey0=65\r\n",
     {{"General", "tcgLimit", "1"}, {"Shortcut", "Path0", kJapanesePath}},
     "[General]\r\nMode=0\r\ntcgLimit=1\r\n[Shortcut]\r\nKey0=65\r\n"
     "Path0=C:\\\x91\xce\x90\xed\x8b\x4c\x98\x5e\\\x95\x5c\x83\x5c\\x.db\r\n"},
    {"names match in any case and keep their own", "[General]\r\nMode=0\r\n",
     {{"general", "MODE", "2"}},
     "[General]\r\nMode=2\r\n"},
    {"a hand-written file is written back in the tidy form", "; mine\r\n\r\n[General]  \r\n  Mode = 0 \n\r\nx\r\n",
     {{"General", "Mode", "1"}},
     "; mine\r\n[General]\r\nMode=1\r\nx\r\n"},
    {"a deleted key leaves its section", "[Shortcut]\r\nKey0=65\r\nPath0=a.db\r\nKey1=66\r\n",
     {{"Shortcut", "Key1", nullptr}, {"Shortcut", "Path1", nullptr}},
     "[Shortcut]\r\nKey0=65\r\nPath0=a.db\r\n"},
    {"deleting in no file makes none", nullptr, {{"Shortcut", "Key2", nullptr}}, nullptr},
    {"leading blanks of a value are dropped", nullptr, {{"General", "Profile", "  a.db"}},
     "[General]\r\nProfile=a.db\r\n"},
    {"half-width kana and 0x5C trail bytes stay as they are", "[General]\r\nProfile=\xb1\xb2\r\n",
     {{"General", "Profile", "\x95\x5c\\\xb1"}}, "[General]\r\nProfile=\x95\x5c\\\xb1\r\n"},
};

// Compares whole files instead of single values, and can repeat a case through the platform for
// comparison.
class SettingsLayoutTest : public SettingsFileTest {
protected:
    // The same writes through the platform's own functions, on another file.
    std::string ThroughPlatform(const LayoutCase& c) {
        const std::string other = dir_.File("platform.ini");
        if (c.before) EXPECT_TRUE(WriteFileBytes(other, c.before));
        // These functions convert by the system's code page, so their bytes are a valid reference
        // only where that is 932; the caller checks this first.
        for (const Write& w : c.writes) WritePrivateProfileStringA(w.section, w.key, w.text, other.c_str());
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, other.c_str());  // flushes the platform's cache
        // The marker keeps a missing file apart from an empty one. The caller uses the same
        // marker, so the two results compare directly.
        return testing_support::FileExists(other) ? ReadFileBytes(other) : "<none>";
    }
};

}  // namespace

// lmv.ini is the same file on a Japanese and on an English Windows: the
// program writes the bytes the platform's functions write under code page
// 932, whatever the system's code page.
TEST_F(SettingsLayoutTest, WritesTheBytesThePlatformWritesOnAJapaneseSystem) {
    for (const LayoutCase& c : kLayoutCases) {
        SCOPED_TRACE(c.name);
        // All cases share one folder, so the file of the case before has to go; a case that starts
        // with no file would otherwise find it.
        DeleteFileA(path_.c_str());
        if (c.before) ASSERT_TRUE(WriteFileBytes(path_, c.before));
        for (const Write& w : c.writes) SettingsWriteString(settings_, w.section, w.key, w.text);
        std::string written = testing_support::FileExists(path_) ? ReadFileBytes(path_) : "<none>";
        EXPECT_EQ(written, c.after ? c.after : "<none>");
        // Where the platform itself converts through code page 932, it is the reference.
        if (GetACP() == 932) {
            EXPECT_EQ(written, ThroughPlatform(c));
            DeleteFileA(dir_.File("platform.ini").c_str());
        }
    }
}

// A save would drop the blank line, as the tidy form does. That it is still there shows that no
// save took place.
TEST_F(SettingsLayoutTest, AnUnchangedValueLeavesTheFileAlone) {
    const char* text = "[General]\r\n\r\nMode=1\r\n";
    ASSERT_TRUE(WriteFileBytes(path_, text));
    SettingsWriteInt(settings_, "General", "Mode", 1);
    EXPECT_EQ(ReadFileBytes(path_), text);
}

TEST_F(SettingsLayoutTest, ValuesAreReadAsThePlatformReadsThem) {
    // The order of lines matters: Loose has to stand before the first section, and the second
    // [swrname] after the first, to show that only the first match is searched.
    ASSERT_TRUE(WriteFileBytes(path_,
                               "Loose=before any section\r\n"
                               "[SwrName]\r\nSWR_WINDOW_TEXT = \x93\x8c\x95\xfb\x94\xe9\x91\x7a\x93\x56 Ver1.06  \r\n"
                               "Quoted=\"C:\\\x95\x5c\\a b.db\"\r\nHalf=\"open\r\nNoValue\r\n"
                               "[swrname]\r\nLater=hidden by the first section of the name\r\n"));
    // Quotes are taken off only as a pair, so the single one of Half stays. A line without an
    // equals sign gives no value, hence the default.
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"SwrName", "SWR_WINDOW_TEXT", "\x93\x8c\x95\xfb\x94\xe9\x91\x7a\x93\x56 Ver1.06"},
        {"SWRNAME", "quoted", "C:\\\x95\x5c\\a b.db"},
        {"SwrName", "Half", "\"open"},
        {"SwrName", "NoValue", "<default>"},
        {"SwrName", "Later", "<default>"},
        {"", "Loose", "before any section"},
        {"Missing", "Loose", "<default>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ReadText(c.section, c.key, "<default>"), c.expected);
    }
    // A cut never leaves half of a double-byte character.
    EXPECT_EQ(ReadText("SwrName", "SWR_WINDOW_TEXT", "", 4), "\x93\x8c");
}

TEST_F(SettingsLayoutTest, IntegersAreParsedAsThePlatformParsesThem) {
    // Digits are read up to the first character that does not fit: 12abc gives 12, and 0X10 stops
    // at the X and gives 0. Text without digits gives 0, but an empty value gives the default 5.
    // 4294967295 fills all 32 bits and so reads as -1.
    const struct {
        const char* stored;
        int expected;
    } cases[] = {
        {"42", 42},         {"  -7", -7},       {"+9", 9},        {"0x6E6244", 0x6E6244}, {"0o17", 15},
        {"0b101", 5},       {"12abc", 12},      {"abc", 0},       {"", 5},                {"4294967295", -1},
        {"\"3\"", 3},       {"0X10", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(WriteFileBytes(path_, std::string("[SwrAddress]\r\nValue=") + c.stored + "\r\n"));
        int read = static_cast<int>(SettingsReadInt(settings_, "SwrAddress", "Value", 5));
        EXPECT_EQ(read, c.expected);
        if (GetACP() == 932) {
            EXPECT_EQ(read, static_cast<int>(GetPrivateProfileIntA("SwrAddress", "Value", 5, path_.c_str())));
        }
    }
}

TEST_F(SettingsLayoutTest, AFileSavedWithAByteOrderMarkKeepsItsForm) {
    // 表 as UTF-8 (E8 A1 A8) behind the mark.
    ASSERT_TRUE(WriteFileBytes(path_, "\xEF\xBB\xBF[General]\r\nProfile=C:\\\xE8\xA1\xA8.db\r\n"));
    // The mark decides how the file is decoded, but callers still get Shift_JIS: E8 A1 A8 comes
    // back as 95 5C.
    EXPECT_EQ(ReadText("General", "Profile", ""), "C:\\\x95\x5c.db");
    SettingsWriteInt(settings_, "General", "Mode", 1);
    // The save encodes as UTF-8 again and writes the mark once; the untouched Profile line keeps
    // its bytes.
    EXPECT_EQ(ReadFileBytes(path_), "\xEF\xBB\xBF[General]\r\nProfile=C:\\\xE8\xA1\xA8.db\r\nMode=1\r\n");
}

// A program folder deeper than MAX_PATH characters keeps its settings too.
TEST_F(SettingsLayoutTest, ASettingsFileDeeperThanMaxPathIsWrittenAndRead) {
    std::string deep = dir_.path();
    for (int level = 0; level < 4; ++level) {
        // Four levels of a backslash and 70 letters add 284 characters, more than the 260 of
        // MAX_PATH whatever the temporary folder's own length. Each folder is made before the one
        // inside it.
        deep += "\\" + std::string(70, static_cast<char>('a' + level));
        ASSERT_TRUE(testing_support::MakeFolder(deep));
    }
    const std::string ini = deep + "\\lmv.ini";
    ASSERT_GT(ini.size(), static_cast<size_t>(MAX_PATH));
    settings_.file.Assign(ini.c_str());
    SettingsWriteString(settings_, "General", "Profile", kJapanesePath);
    SettingsWriteInt(settings_, "General", "Mode", 2);
    EXPECT_EQ(ReadFileBytes(ini), std::string("[General]\r\nProfile=") + kJapanesePath + "\r\nMode=2\r\n");
    EXPECT_EQ(ReadText("General", "Profile", ""), kJapanesePath);
    EXPECT_EQ(SettingsReadInt(settings_, "General", "Mode", 0), 2u);
}
