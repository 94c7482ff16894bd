// History windows opened as a statistics window opens them, with the filter
// dialog answered by a user, over small databases written for each case.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "base/settings.h"
#include "res/resource.h"
#include "store/history_snapshot.h"
#include "store/record_journal.h"
#include "store/trackrecord_db.h"
#include "tests/support/own_settings.h"
#include "tests/support/dialog_input.h"
#include "tests/support/list_view.h"
#include "tests/support/message_recorder.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/wide_text.h"
#include "ui/browsers/browsers.h"
#include "ui/browsers/tests/history_database.h"
#include "tests/support/test_store.h"

using namespace testing_support;
using browsers_testing::HistoryDatabase;
using browsers_testing::OpenHistory;

namespace {

typedef std::vector<std::string> Cells;

void NoAnswer(HWND) {}

HWND List(HWND window) { return GetDlgItem(window, IDC_HISTORY_LIST); }

std::vector<Cells> ListRows(HWND window) {
    HWND list = List(window);
    std::vector<Cells> rows(RowCount(list));
    for (size_t i = 0; i < rows.size(); ++i) {
        for (int column = 0; column < 7; ++column) rows[i].push_back(CellText(list, i, column));
    }
    return rows;
}

std::vector<std::string> FirstColumn(HWND window) {
    std::vector<std::string> texts;
    for (const Cells& row : ListRows(window)) texts.push_back(row[0]);
    return texts;
}

// The background each row is painted with, sampled beside the right-aligned
// number of column 3 after the list has painted itself into a bitmap.
std::vector<COLORREF> RowBackgrounds(HWND window) {
    HWND list = List(window);
    RECT client;
    GetClientRect(list, &client);
    HDC screen = GetDC(list);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ old = SelectObject(memory, bitmap);
    SendMessageA(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT | PRF_ERASEBKGND);
    std::vector<COLORREF> colours;
    int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        RECT cell = {};
        cell.top = 3;
        cell.left = LVIR_BOUNDS;
        SendMessageA(list, LVM_GETSUBITEMRECT, i, reinterpret_cast<LPARAM>(&cell));
        colours.push_back(GetPixel(memory, cell.left + 4, (cell.top + cell.bottom) / 2));
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(list, screen);
    return colours;
}

// The backgrounds of the rows the list shows now, from its top row down.
std::vector<COLORREF> VisibleRowBackgrounds(HWND window) {
    HWND list = List(window);
    int top = static_cast<int>(SendMessageA(list, LVM_GETTOPINDEX, 0, 0));
    int page = static_cast<int>(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0));
    std::vector<COLORREF> all = RowBackgrounds(window);
    std::vector<COLORREF> visible;
    for (int i = top; i < top + page && i < static_cast<int>(all.size()); ++i) visible.push_back(all[i]);
    return visible;
}

const COLORREF kPaleGreen = RGB(208, 220, 208);
const COLORREF kWhite = RGB(255, 255, 255);

// Minutes after 2009-05-03 00:00 local time.
int64_t At(int minutes) { return Ticks(2009, 5, 3) + static_cast<int64_t>(minutes) * 600000000; }

}  // namespace

TEST(HistoryWindow, NoBoxTickedListsEveryMatchOldestFirst) {
    HistoryDatabase db;
    db.Add({Ticks(2009, 5, 4, 8, 0, 1), "me", 2, 1, "O'K", 10, 2});
    db.Add({Ticks(2009, 5, 3, 21, 7, 42, 123), "me", 0, 2, "rival", 14, 1});
    db.Add({Ticks(2009, 5, 5, 0, 0, 0), "me", 15, 2, "edited", -1, 0});
    db.Add({Ticks(2008, 12, 31, 23, 59, 59, 999), "me", 13, 0, "rival", 8, 2});
    ASSERT_TRUE(db.Open());
    MessageRecorder owner;
    HWND window = OpenHistory(owner.window(), NoAnswer);
    ASSERT_TRUE(window);
    EXPECT_EQ("対戦履歴", WindowText(window));
    const std::vector<Cells> expected = {
        {"2008/12/31 23:59:59", "me", "衣玖", "0", "rival", "紫", "2"},
        {"2009/05/03 21:07:42", "me", "霊夢", "2", "rival", "天子", "1"},
        {"2009/05/04 08:00:01", "me", "咲夜", "1", "O'K", "鈴仙", "2"},
        // Ids no character has, from a file edited by another tool.
        {"2009/05/05 00:00:00", "me", "15", "2", "edited", "-1", "0"},
    };
    EXPECT_EQ(expected, ListRows(window));
    DestroyWindow(window);
}

