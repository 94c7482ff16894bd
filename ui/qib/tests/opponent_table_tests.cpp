// The opponent-profile table as one finds a name in it: the search box
// narrows the names as one types, a header click sorts each column by its
// kind, and the window can be resized and comes back at the size it had.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/list_view.h"
#include "ui/qib/tests/qib_fixture.h"

using namespace testing_support;
using qib_fixture::DayTicks;
using qib_fixture::Row;

namespace {

class OpponentTableTest : public qib_fixture::QibTest {
protected:
    HWND OpenTable() {
        std::vector<HWND> before = OwnedWindows(qib_, false);
        SysCommand(qib_, IDM_QIB_OPPONENT_TABLE);
        return NewOwnedWindow(qib_, before, false);
    }
    static HWND List(HWND table) { return GetDlgItem(table, IDC_QIB_LIST); }
    static std::vector<std::string> Names(HWND table) {
        std::vector<std::string> names;
        for (int i = 0; i < RowCount(List(table)); ++i) names.push_back(CellText(List(table), i, 0));
        return names;
    }
    static void Search(HWND table, const std::string& text) {
        // WM_SETTEXT sends EN_CHANGE as typing does.
        SetDlgItemTextA(table, IDE_OPPONENT_SEARCH, text.c_str());
    }
    static void ClickHeader(HWND table, int column) {
        NMLISTVIEW click = {};
        click.hdr = {List(table), IDC_QIB_LIST, static_cast<UINT>(LVN_COLUMNCLICK)};
        click.iItem = -1;
        click.iSubItem = column;
        SendMessageA(table, WM_NOTIFY, IDC_QIB_LIST, reinterpret_cast<LPARAM>(&click));
    }
    static int SortArrow(HWND table, int column) {
        HWND header = reinterpret_cast<HWND>(SendMessageA(List(table), LVM_GETHEADER, 0, 0));
        HDITEMA item = {};
        item.mask = HDI_FORMAT;
        SendMessageA(header, HDM_GETITEMA, column, reinterpret_cast<LPARAM>(&item));
        return item.fmt & (HDF_SORTUP | HDF_SORTDOWN);
    }
};

std::vector<Row> NamedRows(const std::vector<std::string>& names) {
    static std::vector<std::string> kept;
    kept = names;
    std::vector<Row> rows;
    for (size_t i = 0; i < kept.size(); ++i) {
        rows.push_back({DayTicks(0, 1, static_cast<int>(i / 60), static_cast<int>(i % 60)), 0, 2, 1, 0,
                        kept[i].c_str()});
    }
    return rows;
}

std::wstring Wide(const std::string& text) {
    std::wstring wide(text.size() + 1, L'\0');
    int n = MultiByteToWideChar(932, 0, text.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
    wide.resize(n > 0 ? n - 1 : 0);
    return wide;
}

std::wstring FoldAscii(std::wstring text) {
    for (wchar_t& c : text) {
        if (c >= L'A' && c <= L'Z') c = c - L'A' + L'a';
    }
    return text;
}

// The filter the table should apply, done another way: over the characters
// of both texts in UTF-16, so a trail byte can never be taken for a character.
std::vector<std::string> Oracle(const std::vector<std::string>& names, const std::string& part) {
    std::vector<std::string> kept;
    for (const std::string& name : names) {
        if (FoldAscii(Wide(name)).find(FoldAscii(Wide(part))) != std::wstring::npos) kept.push_back(name);
    }
    return kept;
}

}  // namespace

// Names whose bytes trip a byte-wise search: 0x5C as the trail byte of 表 and
// ソ, full-width and half-width forms of the same letters, ASCII in both
// cases, and two 31-byte names that differ in their last byte.
TEST_F(OpponentTableTest, SearchNarrowsAsAnIndependentFilterDoes) {
    const std::vector<std::string> names = {
        "表示テスト", "ソース", "a\\b", "Alice", "alice", "ALICE_x", "ＡＢＣ", "abc", "ｱｲｳｴｵ", "アイウエオ",
        "パチュリー・ノーレッジ大好き!!!", "パチュリー・ノーレッジ大好き!!?", "x5C"};
    ASSERT_EQ(std::string("パチュリー・ノーレッジ大好き!!!").size(), 31u);
    UseDatabase(NamedRows(names));
    ASSERT_TRUE(OpenQib());
    HWND table = OpenTable();
    ASSERT_TRUE(table);
    std::vector<std::string> all = Names(table);
    ASSERT_EQ(all.size(), names.size());
    const char* searches[] = {"\\",  "\\b", "表",  "ソ",  "\x5C" "b", "ali", "ALI", "abc",
                              "ＡＢＣ", "ｱ",   "ア",  "ｳｴ", "ー・ノ", "!!?", "パチュリー・ノーレッジ大好き!!!",
                              "5c",  "zzz", ""};
    for (const char* part : searches) {
        SCOPED_TRACE(part);
        Search(table, part);
        std::vector<std::string> expected = Oracle(all, part);
        EXPECT_EQ(Names(table), expected);
        char count[64];
        GetDlgItemTextA(table, IDC_OPPONENT_COUNT, count, sizeof count);
        EXPECT_EQ(std::string(count), std::to_string(expected.size()) + " / " + std::to_string(all.size()) + " 人");
    }
}

// The search stays through a sort and a refresh, and the rows it shows keep
// their cells.
TEST_F(OpponentTableTest, SearchHoldsThroughSortAndRefresh) {
    std::string path = UseDatabase({{DayTicks(0, 1, 0, 0), 0, 2, 1, 0, "ryo"},
                                    {DayTicks(0, 1, 0, 1), 0, 0, 1, 2, "ryo"},
                                    {DayTicks(0, 1, 0, 2), 0, 2, 1, 0, "RYU"},
                                    {DayTicks(0, 1, 0, 3), 0, 2, 1, 0, "ken"}});
    ASSERT_TRUE(OpenQib());
    HWND table = OpenTable();
    ASSERT_TRUE(table);
    Search(table, "Ry");
    EXPECT_EQ(RowText(List(table), 0, 5), "ryo|2|1|1|50");
    EXPECT_EQ(RowText(List(table), 1, 5), "RYU|1|1|0|100");
    ClickHeader(table, 4);  // rate, lowest first
    EXPECT_EQ(Names(table), (std::vector<std::string>{"ryo", "RYU"}));
    ClickHeader(table, 4);
    EXPECT_EQ(Names(table), (std::vector<std::string>{"RYU", "ryo"}));
    ASSERT_TRUE(WriteFixtureDatabase(path, {{9, "me", 0, 2, "ryuji", 1, 0}, {10, "me", 0, 2, "ken", 1, 0}}));
    SysCommand(table, IDM_PROFILES_REFRESH);
    EXPECT_EQ(Names(table), (std::vector<std::string>{"RYU", "ryuji", "ryo"}));
}

// A window with its frame as the screen shows it, as 32-bit pixels.
std::vector<DWORD> ShownPixels(HWND window) {
    RECT frame;
    GetWindowRect(window, &frame);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = GetWindowDC(window);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    GdiFlush();
    std::vector<DWORD> pixels(static_cast<DWORD*>(bits), static_cast<DWORD*>(bits) + width * height);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    ReleaseDC(window, dc);
    return pixels;
}

// Where two pictures of one window differ, for the failure's message: the
// first and last differing lines; empty when they are the same.
std::string Difference(const std::vector<DWORD>& a, const std::vector<DWORD>& b, HWND window) {
    RECT frame;
    GetWindowRect(window, &frame);
    int width = frame.right - frame.left;
    if (a.size() != b.size()) return "sizes differ";
    int first = -1, last = -1;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        int y = static_cast<int>(i) / width;
        if (first < 0) first = y;
        last = y;
    }
    int left = width, right = -1;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        int x = static_cast<int>(i) % width;
        if (x < left) left = x;
        if (x > right) right = x;
    }
    return first < 0 ? "" : "lines " + std::to_string(first) + " to " + std::to_string(last) + ", columns " +
                                std::to_string(left) + " to " + std::to_string(right) + " differ";
}

