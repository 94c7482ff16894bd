// The Q-IB windows in either language and on any code page: every text they
// show is the table's text of the language, read back as UTF-16 as a reader
// from outside reads it; profile names made of Shift_JIS-only characters show
// as those characters; what is typed into the opponent table's search box and
// an opponent's note is taken as its Shift_JIS bytes, the same whatever the
// system's code page. These cases run in the Japanese locale and again in the
// English one (code page 1252).
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "base/sjis_text.h"
#include "base/texts.h"
#include "store/local_time.h"
#include "store/player_notes.h"
#include "store/record_filter.h"
#include "tests/support/list_view.h"
#include "tests/support/text_fit.h"
#include "ui/qib/detail_dlg.h"
#include "ui/qib/opponent_page.h"
#include "ui/qib/tests/qib_fixture.h"
#include "tests/support/test_store.h"

using namespace testing_support;
using qib_fixture::DayTicks;
using qib_fixture::Row;

namespace {

// 〜 (0x81 0x60), ① (0x87 0x40), 髙 (0xFB 0xFC), ｱ (0xB1), then 表 and ソ,
// whose trail byte is 0x5C, the backslash.
const char kOddName[] = "\x81\x60\x87\x40\xFB\xFC\xB1\x95\x5C\x83\x5C";
const wchar_t kOddNameWide[] = L"\xFF5E\x2460\x9AD9\xFF71\x8868\x30BD";
// 表示テスト, ソース
const char kHyouName[] = "\x95\x5C\x8E\xA6\x83\x65\x83\x58\x83\x67";
const wchar_t kHyouNameWide[] = L"\x8868\x793A\x30C6\x30B9\x30C8";
const char kSoName[] = "\x83\x5C\x81\x5B\x83\x58";
const wchar_t kSoNameWide[] = L"\x30BD\x30FC\x30B9";

std::wstring WideWindowText(HWND window) {
    wchar_t text[1024] = L"";
    GetWindowTextW(window, text, 1024);
    return text;
}

std::wstring WideItemText(HWND dialog, int id) { return WideWindowText(GetDlgItem(dialog, id)); }

std::wstring WideCell(HWND list, int row, int column) {
    wchar_t text[512] = L"";
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 512;
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return text;
}

std::vector<std::wstring> WideColumn(HWND list, int column) {
    std::vector<std::wstring> cells;
    int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) cells.push_back(WideCell(list, row, column));
    return cells;
}

std::wstring Wide(TextId id) { return WideText(id); }

// A separator or no item reads as no text.
std::vector<std::wstring> MenuTexts(HMENU menu, int count) {
    std::vector<std::wstring> texts;
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = L"";
        GetMenuStringW(menu, i, text, 256, MF_BYPOSITION);
        texts.push_back(text);
    }
    return texts;
}

std::vector<std::wstring> ColumnTitles(HWND list) {
    std::vector<std::wstring> titles;
    for (int i = 0;; ++i) {
        wchar_t text[256] = L"";
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT;
        column.pszText = text;
        column.cchTextMax = 256;
        if (!SendMessageW(list, LVM_GETCOLUMNW, i, reinterpret_cast<LPARAM>(&column))) break;
        titles.push_back(text);
    }
    return titles;
}

std::vector<std::wstring> ComboTexts(HWND combo) {
    std::vector<std::wstring> texts;
    int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = L"";
        SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        texts.push_back(text);
    }
    return texts;
}

// The texts of the ids in the current language; kTextCount stands for a
// separator (no text).
std::vector<std::wstring> Texts(std::initializer_list<TextId> ids) {
    std::vector<std::wstring> texts;
    for (TextId id : ids) texts.push_back(id == kTextCount ? L"" : WideText(id));
    return texts;
}

const TextId kSeparator = kTextCount;