TEST(HistoryWindow, ColumnsAndListStylesAsLaidOut) {
    HistoryDatabase db;
    ASSERT_TRUE(db.Open());
    MessageRecorder owner;
    HWND window = OpenHistory(owner.window(), NoAnswer);
    ASSERT_TRUE(window);
    struct Column {
        int format;
        int width;
        std::string title;
    };
    const Column expected[] = {
        {LVCFMT_LEFT, 130, "タイムスタンプ"}, {LVCFMT_LEFT, 100, "1Pプロフ"}, {LVCFMT_LEFT, 60, "1Pキャラ"},
        {LVCFMT_RIGHT, 40, "1P勝"},           {LVCFMT_LEFT, 100, "2Pプロフ"}, {LVCFMT_LEFT, 60, "2Pキャラ"},
        {LVCFMT_RIGHT, 40, "2P勝"},
    };
    std::vector<testing_support::ColumnInfo> seen = testing_support::Columns(List(window));
    ASSERT_EQ(7u, seen.size());
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(expected[i].format, seen[i].format) << i;
        if (expected[i].title.find("キャラ") != std::string::npos) {
            // A character column is widened where its widest name needs more.
            int widest = static_cast<int>(
                SendMessageA(List(window), LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>("パチュリー")));
            EXPECT_GE(seen[i].width, expected[i].width) << i;
            EXPECT_GE(seen[i].width, widest + 12) << i;
        } else {
            EXPECT_EQ(expected[i].width, seen[i].width) << i;
        }
        EXPECT_EQ(expected[i].title, seen[i].title) << i;
    }
    DWORD extended = static_cast<DWORD>(SendMessageA(List(window), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    EXPECT_EQ(static_cast<DWORD>(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT), extended);
    DestroyWindow(window);
}

TEST(HistoryWindow, MaximumCountKeepsTheNewestStillOldestOnTop) {
    HistoryDatabase db;
    for (int i = 0; i < 20; ++i) db.Add({At(i), "me", i % 15, 2, "them", 0, 0});
    ASSERT_TRUE(db.Open());
    MessageRecorder owner;
    HWND window = OpenHistory(owner.window(), [](HWND dialog) {
        Click(dialog, IDX_MAX_COUNT);
        SetText(dialog, IDE_MAX_COUNT, "5");
    });
    ASSERT_TRUE(window);
    EXPECT_EQ((std::vector<std::string>{"2009/05/03 00:15:00", "2009/05/03 00:16:00", "2009/05/03 00:17:00",
                                        "2009/05/03 00:18:00", "2009/05/03 00:19:00"}),
              FirstColumn(window));
    DestroyWindow(window);
}

// The names share their first 29 bytes; only a condition that holds the
// whole 31 bytes tells them apart.
const char kLongName[] = "あいうえおかきくけこさしすせそA";
const char kLongNameTwin[] = "あいうえおかきくけこさしすせんA";

struct NarrowCase {
    const char* name;
    std::function<void(HWND)> answer;
    std::vector<std::string> expected;  // first-column texts, top to bottom
};

TEST(HistoryWindow, EachTickedBoxNarrowsTheList) {
    HistoryDatabase db;
    db.Add({Ticks(2009, 5, 1, 0, 0, 0, 0), "me", 0, 2, "O'K", 1, 0});
    db.Add({Ticks(2009, 5, 1, 23, 59, 59, 999), "you", 0, 0, "O'K", 2, 2});
    db.Add({Ticks(2009, 5, 2, 0, 0, 0, 0), "me", 3, 2, "rival", 1, 1});
    db.Add({Ticks(2009, 5, 2, 12, 0, 0, 0), kLongName, 3, 2, "rival", 2, 0});
    db.Add({Ticks(2009, 5, 3, 12, 0, 0, 0), kLongNameTwin, 14, 0, "O'", 1, 2});
    ASSERT_TRUE(db.Open());
    const char* first = "2009/05/01 00:00:00";
    const char* second = "2009/05/01 23:59:59";
    const char* third = "2009/05/02 00:00:00";
    const char* fourth = "2009/05/02 12:00:00";
    const char* fifth = "2009/05/03 12:00:00";
    const NarrowCase cases[] = {
        {"own name", [](HWND d) { Click(d, IDX_OWN_NAME); Type(d, IDE_OWN_NAME, "me"); }, {first, third}},
        {"own name of 31 bytes", [](HWND d) { Click(d, IDX_OWN_NAME); Type(d, IDE_OWN_NAME, kLongName); },
         {fourth}},
        {"opponent name with a quote",
         [](HWND d) { Click(d, IDX_OPPONENT_NAME); Type(d, IDE_OPPONENT_NAME, "O'K"); }, {first, second}},
        {"own character",
         [](HWND d) {
             Click(d, IDX_OWN_CHARACTER);
             SendDlgItemMessageA(d, IDL_OWN_CHARACTER, CB_SETCURSEL, 3, 0);
         },
         {third, fourth}},
        {"own character left at the first entry", [](HWND d) { Click(d, IDX_OWN_CHARACTER); }, {first, second}},
        {"opponent character",
         [](HWND d) {
             Click(d, IDX_OPPONENT_CHARACTER);
             SendDlgItemMessageA(d, IDL_OPPONENT_CHARACTER, CB_SETCURSEL, 2, 0);
         },
         {second, fourth}},
        {"first day",
         [](HWND d) {
             Click(d, IDX_FIRST_DAY);
             SetDate(d, IDC_FIRST_DAY, 2009, 5, 2);
         },
         {third, fourth, fifth}},
        {"last day",
         [](HWND d) {
             Click(d, IDX_LAST_DAY);
             SetDate(d, IDC_LAST_DAY, 2009, 5, 1);
         },
         {first, second}},
        {"first and last on one day",
         [](HWND d) {
             Click(d, IDX_FIRST_DAY);
             Click(d, IDX_LAST_DAY);
             SetDate(d, IDC_FIRST_DAY, 2009, 5, 2);
             SetDate(d, IDC_LAST_DAY, 2009, 5, 2);
         },
         {third, fourth}},
        {"every condition at once",
         [](HWND d) {
             Click(d, IDX_OWN_NAME);
             Type(d, IDE_OWN_NAME, "me");
             Click(d, IDX_OPPONENT_NAME);
             Type(d, IDE_OPPONENT_NAME, "rival");
             Click(d, IDX_OWN_CHARACTER);
             SendDlgItemMessageA(d, IDL_OWN_CHARACTER, CB_SETCURSEL, 3, 0);
             Click(d, IDX_OPPONENT_CHARACTER);
             SendDlgItemMessageA(d, IDL_OPPONENT_CHARACTER, CB_SETCURSEL, 1, 0);
             Click(d, IDX_FIRST_DAY);
             Click(d, IDX_LAST_DAY);
             SetDate(d, IDC_FIRST_DAY, 2009, 5, 2);
             SetDate(d, IDC_LAST_DAY, 2009, 5, 3);
             Click(d, IDX_MAX_COUNT);
             SetText(d, IDE_MAX_COUNT, "1");
         },
         {third}},
    };
    MessageRecorder owner;
    for (const NarrowCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = OpenHistory(owner.window(), c.answer);
        ASSERT_TRUE(window);
        EXPECT_EQ(c.expected, FirstColumn(window));
        DestroyWindow(window);
    }
}

TEST(HistoryWindow, WonRowsArePaleGreenBySignedComparison) {
    HistoryDatabase db;
    // Captured matches, then corrections: +2 or -2 on one side, 0 on the other.
    db.Add({At(1), "me", 0, 2, "them", 0, 1});
    db.Add({At(2), "me", 0, 1, "them", 0, 2});
    db.Add({At(3), "", 0, 2, "", 0, 0});
    db.Add({At(4), "", 0, 0, "", 0, -2});
    db.Add({At(5), "", 0, 0, "", 0, 2});
    db.Add({At(6), "", 0, -2, "", 0, 0});
    ASSERT_TRUE(db.Open());
    MessageRecorder owner;
    HWND window = OpenHistory(owner.window(), NoAnswer);
    ASSERT_TRUE(window);
    std::vector<Cells> rows = ListRows(window);
    ASSERT_EQ(6u, rows.size());
    EXPECT_EQ((Cells{"2009/05/03 00:04:00", "", "霊夢", "0", "", "霊夢", "-2"}), rows[3]);
    EXPECT_EQ((Cells{"2009/05/03 00:06:00", "", "霊夢", "-2", "", "霊夢", "0"}), rows[5]);
    EXPECT_EQ((std::vector<COLORREF>{kPaleGreen, kWhite, kPaleGreen, kPaleGreen, kWhite, kWhite}),
              RowBackgrounds(window));
    DestroyWindow(window);
}

TEST(HistoryWindow, CancelledFilterShowsNothingAndLetsTheWindowGo) {
    HistoryDatabase db;
    db.Add({At(1), "me", 0, 2, "them", 0, 1});
    ASSERT_TRUE(db.Open());
    MessageRecorder owner;
    EXPECT_EQ(nullptr, OpenHistory(owner.window(), NoAnswer, false));
    // The hidden window is destroyed once its creation is over.
    EXPECT_TRUE(testing_support::WaitFor([&] { return OwnedWindows(owner.window(), false).empty(); }, 10000));
}

TEST(HistoryWindow, WindowsStaySideBySideEachASnapshot) {
    HistoryDatabase db;
    db.Add({At(1), "me", 0, 2, "them", 0, 1});
    ASSERT_TRUE(db.Open());
    auto owner = std::make_unique<MessageRecorder>();
    HWND earlier = OpenHistory(owner->window(), NoAnswer);
    ASSERT_TRUE(earlier);
    db.Add({At(2), "me", 0, 2, "them", 0, 1});
    HWND later = OpenHistory(owner->window(), NoAnswer);
    ASSERT_TRUE(later);
    EXPECT_EQ(1u, ListRows(earlier).size());
    EXPECT_EQ(2u, ListRows(later).size());
    // The close box sends IDCANCEL: that window goes, the other stays.
    SendMessageA(earlier, WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(IsWindow(earlier));
    EXPECT_TRUE(IsWindowVisible(later));
    // Both go with their owner.
    owner.reset();
    EXPECT_FALSE(IsWindow(later));
}

// The list reads its rows when it shows them. A history longer than any
// screen: every row is there in order, the last screen paints its colours,
// and the program's own later writes (a new match, an undone correction, a
// switch of file) leave the window as it was opened.
TEST(HistoryWindow, ALongHistoryReadsItsRowsWhenShownAndStaysASnapshot) {
    const int rows = 3000;
    HistoryDatabase db;
    std::vector<browsers_testing::Row> fixture;
    // Won by the own side every third match.
    for (int i = 0; i < rows; ++i) {
        bool won = i % 3 == 0;
        fixture.push_back({At(i), "me", i % 15, won ? 2 : 1, "them", 14 - i % 15, won ? 0 : 2});
    }
    db.Add(fixture);
    ASSERT_TRUE(db.Open());
    MatchRecord correction = {};
    correction.timestamp = At(1500) + 1;
    correction.p1win = 2;
    BeginTransaction(TestStore());
    ASSERT_TRUE(InsertRecord(correction, TestStore()));
    EndTransaction(false, TestStore());
    PushCorrection(correction);

    MessageRecorder owner;
    HWND window = OpenHistory(owner.window(), NoAnswer);
    ASSERT_TRUE(window);
    HWND list = List(window);
    ASSERT_EQ(rows + 1, RowCount(list));
    const Cells first = {"2009/05/03 00:00:00", "me", "霊夢", "2", "them", "天子", "0"};
    const Cells correctionRow = {"2009/05/04 01:00:00", "", "霊夢", "2", "", "霊夢", "0"};
    const Cells last = {"2009/05/05 01:59:00", "me", "天子", "1", "them", "霊夢", "2"};
    EXPECT_EQ(first, ListRows(window).front());

    // Another match recorded, the correction undone, another file made
    // current: none of it reaches the open window.
    BeginTransaction(TestStore());
    ASSERT_TRUE(InsertRecord(MatchRecord{At(rows), "me", 0, 2, "late", 0, 0}, TestStore()));
    EndTransaction(false, TestStore());
    ASSERT_TRUE(UndoCorrection(TestStore()));
    HistoryDatabase other;
    other.Add({At(1), "someone", 3, 2, "else", 4, 0});
    ASSERT_TRUE(other.Open());

    std::vector<Cells> seen = ListRows(window);
    ASSERT_EQ(static_cast<size_t>(rows + 1), seen.size());
    EXPECT_EQ(first, seen[0]);
    EXPECT_EQ(correctionRow, seen[1501]);
    EXPECT_EQ(last, seen[rows]);
    SendMessageA(list, LVM_ENSUREVISIBLE, rows, FALSE);
    std::vector<COLORREF> colours = VisibleRowBackgrounds(window);
    ASSERT_FALSE(colours.empty());
    int top = static_cast<int>(SendMessageA(list, LVM_GETTOPINDEX, 0, 0));
    for (size_t i = 0; i < colours.size(); ++i) {
        int row = top + static_cast<int>(i) - 1;  // the correction sits before row 1501
        EXPECT_EQ(row % 3 == 0 ? kPaleGreen : kWhite, colours[i]) << "row " << top + i;
    }
    DestroyWindow(window);
}

// Typing in a list looks for the next row whose first column begins with
// what was typed; the owner-data list answers from its snapshot.
TEST(HistoryWindow, FindingATimeTextFindsItsRow) {
    HistoryDatabase db;
    std::vector<browsers_testing::Row> fixture;
    for (int i = 0; i < 48; ++i) fixture.push_back({At(i * 60), "me", 0, 2, "them", 0, 0});
    db.Add(fixture);
    ASSERT_TRUE(db.Open());
    MessageRecorder owner;
    HWND window = OpenHistory(owner.window(), NoAnswer);
    ASSERT_TRUE(window);
    struct FindCase {
        const char* text;
        UINT flags;
        int start;
        int expected;
    };
    const FindCase cases[] = {
        {"2009/05/04", LVFI_PARTIAL | LVFI_STRING, -1, 24},
        {"2009/05/03 05", LVFI_PARTIAL | LVFI_STRING, -1, 5},
        {"2009/05/03 05:00:00", LVFI_STRING, -1, 5},
        {"2009/05/03 05", LVFI_STRING, -1, -1},
        {"2009/05/03", LVFI_PARTIAL | LVFI_STRING, 30, -1},
        {"2009/05/03", LVFI_PARTIAL | LVFI_STRING | LVFI_WRAP, 30, 0},
        {"2010", LVFI_PARTIAL | LVFI_STRING | LVFI_WRAP, -1, -1},
    };
    for (const FindCase& c : cases) {
        LVFINDINFOA find = {};
        find.flags = c.flags;
        find.psz = c.text;
        EXPECT_EQ(c.expected, SendMessageA(List(window), LVM_FINDITEMA, c.start, reinterpret_cast<LPARAM>(&find)))
            << c.text << " from " << c.start;
    }
    DestroyWindow(window);
}

namespace {

// A settings file of the test's own, so the frame a window keeps neither
// comes from nor goes to another test.
class OwnSettings {
public:
    OwnSettings() { settings_.Use(dir_.File("lmv.ini")); }

private:
    TempDir dir_;
    testing_support::OwnWindowSettings settings_;
};

void ClickHeader(HWND window, int column) {
    NMLISTVIEW click = {};
    click.hdr = {List(window), IDC_HISTORY_LIST, static_cast<UINT>(LVN_COLUMNCLICK)};
    click.iItem = -1;
    click.iSubItem = column;
    SendMessageA(window, WM_NOTIFY, IDC_HISTORY_LIST, reinterpret_cast<LPARAM>(&click));
}

// An RFC 4180 reader written for the test: quoted fields with doubled quotes
// and line breaks inside, records ending in CR LF.
std::vector<Cells> ReadCsv(const std::string& text, bool* wellFormed) {
    std::vector<Cells> records(1);
    std::string field;
    bool quoted = false, fieldStarted = false;
    *wellFormed = true;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"' && !fieldStarted) {
            quoted = fieldStarted = true;
        } else if (c == ',') {
            records.back().push_back(field);
            field.clear();
            fieldStarted = false;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            records.back().push_back(field);
            field.clear();
            fieldStarted = false;
            records.emplace_back();
            ++i;
        } else if (c == '\r' || c == '\n' || c == '"') {
            *wellFormed = false;  // a bare line break or a quote inside an unquoted field
            field += c;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (quoted || !field.empty() || !records.back().empty()) *wellFormed = false;  // no CR LF after the last record
    records.pop_back();
    return records;
}

std::string Utf8(const std::string& sjis) {
    std::wstring wide(sjis.size() + 1, L'\0');
    wide.resize(MultiByteToWideChar(932, 0, sjis.c_str(), -1, &wide[0], static_cast<int>(wide.size())) - 1);
    std::string utf8(wide.size() * 3 + 1, '\0');
    utf8.resize(WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, &utf8[0], static_cast<int>(utf8.size()), nullptr,
                                    nullptr) -
                1);
    return utf8;
}

std::string ClipboardText() {
    std::string bytes;
    if (!OpenClipboard(nullptr)) return "(clipboard busy)";
    HANDLE block = GetClipboardData(CF_TEXT);
    if (const char* text = block ? static_cast<const char*>(GlobalLock(block)) : nullptr) {
        bytes = text;
        GlobalUnlock(block);
    }
    CloseClipboard();
    return bytes;
}

}  // namespace

struct HistorySortCase {
    int column;
    int clicks;
    std::vector<std::string> names;  // the 2P names from the top
};

// Times by time, wins as numbers (10 after 2, -2 first), names and character
// names in the locale's order, equal keys in the order they had (oldest
// first) in both directions.
TEST(HistoryWindow, HeaderClicksSortTheRowsByTheColumnsKind) {
    HistoryDatabase db;
    db.Add({At(3), "me", 0, 2, "アカ", 3, 0});      // 霊夢 / アリス
    db.Add({At(1), "me", 1, 10, "Bob", 1, 2});      // 魔理沙 / 魔理沙
    db.Add({At(2), "me", 2, 0, "あお", 0, 2});      // 咲夜 / 霊夢
    db.Add({At(4), "me", 0, -2, "alice", 20, 0});   // 霊夢 / 20
    db.Add({At(0), "me", 1, 2, "いぬ", 1, 1});      // 魔理沙 / 魔理沙
    ASSERT_TRUE(db.Open());
    OwnSettings settings;
    MessageRecorder owner;
    const HistorySortCase cases[] = {
        {-1, 0, {"いぬ", "Bob", "あお", "アカ", "alice"}},
        {0, 2, {"alice", "アカ", "あお", "Bob", "いぬ"}},
        {3, 1, {"alice", "あお", "いぬ", "アカ", "Bob"}},
        {3, 2, {"Bob", "いぬ", "アカ", "あお", "alice"}},
        {4, 1, {"alice", "Bob", "あお", "アカ", "いぬ"}},
        {6, 1, {"アカ", "alice", "いぬ", "Bob", "あお"}},
        {6, 2, {"Bob", "あお", "いぬ", "アカ", "alice"}},
    };
    for (const HistorySortCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << ", clicks " << c.clicks);
        HWND window = OpenHistory(owner.window(), NoAnswer);
        ASSERT_TRUE(window);
        for (int i = 0; i < c.clicks; ++i) ClickHeader(window, c.column);
        std::vector<std::string> names;
        for (const Cells& row : ListRows(window)) names.push_back(row[4]);
        EXPECT_EQ(c.names, names);
        DestroyWindow(window);
    }
    // Character names: 霊夢 (reimu), 咲夜, 魔理沙 as the locale orders their
    // readings is no order a test can state for every locale; what matters is
    // that equal names stay together in their old order.
    HWND window = OpenHistory(owner.window(), NoAnswer);
    ASSERT_TRUE(window);
    ClickHeader(window, 2);
    std::vector<std::string> pairs;
    for (const Cells& row : ListRows(window)) pairs.push_back(row[2] + "/" + row[4]);
    auto position = [&](const std::string& pair) { return std::find(pairs.begin(), pairs.end(), pair) - pairs.begin(); };
    EXPECT_LT(position("霊夢/アカ"), position("霊夢/alice"));
    EXPECT_EQ(position("霊夢/alice") - position("霊夢/アカ"), 1);
    EXPECT_EQ(position("魔理沙/Bob") - position("魔理沙/いぬ"), 1);
    DestroyWindow(window);
}

