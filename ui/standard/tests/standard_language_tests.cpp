// The standard and Q-SR windows in each language: every text they show is
// the table's text of the language current when the window was made, read
// back as UTF-16 as another program reads it, and none is clipped. These
// hold on any code page: the same checks run in the en_US locale.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "base/texts.h"
#include "base/window_messages.h"
#include "res/resource.h"
#include "store/local_time.h"
#include "store/trackrecord_db.h"
#include "tests/support/text_fit.h"
#include "tests/support/wide_text.h"
#include "ui/standard/tests/standard_fixture.h"
#include "tests/support/test_store.h"

using namespace testing_support;

namespace {

const int kReimu = 0, kReisen = 10;

std::wstring CaptionOf(HWND dialog, int slot) { return WideItemText(dialog, IDC_FIRST_CAPTION + slot); }

struct LanguageCase {
    const char* name;
    Language language;
    int templateId;
    const wchar_t* allTab;
    const wchar_t* reimuTab;
    const wchar_t* tenshiTab;
    // Rows of the own view on 全体, then on the 霊夢 tab.
    const wchar_t* withReimu;
    const wchar_t* withReisen;
    const wchar_t* total;
    const wchar_t* vsReimu;
    const wchar_t* vsReisen;
    const wchar_t* subtotal;
    const wchar_t* wonMark;
    const wchar_t* lostMark;
    const wchar_t* openProfile;
    const wchar_t* allMatches;
};

const LanguageCase kLanguageCases[] = {
    {"EnglishStandard", Language::English, IDD_STANDARD, L"All", L"Reimu", L"Tenshi", L"with Reimu Hakurei",
     L"with Reisen Udongein Inaba", L"Total", L"vs Reimu Hakurei", L"vs Reisen Udongein Inaba", L"Subtotal", L"W", L"L",
     L"Open profile", L"All matches"},
    {"EnglishQsr", Language::English, IDD_QSR, L"All", L"Reimu", L"Tenshi", L"with Reimu Hakurei",
     L"with Reisen Udongein Inaba", L"Total", L"vs Reimu Hakurei", L"vs Reisen Udongein Inaba", L"Subtotal", L"W", L"L",
     L"Open profile", L"All matches"},
    {"JapaneseStandard", Language::Japanese, IDD_STANDARD, L"全体", L"霊夢", L"天子", L"with 博麗霊夢",
     L"with 鈴仙・Ｕ・イナバ", L"合計", L"vs 博麗霊夢", L"vs 鈴仙・Ｕ・イナバ", L"小計", L"勝", L"敗",
     L"プロファイルを読み込む", L"全ての対戦"},
    {"JapaneseQsr", Language::Japanese, IDD_QSR, L"全体", L"霊夢", L"天子", L"with 博麗霊夢", L"with 鈴仙・Ｕ・イナバ",
     L"合計", L"vs 博麗霊夢", L"vs 鈴仙・Ｕ・イナバ", L"小計", L"勝", L"敗", L"プロファイルを読み込む", L"全ての対戦"},
};

class StandardLanguageTest : public StandardWindowTest, public ::testing::WithParamInterface<LanguageCase> {
protected:
    void TearDown() override {
        StandardWindowTest::TearDown();
        SetLanguage(Language::Japanese);
    }

    // Opened first in the other language and destroyed, as a switch of
    // language does: nothing of that window may stay in the new one.
    void OpenInLanguage(const LanguageCase& c) {
        SetLanguage(c.language == Language::English ? Language::Japanese : Language::English);
        ASSERT_TRUE(Open(c.templateId));
        Close();
        SetLanguage(c.language);
        ASSERT_TRUE(Open(c.templateId));
    }