class QibLanguageTest : public qib_fixture::QibTest, public ::testing::WithParamInterface<Language> {
protected:
    void SetUp() override {
        QibTest::SetUp();
        saved_ = CurrentLanguage();
        SetLanguage(GetParam());
    }
    void TearDown() override {
        for (HWND window : opened_) {
            if (IsWindow(window)) DestroyWindow(window);
        }
        QibTest::TearDown();
        SetLanguage(saved_);
    }
    HWND OpenTable() {
        std::vector<HWND> before = OwnedWindows(qib_, false);
        SysCommand(qib_, IDM_QIB_OPPONENT_TABLE);
        HWND table = NewOwnedWindow(qib_, before, false);
        opened_.push_back(table);
        return table;
    }
    // Types into the search box as an input method does: UTF-16 characters
    // (WM_SETTEXT sends EN_CHANGE as typing does).
    static void Search(HWND table, const wchar_t* text) { SetDlgItemTextW(table, IDE_OPPONENT_SEARCH, text); }
    static std::vector<std::wstring> Names(HWND table) { return WideColumn(GetDlgItem(table, IDC_QIB_LIST), 0); }
    HWND OpenPage(const char* name) {
        std::vector<HWND> before = OwnedWindows(qib_, false);
        HWND page = OpenOpponentPage(qib_, name, TestParts());
        opened_.push_back(page);
        return page;
    }

    std::vector<HWND> opened_;
    Language saved_ = Language::Japanese;
};

// Four names with as many matches as their place from the bottom, so the
// table (most matches first) lists them in a known order.
std::vector<Row> NameFixture() {
    std::vector<Row> rows;
    struct Named {
        const char* name;
        int matches;
    };
    const Named names[] = {{kOddName, 4}, {kHyouName, 3}, {kSoName, 2}, {"ryo", 1}};
    int second = 0;
    for (const Named& named : names) {
        for (int i = 0; i < named.matches; ++i) {
            rows.push_back({DayTicks(0, 1, 0, second++), 3, i % 2 ? 0 : 2, 1, i % 2 ? 2 : 0, named.name});
        }
    }
    return rows;
}

const wchar_t* const kFixtureNames[] = {kOddNameWide, kHyouNameWide, kSoNameWide, L"ryo"};

}  // namespace

// The rows' labels and the opponent table's and page's fixed texts are the
// language's, read back in UTF-16.
TEST_P(QibLanguageTest, FixedTextsAreTheLanguagesOwn) {
    UseDatabase(NameFixture());
    ASSERT_TRUE(OpenQib());
    std::vector<std::wstring> labels = WideColumn(qibList(), 0);
    ASSERT_EQ(labels.size(), 20u);
    for (int c = 0; c < 15; ++c) {
        Utf16Text expected(CharacterShortName(c));
        EXPECT_EQ(labels[c], expected.Get()) << c;
    }
    EXPECT_EQ(labels[15], L"");
    EXPECT_EQ(labels[16], Wide(kTextQibTotalRow));
    EXPECT_EQ(labels[17], Wide(kTextQibLast30Row));
    EXPECT_EQ(labels[18], Wide(kTextQibLast50Row));
    EXPECT_EQ(labels[19], Wide(kTextQibLast100Row));

    HWND table = OpenTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(WideWindowText(table), Wide(kTextOppTableCaption));
    EXPECT_EQ(WideItemText(table, IDC_OPPONENT_SEARCH_LABEL), Wide(kTextOppTableSearch));

    HWND page = OpenPage("ryo");
    ASSERT_TRUE(page);
    struct Item {
        int id;
        TextId text;
    };
    const Item items[] = {{IDC_PAGE_PERIOD_LABEL, kTextOppPagePeriod},
                          {IDB_PAGE_HISTORY, kTextOppPageHistory},
                          {IDB_PAGE_TREND, kTextOppPageTrend},
                          {IDC_PAGE_NOTE_LABEL, kTextOppPageNote}};
    for (const Item& item : items) EXPECT_EQ(WideItemText(page, item.id), Wide(item.text)) << item.id;
}

