// What the user is told about a database file that cannot be opened, in the
// language of the interface, with the file's Shift_JIS path shown as its
// characters on any code page; and the offer of a file beside the program
// answers as the user chose.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "base/texts.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/wide_text.h"
#include "ui/common/database_messages.h"

using namespace testing_support;

namespace {

// 表ソ (95 5C 83 5C): trail bytes that are the byte of a backslash.
const char kPath[] = "C:\\\x95\x5C\x83\x5C\\Trackrecord.db";
const wchar_t kWidePath[] = L"C:\\\x8868\x30BD\\Trackrecord.db";

struct ProblemCase {
    const char* name;
    Language language;
    DatabaseProblem problem;
    TextId reason;
    const wchar_t* opening;  // the first words, to see the language itself
};

const ProblemCase kProblemCases[] = {
    {"EnglishBusy", Language::English, ProblemBusy, kTextDatabaseBusy, L"The profile could not be opened."},
    {"EnglishNotDatabase", Language::English, ProblemNotDatabase, kTextDatabaseNotTrackrecord,
     L"The profile could not be opened."},
    {"EnglishCannotCreate", Language::English, ProblemCannotCreate, kTextDatabaseCannotCreate,
     L"The profile could not be opened."},
    {"JapaneseNotFound", Language::Japanese, ProblemNotFound, kTextDatabaseNotFound,
     L"プロファイルのマッピングに失敗しました。"},
};

class DatabaseMessageTest : public ::testing::TestWithParam<ProblemCase> {
protected:
    void SetUp() override {
        owner_ = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner_, nullptr);
    }
    void TearDown() override {
        DestroyWindow(owner_);
        SetLanguage(Language::Japanese);
    }

    // The text of the box the action shows, answered with the button.
    std::wstring Shown(const std::function<void()>& action, int button = IDOK) {
        std::wstring text;
        ModalDriver driver(owner_);
        driver.Run(action, [&] {
            HWND box = driver.WaitForDialog();
            if (!box) return false;
            text = WideStaticTexts(box);
            PostMessageW(box, WM_COMMAND, button, 0);
            return true;
        });
        return text;
    }

    HWND owner_ = nullptr;
};

TEST_P(DatabaseMessageTest, TheProblemIsToldInTheLanguageWithThePathAsItsCharacters) {
    const ProblemCase& c = GetParam();
    SetLanguage(c.language);
    std::wstring text = Shown([&] { ShowDatabaseProblem(owner_, kPath, c.problem); });
    std::wstring expected = std::wstring(WideText(kTextMappingFailed)) + L"\r\n\r\n" + kWidePath + L"\r\n" + WideText(c.reason);
    EXPECT_EQ(text, expected);
    EXPECT_EQ(text.compare(0, wcslen(c.opening), c.opening), 0);
}

INSTANTIATE_TEST_SUITE_P(Problems, DatabaseMessageTest, ::testing::ValuesIn(kProblemCases),
                         [](const ::testing::TestParamInfo<ProblemCase>& info) { return std::string(info.param.name); });

class OfferTest : public DatabaseMessageTest {};

TEST_F(OfferTest, TheOfferNamesBothFilesAndAnswersAsTheUserChose) {
    SetLanguage(Language::English);
    const char beside[] = "D:\\\x83\x5C\\Trackrecord.db";  // ソ
    for (int button : {IDYES, IDNO}) {
        bool taken = button == IDNO;
        std::wstring text = Shown([&] { taken = OfferFileBesideProgram(owner_, kPath, beside); }, button);
        EXPECT_NE(text.find(kWidePath), std::wstring::npos);
        EXPECT_NE(text.find(L"D:\\\x30BD\\Trackrecord.db"), std::wstring::npos);
        EXPECT_NE(text.find(WideText(kTextOpenFileBesideProgram)), std::wstring::npos);
        EXPECT_EQ(taken, button == IDYES) << button;
    }
}

}  // namespace