    // The texts of every control with the id.
    std::vector<std::wstring> TextsOf(int id) const {
        std::vector<std::wstring> texts;
        for (HWND child = GetWindow(dialog_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (GetDlgCtrlID(child) == id) texts.push_back(WideWindowText(child));
        }
        return texts;
    }
};

TEST_P(StandardLanguageTest, TabsCaptionsAndMarksAreTheTextsOfTheLanguage) {
    const LanguageCase& c = GetParam();
    AddMatches(kReimu, kReisen, 2, 1);
    OpenInLanguage(c);
    HWND tabs = GetDlgItem(dialog_, IDC_TABS);
    EXPECT_EQ(WideTabText(tabs, 0), c.allTab);
    EXPECT_EQ(WideTabText(tabs, 1), c.reimuTab);
    EXPECT_EQ(WideTabText(tabs, 15), c.tenshiTab);
    for (int position = 1; position < 16; ++position) {
        EXPECT_EQ(WideTabText(tabs, position), WideText(static_cast<TextId>(kCharacterShort0 + position - 1)))
            << position;
    }

    EXPECT_EQ(CaptionOf(dialog_, SlotOf(kReimu)), c.withReimu);
    EXPECT_EQ(CaptionOf(dialog_, SlotOf(kReisen)), c.withReisen);
    EXPECT_EQ(CaptionOf(dialog_, 15), c.total);
    EXPECT_EQ(Row(SlotOf(kReimu)), "2/1/66.67%");
    ClickTab(1);
    EXPECT_EQ(CaptionOf(dialog_, SlotOf(kReimu)), c.vsReimu);
    EXPECT_EQ(CaptionOf(dialog_, SlotOf(kReisen)), c.vsReisen);
    EXPECT_EQ(CaptionOf(dialog_, 15), c.subtotal);
    EXPECT_EQ(Row(SlotOf(kReisen)), "2/1/66.67%");

    std::vector<std::wstring> won = TextsOf(IDC_WON_MARK), lost = TextsOf(IDC_LOST_MARK);
    EXPECT_EQ(won, std::vector<std::wstring>(16, c.wonMark));
    EXPECT_EQ(lost, std::vector<std::wstring>(16, c.lostMark));
    EXPECT_EQ(WideWindowText(dialog_), WideOf("Lumbreval Rev.1008 Test 勝手に改造Ver - Fixture"));
}

TEST_P(StandardLanguageTest, SystemMenuItemsAreTheTextsOfTheLanguage) {
    const LanguageCase& c = GetParam();
    OpenInLanguage(c);
    HMENU menu = GetSystemMenu(dialog_, FALSE);
    const TextId kSeparator = kTextCount;
    const TextId items[] = {kTextMenuOpenProfile,
                            kSeparator,
                            kTextMenuUndo,
                            kTextMenuRedo,
                            kSeparator,
                            kTextMenuOwnDirection,
                            kTextMenuOpponentDirection,
                            kSeparator,
                            kTextPeriodAll,
                            kTextPeriodLast30,
                            kTextPeriodLast50,
                            kTextPeriodLast100,
                            kTextPeriodToday,
                            kTextPeriodYesterday,
                            kTextPeriodCustom,
                            kTextMenuTrend,
                            kSeparator,
                            kTextMenuOpponentTable,
                            kTextMenuHistory,
                            kSeparator,
                            kTextMenuExportHtml,
                            kSeparator,
                            kTextMenuCopyImage,
                            kTextMenuSaveImage,
                            kSeparator};
    int position = 0;
    for (TextId item : items) {
        EXPECT_EQ(WideMenuText(menu, position), item == kSeparator ? L"" : WideText(item)) << position;
        ++position;
    }
    EXPECT_EQ(WideMenuText(menu, 0), c.openProfile);
    EXPECT_EQ(WideMenuText(menu, 8), c.allMatches);
}

// The longest names ("vs Reisen Udongein Inaba", "with アリス・マーガトロイド")
// are measured as the characters they show, on both views and both tabs.
TEST_P(StandardLanguageTest, NoTextIsClipped) {
    const LanguageCase& c = GetParam();
    OpenInLanguage(c);
    // Measured as shown: the window is made hidden.
    ShowWindow(dialog_, SW_SHOWNOACTIVATE);
    for (int tab : {0, 1}) {
        for (bool own : {true, false}) {
            SysCommand(own ? IDM_DIR_OWN : IDM_DIR_OPPONENT);
            ClickTab(tab);
            std::vector<std::string> problems = FitProblems(dialog_);
            EXPECT_TRUE(problems.empty()) << "tab " << tab << (own ? " own" : " opponent") << ": "
                                          << (problems.empty() ? "" : problems[0]);
        }
    }
}

// Without a database the first refresh fails; the captions are still those
// of the language, not the template's Japanese.
TEST_P(StandardLanguageTest, AWindowWhoseFirstRefreshFailsStillShowsTheLanguage) {
    const LanguageCase& c = GetParam();
    CloseTrackrecord(TestStore());
    SetLanguage(c.language);
    ASSERT_TRUE(Open(c.templateId));
    EXPECT_EQ(CaptionOf(dialog_, SlotOf(kReimu)), c.vsReimu);
    EXPECT_EQ(CaptionOf(dialog_, 15), c.subtotal);
    EXPECT_EQ(WideTabText(GetDlgItem(dialog_, IDC_TABS), 0), c.allTab);
}

class StandardRemakeTest : public StandardWindowTest {
protected:
    void TearDown() override {
        StandardWindowTest::TearDown();
        SetLanguage(Language::Japanese);
    }
    bool Checked(UINT id) const {
        return (GetMenuState(GetSystemMenu(dialog_, FALSE), id, MF_BYCOMMAND) & MF_CHECKED) != 0;
    }
};

// A switch of language makes the window again: the new one shows the same
// period, direction and tab in the new language; a window made any other
// way starts afresh.
TEST_F(StandardRemakeTest, AWindowMadeAgainForALanguageKeepsWhatItShowed) {
    const int kSakuya = 2;
    AddMatches(kReimu, kSakuya, 3, 0);  // days ago
    AddMatch(CurrentLocalTicks(), kReimu, kSakuya, 2, 0);
    ASSERT_TRUE(Open());
    SysCommand(IDM_PERIOD_TODAY);
    SysCommand(IDM_DIR_OPPONENT);
    ClickTab(3);  // 咲夜, the opponent
    HWND made = nullptr;
    SendMessageW(dialog_, WMU_REMAKE, 0, reinterpret_cast<LPARAM>(&made));
    EXPECT_EQ(made, nullptr) << "the main window makes the display window";
    Close();
    SetLanguage(Language::English);
    ASSERT_TRUE(Open());
    EXPECT_EQ(TabCtrl_GetCurSel(GetDlgItem(dialog_, IDC_TABS)), 3);
    EXPECT_TRUE(Checked(IDM_PERIOD_TODAY));
    EXPECT_FALSE(Checked(IDM_PERIOD_ALL));
    EXPECT_TRUE(Checked(IDM_DIR_OPPONENT));
    EXPECT_FALSE(Checked(IDM_DIR_OWN));
    EXPECT_EQ(CaptionOf(dialog_, SlotOf(kReimu)), L"with Reimu Hakurei");
    EXPECT_EQ(Row(SlotOf(kReimu)), "1/0/100.00%");

    Close();
    ASSERT_TRUE(Open());
    EXPECT_EQ(TabCtrl_GetCurSel(GetDlgItem(dialog_, IDC_TABS)), 0);
    EXPECT_TRUE(Checked(IDM_PERIOD_ALL));
    EXPECT_TRUE(Checked(IDM_DIR_OWN));
    EXPECT_EQ(Row(SlotOf(kReimu)), "4/0/100.00%");
}

INSTANTIATE_TEST_SUITE_P(Languages, StandardLanguageTest, ::testing::ValuesIn(kLanguageCases),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.name); });

}  // namespace
