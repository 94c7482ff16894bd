// The history window, its filter and the custom period dialog in either
// language and on any code page: every text read back in UTF-16 is the
// table's text of the language, names that only Shift_JIS holds show as their
// characters, and what is typed into a name box is kept as its Shift_JIS
// bytes or refused. These run under code page 932 and again under 1252.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "base/texts.h"
#include "base/window_messages.h"
#include "res/resource.h"
#include "store/trackrecord_db.h"
#include "tests/support/dialog_input.h"
#include "tests/support/message_recorder.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/test_support.h"
#include "tests/support/wide_text.h"
#include "ui/browsers/custom_period_dialog.h"
#include "ui/browsers/history_filter_dialog.h"
#include "ui/browsers/tests/history_database.h"

using namespace testing_support;
using browsers_testing::HistoryDatabase;
using browsers_testing::OpenHistory;

namespace {

// 〜 ① 髙 ｱ 表 ソ: the tilde (which code page 932 reads as the full-width
// one), an NEC and an IBM extension, a half-width kana and two characters
// whose trail byte is a backslash.
const char kRareName[] = "\x81\x60\x87\x40\xFB\xFC\xB1\x95\x5C\x83\x5C";
// The same six characters in UTF-16, one unit each, against eleven bytes in kRareName: five
// characters take two bytes and the half-width kana one. Both constants must be changed together.
const wchar_t kRareNameWide[] = L"\uFF5E\u2460\u9AD9\uFF71\u8868\u30BD";

// Pairs a control with the table text it must show, so that one loop can check a whole dialog.
struct ShownItem {
    int item;  // 0: the caption
    TextId text;
};

// The caption belongs to the dialog itself and has no control to look up, so item 0 is read from
// the window instead.
std::wstring ShownTextOf(HWND dialog, int item) {
    return item == 0 ? WideWindowText(dialog) : WideItemText(dialog, item);
}

// Relies on the text ids of the characters following one another from first in the order of the
// character numbers: character 4 is read at first + 4.
std::vector<std::wstring> CharacterNames(Language language, TextId first) {
    std::vector<std::wstring> names;
    for (int c = 0; c < kCharacterCount; ++c) names.push_back(TableText(language, static_cast<TextId>(first + c)));
    return names;
}

// Runs a modal dialog of the browsers owned by owner while steps answer it.
template <typename Ask>
bool RunDialog(HWND owner, Ask ask, const std::function<bool(HWND)>& steps) {
    // The dialog's own answer, which is what the caller gets back. The result of steps goes to the
    // driver only, so a step that fails has to show in what the caller collected.
    bool confirmed = false;
    ModalDriver driver(owner);
    driver.Run([&] { confirmed = ask(); },
               [&] {
                   // With no dialog found, steps is not called, so the steps can use their handle
                   // without testing it.
                   HWND dialog = driver.WaitForDialog();
                   return dialog && steps(dialog);
               });
    return confirmed;
}

// The parameter is the language. Each test sets it before it opens a window and looks up its
// expected texts with the same value.
class BrowsersInEitherLanguage : public testing::TestWithParam<Language> {};

// Shown and expected texts are both gathered in this order, so the index in a failed comparison is
// the index of the entry here. The own and the opponent side share their text ids, since their
// boxes carry the same words.
const ShownItem kFilterTexts[] = {
    {0, kTextHistoryFilterCaption},
    {IDC_OWN_SIDE_GROUP, kTextHistoryFilterOwnSide},
    {IDC_OPPONENT_SIDE_GROUP, kTextHistoryFilterOpponentSide},
    {IDX_OWN_NAME, kTextHistoryFilterProfile},
    {IDX_OPPONENT_NAME, kTextHistoryFilterProfile},
    {IDX_OWN_CHARACTER, kTextHistoryFilterCharacter},
    {IDX_OPPONENT_CHARACTER, kTextHistoryFilterCharacter},
    {IDC_PERIOD_GROUP, kTextHistoryFilterPeriod},
    {IDX_FIRST_DAY, kTextRangeFirstDay},
    {IDC_FIRST_DAY_LABEL, kTextRangeFromLabel},
    {IDX_LAST_DAY, kTextRangeLastDay},
    {IDC_LAST_DAY_LABEL, kTextRangeToLabel},
    {IDX_MAX_COUNT, kTextHistoryFilterMaxCount},
    {IDC_MAX_COUNT_UNIT, kTextHistoryFilterCountUnit},
    {IDCANCEL, kTextBrowsersCancel},
};

// The four entries of the date range use the same text ids as the history filter, so a changed
// wording there has to suit both dialogs.
const ShownItem kCustomPeriodTexts[] = {
    {0, kTextCustomPeriodCaption},
    {IDX_OPPONENT_NAME, kTextCustomPeriodOpponent},
    {IDX_FIRST_DAY, kTextRangeFirstDay},
    {IDC_FIRST_DAY_LABEL, kTextRangeFromLabel},
    {IDX_LAST_DAY, kTextRangeLastDay},
    {IDC_LAST_DAY_LABEL, kTextRangeToLabel},
    {IDCANCEL, kTextBrowsersCancel},
};

// The item tables differ in length, hence a pointer with its count. The dialog is opened through a
// plain function, so both can stand in one constant table.
struct DialogCase {
    const char* name;
    const ShownItem* items;
    int count;
    bool (*ask)(HWND owner);
};

// The answer is dropped on return: this serves the tests that only read the open dialog and then
// cancel it.
bool AskFilter(HWND owner) {
    HistoryFilterAnswer answer;
    return AskHistoryFilter(owner, &answer);
}

bool AskPeriod(HWND owner) {
    CustomPeriodAnswer answer;
    return AskCustomPeriod(owner, &answer);
}

// The counts are computed from the tables, 15 and 7 entries at present, so a row added above is
// checked without a change here.
const DialogCase kDialogs[] = {
    {"history filter", kFilterTexts, sizeof kFilterTexts / sizeof kFilterTexts[0], AskFilter},
    {"custom period", kCustomPeriodTexts, sizeof kCustomPeriodTexts / sizeof kCustomPeriodTexts[0], AskPeriod},
};

}  // namespace