namespace {

// The fixture's rows in the order the list shows them after a sort by the
// column: the test's own comparison of each kind, stable.
std::vector<std::string> SortedNames(std::vector<browsers_testing::Row> rows, int column, bool descending) {
    auto key = [&](const browsers_testing::Row& r) { return column == 4 ? r.p2name : r.p1name; };
    std::stable_sort(rows.begin(), rows.end(), [&](const browsers_testing::Row& a, const browsers_testing::Row& b) {
        const browsers_testing::Row& x = descending ? b : a;
        const browsers_testing::Row& y = descending ? a : b;
        if (column == 0) return x.timestamp < y.timestamp;
        if (column == 3) return x.p1win < y.p1win;
        std::wstring p = WideOf(key(x)), q = WideOf(key(y));
        return CompareStringW(LOCALE_USER_DEFAULT, 0, p.c_str(), -1, q.c_str(), -1) == CSTR_LESS_THAN;
    });
    std::vector<std::string> names;
    for (const browsers_testing::Row& r : rows) names.push_back(r.p2name + "@" + std::to_string(r.timestamp));
    return names;
}

// Each shown row's 2P name and time, as the list shows them.
std::vector<std::string> ShownNames(HWND window, const std::vector<browsers_testing::Row>& rows) {
    std::map<std::string, int64_t> stamps;
    for (const browsers_testing::Row& r : rows) {
        SYSTEMTIME t;
        FILETIME f = {static_cast<DWORD>(r.timestamp), static_cast<DWORD>(r.timestamp >> 32)};
        FileTimeToSystemTime(&f, &t);
        char text[32];
        wsprintfA(text, "%d/%02d/%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
        stamps[text] = r.timestamp;
    }
    std::vector<std::string> names;
    for (const Cells& row : ListRows(window)) {
        auto found = stamps.find(row[0]);
        names.push_back(row[4] + "@" + (found == stamps.end() ? "?" : std::to_string(found->second)));
    }
    return names;
}

struct SlicedSortCase {
    int column;
    int clicks;
};

}  // namespace

// A long history comes a slice at a time: what the window shows at first
// is the first rows of the whole list, and then every row. A header click
// on it reads the column a slice at a time between the window's messages:
// until the sort is done the rows keep the order they had, then they stand
// as the column's kind orders them, equal keys in their old order.
TEST(HistoryWindow, ALongListComesInSlicesAndSortsWhileTheWindowAnswers) {
    const char* const names[] = {"アカ", "Bob", "あお", "alice", "いぬ", "bob"};
    std::vector<browsers_testing::Row> fixture;
    for (int i = 0; i < 240; ++i) {
        fixture.push_back({At(i), "me", i % 3, (i * 7) % 5 - 2, names[(i * 5) % 6], i % 15, 1});
    }
    HistoryDatabase db;
    db.Add(fixture);
    ASSERT_TRUE(db.Open());
    OwnSettings settings;
    MessageRecorder owner;
    SetHistorySliceRows(40);
    HWND window = OpenHistory(owner.window(), NoAnswer);
    ASSERT_TRUE(window);
    std::vector<std::string> all = SortedNames(fixture, 0, false);
    std::vector<std::string> first = ShownNames(window, fixture);
    EXPECT_LT(first.size(), all.size());
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + first.size()), first);
    EXPECT_TRUE(WaitFor([&] { return RowCount(List(window)) == static_cast<int>(all.size()); }, 20000));
    EXPECT_EQ(all, ShownNames(window, fixture));

    const SlicedSortCase cases[] = {{4, 1}, {4, 2}, {3, 1}, {3, 2}, {1, 1}, {0, 2}, {0, 1}};
    bool descending = false;
    int sorted = -1;
    for (const SlicedSortCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << ", clicks " << c.clicks);
        std::vector<std::string> before = ShownNames(window, fixture);
        for (int i = 0; i < c.clicks; ++i) {
            descending = c.column == sorted ? !descending : false;
            sorted = c.column;
            ClickHeader(window, c.column);
        }
        std::vector<std::string> expected = SortedNames(fixture, c.column, descending);
        // By time no column needs reading: the order is there at once.
        if (c.column != 0 && expected != before) EXPECT_EQ(before, ShownNames(window, fixture));
        EXPECT_TRUE(WaitFor([&] { return ShownNames(window, fixture) == expected; }, 20000));
        EXPECT_EQ(expected, ShownNames(window, fixture));
    }
    SetHistorySliceRows(0);
    DestroyWindow(window);
}

