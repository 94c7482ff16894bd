// The interface language of the real main window: which one a start takes
// and writes, the tray menu's texts in it, and the switch from the tray
// menu, which makes every open window again in its place.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/tests/main_window_under_test.h"
#include "base/settings.h"
#include "base/texts.h"
#include "base/window_messages.h"
#include "res/resource.h"
#include "store/record_filter.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/running_program.h"
#include "tests/support/test_support.h"
#include "tests/support/wide_text.h"
#include "store/pending_matches.h"
#include "ui/browsers/browsers.h"
#include "ui/common/period_menu.h"
#include "ui/qib/detail_dlg.h"
#include "ui/qib/opponent_page.h"
#include "ui/qib/opponent_profile_dlg.h"
#include "ui/trend/trend_window.h"
#include "tests/support/test_store.h"

using testing_support::TestStore;
using testing_support::ChildArgument;
using testing_support::OwnedWindows;
using testing_support::WideCellText;
using testing_support::WideItemText;
using testing_support::WideOf;
using testing_support::WideWindowText;
using testing_support::ReadFileBytes;
using testing_support::RunChild;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

namespace {

// The tray menu's items by command and the text each shows.
const struct {
    UINT command;
    TextId text;
} kTrayItems[] = {
    {IDM_SHOW, kTextTrayShow},         {IDM_SHORTCUTS, kTextTrayShortcuts},
    {IDM_IMPORT_DATABASE, kTextTrayImportDatabase},
    {IDM_IMPORT_CSV, kTextTrayImportCsv}, {IDM_RESTORE_BACKUP, kTextTrayRestoreBackup},
    {IDM_UNDO_IMPORT, kTextTrayUndoImport}, {IDM_REDO_IMPORT, kTextTrayRedoImport},
    {IDM_NOAUTOCOUNT, kTextTrayNoAutoCount}, {IDM_LIMITER, kTextTrayLimiter},
    {IDM_STARTUP, kTextTrayStartup},     {IDM_MODE_STANDARD, kTextTrayModeStandard},
    {IDM_MODE_QSR, kTextTrayModeQsr},     {IDM_MODE_QIB, kTextTrayModeQib},
    {IDM_QUIT, kTextTrayQuit},
};

std::wstring ItemText(HMENU menu, UINT item, UINT flags) {
    wchar_t text[200] = L"";
    GetMenuStringW(menu, item, text, 200, flags);
    return text;
}

// Whether every item of the tray menu shows the table's text of the
// language, the mode submenu's title included, and the language items keep
// the one text both languages show.
bool TrayMenuSpeaks(Language language) {
    HMENU menu = TrayMenuHandle();
    for (const auto& item : kTrayItems) {
        if (ItemText(menu, item.command, MF_BYCOMMAND) != std::wstring(WideText(item.text))) return false;
    }
    bool modeTitle = false, languageTitle = false;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (ItemText(menu, i, MF_BYPOSITION) == WideText(kTextTrayMode)) modeTitle = true;
        if (ItemText(menu, i, MF_BYPOSITION) == L"Language / \u8A00\u8A9E") languageTitle = true;
    }
    UINT checked = language == Language::English ? IDM_LANGUAGE_ENGLISH : IDM_LANGUAGE_JAPANESE;
    UINT other = language == Language::English ? IDM_LANGUAGE_JAPANESE : IDM_LANGUAGE_ENGLISH;
    return modeTitle && languageTitle && ItemText(menu, IDM_LANGUAGE_JAPANESE, MF_BYCOMMAND) == L"\u65E5\u672C\u8A9E" &&
           ItemText(menu, IDM_LANGUAGE_ENGLISH, MF_BYCOMMAND) == L"English" &&
           (GetMenuState(menu, checked, MF_BYCOMMAND) & MF_CHECKED) &&
           !(GetMenuState(menu, other, MF_BYCOMMAND) & MF_CHECKED);
}

// The language a first start takes in this run's locale: the test's own
// knowledge of the environment, not the program's.
std::string LocaleLanguage() {
    const char* locale = getenv("LUMB_LOCALE");
    return locale && std::string(locale).rfind("ja_JP", 0) != 0 && locale[0] ? "en" : "ja";
}

}  // namespace

// Makes the main window in the folder; answers 1 for Japanese, 2 for
// English, plus 4 when the tray menu and the tip speak that language.
LUMB_CHILD(StartLanguageOfTheMainWindow) {
    HWND window = MakeMainWindowIn(ChildArgument());
    if (!window) return 100;
    Language language = CurrentLanguage();
    bool tip = TipText().find(Text(kTextTipNoGame)) != std::string::npos;
    DWORD answer = (language == Language::English ? 2 : 1) + (TrayMenuSpeaks(language) && tip ? 4 : 0);
    DestroyWindow(window);
    return answer;
}