TEST_P(BrowsersInEitherLanguage, DialogsShowTheTextsOfTheLanguage) {
    // Set before the dialog is made, and declared before the owner so that it outlasts it.
    LanguageScope scope(GetParam());
    MessageRecorder owner;
    for (const DialogCase& c : kDialogs) {
        SCOPED_TRACE(c.name);
        std::vector<std::wstring> shown, expected, leftOver;
        // The returned confirmation is ignored, as the dialog is cancelled. The texts can be read
        // only while the dialog is open, so they are copied out here and compared once it has
        // closed.
        RunDialog(owner.window(), [&] { return c.ask(owner.window()); },
                  [&](HWND dialog) {
                      for (int i = 0; i < c.count; ++i) shown.push_back(ShownTextOf(dialog, c.items[i].item));
                      leftOver = ChildrenWithNonAsciiText(dialog);
                      PostCancel(dialog);
                      return WaitUntilClosed(dialog);
                  });
        // Looked up in the table by language rather than written out, so a reworded text needs no
        // change in this test.
        for (int i = 0; i < c.count; ++i) expected.push_back(TableText(GetParam(), c.items[i].text));
        EXPECT_EQ(expected, shown);
        // An English dialog keeps no Japanese text of its template.
        if (GetParam() == Language::English) EXPECT_EQ(std::vector<std::wstring>(), leftOver);
    }
}

