// The trend window in each interface language, read back as another program
// reads it (the wide functions): every text from the table of the language,
// and opponent names with Shift_JIS-only characters as their characters.
// Also run under code page 1252, so nothing here may read through the
// system's code page.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "base/program_instance.h"
#include "base/sjis_text.h"
#include "base/texts.h"
#include "res/resource.h"
#include "base/window_messages.h"
#include "store/record_filter.h"
#include "ui/common/period_menu.h"
#include "tests/support/wide_text.h"
#include "ui/trend/tests/trend_fixture.h"
#include "ui/trend/trend_plot.h"
#include "ui/trend/trend_window.h"
#include "tests/support/test_store.h"

using testing_support::WideItemText;
using testing_support::WideWindowText;
using trend_fixture::FixtureRow;

namespace {

// Opens the trend window on rows given to UseRows and reads back its caption, controls, tip and
// the plot's drawing, as text records and as pixels. TrendLanguageTest runs its tests once per
// entry of kLanguages and sets the language before the window is made; TrendRemakeTest opens the
// window in Japanese and has it made again in English. Choose stands in for a user's pick in a
// list. Both fixtures destroy their windows before they restore the language.
const long long kSecond = 10000000;

// 〜 ① 髙 ｱ 表 ソ: two-byte characters from every corner of code page 932,
// half-width kana and two trail bytes 0x5C.
const char kAwkwardName[] = "\x81\x60\x87\x40\xFB\xFC\xB1\x95\x5C\x83\x5C";
const wchar_t kAwkwardNameShown[] = L"\uFF5E\u2460\u9AD9\uFF71\u8868\u30BD";

std::vector<std::wstring> ComboTexts(HWND dialog, int item) {
    HWND box = GetDlgItem(dialog, item);
    std::vector<std::wstring> texts;
    int count = static_cast<int>(SendMessageW(box, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // CB_GETLBTEXT takes no buffer size, so an entry must fit in 255 characters and the
        // terminator.
        wchar_t text[256] = L"";
        SendMessageW(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        texts.push_back(text);
    }
    return texts;
}

// Finds the entry by its item data, which does not change with the language as its text does. A
// value missing from the list fails the test without stopping it.
void Choose(HWND trend, int list, int data) {
    HWND box = GetDlgItem(trend, list);
    int count = static_cast<int>(SendMessageW(box, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        if (static_cast<int>(SendMessageW(box, CB_GETITEMDATA, i, 0)) == data) {
            SendMessageW(box, CB_SETCURSEL, i, 0);
            // CB_SETCURSEL sends no CBN_SELCHANGE to the parent, so the notification is sent by
            // hand; without it the list would show the new choice while the window kept the old
            // one.
            SendMessageW(trend, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
            return;
        }
    }
    ADD_FAILURE() << "no entry " << data << " in list " << list;
}

// The texts the plot draws, as UTF-16, from a metafile it is printed into.
int CALLBACK CollectWideText(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM context) {
    std::vector<std::wstring>* texts = reinterpret_cast<std::vector<std::wstring>*>(context);
    const BYTE* start = reinterpret_cast<const BYTE*>(record);
    if (record->iType == EMR_EXTTEXTOUTW) {
        const EMREXTTEXTOUTW* text = reinterpret_cast<const EMREXTTEXTOUTW*>(record);
        // offString counts bytes from the start of the whole record, hence the byte pointer. The
        // length comes from nChars because the string need not end in a null.
        const wchar_t* chars = reinterpret_cast<const wchar_t*>(start + text->emrtext.offString);
        texts->push_back(std::wstring(chars, text->emrtext.nChars));
    } else if (record->iType == EMR_EXTTEXTOUTA) {
        // Bytes drawn through the system's code page: kept as a marker that fails every comparison.
        texts->push_back(L"<ANSI>");
    }
    return 1;
}

std::vector<std::wstring> DrawnTexts(HWND plot) {
    std::vector<std::wstring> texts;
    HDC metafile = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    // WM_PRINTCLIENT has the plot paint into the metafile's device context, where a text call
    // leaves a record that still holds its characters.
    SendMessageW(plot, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(metafile), PRF_CLIENT);
    HENHMETAFILE recorded = CloseEnhMetaFile(metafile);
    EnumEnhMetaFile(nullptr, recorded, CollectWideText, &texts, nullptr);
    DeleteEnhMetaFile(recorded);
    return texts;
}

// Compares whole strings: a text drawn in two pieces, or with something added to it, is not found.
bool Holds(const std::vector<std::wstring>& texts, const std::wstring& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

BOOL CALLBACK FindVisibleTip(HWND window, LPARAM found) {
    wchar_t name[32] = L"";
    GetClassNameW(window, name, 32);
    // Window class names are not case-sensitive, hence lstrcmpiW. Hidden tips are passed over, and
    // of several visible ones the last found is kept, because the search goes on.
    if (lstrcmpiW(name, TOOLTIPS_CLASSW) == 0 && IsWindowVisible(window)) *reinterpret_cast<HWND*>(found) = window;
    return TRUE;
}

// The tip shown for the point of the plot at index of count, as UTF-16.
std::wstring TipAt(HWND trend, uint32_t index, uint32_t count) {
    HWND plot = GetDlgItem(trend, IDC_TREND_PLOT);
    RECT client;
    GetClientRect(plot, &client);
    RECT area = TrendDataArea(client.right, client.bottom);
    int x = TrendPointX(area, index, count);
    // The position is in client coordinates. The lookup below expects the tip to be visible once
    // this call returns.
    SendMessageW(plot, WM_MOUSEMOVE, 0, MAKELPARAM(x, (area.top + area.bottom) / 2));
    HWND tip = nullptr;
    // A tooltip is a popup, not a child of the plot, so it is looked for among the thread's
    // top-level windows.
    EnumThreadWindows(GetCurrentThreadId(), FindVisibleTip, reinterpret_cast<LPARAM>(&tip));
    if (!tip) return L"<no tip>";
    wchar_t text[1024] = L"";
    TOOLINFOW tool = {};
    tool.cbSize = sizeof tool;
    // The control finds a tool by hwnd and uId together, so this pair must be the one the window
    // registered: the window itself and the plot's handle as the id.
    tool.hwnd = trend;
    tool.uId = reinterpret_cast<UINT_PTR>(plot);
    tool.lpszText = text;
    SendMessageW(tip, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&tool));
    return text;
}

// What each language must show; the composed texts written out in full.
struct LanguageCase {
    Language language;
    const char* name;
    const wchar_t* widths[3];
    const wchar_t* caption;
    const wchar_t* figures;
    const wchar_t* rollingLegend;
    const wchar_t* narrowedCaptionEnd;  // own character 2, opponent all
};

// The figures belong to the rows won, won, lost: 2 of 3 is 66.67 %, the run now is 1 loss, the
// longest runs are 2 wins and 1 loss. Changing those rows in the test means changing both texts
// here.
const LanguageCase kLanguages[] = {
    {Language::Japanese, "Japanese", {L"30戦", L"50戦", L"100戦"}, L"勝率推移グラフ - 全ての対戦 - 全体 対 全体",
     L"対戦数 3　勝 2　敗 1　勝率 66.67%　現在 1連敗　最長連勝 2　最長連敗 1", L"直近30戦の勝率", L"咲夜 対 全体"},
    {Language::English, "English", {L"30 matches", L"50 matches", L"100 matches"},
     L"Win-rate trend - All matches - All vs All",
     L"Matches 3  Won 2  Lost 1  Win rate 66.67%  Now 1 lost in a row  Longest winning run 2  Longest losing run 1",
     L"Last 30 matches", L"Sakuya vs All"},
};

// Found by GoogleTest through the argument's namespace; without it a failure would print the bytes
// of the struct instead of the language.
void PrintTo(const LanguageCase& c, std::ostream* out) { *out << c.name; }

class TrendLanguageTest : public trend_fixture::TrendTest, public ::testing::WithParamInterface<LanguageCase> {
protected:
    void SetUp() override {
        TrendTest::SetUp();
        saved_ = CurrentLanguage();
        SetLanguage(GetParam().language);
        owner_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, ProgramInstance(), nullptr);
    }
    void TearDown() override {
        // A test that stopped before opening leaves trend_ null, which IsWindow refuses. The
        // window goes before its owner, since destroying an owner destroys what it owns.
        if (IsWindow(trend_)) DestroyWindow(trend_);
        DestroyWindow(owner_);
        SetLanguage(saved_);
        TrendTest::TearDown();
    }
    HWND Open(const std::vector<FilterCondition>& filter = {}) {
        // The two -1 values open both lists on every character. The filter points into the
        // caller's vector, here a temporary that ends with the calling statement.
        TrendOpening opening = {filter.data(), static_cast<uint32_t>(filter.size()), 0, nullptr, -1, -1,
                                testing_support::TestParts()};
        trend_ = OpenTrendWindow(owner_, opening);
        return trend_;
    }

    Language saved_ = Language::Japanese;
    HWND owner_ = nullptr;
    HWND trend_ = nullptr;
};

// A match won 2-0 or lost 0-2 by own character 0 against opponent 1; narrowing to own character 2
// therefore leaves no rows.
FixtureRow Row(long long t, int won, const char* opponent = "Rival") {
    return {t, "me", 0, won ? 2 : 0, opponent, 1, won ? 0 : 2};
}

TEST_P(TrendLanguageTest, EveryTextOfTheWindowIsTheLanguages) {
    const LanguageCase& c = GetParam();
    UseRows({Row(1000000, 1), Row(1000000 + kSecond, 1), Row(1000000 + 2 * kSecond, 0)});
    HWND trend = Open();
    ASSERT_TRUE(trend);
    EXPECT_TRUE(IsWindowUnicode(trend));

    const struct {
        int item;
        TextId text;
    } fixed[] = {
        {IDC_TREND_OWN_LABEL, kTextTrendOwnLabel},     {IDC_TREND_OPPONENT_LABEL, kTextTrendOpponentLabel},
        {IDC_TREND_WIDTH_LABEL, kTextTrendWidthLabel}, {IDB_TREND_COPY, kTextTrendCopyImage},
        {IDB_TREND_SAVE, kTextTrendSaveImage},         {IDC_TREND_HELP, kTextTrendHelp},
    };
    for (const auto& f : fixed) EXPECT_EQ(WideItemText(trend, f.item), WideText(f.text)) << f.item;

    for (int list : {IDL_TREND_OWN, IDL_TREND_OPPONENT}) {
        std::vector<std::wstring> names = ComboTexts(trend, list);
        // The entry for every character and 15 characters, so the character with a given id stands
        // at position id + 1.
        ASSERT_EQ(names.size(), 16u) << list;
        EXPECT_EQ(names[0], WideText(kTextTrendEveryCharacter));
        for (int id = 0; id < 15; ++id) {
            Utf16Text expected(CharacterShortNameIn(c.language, id));
            EXPECT_EQ(names[id + 1], expected.Get()) << list << " " << id;
        }
    }
    EXPECT_EQ(ComboTexts(trend, IDL_TREND_WIDTH), (std::vector<std::wstring>{c.widths[0], c.widths[1], c.widths[2]}));

    EXPECT_EQ(WideWindowText(trend), c.caption);
    EXPECT_EQ(WideItemText(trend, IDC_TREND_FIGURES), c.figures);

    std::vector<std::wstring> drawn = DrawnTexts(GetDlgItem(trend, IDC_TREND_PLOT));
    EXPECT_FALSE(Holds(drawn, L"<ANSI>")) << "a text drawn through the system's code page";
    for (const std::wstring& legend :
         {std::wstring(c.rollingLegend), std::wstring(WideText(kTextTrendLegendCumulative)),
          std::wstring(WideText(kTextTrendLegendBand))}) {
        EXPECT_TRUE(Holds(drawn, legend)) << c.name;
    }

    // A narrowing without rows names its characters and says so in the plot.
    Choose(trend, IDL_TREND_OWN, 2);
    std::wstring caption = WideWindowText(trend);
    std::wstring end = c.narrowedCaptionEnd;
    ASSERT_GE(caption.size(), end.size());
    EXPECT_EQ(caption.substr(caption.size() - end.size()), end);
    EXPECT_TRUE(Holds(DrawnTexts(GetDlgItem(trend, IDC_TREND_PLOT)), WideText(kTextTrendNoMatches))) << c.name;
}

TEST_P(TrendLanguageTest, AnOpponentsShiftJisNameShowsAsItsCharactersInTheCaptionAndTheTip) {
    UseRows({Row(1000000, 1, "Rival"), Row(1000000 + kSecond, 0, kAwkwardName), Row(1000000 + 2 * kSecond, 1)});
    HWND trend = Open({NameCondition(P2Name, kAwkwardName)});
    ASSERT_TRUE(trend);
    std::wstring caption = WideWindowText(trend);
    EXPECT_NE(caption.find(std::wstring(L"2P[") + kAwkwardNameShown + L"]"), std::wstring::npos);
    // Only the one row of that name is in the window.
    EXPECT_EQ(WideItemText(trend, IDC_TREND_FIGURES).rfind(GetParam().language == Language::English ? L"Matches 1 "
                                                                                                 : L"対戦数 1　",
                                                       0),
              0u);
    std::wstring tip = TipAt(trend, 0, 1);
    EXPECT_NE(tip.find(kAwkwardNameShown), std::wstring::npos) << "tip";
}

// The plot's pixels, drawn afresh into a bitmap.
std::vector<COLORREF> PlotPixels(HWND plot, int* width, int* height) {
    RECT client;
    GetClientRect(plot, &client);
    *width = client.right;
    *height = client.bottom;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = *width;
    // A negative height puts the top row first in memory, so pixel (x, y) is at y * width + x.
    info.bmiHeader.biHeight = -*height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    SendMessageW(plot, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
    // GDI may hold drawing calls back in a batch, so the bits are read only after the flush.
    GdiFlush();
    std::vector<COLORREF> pixels;
    const DWORD* p = static_cast<const DWORD*>(bits);
    // A DIB pixel has red in bits 16 to 23, a COLORREF in bits 0 to 7: 0x00FF0000 becomes
    // 0x000000FF. The values are copied because the bits go away with the bitmap.
    for (int i = 0; i < *width * *height; ++i) pixels.push_back(RGB((p[i] >> 16) & 0xFF, (p[i] >> 8) & 0xFF, p[i] & 0xFF));
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// The legend's longest form (N = 100) in the narrowest window the frame
// allows: it must end inside the plot, not run off its right edge.
TEST_P(TrendLanguageTest, TheLegendFitsTheNarrowestWindow) {
    UseRows({Row(1000000, 1), Row(1000000 + kSecond, 0)});
    HWND trend = Open();
    ASSERT_TRUE(trend);
    Choose(trend, IDL_TREND_WIDTH, 100);
    MINMAXINFO limits = {};
    // The window itself tells its smallest size; limits starts at zero, so the check below fails
    // if it gives none.
    SendMessageW(trend, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    ASSERT_GT(limits.ptMinTrackSize.x, 0);
    SetWindowPos(trend, nullptr, 0, 0, limits.ptMinTrackSize.x, limits.ptMinTrackSize.y, SWP_NOMOVE | SWP_NOZORDER);
    int width = 0, height = 0;
    std::vector<COLORREF> pixels = PlotPixels(GetDlgItem(trend, IDC_TREND_PLOT), &width, &height);
    RECT area = TrendDataArea(width, height);
    ASSERT_GT(width, 0);
    int ink = 0, inkAtTheEdge = 0;
    // The legend is looked for above the data area; ink there at or beyond area.right counts as
    // running over.
    for (int y = 0; y < area.top - 1; ++y) {
        for (int x = 0; x < width; ++x) {
            bool inked = pixels[static_cast<size_t>(y) * width + x] != kTrendBackground;
            ink += inked;
            inkAtTheEdge += inked && x >= area.right;
        }
    }
    EXPECT_GT(ink, 0) << "the legend is drawn";
    EXPECT_EQ(inkAtTheEdge, 0) << "the legend runs past the data area at width " << width;
}

int Chosen(HWND trend, int list) {
    HWND box = GetDlgItem(trend, list);
    // The item data of the current entry, -1 for every character, so the result can be compared
    // across languages.
    return static_cast<int>(SendMessageW(box, CB_GETITEMDATA, SendMessageW(box, CB_GETCURSEL, 0, 0), 0));
}

// Keeps a list of windows because a remake leaves two handles, the old one possibly dead already.
class TrendRemakeTest : public trend_fixture::TrendTest {
protected:
    void TearDown() override {
        for (HWND w : windows_) {
            if (IsWindow(w)) DestroyWindow(w);
        }
        if (owner_) DestroyWindow(owner_);
        SetLanguage(saved_);
        TrendTest::TearDown();
    }
    Language saved_ = CurrentLanguage();
    HWND owner_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, ProgramInstance(), nullptr);
    std::vector<HWND> windows_;
};

// The language switch asks every window for its successor: the trend window
// comes again in the new language on the same rows, period and choices.
TEST_F(TrendRemakeTest, ANewLanguageMakesTheSameWindowAgainInIt) {
    SetLanguage(Language::Japanese);
    // The third row is won by own character 3, so the narrowing to 0 leaves two rows, which the
    // figures below must still show after the remake.
    UseRows({Row(1000000, 1), Row(1000000 + kSecond, 0), {1000000 + 2 * kSecond, "me", 3, 2, "Rival", 1, 0}});
    // The period is handed over as an entry of the text table, not as finished text, so it can be
    // shown in either language. It filters nothing here.
    TrendOpening opening = {nullptr, 0, 0, PeriodLabelText(Period::Today), -1, -1, testing_support::TestParts()};
    HWND trend = OpenTrendWindow(owner_, opening);
    ASSERT_TRUE(trend);
    windows_.push_back(trend);
    Choose(trend, IDL_TREND_OWN, 0);
    Choose(trend, IDL_TREND_WIDTH, 50);
    ASSERT_EQ(WideWindowText(trend), std::wstring(L"勝率推移グラフ - ") + WideText(PeriodLabelText(Period::Today)) +
                                         L" - 霊夢 対 全体");

    // The language has to be switched first, because the successor takes its texts while it is
    // being made.
    SetLanguage(Language::English);
    HWND made = nullptr;
    SendMessageW(trend, WMU_REMAKE, 0, reinterpret_cast<LPARAM>(&made));
    ASSERT_TRUE(made);
    windows_.push_back(made);
    EXPECT_NE(made, trend);
    EXPECT_EQ(GetWindow(made, GW_OWNER), owner_);
    EXPECT_EQ(WideWindowText(made),
              std::wstring(L"Win-rate trend - ") + WideText(PeriodLabelText(Period::Today)) + L" - Reimu vs All");
    EXPECT_EQ(Chosen(made, IDL_TREND_OWN), 0);
    EXPECT_EQ(Chosen(made, IDL_TREND_OPPONENT), -1);
    EXPECT_EQ(Chosen(made, IDL_TREND_WIDTH), 50);
    EXPECT_EQ(WideItemText(made, IDC_TREND_FIGURES).rfind(L"Matches 2 ", 0), 0u) << WideItemText(made, IDC_TREND_FIGURES);
    EXPECT_EQ(WideItemText(made, IDC_TREND_HELP), WideText(kTextTrendHelp));
}

INSTANTIATE_TEST_SUITE_P(Languages, TrendLanguageTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) { return info.param.name; });

}  // namespace