TEST(LanguageTest, TheStartTakesTheSettingOrTheUsersLanguageAndWritesItOnlyWhenAbsent) {
    const std::string user = LocaleLanguage();
    const struct {
        const char* settings;  // null: no lmv.ini at all
        std::string language;  // the one taken
        std::string written;   // [General] Language afterwards
    } cases[] = {
        {nullptr, user, user},
        {"", user, user},
        {"[General]\r\nMode=1\r\n", user, user},
        {"[General]\r\nLanguage=en\r\n", "en", "en"},
        {"[General]\r\nLanguage=ja\r\n", "ja", "ja"},
        {"[General]\r\nLanguage=EN\r\n", "en", "EN"},
        {"[General]\r\nLanguage=fr\r\n", user, user},
        {"[General]\r\nLanguage=\r\n", user, user},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings ? c.settings : "(no lmv.ini)");
        TempDir dir;
        if (c.settings) ASSERT_TRUE(WriteFileBytes(dir.File("lmv.ini"), c.settings));
        DWORD answer = RunChild("StartLanguageOfTheMainWindow", dir.path());
        EXPECT_EQ(answer & 3, c.language == "en" ? 2u : 1u) << answer;
        EXPECT_EQ(answer & 4, 4u) << "the tray menu and tip in the language taken";
        char written[16];
        GetPrivateProfileStringA("General", "Language", "<absent>", written, sizeof written, dir.File("lmv.ini").c_str());
        EXPECT_EQ(written, c.written);
    }
}

namespace {

// Stand-ins for the windows a display window owns: a dialog whose caption
// is its state, and which, when remade is set, answers WMU_REMAKE with a
// window of its kind holding that state.
HWND LastMade;

INT_PTR CALLBACK StandIn(HWND dialog, UINT message, WPARAM, LPARAM lParam);

HWND MakeStandIn(HWND owner, const wchar_t* state, bool remade) {
    // One DWORD-aligned template without controls: style, extended style,
    // no items, position, size, then no menu, class or title.
    struct {
        DLGTEMPLATE header;
        WORD menu, windowClass, title;
    } blank = {{WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, 0, 0, 0, 100, 60}, 0, 0, 0};
    HWND window = CreateDialogIndirectParamW(nullptr, &blank.header, owner, StandIn, remade ? 1 : 0);
    if (window) SetWindowTextW(window, state);
    return window;
}

INT_PTR CALLBACK StandIn(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetPropW(dialog, L"lmbvRemade", reinterpret_cast<HANDLE>(lParam));
        return TRUE;
    }
    if (message == WMU_REMAKE && GetPropW(dialog, L"lmbvRemade")) {
        wchar_t state[64];
        GetWindowTextW(dialog, state, 64);
        LastMade = MakeStandIn(GetWindow(dialog, GW_OWNER), state, true);
        *reinterpret_cast<HWND*>(lParam) = LastMade;
        return TRUE;
    }
    if (message == WM_DESTROY) RemovePropW(dialog, L"lmbvRemade");
    return FALSE;
}

std::wstring Caption(HWND window) {
    wchar_t text[64] = L"";
    GetWindowTextW(window, text, 64);
    return text;
}

}  // namespace