TEST_P(BrowsersInEitherLanguage, FilterListsTheCharactersFullNamesOfTheLanguage) {
    LanguageScope scope(GetParam());
    MessageRecorder owner;
    std::vector<std::wstring> own, opponent;
    RunDialog(owner.window(), [&] { return AskFilter(owner.window()); },
              [&](HWND dialog) {
                  // The items are compared as a whole list: a missing name, an additional entry or
                  // another order fails. The order matters because the position of a name is its
                  // character number.
                  own = WideComboItems(GetDlgItem(dialog, IDL_OWN_CHARACTER));
                  opponent = WideComboItems(GetDlgItem(dialog, IDL_OPPONENT_CHARACTER));
                  PostCancel(dialog);
                  return WaitUntilClosed(dialog);
              });
    EXPECT_EQ(CharacterNames(GetParam(), kCharacterFull0), own);
    EXPECT_EQ(CharacterNames(GetParam(), kCharacterFull0), opponent);
}

TEST_P(BrowsersInEitherLanguage, HistoryWindowShowsTheLanguagesHeadersMenuAndCharacterNames) {
    LanguageScope scope(GetParam());
    HistoryDatabase db;
    // Characters 4 and 10 with 2 and 1 wins: the values differ between the two sides, so swapped
    // columns would show in the row compared below.
    db.Add({Ticks(2009, 5, 3, 21, 7, 42), "me", 4, 2, "rival", 10, 1});
    ASSERT_TRUE(db.Open());
    MessageRecorder owner;
    // The empty callback leaves the filter dialog as it opened, with no condition added, so the
    // one match is listed.
    HWND window = OpenHistory(owner.window(), [](HWND) {});
    ASSERT_TRUE(window);
    HWND list = GetDlgItem(window, IDC_HISTORY_LIST);
    // In the order of the columns from left to right. The cell numbers used in these tests follow
    // from it: 1 is the own name, 2 the own character and 4 the opponent's name.
    const TextId columns[] = {kTextHistoryColumnTime,         kTextHistoryColumnOwnName,
                              kTextHistoryColumnOwnCharacter, kTextHistoryColumnOwnWins,
                              kTextHistoryColumnOpponentName, kTextHistoryColumnOpponentCharacter,
                              kTextHistoryColumnOpponentWins};
    std::vector<std::wstring> expectedColumns;
    for (TextId id : columns) expectedColumns.push_back(TableText(GetParam(), id));
    EXPECT_EQ(TableText(GetParam(), kTextHistoryCaption), WideWindowText(window));
    EXPECT_EQ(expectedColumns, WideColumnTitles(list));
    // The list uses the short character names, unlike the filter's combo boxes, which use the full
    // ones. Character 4 is therefore looked up at kCharacterShort0 + 4.
    const std::vector<std::wstring> row = {L"2009/05/03 21:07:42",
                                           L"me",
                                           TableText(GetParam(), static_cast<TextId>(kCharacterShort0 + 4)),
                                           L"2",
                                           L"rival",
                                           TableText(GetParam(), static_cast<TextId>(kCharacterShort0 + 10)),
                                           L"1"};
    std::vector<std::wstring> shown;
    for (int column = 0; column < 7; ++column) shown.push_back(WideCellText(list, 0, column));
    EXPECT_EQ(row, shown);
    // FALSE asks for the window's present system menu with the commands added to it; TRUE would
    // reset it to the default one.
    std::vector<std::wstring> menu = WideMenuTexts(GetSystemMenu(window, FALSE));
    // Stops the test before menu[0] and menu[1] are read from a shorter list. The two commands
    // must lead the menu, and what follows them is not compared.
    ASSERT_GE(menu.size(), 2u);
    EXPECT_EQ(TableText(GetParam(), kTextHistorySaveCsv), menu[0]);
    EXPECT_EQ(TableText(GetParam(), kTextHistoryCopyText), menu[1]);
    DestroyWindow(window);
}

// The function gives the runs readable suffixes in place of an index. GoogleTest accepts only
// letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Languages, BrowsersInEitherLanguage, testing::Values(Language::Japanese, Language::English),
                         [](const testing::TestParamInfo<Language>& info) {
                             return info.param == Language::English ? "English" : "Japanese";
                         });

