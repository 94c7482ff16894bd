// The history CSV is read by other programs: the same bytes whatever the
// language of the program and the code page of the system.
#include <gtest/gtest.h>

#include <string>

#include "base/texts.h"
#include "store/history_csv.h"
#include "store/local_time.h"
#include "tests/support/fixture_database.h"

namespace {

using testing_support::MakeRecord;

// The file's bytes after the BOM, as the history window writes them.
std::string Utf8File(Language language) {
    Language saved = CurrentLanguage();
    SetLanguage(language);
    GrowingText text;
    AppendHistoryCsvHeader(text);
    SYSTEMTIME at = {2009, 3, 0, 5, 21, 4, 5, 0};
    // 〜 (81 60), ① (87 40), 髙 (FB FC), half-width ｱ (B1) and ソ (83 5C).
    AppendHistoryCsvRow(text, MakeRecord(LocalTicks(at), "\x81\x60\x87\x40,\xFB\xFC", 0, 2, "\xB1\x83\x5C", 10, 0),
                        true);
    GrowingText utf8;
    EXPECT_TRUE(AppendUtf8(utf8, text.Text(), text.length));
    SetLanguage(saved);
    return std::string(utf8.Text(), utf8.length);
}

}  // namespace

TEST(HistoryCsv, TheFileIsTheSameInEitherLanguageWithJapaneseTitlesAndNames) {
    const std::string japanese = Utf8File(Language::Japanese);
    EXPECT_EQ(Utf8File(Language::English), japanese);
    const std::string firstLine = japanese.substr(0, japanese.find("\r\n"));
    EXPECT_EQ(firstLine, u8"日時,1Pプロフ,2Pプロフ,1Pキャラ,2Pキャラ,勝,負,timestamp,p1id,p1win,p2id,p2win");
    const std::string row = japanese.substr(firstLine.size() + 2);
    // The names as the characters Windows gives their bytes: U+FF5E, U+2460,
    // U+9AD9, U+FF71, U+30BD; the character names Japanese.
    const std::string expected =
        "2009/03/05 21:04:05,\"\xEF\xBD\x9E\xE2\x91\xA0,\xE9\xAB\x99\",\xEF\xBD\xB1\xE3\x82\xBD," +
        std::string(u8"霊夢,鈴仙,1,0,");
    EXPECT_EQ(row.substr(0, expected.size()), expected);
}