// The menus and the column headers of each window, the page's periods too.
TEST_P(QibLanguageTest, MenusAndColumnsAreTheLanguagesOwn) {
    UseDatabase(NameFixture());
    ASSERT_TRUE(OpenQib());
    const std::vector<std::wstring> rateColumns =
        Texts({kTextRateColumnName, kTextRateColumnMatches, kTextRateColumnWins, kTextRateColumnLosses,
               kTextRateColumnRate, kTextRateColumnRecent});
    EXPECT_EQ(MenuTexts(GetSystemMenu(qib_, FALSE), 19),
              Texts({kTextMenuOpenProfile, kSeparator, kTextPeriodAll, kTextPeriodToday, kTextPeriodYesterday,
                     kTextPeriodCustom, kTextMenuTrend, kSeparator, kTextMenuUndo, kTextMenuRedo, kSeparator,
                     kTextMenuOpponentTable, kTextMenuHistory, kSeparator, kTextMenuCopyList, kSeparator,
                     kTextMenuCopyImage, kTextMenuSaveImage, kSeparator}));
    EXPECT_EQ(ColumnTitles(qibList()), rateColumns);

    RecordFilter* filter = static_cast<RecordFilter*>(HeapNew(sizeof(RecordFilter)));
    ASSERT_TRUE(filter);
    *filter = RecordFilter{&DefaultAllocator, nullptr, 0, 0};
    AddCondition(*filter, IdCondition(P1Id, 0));
    HWND detail = OpenDetailWindow(qib_, filter, TestParts());
    opened_.push_back(detail);
    ASSERT_TRUE(detail);
    EXPECT_EQ(MenuTexts(GetSystemMenu(detail, FALSE), 8),
              Texts({kTextQibMenuRefresh, kTextMenuTrend, kSeparator, kTextMenuUndo, kTextMenuRedo, kSeparator,
                     kTextMenuCopyList, kSeparator}));
    EXPECT_EQ(ColumnTitles(GetDlgItem(detail, IDC_QIB_LIST)), rateColumns);

    HWND table = OpenTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(MenuTexts(GetSystemMenu(table, FALSE), 2), Texts({kTextQibMenuRefresh, kSeparator}));
    EXPECT_EQ(ColumnTitles(GetDlgItem(table, IDC_QIB_LIST)),
              Texts({kTextOppTableColumnName, kTextRateColumnMatches, kTextRateColumnWins, kTextRateColumnLosses,
                     kTextRateColumnRate}));

    HWND page = OpenPage("ryo");
    ASSERT_TRUE(page);
    EXPECT_EQ(MenuTexts(GetSystemMenu(page, FALSE), 3), Texts({kTextMenuCopyImage, kTextMenuSaveImage, kSeparator}));
    EXPECT_EQ(ColumnTitles(GetDlgItem(page, IDC_PAGE_MATRIX)),
              Texts({kTextOppPageColumnOwn, kTextOppPageColumnTheirs, kTextRateColumnMatches, kTextRateColumnWins,
                     kTextRateColumnLosses, kTextRateColumnRate}));
    EXPECT_EQ(ComboTexts(GetDlgItem(page, IDL_PAGE_PERIOD)),
              Texts({kTextPeriodAll, kTextPeriodLast30, kTextPeriodLast50, kTextPeriodLast100, kTextPeriodToday,
                     kTextPeriodYesterday}));
}

// What the windows make of figures and names, as a reader of each language
// reads it.
TEST_P(QibLanguageTest, FormedTextsReadAsTheLanguageWritesThem) {
    bool english = GetParam() == Language::English;
    UseDatabase(NameFixture());
    ASSERT_TRUE(OpenQib());
    HWND table = OpenTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(WideItemText(table, IDC_OPPONENT_COUNT), english ? L"4 / 4 players" : L"4 / 4 \x4EBA");

    HWND page = OpenPage(kOddName);
    ASSERT_TRUE(page);
    EXPECT_EQ(WideWindowText(page), std::wstring(english ? L"Opponent: " : L"\x76F8\x624B: ") + kOddNameWide);
    // Two wins and two losses against the odd name.
    EXPECT_EQ(WideItemText(page, IDC_PAGE_TOTALS),
              english ? L"Matches 4   Won 2   Lost 2   Rate 50.00%"
                      : L"\x5BFE\x6226\x6570 4\x3000\x52DD 2\x3000\x8CA0 2\x3000\x52DD\x7387 50.00%");

    // A detail window of a custom period: own character, opponent name, both days.
    RecordFilter* filter = static_cast<RecordFilter*>(HeapNew(sizeof(RecordFilter)));
    ASSERT_TRUE(filter);
    *filter = RecordFilter{&DefaultAllocator, nullptr, 0, 0};
    AddCondition(*filter, IdCondition(P1Id, 3));
    AddCondition(*filter, NameCondition(P2Name, kOddName));
    AddCondition(*filter, TicksCondition(TimeFrom, DayTicks(2, 0, 0, 0)));
    AddCondition(*filter, TicksCondition(TimeTo, DayTicks(0, 23, 59, 59)));
    HWND detail = OpenDetailWindow(qib_, filter, TestParts());
    opened_.push_back(detail);
    ASSERT_TRUE(detail);
    SYSTEMTIME from = LocalTimeOfTicks(DayTicks(2, 0, 0, 0)), to = LocalTimeOfTicks(DayTicks(0, 23, 59, 59));
    wchar_t fromText[32], toText[32];
    wsprintfW(fromText, L"%d/%02d/%02d", from.wYear, from.wMonth, from.wDay);
    wsprintfW(toText, L"%d/%02d/%02d", to.wYear, to.wMonth, to.wDay);
    std::wstring expected =
        english ? std::wstring(L"Detail - 1P(Alice) 2P[") + kOddNameWide + L"] from " + fromText + L" to " + toText
                : std::wstring(L"\x8A73\x7D30 - 1P(\x30A2\x30EA\x30B9) 2P[") + kOddNameWide + L"] " + fromText +
                      L"\x304B\x3089" + toText + L"\x307E\x3067";
    EXPECT_EQ(WideWindowText(detail), expected);
    // Alice's two wins and two losses against the name, in the row of opponent 1.
    EXPECT_EQ(WideCell(GetDlgItem(detail, IDC_QIB_LIST), 1, 4), L"50%");
}