namespace {

// One name box of the two dialogs.
struct NameBox {
    const char* name;
    bool filter;  // the history filter, or the custom period dialog
    int box;      // its check box
    int edit;
};

// Both dialogs use the same ids for the opponent's box and edit, so the last two entries differ in
// the filter flag alone.
const NameBox kNameBoxes[] = {
    {"filter, own profile", true, IDX_OWN_NAME, IDE_OWN_NAME},
    {"filter, opponent profile", true, IDX_OPPONENT_NAME, IDE_OPPONENT_NAME},
    {"custom period, opponent", false, IDX_OPPONENT_NAME, IDE_OPPONENT_NAME},
};

// What OK left for the box: the name, or "(not confirmed)".
struct Typed {
    // Holds what the dialog call returned. The name is filled in either case, so after a refusal
    // it shows what the answer still contained.
    bool confirmed = false;
    std::string name;
};

// Opens the box's dialog, ticks the box, lets fill put the text in, presses
// OK and hands what followed to after (the dialog may still be open).
Typed TypeIntoNameBox(HWND owner, const NameBox& box, const std::function<void(HWND)>& fill,
                      const std::function<void(HWND)>& after) {
    HistoryFilterAnswer filter;
    CustomPeriodAnswer period;
    // What an earlier confirmation left: a refused name must not touch it.
    lstrcpyA(filter.ownName, "earlier");
    lstrcpyA(filter.opponentName, "earlier");
    lstrcpyA(period.opponentName, "earlier");
    Typed typed;
    typed.confirmed = RunDialog(
        owner, [&] { return box.filter ? AskHistoryFilter(owner, &filter) : AskCustomPeriod(owner, &period); },
        [&](HWND dialog) {
            // The box comes first: the keyboard tests show that an edit joins the Tab order only
            // once its box is ticked.
            Click(dialog, box.box);
            fill(dialog);
            PostOk(dialog);
            // Runs before the wait below. When OK was refused, after has to cancel the dialog, or
            // the wait would be for a dialog that stays open.
            after(dialog);
            return WaitUntilClosed(dialog);
        });
    // Read after the dialog has returned. The period answer has a single name, while the filter
    // has two, told apart by the edit that was filled.
    if (!box.filter) typed.name = period.opponentName;
    else typed.name = box.edit == IDE_OWN_NAME ? filter.ownName : filter.opponentName;
    return typed;
}

}  // namespace

TEST(BrowserNamesOnAnyCodePage, ATypedNameIsKeptAsItsShiftJisBytes) {
    // The first three names contain the byte 5C, a backslash when read alone, and the last has an
    // apostrophe. The bytes must come back as they are, with nothing doubled or cut.
    const struct {
        std::wstring typed;
        std::string bytes;
    } cases[] = {
        {L"\u8868", "\x95\x5C"},                      // 表
        {L"\u30BD\u30D5\u30C8", "\x83\x5C\x83\x74\x83\x67"},  // ソフト
        {kRareNameWide, kRareName},
        {L"O'K", "O'K"},
    };
    MessageRecorder owner;
    for (const NameBox& box : kNameBoxes) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(box.name) + " " + c.bytes);
            // Needs no step after OK, since an accepted name closes the dialog by itself.
            Typed typed = TypeIntoNameBox(owner.window(), box, [&](HWND dialog) { TypeWide(dialog, box.edit, c.typed); },
                                          [](HWND) {});
            EXPECT_TRUE(typed.confirmed);
            EXPECT_EQ(c.bytes, typed.name);
        }
    }
}