// Switches the real main window from Japanese to English with a shown,
// moved display window that owns three stand-ins; answers 0 or the number of
// the first step that went wrong.
LUMB_CHILD(SwitchRemakesEveryWindowInPlace) {
    HWND window = MakeMainWindowIn(ChildArgument());
    if (!window || CurrentLanguage() != Language::Japanese) return 100;
    HWND display = CurrentDisplayWindow();
    ShowWindow(display, SW_SHOW);
    SetWindowPos(display, nullptr, 123, 77, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    HWND kept = MakeStandIn(display, L"kept", true);
    SetWindowPos(kept, nullptr, 300, 200, 240, 130, SWP_NOZORDER | SWP_SHOWWINDOW);
    HWND under = MakeStandIn(kept, L"under kept", true);
    SetWindowPos(under, nullptr, 333, 222, 210, 120, SWP_NOZORDER);  // hidden
    HWND plain = MakeStandIn(display, L"plain", false);
    ShowWindow(plain, SW_SHOW);

    // A dialog waits for an answer (its owner is disabled): nothing switches.
    EnableWindow(kept, FALSE);
    SendMessageW(window, WM_COMMAND, IDM_LANGUAGE_ENGLISH, 0);
    if (CurrentLanguage() != Language::Japanese || CurrentDisplayWindow() != display) return 1;
    EnableWindow(kept, TRUE);

    RECT before;
    GetWindowRect(display, &before);
    SendMessageW(window, WM_COMMAND, IDM_LANGUAGE_ENGLISH, 0);
    if (CurrentLanguage() != Language::English || !TrayMenuSpeaks(Language::English)) return 2;
    // Written at once, not only at the end.
    if (ReadIni(MainWindowSettings().file.data, "General", "Language") != "en") return 16;
    if (TipText().find(Text(kTextTipNoGame)) == std::string::npos) return 3;
    HWND newDisplay = CurrentDisplayWindow();
    if (!newDisplay || newDisplay == display || IsWindow(display)) return 4;
    RECT after;
    GetWindowRect(newDisplay, &after);
    if (!EqualRect(&before, &after) || !IsWindowVisible(newDisplay)) return 5;

    // The stand-in that remakes itself: a new one in its place, holding its
    // state, under the new display window; the one it owned under it.
    if (IsWindow(kept)) return 6;
    HWND newUnder = LastMade;
    HWND newKept = GetWindow(newUnder, GW_OWNER);
    if (!newUnder || IsWindow(under) || Caption(newUnder) != L"under kept" || IsWindowVisible(newUnder)) return 7;
    if (!newKept || Caption(newKept) != L"kept" || GetWindow(newKept, GW_OWNER) != newDisplay) return 8;
    if (!IsWindowVisible(newKept)) return 9;
    RECT keptRect;
    GetWindowRect(newKept, &keptRect);
    if (keptRect.left != 300 || keptRect.top != 200 || keptRect.right != 540 || keptRect.bottom != 330) return 10;
    WINDOWPLACEMENT placement = {sizeof placement};
    GetWindowPlacement(newUnder, &placement);
    if (placement.rcNormalPosition.left != 333 || placement.rcNormalPosition.top != 222) return 11;
    // The one that cannot be made again stays, under the new display window.
    if (!IsWindow(plain) || GetWindow(plain, GW_OWNER) != newDisplay || !IsWindowVisible(plain)) return 12;

    // The language it has already: nothing is made again.
    SendMessageW(window, WM_COMMAND, IDM_LANGUAGE_ENGLISH, 0);
    if (CurrentDisplayWindow() != newDisplay || !IsWindow(newKept)) return 13;
    // And back: the tray speaks Japanese again.
    SendMessageW(window, WM_COMMAND, IDM_LANGUAGE_JAPANESE, 0);
    if (CurrentLanguage() != Language::Japanese || !TrayMenuSpeaks(Language::Japanese)) return 14;
    RECT back;
    GetWindowRect(CurrentDisplayWindow(), &back);
    if (IsWindow(newDisplay) || !EqualRect(&back, &after)) return 15;
    DestroyWindow(window);
    return 0;
}

TEST(LanguageTest, TheTraySwitchRemakesTheOpenWindowsInTheirPlacesAndWritesTheLanguage) {
    TempDir dir;
    const std::string settings = "[General]\r\nLanguage=ja\r\nMode=2\r\n";
    ASSERT_TRUE(WriteFileBytes(dir.File("lmv.ini"), settings));
    EXPECT_EQ(RunChild("SwitchRemakesEveryWindowInPlace", dir.path()), 0u);
    EXPECT_EQ(ReadIni(dir.File("lmv.ini"), "General", "Language"), "ja") << "the last choice is kept";
    EXPECT_EQ(ReadIni(dir.File("lmv.ini"), "General", "Mode"), "2");
}

namespace {

HWND OnlyOwned(HWND owner) {
    std::vector<HWND> owned = OwnedWindows(owner, false);
    return owned.size() == 1 ? owned[0] : nullptr;
}

RECT RectOf(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
}

std::wstring Shown(HWND window) { return WideWindowText(window); }

}  // namespace

// The Q-IB display window with a detail window of one character (sorted by
// a column), the opponent table (a search typed, and a page of one name
// under it) switched to English; answers 0 or the first step that went wrong.
LUMB_CHILD(SwitchRemakesTheQibWindowsWithTheirState) {
    HWND window = MakeMainWindowIn(ChildArgument());
    if (!window || CurrentLanguage() != Language::Japanese) return 100;
    HWND display = CurrentDisplayWindow();
    RecordFilter* filter = static_cast<RecordFilter*>(HeapNew(sizeof(RecordFilter)));
    *filter = RecordFilter{&DefaultAllocator, nullptr, 0, 0};
    AddCondition(*filter, IdCondition(P1Id, 4));
    HWND detail = OpenDetailWindow(display, filter);
    HWND table = OpenOpponentProfileTable(display);
    if (!detail || !table) return 101;
    SetWindowPos(detail, nullptr, 20, 30, 300, 420, SWP_NOZORDER);
    SetWindowPos(table, nullptr, 340, 30, 380, 300, SWP_NOZORDER);
    SetDlgItemTextW(table, IDE_OPPONENT_SEARCH, L"\u8868\u30BD");
    HWND page = OpenOpponentPage(table, "\x95\x5C\x83\x5C");
    if (!page) return 102;
    SetWindowPos(page, nullptr, 100, 350, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    const RECT detailRect = RectOf(detail), tableRect = RectOf(table), pageRect = RectOf(page);

    SendMessageW(window, WM_COMMAND, IDM_LANGUAGE_ENGLISH, 0);
    HWND newDisplay = CurrentDisplayWindow();
    if (IsWindow(detail) || IsWindow(table) || IsWindow(page)) return 1;
    std::vector<HWND> owned = OwnedWindows(newDisplay, false);
    HWND newDetail = nullptr, newTable = nullptr;
    for (HWND w : owned) {
        if (Shown(w).rfind(WideText(kTextDetailCaption), 0) == 0) newDetail = w;
        if (Shown(w) == WideText(kTextOppTableCaption)) newTable = w;
    }
    if (!newDetail || !newTable || owned.size() != 2) return 2;
    // The detail window's character, named in English, and its place.
    if (Shown(newDetail).find(L"1P(Patchouli)") == std::wstring::npos) return 3;
    RECT r = RectOf(newDetail);
    if (!EqualRect(&r, &detailRect)) return 4;
    r = RectOf(newTable);
    if (!EqualRect(&r, &tableRect)) return 5;
    if (WideItemText(newTable, IDE_OPPONENT_SEARCH) != L"\u8868\u30BD") return 6;
    // The page under the new table, of the same name, in English.
    HWND newPage = OnlyOwned(newTable);
    if (!newPage || Shown(newPage) != L"Opponent: \u8868\u30BD") return 7;
    r = RectOf(newPage);
    if (!EqualRect(&r, &pageRect)) return 8;
    DestroyWindow(window);
    return 0;
}

TEST(LanguageTest, TheSwitchRemakesTheQibWindowsWithTheirState) {
    TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File("lmv.ini"), "[General]\r\nLanguage=ja\r\nMode=2\r\n"));
    EXPECT_EQ(RunChild("SwitchRemakesTheQibWindowsWithTheirState", dir.path()), 0u);
}