// The table's names, its tip and its type-to-find are the names' own
// characters, 0x5C trail bytes and all.
TEST_P(QibLanguageTest, OpponentNamesShowAsTheirCharacters) {
    UseDatabase(NameFixture());
    ASSERT_TRUE(OpenQib());
    HWND table = OpenTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(Names(table), std::vector<std::wstring>(std::begin(kFixtureNames), std::end(kFixtureNames)));
    HWND list = GetDlgItem(table, IDC_QIB_LIST);

    struct Find {
        const wchar_t* typed;
        int start;
        int found;
    };
    const Find finds[] = {{L"\x30BD", -1, 2}, {L"\x8868\x793A", -1, 1}, {L"RY", -1, 3},
                          {L"\xFF5E\x2460", 2, 0}, {L"\x9AD9", -1, -1}, {L"ryox", -1, -1}};
    for (const Find& find : finds) {
        SCOPED_TRACE(testing::Message() << find.start << " " << find.found);
        LVFINDINFOW info = {};
        info.flags = LVFI_PARTIAL | LVFI_STRING | LVFI_WRAP;
        info.psz = find.typed;
        EXPECT_EQ(SendMessageW(list, LVM_FINDITEMW, find.start, reinterpret_cast<LPARAM>(&info)), find.found);
    }

    wchar_t tip[128] = L"";
    NMLVGETINFOTIPW ask = {};
    ask.hdr = {list, IDC_QIB_LIST, static_cast<UINT>(LVN_GETINFOTIPW)};
    ask.pszText = tip;
    ask.cchTextMax = 128;
    ask.iItem = 0;
    SendMessageW(table, WM_NOTIFY, IDC_QIB_LIST, reinterpret_cast<LPARAM>(&ask));
    EXPECT_STREQ(tip, kOddNameWide);
}

// A Japanese part typed in either locale narrows to the same names; a
// character without a Shift_JIS form is in no name, through a sort and a
// refill, until the box is cleared.
TEST_P(QibLanguageTest, TypedPartsNarrowTheTableByTheirShiftJisBytes) {
    UseDatabase(NameFixture());
    ASSERT_TRUE(OpenQib());
    HWND table = OpenTable();
    ASSERT_TRUE(table);
    struct Narrowing {
        const wchar_t* typed;
        std::vector<std::wstring> shown;
    };
    const Narrowing cases[] = {
        {L"\x8868", {kOddNameWide, kHyouNameWide}},           // 表
        {L"\x30BD", {kOddNameWide, kSoNameWide}},             // ソ
        {L"\xFF71\x8868\x30BD", {kOddNameWide}},              // ｱ表ソ
        {L"\x9AD9", {kOddNameWide}},                          // 髙
        {L"\xFF5E\x2460", {kOddNameWide}},                    // 〜①
        {L"\x30C6\x30B9", {kHyouNameWide}},                   // テス
        {L"\\", {}},                                          // no name holds a backslash
        {L"RY", {L"ryo"}},
        {L"", std::vector<std::wstring>(std::begin(kFixtureNames), std::end(kFixtureNames))},
    };
    for (const Narrowing& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shown.size());
        Search(table, c.typed);
        EXPECT_EQ(Names(table), c.shown);
    }

    Search(table, L"r\xD55C");  // a Hangul syllable: no Shift_JIS form
    EXPECT_EQ(Names(table), std::vector<std::wstring>{});
    EXPECT_EQ(WideItemText(table, IDC_OPPONENT_COUNT).substr(0, 5), L"0 / 4");
    NMLISTVIEW click = {};
    click.hdr = {GetDlgItem(table, IDC_QIB_LIST), IDC_QIB_LIST, static_cast<UINT>(LVN_COLUMNCLICK)};
    click.iItem = -1;
    click.iSubItem = 0;
    SendMessageW(table, WM_NOTIFY, IDC_QIB_LIST, reinterpret_cast<LPARAM>(&click));
    SysCommand(table, IDM_PROFILES_REFRESH);
    EXPECT_EQ(Names(table), std::vector<std::wstring>{});
    Search(table, L"");
    EXPECT_EQ(Names(table).size(), 4u);
}

