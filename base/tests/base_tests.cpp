#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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

// The writer's path for a test's file.
const FilePath& Path(const std::string& path) {
    static FilePath held;
    EXPECT_TRUE(held.Assign(path.c_str())) << path;
    return held;
}

// Every form a path reaches the program in becomes one full path with the
// long-path prefix, and components join with exactly one backslash.
TEST(FilePathTest, EveryPathBecomesFullAndPrefixed) {
    wchar_t current[4096];
    ASSERT_GT(GetCurrentDirectoryW(4096, current), 0u);
    std::wstring here = current;
    if (here.back() != L'\\') here += L'\\';
    struct Case {
        const char* path;
        const char* component;
        std::wstring expected;
    } cases[] = {
        {"C:\\data\\Default.db", nullptr, L"\\\\?\\C:\\data\\Default.db"},
        {"C:\\data\\..\\Log", "20090305.csv", L"\\\\?\\C:\\Log\\20090305.csv"},
        {"C:\\data\\", "\\Log", L"\\\\?\\C:\\data\\Log"},
        {"\\\\server\\share\\x.html", nullptr, L"\\\\?\\UNC\\server\\share\\x.html"},
        {"\\\\?\\C:\\already", "more", L"\\\\?\\C:\\already\\more"},
        {"relative.html", nullptr, L"\\\\?\\" + here + L"relative.html"},
        // Shift_JIS with a trail byte 0x5C, which must not split the name.
        {"C:\\\x95\x5C", "\x83\x5C.db", L"\\\\?\\C:\\\u8868\\\u30bd.db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FilePath path;
        ASSERT_TRUE(path.Assign(c.path));
        if (c.component) ASSERT_TRUE(path.Append(c.component));
        EXPECT_EQ(std::wstring(path.Get()), c.expected);
    }
    FilePath empty;
    EXPECT_FALSE(empty.Assign(""));
    EXPECT_TRUE(empty.Empty());
    EXPECT_FALSE(empty.Append("x")) << "nothing to join to";
}

// A suffix names a file beside the path's own, in the same folder, however
// deep: the long-path prefix stays in front.
TEST(FilePathTest, ASuffixNamesAFileBesideItsOwn) {
    TempDir dir;
    FilePath folder;
    ASSERT_TRUE(folder.Assign(dir.path().c_str()));
    for (int level = 0; level < 4; ++level) {
        ASSERT_TRUE(folder.Append(std::string(80, static_cast<char>('a' + level)).c_str()));
        ASSERT_TRUE(CreateDirectoryW(folder.Get(), nullptr));
    }
    FilePath own, beside;
    ASSERT_TRUE(own.AssignWide(folder.Get()));
    ASSERT_TRUE(own.Append("lmv.ini"));
    ASSERT_TRUE(beside.AssignSuffixed(own, L".new"));
    ASSERT_GT(lstrlenW(beside.Get()), MAX_PATH);
    EXPECT_EQ(std::wstring(beside.Get()), std::wstring(own.Get()) + L".new");
    HANDLE made = CreateFileW(beside.Get(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    CloseHandle(made);
    std::wstring pattern = std::wstring(folder.Get()) + L"\\*";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    std::vector<std::wstring> names;
    do {
        if (found.cFileName[0] != L'.') names.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    EXPECT_EQ(names, std::vector<std::wstring>{L"lmv.ini.new"});

    FilePath empty, other;
    ASSERT_TRUE(other.Assign("C:\\x"));
    EXPECT_FALSE(other.AssignSuffixed(empty, L".new")) << "nothing to add to";
    EXPECT_TRUE(other.Empty());
}

// A file deeper than MAX_PATH characters is written as any other.
TEST(FileWriterTest, WritesAFileWhosePathIsLongerThanMaxPath) {
    TempDir dir;
    std::string deep = dir.path();
    FilePath folder;
    ASSERT_TRUE(folder.Assign(deep.c_str()));
    for (int level = 0; level < 4; ++level) {
        std::string name(80, static_cast<char>('a' + level));
        ASSERT_TRUE(folder.Append(name.c_str()));
        ASSERT_TRUE(CreateDirectoryW(folder.Get(), nullptr));
        deep += "\\" + name;
    }
    std::string file = deep + "\\out.txt";
    ASSERT_GT(file.size(), static_cast<size_t>(MAX_PATH));
    FileWriter w;
    ASSERT_EQ(w.Open(Path(file), CREATE_ALWAYS), S_OK);
    EXPECT_EQ(w.Print("%s", "far away"), S_OK);
    EXPECT_EQ(w.Finish(), S_OK);
    ASSERT_TRUE(folder.Append("out.txt"));
    HANDLE read = CreateFileW(folder.Get(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(read, INVALID_HANDLE_VALUE);
    char text[32] = "";
    DWORD got = 0;
    ReadFile(read, text, sizeof text - 1, &got, nullptr);
    CloseHandle(read);
    EXPECT_EQ(std::string(text, got), "far away");
}

TEST(FileWriterTest, PrintWritesAtMost1024Characters) {
    TempDir dir;
    std::string path = dir.File("out.txt");
    FileWriter w;
    ASSERT_EQ(w.Open(Path(path), CREATE_ALWAYS), S_OK);
    std::string longLine(2000, 'q');
    EXPECT_EQ(w.Print("%s", longLine.c_str()), S_OK);
    EXPECT_EQ(w.Print("[%d]", 7), S_OK);
    EXPECT_EQ(w.Finish(), S_OK);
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
    EXPECT_EQ(w.Open(Path(path), OPEN_ALWAYS), E_FAIL);
    EXPECT_FALSE(w.handle.Valid());
    EXPECT_EQ(w.Print("lost"), E_FAIL);
    EXPECT_EQ(w.Write("x", 1), E_FAIL);
    EXPECT_EQ(w.Finish(), E_FAIL) << "a file that never opened is not written";
    CloseHandle(other);
    EXPECT_EQ(testing_support::ReadFileBytes(path), "keep");
}

// A write the system refuses (here: a handle that may only read, as a file
// on a disk that went away refuses) is reported by the call, and the file as
// a whole is reported failed at its end however many writes went well after.
TEST(FileWriterTest, ARefusedWriteIsReportedAndTheWholeFileFails) {
    struct Case {
        const char* name;
        bool refuseFirst, refuseLast;
    } cases[] = {
        {"every write taken", false, false},
        {"the first refused", true, false},
        {"the last refused", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.File("out.txt");
        FileWriter w;
        ASSERT_EQ(w.Open(Path(path), CREATE_ALWAYS), S_OK);
        // The write goes to a copy of the file's handle that may only read,
        // then the writer gets its own back.
        auto write = [&](bool refused, const char* text) {
            HANDLE own = w.handle.Get();
            if (refused) {
                HANDLE readOnly = nullptr;
                EXPECT_TRUE(DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &readOnly, GENERIC_READ,
                                            FALSE, 0));
                w.handle.Release();
                w.handle.Reset(readOnly);
            }
            HRESULT result = w.Print("%s", text);
            if (refused) w.handle.Reset(own);
            return result;
        };
        EXPECT_EQ(write(c.refuseFirst, "first"), c.refuseFirst ? E_FAIL : S_OK);
        EXPECT_EQ(write(c.refuseLast, "last"), c.refuseLast ? E_FAIL : S_OK);
        EXPECT_EQ(w.Finish(), c.refuseFirst || c.refuseLast ? E_FAIL : S_OK);
        EXPECT_FALSE(w.handle.Valid()) << "Finish closes the file";
        std::string written = std::string(c.refuseFirst ? "" : "first") + (c.refuseLast ? "" : "last");
        EXPECT_EQ(testing_support::ReadFileBytes(path), written);
    }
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

// The owners give back what they hold exactly once, when they go or are
// reset, and never what they released.
TEST(OwnedHandleTest, ClosesWhatItHoldsWhenItGoesOrIsResetButNotWhatItReleased) {
    auto open = [] { return CreateEventA(nullptr, TRUE, FALSE, nullptr); };
    auto isOpen = [](HANDLE h) {
        DWORD flags = 0;
        return GetHandleInformation(h, &flags) != FALSE;
    };
    HANDLE gone = open(), replaced = open(), released = open(), moved = open();
    {
        OwnedHandle owner(gone);
        EXPECT_TRUE(owner.Valid());
    }
    EXPECT_FALSE(isOpen(gone)) << "closed when the owner went";
    OwnedHandle owner(replaced);
    EXPECT_TRUE(owner.Reset(released));
    EXPECT_FALSE(isOpen(replaced)) << "closed when another took its place";
    EXPECT_EQ(owner.Release(), released);
    EXPECT_FALSE(owner.Valid());
    EXPECT_TRUE(owner.Reset()) << "nothing held, nothing to close";
    EXPECT_TRUE(isOpen(released)) << "a released handle is the caller's";
    CloseHandle(released);
    {
        OwnedHandle first(moved);
        OwnedHandle second(std::move(first));
        EXPECT_FALSE(first.Valid());
        EXPECT_EQ(second.Get(), moved);
    }
    EXPECT_FALSE(isOpen(moved)) << "closed once, by the owner it moved to";
    OwnedHandle none(INVALID_HANDLE_VALUE);
    EXPECT_FALSE(none.Valid());
}

TEST(OwnedMenuTest, DestroysTheMenuWithItsSubmenus) {
    HMENU sub = CreatePopupMenu();
    HMENU menu = CreateMenu();
    ASSERT_TRUE(AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "sub"));
    {
        OwnedMenu owner(menu);
        EXPECT_TRUE(IsMenu(owner.Get()));
    }
    EXPECT_FALSE(IsMenu(menu));
    EXPECT_FALSE(IsMenu(sub));
}

TEST(SelectedObjectTest, PutsBackWhatWasSelectedBefore) {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_TRUE(dc);
    HGDIOBJ before = GetCurrentObject(dc, OBJ_PEN);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    {
        SelectedObject selected(dc, pen);
        EXPECT_TRUE(selected.Selected());
        EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
    }
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), before);
    // A pen no longer selected anywhere can be deleted.
    EXPECT_TRUE(DeleteObject(pen));
    {
        SelectedObject refused(dc, nullptr);
        EXPECT_FALSE(refused.Selected());
    }
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), before);
    DeleteDC(dc);
}

// Names of files and folders are cut at real separators only: 表 (95 5C)
// and ソ (83 5C) end in the byte of the backslash, and on a code page other
// than 932 the shell's ANSI routines take that byte for one.
TEST(PathPartsTest, SplitsAtSeparatorsOfCodePage932Only) {
    const struct {
        const char* path;
        const char* fileName;
        const char* title;
        const char* folder;  // what CutToFolder leaves; null when it cuts nothing
    } cases[] = {
        {"C:\\\x95\x5c\\\x83\x5c.db", "\x83\x5c.db", "\x83\x5c", "C:\\\x95\x5c"},
        {"C:\\data\\\x95\x5c", "\x95\x5c", "\x95\x5c", "C:\\data"},
        {"C:\\x.db", "x.db", "x", "C:\\"},
        {"\\x.db", "x.db", "x", "\\"},
        {"C:x.db", "x.db", "x", "C:"},
        {"x.db", "x.db", "x", ""},
        {"C:\\a.b\\name", "name", "name", "C:\\a.b"},
        {"C:\\v1.5 beta", "v1.5 beta", "v1.5 beta", "C:\\"},
        {"C:\\Main.backup.db", "Main.backup.db", "Main.backup", "C:\\"},
        {"D:/share/\xb1\xb2.db", "\xb1\xb2.db", "\xb1\xb2", "D:/share"},
        {"C:\\dir\\", "", "", "C:\\dir"},
        {"", "", "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_STREQ(FileNamePart(c.path), c.fileName);
        char title[64];
        FileTitleOf(c.path, title, sizeof title);
        EXPECT_STREQ(title, c.title);
        char folder[64];
        lstrcpynA(folder, c.path, sizeof folder);
        EXPECT_EQ(CutToFolder(folder), c.folder != nullptr);
        if (c.folder) EXPECT_STREQ(folder, c.folder);
    }
    // A cut title never keeps half of a character.
    char title[4];
    FileTitleOf("C:\\\x95\x5c\x83\x5c.db", title, sizeof title);
    EXPECT_STREQ(title, "\x95\x5c");
}

TEST(PathPartsTest, TheUtf8AndShiftJisFormsOfAPathAreTheSameCharacters) {
    LocalString utf8;
    ASSERT_TRUE(Utf8PathOf("C:\\\x95\x5c\\\x83\x5c.db", &utf8));
    EXPECT_STREQ(utf8.data, "C:\\\xe8\xa1\xa8\\\xe3\x82\xbd.db");
    LocalString sjis;
    ASSERT_TRUE(SjisPathOf(L"C:\\\u8868\\\u30bd.db", &sjis));
    EXPECT_STREQ(sjis.data, "C:\\\x95\x5c\\\x83\x5c.db");
    // 한 has no Shift_JIS form: no such path can be the program's text.
    EXPECT_FALSE(SjisPathOf(L"C:\\\ud55c.db", &sjis));
    EXPECT_FALSE(Utf8PathOf("", &utf8));
}

// A folder the system names (the program's own, the per-user one) may hold
// characters without a Shift_JIS form, as a Korean user name does: its short
// form names the same folder in characters the program can hold.
TEST(PathPartsTest, ASystemPathWithoutAShiftJisFormIsTakenInItsShortForm) {
    TempDir dir;
    const std::wstring korean = testing_support::WidePath(dir.path()) + L"\\\ud55c\uae00";
    ASSERT_TRUE(CreateDirectoryW(korean.c_str(), nullptr));
    HANDLE marker = CreateFileW((korean + L"\\marker").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(marker, INVALID_HANDLE_VALUE);
    CloseHandle(marker);
    LocalString sjis;
    ASSERT_TRUE(SjisOrShortPathOf(korean.c_str(), &sjis));
    EXPECT_TRUE(IsFolderPath(sjis.data)) << sjis.data;
    EXPECT_TRUE(testing_support::FileExists(std::string(sjis.data) + "\\marker")) << "the same folder";
    // A path with a form is taken as it is.
    ASSERT_TRUE(SjisOrShortPathOf(L"C:\\\u8868\\x", &sjis));
    EXPECT_STREQ(sjis.data, "C:\\\x95\x5c\\x");
}