namespace {

int SelectedData(HWND dialog, int list) {
    LRESULT index = SendDlgItemMessageW(dialog, list, CB_GETCURSEL, 0, 0);
    return index == CB_ERR ? -100 : static_cast<int>(SendDlgItemMessageW(dialog, list, CB_GETITEMDATA, index, 0));
}

}  // namespace

// A trend window of the last 30 narrowed to one own character, its width
// set to 50, switched to English; answers 0 or the first step that went wrong.
LUMB_CHILD(SwitchRemakesTheTrendWindowWithItsState) {
    HWND window = MakeMainWindowIn(ChildArgument());
    if (!window || CurrentLanguage() != Language::Japanese) return 100;
    HWND display = CurrentDisplayWindow();
    RecordFilter none = {&DefaultAllocator, nullptr, 0, 0};
    OpenPeriodTrend(display, Period::Last30, none, 2, -1);
    HWND trend = OnlyOwned(display);
    if (!trend) return 101;
    SetWindowPos(trend, nullptr, 60, 70, 640, 420, SWP_NOZORDER);
    SendDlgItemMessageW(trend, IDL_TREND_WIDTH, CB_SETCURSEL, 1, 0);
    SendMessageW(trend, WM_COMMAND, MAKEWPARAM(IDL_TREND_WIDTH, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(trend, IDL_TREND_WIDTH)));
    int width = SelectedData(trend, IDL_TREND_WIDTH);
    if (width != 50) return 102;
    const RECT before = RectOf(trend);

    SendMessageW(window, WM_COMMAND, IDM_LANGUAGE_ENGLISH, 0);
    HWND made = OnlyOwned(CurrentDisplayWindow());
    if (IsWindow(trend) || !made) return 1;
    RECT after = RectOf(made);
    if (!EqualRect(&before, &after)) return 2;
    if (SelectedData(made, IDL_TREND_OWN) != 2 || SelectedData(made, IDL_TREND_WIDTH) != 50) return 3;
    // The period named in English, and nothing left of the Japanese one.
    std::wstring caption = Shown(made);
    if (caption.find(WideText(PeriodLabelText(Period::Last30))) == std::wstring::npos) return 4;
    if (caption.find(WideOf(TextIn(Language::Japanese, PeriodLabelText(Period::Last30)))) != std::wstring::npos) {
        return 5;
    }
    DestroyWindow(window);
    return 0;
}