// The rows the window shows, in its order, as a spreadsheet reads them: the
// clipboard's text and the saved file hold the same records, the file in
// UTF-8 after a BOM; names with a comma, a quote or a 0x5C trail byte come
// back whole.
TEST(HistoryWindow, ExportsItsRowsAsCsvInTheOrderShown) {
    HistoryDatabase db;
    db.Add({Ticks(2009, 5, 3, 21, 7, 42), "me", 0, 2, "O\"K, Ltd", 14, 1});
    db.Add({Ticks(2009, 5, 4, 8, 0, 1), "me", 2, 1, "表示ソ", 10, 2});
    db.Add({Ticks(2009, 5, 5, 0, 0, 0), "me", 15, 2, "edited", -1, -2});
    db.Add({Ticks(2009, 5, 6, 0, 0, 0), "私", 3, 2, "rival", 4, 0});
    db.Add({Ticks(2009, 5, 7, 0, 0, 0), "me", 3, 2, "after the last day", 4, 0});
    ASSERT_TRUE(db.Open());
    OwnSettings settings;
    MessageRecorder owner;
    HWND window = OpenHistory(owner.window(), [](HWND dialog) {
        Click(dialog, IDX_LAST_DAY);
        SetDate(dialog, IDC_LAST_DAY, 2009, 5, 6);
    });
    ASSERT_TRUE(window);
    ASSERT_EQ(4, RowCount(List(window)));
    ClickHeader(window, 0);
    ClickHeader(window, 0);  // newest first
    const std::vector<Cells> expected = {
        {"日時", "1Pプロフ", "2Pプロフ", "1Pキャラ", "2Pキャラ", "勝", "負", "timestamp", "p1id", "p1win", "p2id", "p2win"},
        {"2009/05/06 00:00:00", "私", "rival", "アリス", "パチュリー", "1", "0",
         std::to_string(Ticks(2009, 5, 6)), "3", "2", "4", "0"},
        {"2009/05/05 00:00:00", "me", "edited", "15", "-1", "1", "-1", std::to_string(Ticks(2009, 5, 5)), "15", "2",
         "-1", "-2"},
        {"2009/05/04 08:00:01", "me", "表示ソ", "咲夜", "鈴仙", "0", "1", std::to_string(Ticks(2009, 5, 4, 8, 0, 1)),
         "2", "1", "10", "2"},
        {"2009/05/03 21:07:42", "me", "O\"K, Ltd", "霊夢", "天子", "1", "0",
         std::to_string(Ticks(2009, 5, 3, 21, 7, 42)), "0", "2", "14", "1"},
    };
    SendMessageA(window, WM_SYSCOMMAND, IDM_HISTORY_COPY_TEXT, 0);
    bool wellFormed = false;
    EXPECT_EQ(expected, ReadCsv(ClipboardText(), &wellFormed));
    EXPECT_TRUE(wellFormed);

    std::vector<Cells> utf8 = expected;
    for (Cells& row : utf8) {
        for (std::string& cell : row) cell = Utf8(cell);
    }
    TempDir out;
    std::string path = out.File("history.csv");
    ModalDriver driver(window);
    driver.Run([&] { SendMessageA(window, WM_SYSCOMMAND, IDM_HISTORY_SAVE_CSV, 0); },
               [&] {
                   HWND dialog = driver.WaitForDialog();
                   if (!dialog) return false;
                   AnswerFileDialog(dialog, path);
                   return true;
               });
    std::string bytes = ReadFileBytes(path);
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(utf8, ReadCsv(bytes.substr(3), &wellFormed));
    EXPECT_TRUE(wellFormed);
    DestroyWindow(window);
}