TEST(BrowserNamesOnAnyCodePage, ACharacterWithoutAShiftJisFormIsRefusedAndTheDialogStaysOpen) {
    const Language languages[] = {Language::Japanese, Language::English};
    // The third text has three characters that Shift_JIS holds and one that it lacks: a single
    // such character refuses the whole name.
    const std::wstring refused[] = {L"\u00E9", L"\uD55C", L"ab\u8868\u00E9"};  // é, 한, ab表é
    MessageRecorder owner;
    for (Language language : languages) {
        LanguageScope scope(language);
        for (const NameBox& box : kNameBoxes) {
            for (const std::wstring& text : refused) {
                SCOPED_TRACE(std::string(box.name) + (language == Language::English ? " en " : " ja ") +
                             std::to_string(text.size()));
                SeenWideBox message;
                // Both start at the value that fails the test, so steps that never ran cannot pass
                // for a correct refusal.
                bool stillOpen = false, secondMessage = true;
                std::wstring kept;
                Typed typed = TypeIntoNameBox(
                    owner.window(), box, [&](HWND dialog) { SetWideText(dialog, box.edit, text); },
                    [&](HWND dialog) {
                        message = TakeWideMessageBox(dialog);
                        // Does nothing in the dialog but returns only when its thread has handled
                        // it. By then the dialog has gone on from the closed message, and a second
                        // one would be up for the next line to find.
                        SendMessageW(dialog, WM_NULL, 0, 0);
                        secondMessage = FindOwnedBy(dialog) != nullptr;
                        stillOpen = IsWindowVisible(dialog) != FALSE;
                        // Read before the cancel, while the edit still exists: the refused text
                        // must stay there for the user to correct.
                        kept = WideItemText(dialog, box.edit);
                        PostCancel(dialog);
                    });
                EXPECT_TRUE(message.shown);
                EXPECT_EQ(TableText(language, kTextNoShiftJisForm), message.text);
                EXPECT_TRUE(message.warning);
                EXPECT_FALSE(secondMessage);
                EXPECT_TRUE(stillOpen);
                EXPECT_EQ(text, kept);
                EXPECT_FALSE(typed.confirmed);
                // The value put in before the dialog opened, which proves that neither the refused
                // OK nor the cancel wrote to the answer.
                EXPECT_EQ("earlier", typed.name);
            }
        }
    }
}

TEST(BrowserNamesOnAnyCodePage, HistoryShowsShiftJisNamesAndFiltersByTheirBytes) {
    HistoryDatabase db;
    db.Add({Ticks(2009, 5, 3, 10, 0, 0), kRareName, 0, 2, "rival", 1, 0});
    db.Add({Ticks(2009, 5, 3, 11, 0, 0), "me", 0, 2, kRareName, 1, 0});
    // A name that differs only in the trail byte: 表 (95 5C) against 肺 (94 78)
    // would match a filter that compares characters in the wrong code page.
    db.Add({Ticks(2009, 5, 3, 12, 0, 0), "\x94\x78", 0, 2, "\x95\x5C", 1, 0});
    // 表 is the opponent in the row before and the own name in this one, so a filter that looked at
    // the wrong side would pick the other row.
    db.Add({Ticks(2009, 5, 3, 13, 0, 0), "\x95\x5C", 0, 2, "me", 1, 0});
    ASSERT_TRUE(db.Open());
    struct Case {
        const char* name;
        int box;  // 0: no name filter
        int edit;
        std::wstring typed;
        std::vector<std::vector<std::wstring>> names;  // 1P and 2P name of each row shown
    };
    // Typing 表 as the own name must find the 13:00 match only, and as the opponent's name the
    // 12:00 match only. With no filter the four rows come in the order of their times.
    const Case cases[] = {
        {"all", 0, 0, L"",
         {{kRareNameWide, L"rival"}, {L"me", kRareNameWide}, {L"\u80BA", L"\u8868"}, {L"\u8868", L"me"}}},
        {"own rare", IDX_OWN_NAME, IDE_OWN_NAME, kRareNameWide, {{kRareNameWide, L"rival"}}},
        {"opponent rare", IDX_OPPONENT_NAME, IDE_OPPONENT_NAME, kRareNameWide, {{L"me", kRareNameWide}}},
        {"own 表", IDX_OWN_NAME, IDE_OWN_NAME, L"\u8868", {{L"\u8868", L"me"}}},
        {"opponent 表", IDX_OPPONENT_NAME, IDE_OPPONENT_NAME, L"\u8868", {{L"\u80BA", L"\u8868"}}},
    };
    MessageRecorder owner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = OpenHistory(owner.window(), [&](HWND dialog) {
            // Case "all" leaves the dialog untouched.
            if (!c.box) return;
            Click(dialog, c.box);
            TypeWide(dialog, c.edit, c.typed);
        });
        ASSERT_TRUE(window);
        HWND list = GetDlgItem(window, IDC_HISTORY_LIST);
        std::vector<std::vector<std::wstring>> shown;
        // The rows are counted in the list and not taken from the case, so one row too many fails
        // the comparison as well.
        int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < rows; ++row) shown.push_back({WideCellText(list, row, 1), WideCellText(list, row, 4)});
        EXPECT_EQ(c.names, shown);
        DestroyWindow(window);
    }
}

