/*
 * Checks the shortcut list, the accelerator table built from it, its round trip through an ini
 * file, and the text shown for a key. The list and table are shared by the whole process, so the
 * fixture empties them around its tests and gives each one an ini path in its own temporary
 * folder. Entries come in through RebuildShortcuts or LoadShortcutSettings and are read back with
 * ShortcutAt, from a copy of the table, or from the saved ini text. A key is 16 bits: modifier
 * flags in the high byte, virtual key in the low byte. The key name tests need no list, so they
 * run without the fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/settings.h"
#include "tests/support/test_support.h"
#include "ui/shortcuts/key_name.h"
#include "ui/shortcuts/shortcuts.h"

using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

namespace {

// The copy is cut to the size of the path field and still ends in a zero byte, so an overlong path
// is shortened instead of overrunning the entry.
ShortcutEntry Entry(uint16_t key, const char* path) {
    ShortcutEntry e = {};
    e.key = key;
    lstrcpynA(e.path, path, sizeof e.path);
    return e;
}

// The first call, with no buffer, only returns the number of entries; the second fills a vector of
// that size. A null or destroyed table gives 0 and so an empty vector.
std::vector<ACCEL> TableEntries(HACCEL table) {
    int n = CopyAcceleratorTableA(table, nullptr, 0);
    std::vector<ACCEL> out(n);
    if (n > 0) CopyAcceleratorTableA(table, out.data(), n);
    return out;
}

// Every test starts with no shortcuts and its own settings file.
class ShortcutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(RebuildShortcuts(nullptr, 0));
        ini_ = dir_.File("lmv.ini");
        settings_.file.Assign(ini_.c_str());
    }
    void TearDown() override { RebuildShortcuts(nullptr, 0); }
    std::string Text(const char* key) {
        char buf[1100];
        SettingsReadString(settings_, "Shortcut", key, "<none>", buf, sizeof buf);
        return buf;
    }
    // Walks up from index 0 until ShortcutAt refuses one, so it relies on the first index past the
    // end returning false.
    std::vector<ShortcutEntry> List() {
        std::vector<ShortcutEntry> out;
        ShortcutEntry e;
        for (int i = 0; ShortcutAt(i, &e); ++i) out.push_back(e);
        return out;
    }
    TempDir dir_;
    std::string ini_;
    ProgramSettings settings_;
};

}  // namespace

TEST_F(ShortcutTest, RebuildBindsEntryIToCommand50000PlusIWithItsModifiers) {
    struct Case {
        uint16_t key;
        BYTE fVirt;
    };
    // The expected flags are the key's high byte plus FVIRTKEY and FNOINVERT. For 0x1474 the high
    // byte 0x14 is FALT (0x10) with FSHIFT (0x04), and the low byte 0x74 is VK_F5.
    const Case cases[] = {
        {0x0070, FVIRTKEY | FNOINVERT},                            // F1 alone
        {0x0831, FCONTROL | FVIRTKEY | FNOINVERT},                 // Ctrl+1
        {0x1474, FALT | FSHIFT | FVIRTKEY | FNOINVERT},            // Alt+Shift+F5
        {0x2826, 0x20 | FCONTROL | FVIRTKEY | FNOINVERT},          // Ctrl+Up, extended bit kept
        {0x1C41, FALT | FCONTROL | FSHIFT | FVIRTKEY | FNOINVERT}, // Ctrl+Alt+Shift+A
    };
    std::vector<ShortcutEntry> entries;
    // The key's decimal value goes into the path, 0x0070 giving C:\p\112.db, so entries that
    // changed places would show in the path as well.
    for (const Case& c : cases) entries.push_back(Entry(c.key, ("C:\\p\\" + std::to_string(c.key) + ".db").c_str()));
    ASSERT_TRUE(RebuildShortcuts(entries.data(), static_cast<int>(entries.size())));

    std::vector<ACCEL> table = TableEntries(ShortcutAcceleratorTable());
    // Fatal on a mismatch, because the loop below indexes the table by entry number.
    ASSERT_EQ(table.size(), entries.size());
    ASSERT_EQ(ShortcutCount(), static_cast<int>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table[i].fVirt, cases[i].fVirt);
        EXPECT_EQ(table[i].key, cases[i].key & 0xFF);
        EXPECT_EQ(table[i].cmd, 50000 + i);
        ShortcutEntry got;
        ASSERT_TRUE(ShortcutAt(static_cast<int>(i), &got));
        EXPECT_EQ(got.key, cases[i].key);
        EXPECT_STREQ(got.path, entries[i].path);
    }
    ShortcutEntry none;
    EXPECT_FALSE(ShortcutAt(static_cast<int>(entries.size()), &none));
    EXPECT_FALSE(ShortcutAt(-1, &none));
}

TEST_F(ShortcutTest, AnEmptyRebuildLeavesNoTableAndFreesTheOldOne) {
    ShortcutEntry one = Entry(0x0831, "C:\\a.db");
    ASSERT_TRUE(RebuildShortcuts(&one, 1));
    HACCEL old = ShortcutAcceleratorTable();
    // A null handle here would make the final count of 0 prove nothing.
    ASSERT_NE(old, nullptr);
    // The pointer is valid but the count is 0, so the count alone has to make the list empty.
    ASSERT_TRUE(RebuildShortcuts(&one, 0));
    EXPECT_EQ(ShortcutAcceleratorTable(), nullptr);
    EXPECT_EQ(ShortcutCount(), 0);
    EXPECT_EQ(CopyAcceleratorTableA(old, nullptr, 0), 0) << "the replaced table is still alive";
}

TEST_F(ShortcutTest, RebuildingFromTheListItselfKeepsItsEntries) {
    ShortcutEntry two[] = {Entry(0x0831, "C:\\a.db"), Entry(0x0832, "C:\\戦績\\表.db")};
    ASSERT_TRUE(RebuildShortcuts(two, 2));
    // Copied out before the rebuild, since the pointer passed in next leads into the storage being
    // replaced. A rebuild that cleared its list before copying the input would lose these entries.
    std::vector<ShortcutEntry> before = List();
    // The entries handed in are the very list that is being replaced.
    const ShortcutEntry* own = ShortcutEntries();
    ASSERT_TRUE(RebuildShortcuts(own, 2));
    std::vector<ShortcutEntry> after = List();
    ASSERT_EQ(after.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(after[i].key, before[i].key);
        EXPECT_STREQ(after[i].path, before[i].path);
    }
}

TEST_F(ShortcutTest, DestroyShortcutTableLeavesNone) {
    ShortcutEntry one = Entry(0x0831, "C:\\a.db");
    ASSERT_TRUE(RebuildShortcuts(&one, 1));
    // The handle is kept so that the table itself can be queried after the destroy, not just the
    // getter.
    HACCEL table = ShortcutAcceleratorTable();
    DestroyShortcutTable();
    EXPECT_EQ(ShortcutAcceleratorTable(), nullptr);
    EXPECT_EQ(CopyAcceleratorTableA(table, nullptr, 0), 0);
    DestroyShortcutTable();  // a second call finds nothing to destroy
    EXPECT_EQ(ShortcutAcceleratorTable(), nullptr);
}

// A null file means no ini is written at all. The name becomes part of the test's name, so it must
// be unique and made of letters and digits.
struct LoadCase {
    const char* name;
    const char* file;
    std::vector<std::pair<uint16_t, std::string>> expected;
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second Test base
// beside the one from ShortcutTest.
class ShortcutLoadTest : public ShortcutTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(ShortcutLoadTest, ReadingStopsAtTheFirstZeroKeyOrEmptyPath) {
    const LoadCase& c = GetParam();
    if (c.file) {
        ASSERT_TRUE(WriteFileBytes(ini_, c.file));
    }
    LoadShortcutSettings(settings_);
    std::vector<ShortcutEntry> got = List();
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].key, c.expected[i].first) << i;
        EXPECT_EQ(got[i].path, c.expected[i].second) << i;
    }
    // A table must exist exactly when at least one entry was loaded.
    EXPECT_EQ(ShortcutAcceleratorTable() != nullptr, !c.expected.empty());
}

// Keys run from 0x0830 to 0x0850 and no path is empty, so neither stop condition applies and only
// the limit of 32 can end the reading.
std::string ThirtyThreeEntries() {
    std::string s = "[Shortcut]\r\n";
    for (int i = 0; i < 33; ++i) {
        s += "Key" + std::to_string(i) + "=" + std::to_string(0x0800 + 0x30 + i) + "\r\n";
        s += "Path" + std::to_string(i) + "=C:\\p" + std::to_string(i) + ".db\r\n";
    }
    return s;
}

std::vector<std::pair<uint16_t, std::string>> ThirtyTwoLoaded() {
    std::vector<std::pair<uint16_t, std::string>> out;
    for (int i = 0; i < 32; ++i) out.push_back({0x0830 + i, "C:\\p" + std::to_string(i) + ".db"});
    return out;
}

// Held at namespace scope because LoadCase stores a bare pointer into it, which must stay valid
// until the tests run.
const std::string kThirtyThree = ThirtyThreeEntries();

// In KeyTakenAsSixteenBits, 67633 is 65536 + 2097 and loads as 0x0831, while 65536 becomes 0 and
// ends the list. In GapAfterTwo the missing Key2 ends it, so Key3 is not reached.
INSTANTIATE_TEST_SUITE_P(
    Files, ShortcutLoadTest,
    ::testing::Values(
        LoadCase{"NoFile", nullptr, {}},
        LoadCase{"GapAfterTwo",
                 "[Shortcut]\r\nKey0=2097\r\nPath0=C:\\a.db\r\nKey1=2098\r\nPath1=C:\\b.db\r\n"
                 "Key3=2100\r\nPath3=C:\\d.db\r\n",
                 {{0x0831, "C:\\a.db"}, {0x0832, "C:\\b.db"}}},
        LoadCase{"ZeroKeyFirst", "[Shortcut]\r\nKey0=0\r\nPath0=C:\\a.db\r\nKey1=2098\r\nPath1=C:\\b.db\r\n", {}},
        LoadCase{"EmptyPath", "[Shortcut]\r\nKey0=2097\r\nPath0=C:\\a.db\r\nKey1=2098\r\nPath1=\r\n"
                              "Key2=2099\r\nPath2=C:\\c.db\r\n",
                 {{0x0831, "C:\\a.db"}}},
        LoadCase{"KeyTakenAsSixteenBits", "[Shortcut]\r\nKey0=67633\r\nPath0=C:\\a.db\r\nKey1=65536\r\nPath1=C:\\b.db\r\n",
                 {{0x0831, "C:\\a.db"}}},
        LoadCase{"ShiftJisPath", "[Shortcut]\r\nKey0=1136\r\nPath0=C:\\対戦表\\ソフト.db\r\n",
                 {{0x0470, "C:\\対戦表\\ソフト.db"}}},
        LoadCase{"AtMostThirtyTwo", kThirtyThree.c_str(), ThirtyTwoLoaded()}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST_F(ShortcutTest, SavingAShorterListEndsItWhereTheReaderStops) {
    ASSERT_TRUE(WriteFileBytes(ini_,
                               "[Shortcut]\r\nKey0=2097\r\nPath0=C:\\a.db\r\nKey1=2098\r\nPath1=C:\\b.db\r\n"
                               "Key2=2099\r\nPath2=C:\\c.db\r\nKey3=2100\r\nPath3=C:\\d.db\r\n"));
    LoadShortcutSettings(settings_);
    ASSERT_EQ(ShortcutCount(), 4);
    // Stored in decimal: 0x1031 is 4145 and 0x0872 is 2162, the values expected below.
    ShortcutEntry kept[] = {Entry(0x1031, "C:\\戦績\\x.db"), Entry(0x0872, "C:\\y.db")};
    ASSERT_TRUE(RebuildShortcuts(kept, 2));
    SaveShortcutSettings(settings_);

    EXPECT_EQ(Text("Key0"), "4145");
    EXPECT_EQ(Text("Path0"), "C:\\戦績\\x.db");
    EXPECT_EQ(Text("Key1"), "2162");
    EXPECT_EQ(Text("Path1"), "C:\\y.db");
    // Two entries were saved, so pair 2 is deleted as the end mark. Key3 survives, but a later
    // load stops before reaching it.
    EXPECT_EQ(Text("Key2"), "<none>");
    EXPECT_EQ(Text("Path2"), "<none>");
    EXPECT_EQ(Text("Key3"), "2100") << "keys beyond the end are left alone";
    EXPECT_EQ(Text("Path3"), "C:\\d.db");

    // What was written reads back as the same list.
    ASSERT_TRUE(RebuildShortcuts(nullptr, 0));
    // The list was emptied just before, so what it holds now can only come from the file.
    LoadShortcutSettings(settings_);
    std::vector<ShortcutEntry> again = List();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].key, 0x1031);
    EXPECT_STREQ(again[1].path, "C:\\y.db");
}

// With no entries the end mark falls on pair 0; otherwise the old shortcut would return at the
// next load.
TEST_F(ShortcutTest, SavingAnEmptyListDeletesKey0AndPath0) {
    ASSERT_TRUE(WriteFileBytes(ini_, "[Shortcut]\r\nKey0=2097\r\nPath0=C:\\a.db\r\n"));
    LoadShortcutSettings(settings_);
    ASSERT_EQ(ShortcutCount(), 1);
    ASSERT_TRUE(RebuildShortcuts(nullptr, 0));
    SaveShortcutSettings(settings_);
    EXPECT_EQ(Text("Key0"), "<none>");
    EXPECT_EQ(Text("Path0"), "<none>");
}

namespace {

// GetKeyNameTextW takes the scan code from bit 16 upward. Asking the system keeps the expected
// names right for whatever keyboard layout is active; a key without a name gives an empty string.
std::wstring PlatformName(BYTE vk) {
    wchar_t name[32] = L"";
    GetKeyNameTextW(static_cast<LONG>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16, name, 32);
    return name;
}

}  // namespace

TEST(ShortcutKeyNameTest, ModifiersComeAsCtrlAltShiftWhateverTheirBits) {
    const std::wstring ctrl = PlatformName(VK_CONTROL), alt = PlatformName(VK_MENU), shift = PlatformName(VK_SHIFT);
    ASSERT_FALSE(ctrl.empty());
    ASSERT_FALSE(alt.empty());
    ASSERT_FALSE(shift.empty());
    const std::wstring f1 = PlatformName(VK_F1), a = PlatformName('A');
    struct Case {
        uint16_t key;
        std::wstring text;
    };
    // Ctrl is 0x08, Alt 0x10 and Shift 0x04, so the text follows neither rising nor falling bit
    // order: 0x1C41 reads Ctrl, Alt, Shift, then A.
    const Case cases[] = {
        {0x0070, f1},
        {0x0C70, ctrl + L" + " + shift + L" + " + f1},
        {0x1441, alt + L" + " + shift + L" + " + a},
        {0x1C41, ctrl + L" + " + alt + L" + " + shift + L" + " + a},
        {0x1841, ctrl + L" + " + alt + L" + " + a},
    };
    for (const Case& c : cases) {
        wchar_t text[kKeyNameTextSize];
        EXPECT_TRUE(ShortcutKeyName(c.key, text)) << c.key;
        EXPECT_EQ(text, c.text) << c.key;
    }
}

TEST(ShortcutKeyNameTest, ArrowsReadAsTheirKeypadKeys) {
    // The same scan code with the extended-key bit names the arrow key itself.
    wchar_t extended[32] = L"";
    LONG scanCode = static_cast<LONG>(MapVirtualKeyW(VK_UP, MAPVK_VK_TO_VSC));
    // Bit 24 is the extended-key flag, which separates the arrow from the keypad key sharing its
    // scan code.
    ASSERT_GT(GetKeyNameTextW((scanCode << 16) | (1 << 24), extended, 32), 0);
    wchar_t up[kKeyNameTextSize];
    ASSERT_TRUE(ShortcutKeyName(VK_UP, up));
    EXPECT_STRNE(up, extended);
    EXPECT_EQ(up, PlatformName(VK_UP));
}

TEST(ShortcutKeyNameTest, AKeyWithoutANameKeepsWhatCameBefore) {
    const std::wstring ctrl = PlatformName(VK_CONTROL);
    wchar_t text[kKeyNameTextSize];
    // 0x07 is no key at all: it has no scan code and so no name.
    EXPECT_FALSE(ShortcutKeyName(0x0807, text));
    // The separator is written along with each modifier, so the text ends in " + " when the key
    // itself adds nothing.
    EXPECT_EQ(text, ctrl + L" + ");
}