// After each key and a sort, what the next paint leaves on the screen (rows,
// header, scroll bar) is what a list painted whole shows, with the scroll bar
// there exactly when the rows need one and its range the rows shown. The
// steps keep the first rows, change none, change all with the scroll bar as
// it was, take the scroll bar away and back, clear a selection on a row that
// stays, shrink a scrolled list and sort.
TEST_F(OpponentTableTest, EveryNarrowingIsPaintedAsAWholeRepaintShowsIt) {
    std::vector<std::string> names;
    for (int i = 0; i < 90; ++i) names.push_back((i % 3 ? "many" : "few") + std::to_string(i));
    for (const char* name : {"ab", "abc", "bd"}) names.push_back(name);
    UseDatabase(NamedRows(names));
    ASSERT_TRUE(OpenQib());
    HWND table = OpenTable();
    ASSERT_TRUE(table);
    SetWindowPos(table, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    HWND list = List(table);
    int perPage = static_cast<int>(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_GT(perPage, 4);
    ASSERT_LT(perPage, 30);
    enum Before { kNothing, kSelectSecondRow, kScrollDown };
    const struct {
        Before before;
        const char* search;  // null: a click on the name column's header
        size_t shown;
    } steps[] = {{kNothing, "", 93},      {kSelectSecondRow, "f", 30}, {kNothing, "fe", 30},
                 {kNothing, "few1", 3},   {kNothing, "few", 30},       {kScrollDown, "few8", 3},
                 {kNothing, "", 93},      {kScrollDown, "m", 60},      {kSelectSecondRow, "ma", 60},
                 {kNothing, nullptr, 60}, {kNothing, "many1", 8},      {kNothing, "many2", 8},
                 {kNothing, "b", 3},      {kNothing, "ab", 2},         {kNothing, "", 93},
                 {kNothing, "zz", 0}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.search ? step.search : "sort");
        size_t expected = step.search ? Oracle(names, step.search).size() : static_cast<size_t>(RowCount(list));
        ASSERT_EQ(expected, step.shown);
        if (step.before == kSelectSecondRow) {
            LVITEMA item = {};
            item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageA(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&item));
        } else if (step.before == kScrollDown) {
            RECT row = {LVIR_BOUNDS, 0, 0, 0};
            SendMessageA(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
            SendMessageA(list, LVM_SCROLL, 0, (row.bottom - row.top) * 8);
            ASSERT_GT(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 0);
        }
        // Painted whole first: a scroll under Wine leaves a line a whole
        // repaint draws otherwise, which is no part of the step.
        RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        RedrawWindow(table, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        if (step.search) {
            Search(table, step.search);
        } else {
            ClickHeader(table, 0);
        }
        EXPECT_TRUE(IsWindowVisible(list));
        EXPECT_EQ(RowCount(list), static_cast<int>(expected));
        RedrawWindow(table, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        std::vector<DWORD> painted = ShownPixels(list);
        RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        EXPECT_EQ(Difference(painted, ShownPixels(list), list), "");
        bool scrolls = (GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL) != 0;
        EXPECT_EQ(scrolls, static_cast<int>(expected) > perPage);
        if (scrolls) {
            SCROLLINFO info = {sizeof info, SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
            ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &info));
            EXPECT_EQ(info.nMax - info.nMin + 1, static_cast<int>(expected));
        }
    }
}

struct SortCase {
    int column;
    int clicks;
    std::vector<std::string> expected;
};

// Matches as numbers (10 after 9), rates as rates (a name without games below
// 0%), names in the Japanese reader's order (あ and ア together, not all
// hiragana before all katakana as bytes have it; "alice" before "Bob"), and
// equal keys in the order the names came in (byte order): alice's and アカ's
// 1/3 stay in that order in both directions.
TEST_F(OpponentTableTest, HeaderClicksSortEachColumnByItsKind) {
    UseDatabase({
        {DayTicks(0, 1, 0, 0), 0, 2, 1, 0, "alice"}, {DayTicks(0, 1, 0, 1), 0, 2, 1, 0, "alice"},
        {DayTicks(0, 1, 0, 2), 0, 2, 1, 0, "alice"}, {DayTicks(0, 1, 0, 3), 0, 0, 1, 2, "alice"},
        {DayTicks(0, 1, 0, 4), 0, 0, 1, 2, "alice"}, {DayTicks(0, 1, 0, 5), 0, 0, 1, 2, "alice"},
        {DayTicks(0, 1, 0, 6), 0, 0, 1, 2, "alice"}, {DayTicks(0, 1, 0, 7), 0, 0, 1, 2, "alice"},
        {DayTicks(0, 1, 0, 8), 0, 0, 1, 2, "alice"}, {DayTicks(0, 1, 1, 0), 0, 2, 1, 0, "Bob"},
        {DayTicks(0, 1, 1, 1), 0, 2, 1, 0, "Bob"},   {DayTicks(0, 1, 1, 2), 0, 2, 1, 0, "Bob"},
        {DayTicks(0, 1, 1, 3), 0, 2, 1, 0, "Bob"},   {DayTicks(0, 1, 1, 4), 0, 2, 1, 0, "Bob"},
        {DayTicks(0, 1, 1, 5), 0, 0, 1, 2, "Bob"},   {DayTicks(0, 1, 1, 6), 0, 0, 1, 2, "Bob"},
        {DayTicks(0, 1, 1, 7), 0, 0, 1, 2, "Bob"},   {DayTicks(0, 1, 1, 8), 0, 0, 1, 2, "Bob"},
        {DayTicks(0, 1, 1, 9), 0, 0, 1, 2, "Bob"},   {DayTicks(0, 1, 2, 0), 0, 2, 1, 0, "あお"},
        {DayTicks(0, 1, 2, 1), 0, 2, 1, 0, "あお"},  {DayTicks(0, 1, 3, 0), 0, 2, 1, 0, "アカ"},
        {DayTicks(0, 1, 3, 1), 0, 2, 1, 0, "アカ"},  {DayTicks(0, 1, 3, 2), 0, 0, 1, 2, "アカ"},
        {DayTicks(0, 1, 3, 3), 0, 0, 1, 2, "アカ"},  {DayTicks(0, 1, 3, 4), 0, 0, 1, 2, "アカ"},
        {DayTicks(0, 1, 3, 5), 0, 0, 1, 2, "アカ"},  {DayTicks(0, 1, 4, 0), 0, 0, 1, 2, "いぬ"},
        {DayTicks(0, 1, 5, 0), 0, 2, 1, 0, "zero"},  {DayTicks(0, 1, 5, 1), 0, -2, 1, 0, "zero"},
    });
    ASSERT_TRUE(OpenQib());
    const SortCase cases[] = {
        {-1, 0, {"Bob", "alice", "アカ", "あお", "いぬ", "zero"}},  // as it opens: matches, most first
        {1, 1, {"zero", "いぬ", "あお", "アカ", "alice", "Bob"}},
        {0, 1, {"alice", "Bob", "zero", "あお", "アカ", "いぬ"}},
        {0, 2, {"いぬ", "アカ", "あお", "zero", "Bob", "alice"}},
        {2, 1, {"zero", "いぬ", "あお", "アカ", "alice", "Bob"}},
        {3, 1, {"zero", "あお", "いぬ", "アカ", "Bob", "alice"}},
        {4, 1, {"zero", "いぬ", "alice", "アカ", "Bob", "あお"}},
        {4, 2, {"あお", "Bob", "alice", "アカ", "いぬ", "zero"}},
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << ", clicks " << c.clicks);
        HWND table = OpenTable();
        ASSERT_TRUE(table);
        for (int i = 0; i < c.clicks; ++i) ClickHeader(table, c.column);
        EXPECT_EQ(Names(table), c.expected);
        int sorted = c.column >= 0 ? c.column : 1;
        int arrow = c.column >= 0 && c.clicks % 2 == 1 ? HDF_SORTUP : HDF_SORTDOWN;
        for (int column = 0; column < 5; ++column) EXPECT_EQ(SortArrow(table, column), column == sorted ? arrow : 0);
        DestroyWindow(table);
    }
}

// The list fills the window below the search line at any size, and the next
// table opens at the size and column widths the last one had.
TEST_F(OpponentTableTest, ResizedListFillsTheWindowAndComesBackNextTime) {
    UseDatabase({{DayTicks(0, 1, 0, 0), 0, 2, 1, 0, "alice"}});
    ASSERT_TRUE(OpenQib());
    HWND table = OpenTable();
    ASSERT_TRUE(table);
    RECT frame;
    GetWindowRect(table, &frame);
    int width = frame.right - frame.left + 150, height = frame.bottom - frame.top + 120;
    SetWindowPos(table, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    SendMessageA(List(table), LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(230, 0));
    RECT client, list, search;
    GetClientRect(table, &client);
    GetWindowRect(List(table), &list);
    MapWindowPoints(nullptr, table, reinterpret_cast<POINT*>(&list), 2);
    GetWindowRect(GetDlgItem(table, IDE_OPPONENT_SEARCH), &search);
    MapWindowPoints(nullptr, table, reinterpret_cast<POINT*>(&search), 2);
    EXPECT_EQ(list.left, 0);
    EXPECT_EQ(list.right, client.right);
    EXPECT_EQ(list.bottom, client.bottom);
    EXPECT_GT(list.top, search.bottom);
    DestroyWindow(table);

    table = OpenTable();
    ASSERT_TRUE(table);
    GetWindowRect(table, &frame);
    EXPECT_EQ(frame.right - frame.left, width);
    EXPECT_EQ(frame.bottom - frame.top, height);
    EXPECT_EQ(SendMessageA(List(table), LVM_GETCOLUMNWIDTH, 0, 0), 230);
    GetClientRect(table, &client);
    GetWindowRect(List(table), &list);
    MapWindowPoints(nullptr, table, reinterpret_cast<POINT*>(&list), 2);
    EXPECT_EQ(list.right, client.right);
    EXPECT_EQ(list.bottom, client.bottom);
}

// Sizes saved at another DPI keep their layout: a table saved at 192 DPI
// opens at half those pixels at 96, one saved without a DPI (every file
// from before) as it was saved.
TEST_F(OpponentTableTest, SizesSavedAtAnotherDpiKeepTheirLayout) {
    const char kSection[] = "OpponentProfileDlg.Display";
    UseDatabase({{DayTicks(0, 1, 0, 0), 0, 2, 1, 0, "alice"}});
    ASSERT_TRUE(OpenQib());
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    const struct {
        const char* savedDpi;  // null: no Dpi key
    } cases[] = {{"192"}, {nullptr}, {"96"}};
    for (const auto& c : cases) {
        const std::string ini = settings_.settings().file.data;
        WritePrivateProfileStringA(kSection, "Width", "1000", ini.c_str());
        WritePrivateProfileStringA(kSection, "Height", "800", ini.c_str());
        WritePrivateProfileStringA(kSection, "Column0", "300", ini.c_str());
        WritePrivateProfileStringA(kSection, "Dpi", c.savedDpi, ini.c_str());
        HWND table = OpenTable();
        ASSERT_TRUE(table);
        RECT frame;
        GetWindowRect(table, &frame);
        int saved = c.savedDpi ? atoi(c.savedDpi) : 96;
        EXPECT_EQ(frame.right - frame.left, MulDiv(1000, dpi, saved)) << (c.savedDpi ? c.savedDpi : "none");
        EXPECT_EQ(frame.bottom - frame.top, MulDiv(800, dpi, saved)) << (c.savedDpi ? c.savedDpi : "none");
        EXPECT_EQ(SendMessageA(List(table), LVM_GETCOLUMNWIDTH, 0, 0), MulDiv(300, dpi, saved));
        DestroyWindow(table);
        // Closing writes the DPI it was shown at beside the sizes.
        EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA(kSection, "Dpi", 0, ini.c_str())), dpi);
    }
}
