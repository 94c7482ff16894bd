// Notes about players in the program's own file beside the database: what
// is written comes back after the program starts again, each database keeps
// its own, names are told apart by their bytes, and a line the program does
// not know survives its rewrites.
#include <gtest/gtest.h>

#include <string>

#include "store/player_notes.h"
#include "tests/support/test_support.h"

using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

namespace {

std::string Read(const std::string& notes, const char* name) {
    LocalString note;
    EXPECT_TRUE(ReadPlayerNote(notes.c_str(), name, note)) << name;
    return note.data ? note.data : "";
}

std::string NotesOf(const std::string& database) {
    LocalString path;
    NotesPathOf(database.c_str(), path);
    return path.data;
}

}  // namespace

TEST(PlayerNotes, EachNameKeepsItsNoteAcrossRewritesAndDatabases) {
    TempDir dir;
    std::string first = NotesOf(dir.File("a.db")), second = NotesOf(dir.File("b.db"));
    EXPECT_EQ(first, dir.File("a.db.notes"));
    // Nothing written yet: no note, and no failure.
    EXPECT_EQ(Read(first, "rival"), "");

    struct Case {
        const char* name;
        const char* note;
    };
    // Names that differ only in case or in a trail byte, the empty name, and
    // notes holding what the file format must escape.
    const Case cases[] = {
        {"rival", "対空が甘い\r\n二行目\\n は文字のまま"},
        {"Rival", "タブ\tと\\バックスラッシュ"},
        {"表示", "ソ"},
        {"\x95\x5B", "a trail byte away from 表示"},
        {"", "corrections"},
        {"ﾊﾟﾁｭﾘｰ", "\r"},
    };
    for (const Case& c : cases) ASSERT_TRUE(WritePlayerNote(first.c_str(), c.name, c.note)) << c.name;
    ASSERT_TRUE(WritePlayerNote(second.c_str(), "rival", "the other database"));
    for (const Case& c : cases) EXPECT_EQ(Read(first, c.name), c.note) << c.name;
    EXPECT_EQ(Read(second, "rival"), "the other database");
    EXPECT_EQ(Read(second, "Rival"), "");

    // A new note replaces the old one; an empty one removes it.
    ASSERT_TRUE(WritePlayerNote(first.c_str(), "rival", "changed"));
    ASSERT_TRUE(WritePlayerNote(first.c_str(), "Rival", ""));
    EXPECT_EQ(Read(first, "rival"), "changed");
    EXPECT_EQ(Read(first, "Rival"), "");
    EXPECT_EQ(Read(first, "表示"), "ソ");
    std::string bytes = ReadFileBytes(first);
    EXPECT_EQ(bytes.find("\r\n526976616C\t"), std::string::npos) << "no line left for Rival";
    EXPECT_EQ(bytes.substr(0, 19), "Lumbreval notes 1\r\n");
}

TEST(PlayerNotes, LinesOfAnotherVersionSurviveAndAnUnreadableFileFails) {
    TempDir dir;
    std::string notes = NotesOf(dir.File("a.db"));
    ASSERT_TRUE(WriteFileBytes(notes, "Lumbreval notes 1\r\nsomething a later version wrote\r\n726976616C\told\r\n"));
    EXPECT_EQ(Read(notes, "rival"), "old");
    ASSERT_TRUE(WritePlayerNote(notes.c_str(), "rival", "new"));
    std::string bytes = ReadFileBytes(notes);
    EXPECT_NE(bytes.find("something a later version wrote\r\n"), std::string::npos);
    EXPECT_EQ(Read(notes, "rival"), "new");

    // A notes path that is a folder cannot be read or written: both say so.
    std::string folder = dir.File("folder.db.notes");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    LocalString note;
    EXPECT_FALSE(ReadPlayerNote(folder.c_str(), "rival", note));
    EXPECT_FALSE(WritePlayerNote(folder.c_str(), "rival", "x"));
}

// The notes of a database in a folder whose name has no form in code page
// 1252 lie beside it on any Windows.
TEST(PlayerNotes, ADatabaseInAFolderNamedInJapaneseKeepsItsNotesBesideIt) {
    TempDir dir;
    const std::string folder = dir.File("対戦記録");
    ASSERT_TRUE(testing_support::MakeFolder(folder));
    ASSERT_TRUE(testing_support::MakeFolder(folder + "\\表ソ"));
    const std::string notes = NotesOf(folder + "\\表ソ\\x.db");
    ASSERT_TRUE(WritePlayerNote(notes.c_str(), "髙橋", "〜①ｱ"));
    EXPECT_TRUE(testing_support::FileExists(folder + "\\表ソ\\x.db.notes"));
    EXPECT_FALSE(testing_support::FileExists(folder + "\\表ソ\\x.db.notes.new")) << "the rewrite was completed";
    EXPECT_EQ(Read(notes, "髙橋"), "〜①ｱ");
    ASSERT_TRUE(WritePlayerNote(notes.c_str(), "髙橋", "again"));
    EXPECT_EQ(Read(notes, "髙橋"), "again");
}