// The language switch asks each window for its successor and destroys it once
// that stands in its place.
TEST(BrowsersAcrossALanguageChange, ARemadeHistoryWindowShowsTheSameRowsInTheirOrderInTheNewLanguage) {
    HistoryDatabase db;
    // By time the names run b, a, c, and by name a, b, c. A remade window that lost the sorting
    // would show b first.
    db.Add({Ticks(2009, 5, 3, 10, 0, 0), "b", 4, 2, "rival", 10, 1});
    db.Add({Ticks(2009, 5, 3, 11, 0, 0), "a", 0, 0, kRareName, 1, 2});
    db.Add({Ticks(2009, 5, 3, 12, 0, 0), "c", 2, 2, "x", 3, 0});
    ASSERT_TRUE(db.Open());
    MessageRecorder owner;
    HWND old = OpenHistory(owner.window(), [](HWND) {});
    ASSERT_TRUE(old);
    HWND oldList = GetDlgItem(old, IDC_HISTORY_LIST);
    // Sorted by the 1P name, and a column widened by hand.
    NMLISTVIEW click = {};
    // A column click as the list would report it to its parent. The notification codes are
    // negative numbers, hence the cast to the unsigned field.
    click.hdr = {oldList, IDC_HISTORY_LIST, static_cast<UINT>(LVN_COLUMNCLICK)};
    // A header click concerns no row, so the item is -1 and only the column is given.
    click.iItem = -1;
    click.iSubItem = 1;
    SendMessageW(old, WM_NOTIFY, IDC_HISTORY_LIST, reinterpret_cast<LPARAM>(&click));
    SendMessageW(oldList, LVM_SETCOLUMNWIDTH, 4, MAKELPARAM(151, 0));

    // Begins only now, so the old window was made before the switch and its successor is made
    // under English.
    LanguageScope english(Language::English);
    HWND made = nullptr;
    // The successor's handle comes back through the pointer. A sent message returns only after it
    // was handled, so made can be tested right away.
    SendMessageW(old, WMU_REMAKE, 0, reinterpret_cast<LPARAM>(&made));
    ASSERT_TRUE(made);
    // Destroyed before the checks, so that they also show the new window living on without the old
    // one.
    DestroyWindow(old);
    HWND list = GetDlgItem(made, IDC_HISTORY_LIST);
    auto shortName = [](int id) { return TableText(Language::English, static_cast<TextId>(kCharacterShort0 + id)); };
    const std::vector<std::vector<std::wstring>> expected = {
        {L"a", shortName(0), kRareNameWide},
        {L"b", shortName(4), L"rival"},
        {L"c", shortName(2), L"x"},
    };
    std::vector<std::vector<std::wstring>> shown;
    int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) {
        shown.push_back({WideCellText(list, row, 1), WideCellText(list, row, 2), WideCellText(list, row, 4)});
    }
    EXPECT_EQ(expected, shown);
    EXPECT_EQ(TableText(Language::English, kTextHistoryCaption), WideWindowText(made));
    EXPECT_EQ(TableText(Language::English, kTextHistoryColumnOwnName), WideColumnTitles(list).at(1));
    // The width set by hand on the old list has to be carried over to the new one.
    EXPECT_EQ(151, SendMessageW(list, LVM_GETCOLUMNWIDTH, 4, 0));
    // The owner must be the original one. A window owned by the old window would have been
    // destroyed along with it.
    EXPECT_EQ(owner.window(), GetWindow(made, GW_OWNER));
    DestroyWindow(made);
}