// The list fills the window at any size, and the next history window opens
// at the size and column widths the last one had.
TEST(HistoryWindow, ResizedListFillsTheWindowAndComesBackNextTime) {
    HistoryDatabase db;
    db.Add({At(0), "me", 0, 2, "them", 0, 0});
    ASSERT_TRUE(db.Open());
    OwnSettings settings;
    MessageRecorder owner;
    HWND window = OpenHistory(owner.window(), NoAnswer);
    ASSERT_TRUE(window);
    RECT frame;
    GetWindowRect(window, &frame);
    int width = frame.right - frame.left + 200, height = frame.bottom - frame.top + 90;
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    SendMessageA(List(window), LVM_SETCOLUMNWIDTH, 4, MAKELPARAM(170, 0));
    RECT client, list;
    GetClientRect(window, &client);
    GetClientRect(List(window), &list);
    GetWindowRect(List(window), &list);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&list), 2);
    EXPECT_EQ(0, list.left);
    EXPECT_EQ(0, list.top);
    EXPECT_EQ(client.right, list.right);
    EXPECT_EQ(client.bottom, list.bottom);
    DestroyWindow(window);

    window = OpenHistory(owner.window(), NoAnswer);
    ASSERT_TRUE(window);
    GetWindowRect(window, &frame);
    EXPECT_EQ(width, frame.right - frame.left);
    EXPECT_EQ(height, frame.bottom - frame.top);
    EXPECT_EQ(170, SendMessageA(List(window), LVM_GETCOLUMNWIDTH, 4, 0));
    GetClientRect(window, &client);
    GetWindowRect(List(window), &list);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&list), 2);
    EXPECT_EQ(client.right, list.right);
    EXPECT_EQ(client.bottom, list.bottom);
    DestroyWindow(window);
}