TEST(LanguageTest, TheSwitchRemakesTheTrendWindowWithItsState) {
    TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File("lmv.ini"), "[General]\r\nLanguage=ja\r\n"));
    EXPECT_EQ(RunChild("SwitchRemakesTheTrendWindowWithItsState", dir.path()), 0u);
}

// A history window of every row, sorted by a header click into an order of
// its own, switched to English; answers 0 or the first step that went wrong.
LUMB_CHILD(SwitchRemakesTheHistoryWindowWithItsRows) {
    HWND window = MakeMainWindowIn(ChildArgument());
    if (!window || CurrentLanguage() != Language::Japanese) return 100;
    const char* const names[] = {"Bob", "\x95\x5C\x83\x5C", "Alice"};
    for (int i = 0; i < 3; ++i) {
        MatchRecord row;
        ZeroFill(&row, sizeof row);
        // Times in 2009, one minute apart.
        row.timestamp = 128850000000000000LL + i * 600000000LL;
        lstrcpynA(row.p1name, "me", sizeof row.p1name);
        lstrcpynA(row.p2name, names[i], sizeof row.p2name);
        row.p1id = i;
        row.p2id = 3;
        row.p1win = 2;
        row.p2win = i;
        if (SaveMatch(row, TestStore()) != MatchStored) return 101;
    }
    HWND display = CurrentDisplayWindow();
    if (!OpenFilteredHistoryWindow(display, nullptr, 0)) return 102;
    HWND history = OnlyOwned(display);
    if (!history) return 103;
    HWND list = GetDlgItem(history, IDC_HISTORY_LIST);
    // Newest first as opened, then by the opponent's name.
    const std::vector<std::wstring> opened = {L"Alice", L"\u8868\u30BD", L"Bob"};
    const std::vector<std::wstring> sorted = {L"Alice", L"Bob", L"\u8868\u30BD"};
    std::vector<std::wstring> rows;
    for (int r = 0; r < 3; ++r) rows.push_back(WideCellText(list, r, 4));
    if (rows != opened) return 104;
    NMLISTVIEW click = {};
    click.hdr = {list, IDC_HISTORY_LIST, static_cast<UINT>(LVN_COLUMNCLICK)};
    click.iSubItem = 4;
    SendMessageW(history, WM_NOTIFY, IDC_HISTORY_LIST, reinterpret_cast<LPARAM>(&click));
    SetWindowPos(history, nullptr, 40, 50, 700, 300, SWP_NOZORDER);
    for (int r = 0; r < 3; ++r) rows[r] = WideCellText(list, r, 4);
    if (rows != sorted) return 105;
    const RECT before = RectOf(history);

    SendMessageW(window, WM_COMMAND, IDM_LANGUAGE_ENGLISH, 0);
    HWND made = OnlyOwned(CurrentDisplayWindow());
    if (IsWindow(history) || !made) return 1;
    if (Shown(made) != WideText(kTextHistoryCaption)) return 2;
    RECT after = RectOf(made);
    if (!EqualRect(&before, &after)) return 3;
    HWND madeList = GetDlgItem(made, IDC_HISTORY_LIST);
    if (SendMessageW(madeList, LVM_GETITEMCOUNT, 0, 0) != 3) return 4;
    for (int r = 0; r < 3; ++r) {
        if (WideCellText(madeList, r, 4) != sorted[r]) return 5 + r;
    }
    DestroyWindow(window);
    return 0;
}

TEST(LanguageTest, TheSwitchRemakesTheHistoryWindowWithItsRowsInTheirOrder) {
    TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File("lmv.ini"), "[General]\r\nLanguage=ja\r\n"));
    EXPECT_EQ(RunChild("SwitchRemakesTheHistoryWindowWithItsRows", dir.path()), 0u);
}