// A note typed in UTF-16 is kept as its Shift_JIS bytes; one with a
// character that has none is refused with the message, the page stays open
// and the file keeps the note it had.
TEST_P(QibLanguageTest, NotesAreKeptAsShiftJisAndOthersRefused) {
    std::string path = UseDatabase(NameFixture());
    ASSERT_TRUE(OpenQib());
    HWND page = OpenPage("ryo");
    ASSERT_TRUE(page);
    HWND edit = GetDlgItem(page, IDE_PAGE_NOTE);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(kOddNameWide));
    SendMessageW(page, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_FALSE(IsWindow(page));
    LocalString kept;
    ASSERT_TRUE(ReadPlayerNote((path + ".notes").c_str(), "ryo", kept));
    EXPECT_STREQ(kept.data, kOddName);

    page = OpenPage("ryo");
    ASSERT_TRUE(page);
    edit = GetDlgItem(page, IDE_PAGE_NOTE);
    EXPECT_EQ(WideWindowText(edit), kOddNameWide);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"\xD55C"));
    SeenMessageBox seen = qib_fixture::AnswerMessageBox([&] { SendMessageW(page, WM_SYSCOMMAND, SC_CLOSE, 0); });
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.owner, page);
    if (GetParam() == Language::English) EXPECT_EQ(seen.text, Text(kTextNoShiftJisForm));
    EXPECT_TRUE(IsWindow(page));
    ASSERT_TRUE(ReadPlayerNote((path + ".notes").c_str(), "ryo", kept));
    EXPECT_STREQ(kept.data, kOddName);
    EXPECT_EQ(WideWindowText(edit), L"\xD55C");
}

INSTANTIATE_TEST_SUITE_P(Languages, QibLanguageTest, ::testing::Values(Language::Japanese, Language::English),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return info.param == Language::English ? "English" : "Japanese";
                         });

namespace {

// Measured in the Japanese locale only: the measure reads the texts through
// the system's code page.
class QibFitTest : public QibLanguageTest {};

}  // namespace

// Each window shows every text whole in either language; the opponent
// table's names and the page history's may end in an ellipsis (with the
// whole name in a tip).
TEST_P(QibFitTest, EachWindowShowsItsTextsWhole) {
    UseDatabase(NameFixture());
    ASSERT_TRUE(OpenQib());
    ShowWindow(qib_, SW_SHOW);
    RecordFilter* filter = static_cast<RecordFilter*>(HeapNew(sizeof(RecordFilter)));
    ASSERT_TRUE(filter);
    *filter = RecordFilter{&DefaultAllocator, nullptr, 0, 0};
    AddCondition(*filter, IdCondition(P1Id, 4));
    HWND detail = OpenDetailWindow(qib_, filter, TestParts());
    opened_.push_back(detail);
    struct Window {
        const char* name;
        HWND window;
        FitOptions options;
    };
    const Window windows[] = {
        {"Q-IB", qib_, FitOptions()},
        {"detail", detail, FitOptions()},
        {"opponent table", OpenTable(), FitOptions{{0}}},
        {"opponent page", OpenPage(kOddName), FitOptions{{1, 4}}},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.name);
        ASSERT_TRUE(w.window);
        std::vector<std::string> problems = FitProblems(w.window, w.options);
        EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, QibFitTest, ::testing::Values(Language::Japanese, Language::English),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return info.param == Language::English ? "English" : "Japanese";
                         });
