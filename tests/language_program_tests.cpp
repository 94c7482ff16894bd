// The interface language in the real program, as a user meets it on a
// Windows of either code page (this program runs again in en_US, code page
// 1252): which language a first start takes, messages in the language of
// the setting read back as the right characters, and the tray menu's switch
// making the open windows again in their places.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "base/base.h"
#include "base/match_record.h"
#include "base/texts.h"
#include "res/resource.h"
#include "tests/support/dialog_input.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/running_program.h"
#include "tests/support/test_support.h"
#include "tests/support/wide_text.h"

using testing_support::OutsideCellText;
using testing_support::OwnedWindows;
using testing_support::TempDir;
using testing_support::Utf8Of;
using testing_support::WaitFor;
using testing_support::WideOf;
using testing_support::WideStaticTexts;
using testing_support::WriteFileBytes;

namespace {

const DWORD kRefused = 0xFFFFFFFF;

// The language a first start takes in this run's locale, from the test's
// own knowledge of its environment.
std::string LocaleLanguage() {
    const char* locale = getenv("LUMB_LOCALE");
    return locale && locale[0] && std::string(locale).rfind("ja_JP", 0) != 0 ? "en" : "ja";
}

Language LanguageOf(const std::string& key) { return key == "en" ? Language::English : Language::Japanese; }

bool SameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

RECT RectOf(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
}

}  // namespace

TEST(ProgramLanguageTest, AFirstStartTakesTheUsersDisplayLanguageAndWritesItAtTheEnd) {
    TempDir dir;
    RunningProgram program(dir.path());
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForMainWindow());
    EXPECT_FALSE(testing_support::FileExists(program.Ini())) << "a first start writes nothing while it runs";
    EXPECT_EQ(program.Quit(), 0u);
    EXPECT_EQ(ReadIni(program.Ini(), "General", "Language"), LocaleLanguage());
}

// A start refused for a Mode it has no window for says so in the language
// of the setting, whatever the system's code page, and writes nothing.
TEST(ProgramLanguageTest, TheStartsMessageSpeaksTheSettingsLanguageOnAnyCodePage) {
    for (const char* key : {"ja", "en"}) {
        SCOPED_TRACE(key);
        TempDir dir;
        const std::string settings = std::string("[General]\r\nLanguage=") + key + "\r\nMode=5\r\n";
        ASSERT_TRUE(WriteFileBytes(dir.File("lmv.ini"), settings));
        RunningProgram program(dir.path());
        ASSERT_TRUE(program.Start());
        HWND box = program.WaitForOwnedBox();
        ASSERT_TRUE(box);
        char expected[1000];
        FormatText(expected, TextIn(LanguageOf(key), kTextBadMode), 5);
        std::wstring shown = WideStaticTexts(box);
        EXPECT_NE(shown.find(WideOf(expected)), std::wstring::npos) << Utf8Of(shown);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(program.WaitForExit(), kRefused);
        EXPECT_EQ(testing_support::ReadFileBytes(dir.File("lmv.ini")), settings);
    }
}

// The tray menu's language command (sent as the menu sends it) makes the
// display window and the table it owns again, each where it was, and the
// choice is in lmv.ini at once.
TEST(ProgramLanguageTest, TheTraySwitchMakesTheOpenWindowsAgainInTheirPlaces) {
    TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File("lmv.ini"), "[General]\r\nLanguage=ja\r\n"));
    RunningProgram program(dir.path());
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForMainWindow());
    HWND display = program.DisplayWindow();
    SendMessageA(program.main(), WM_COMMAND, IDM_SHOW, 0);
    SetWindowPos(display, nullptr, 70, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    PostMessageA(display, WM_SYSCOMMAND, IDM_OPPONENT_TABLE, 0);
    HWND table = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            std::vector<HWND> owned = OwnedWindows(display, true);
            table = owned.empty() ? nullptr : owned[0];
            return table != nullptr;
        },
        20000));
    SetWindowPos(table, nullptr, 210, 150, 520, 380, SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT displayRect = RectOf(display), tableRect = RectOf(table);

    for (const char* key : {"en", "ja"}) {
        SCOPED_TRACE(key);
        HWND before = program.DisplayWindow();
        PostMessageA(program.main(), WM_COMMAND, key[0] == 'e' ? IDM_LANGUAGE_ENGLISH : IDM_LANGUAGE_JAPANESE, 0);
        // The new window exists before it is put in place: the switch is
        // over once it stands where the old one stood.
        HWND now = nullptr;
        EXPECT_TRUE(WaitFor(
            [&] {
                now = program.DisplayWindow();
                return !IsWindow(before) && now && SameRect(RectOf(now), displayRect) && IsWindowVisible(now);
            },
            20000));
        ASSERT_TRUE(now);
        // The table, made again or kept as it was, is under the new display
        // window, where it stood.
        std::vector<HWND> owned;
        ASSERT_TRUE(WaitFor([&] { return (owned = OwnedWindows(now, true)).size() == 1; }, 10000))
            << owned.size() << " windows under the display window";
        EXPECT_TRUE(SameRect(RectOf(owned[0]), tableRect));
        EXPECT_EQ(ReadIni(program.Ini(), "General", "Language"), key);
    }
    EXPECT_EQ(program.Quit(), 0u);
    EXPECT_EQ(ReadIni(program.Ini(), "General", "Language"), "ja");
    EXPECT_EQ(ReadIni(program.Ini(), "General", "Mode"), "0");
    EXPECT_EQ(ReadIni(program.Ini(), "DefaultDlg.Display", "X"), "70");
    EXPECT_EQ(ReadIni(program.Ini(), "DefaultDlg.Display", "Y"), "60");
}

// The Q-IB window as another program reads it: its rows' character names in
// the language of the setting, right on either code page, and in the other
// language once the tray switches.
TEST(ProgramLanguageTest, TheQibWindowSpeaksTheLanguageReadFromOutsideAndAfterTheSwitch) {
    for (const char* key : {"ja", "en"}) {
        SCOPED_TRACE(key);
        TempDir dir;
        ASSERT_TRUE(WriteFileBytes(dir.File("lmv.ini"), std::string("[General]\r\nLanguage=") + key + "\r\nMode=2\r\n"));
        RunningProgram program(dir.path());
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(program.WaitForMainWindow());
        const Language languages[] = {LanguageOf(key), LanguageOf(key) == Language::English ? Language::Japanese
                                                                                              : Language::English};
        for (Language language : languages) {
            HWND list = nullptr;
            ASSERT_TRUE(WaitFor(
                [&] {
                    HWND display = program.DisplayWindow();
                    list = display ? GetDlgItem(display, IDC_QIB_LIST) : nullptr;
                    return list && OutsideCellText(list, 0, 0) == WideOf(TextIn(language, kCharacterShort0));
                },
                20000))
                << Utf8Of(list ? OutsideCellText(list, 0, 0) : L"no list");
            for (int c = 0; c < kCharacterCount; ++c) {
                EXPECT_EQ(Utf8Of(OutsideCellText(list, c, 0)),
                          Utf8Of(WideOf(TextIn(language, static_cast<TextId>(kCharacterShort0 + c)))))
                    << "row " << c;
            }
            if (language == languages[0]) {
                PostMessageA(program.main(), WM_COMMAND,
                             languages[1] == Language::English ? IDM_LANGUAGE_ENGLISH : IDM_LANGUAGE_JAPANESE, 0);
            }
        }
        EXPECT_EQ(program.Quit(), 0u);
    }
}
