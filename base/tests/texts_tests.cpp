/*
 * Checks the conversions between Shift_JIS and UTF-16 and the tables of texts in two languages.
 * The conversion tests go both ways and cover refusals and cuts; the table tests walk every text
 * id or switch the language and look at what the lookups return. The current language is shared by
 * the whole process, so tests that change it hold a LanguageGuard.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "base/base.h"
#include "base/sjis_text.h"
#include "base/texts.h"

namespace {

// Create it before the first SetLanguage of a test: it remembers the language at that moment and
// restores it even when an ASSERT leaves the test early.
struct LanguageGuard {
    Language saved = CurrentLanguage();
    ~LanguageGuard() { SetLanguage(saved); }
};

}  // namespace

// Names the game stores are Shift_JIS whatever the system's code page; this
// runs both under code page 932 and 1252.
TEST(ShiftJisTextTest, NamesComeOutAsTheirCharactersAndGoBackAsTheSameBytes) {
    struct Case {
        const char* bytes;
        const wchar_t* shown;
    } cases[] = {
        {"\x81\x60", L"\uFF5E"},          // 〜, which Windows' code page 932 reads as the full-width tilde
        {"\x87\x40", L"①"},
        {"\xFB\xFC", L"髙"},              // an NEC/IBM extension
        {"\xB1\xB2\xB3", L"ｱｲｳ"},        // half-width kana, one byte each
        {"\x95\x5C\x83\x5C", L"表ソ"},    // trail bytes 0x5C
        {"abc", L"abc"},
    };
    for (const Case& c : cases) {
        Utf16Text wide(c.bytes);
        EXPECT_EQ(std::wstring(c.shown), std::wstring(wide.Get(), wide.Length())) << c.bytes;
        LocalString back;
        ASSERT_TRUE(SjisFromUtf16(wide.Get(), -1, &back)) << c.bytes;
        EXPECT_EQ(std::string(c.bytes), std::string(back.data));
    }
}

TEST(ShiftJisTextTest, CharactersWithoutAShiftJisFormAreRefusedNotReplaced) {
    const wchar_t* refused[] = {L"caf\u00e9", L"\uD55C\uAE00", L"\u20AC", L"a\U0001F600"};
    // A conversion that replaced characters could turn é into a plain e and so store a different
    // name.
    for (const wchar_t* text : refused) {
        // Starts with text in it to show that a refusal also empties the output, even when a part
        // such as the a before the last character could be converted.
        LocalString out("old");
        EXPECT_FALSE(SjisFromUtf16(text, -1, &out));
        EXPECT_STREQ("", out.data);
    }
}

TEST(ShiftJisTextTest, AFittingCutNeverSplitsACharacterOnAnyCodePage) {
    // 表 is 0x95 0x5C: under code page 1252 a cut by the system's lead bytes
    // would keep the 0x95 alone.
    EXPECT_EQ(2u, FittingLength("\x95\x5C\x95\x5C", 3));
    // Two bytes would hold the a and only the first half of 表, so the cut falls back to 1.
    EXPECT_EQ(1u, FittingLength("a\x95\x5C", 2));
}

TEST(TextTableTest, EnglishTextsAreAsciiSoTheirBytesHoldOnEveryCodePage) {
    for (int id = 0; id < kTextCount; ++id) {
        const char* english = TextIn(Language::English, static_cast<TextId>(id));
        ASSERT_NE(english[0], '\0') << "text " << id << " has no English form";
        for (const char* c = english; *c; ++c) {
            EXPECT_LT(static_cast<unsigned char>(*c), 0x80) << "text " << id << ": " << english;
        }
    }
}

TEST(TextTableTest, EveryJapaneseTextIsShiftJisAndTheWideFormIsItsConversion) {
    LanguageGuard guard;
    SetLanguage(Language::Japanese);
    for (int id = 0; id < kTextCount; ++id) {
        const char* japanese = Text(static_cast<TextId>(id));
        // With this flag an invalid byte makes the call return 0. The wide table is built without
        // the flag, so bad bytes have to be caught here.
        ASSERT_GT(MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, japanese, -1, nullptr, 0), 0) << "text " << id;
        Utf16Text expected(japanese);
        EXPECT_EQ(std::wstring(expected.Get()), std::wstring(WideText(static_cast<TextId>(id)))) << "text " << id;
    }
}

TEST(TextTableTest, TheLanguageChoosesTheTableAndFilesKeepJapanese) {
    LanguageGuard guard;
    SetLanguage(Language::English);
    EXPECT_STREQ("Reimu Hakurei", CharacterFullName(0));
    EXPECT_STREQ("Tenshi", CharacterShortName(14));
    EXPECT_EQ(std::wstring(L"Tenshi"), std::wstring(WideText(kCharacterShort14)));
    EXPECT_STREQ("\x93\x56\x8E\x71", CharacterShortNameIn(Language::Japanese, 14));  // 天子
    EXPECT_STREQ("?", CharacterShortName(15));
    EXPECT_STREQ("?", CharacterFullName(-1));
    SetLanguage(Language::Japanese);
    // The English wide table was already built above; this shows that the switch reaches a
    // separate Japanese one.
    EXPECT_EQ(std::wstring(L"鈴仙・Ｕ・イナバ"), std::wstring(WideText(kCharacterFull10)));
}

TEST(TextTableTest, LanguageKeys) {
    struct Case {
        const char* key;
        bool known;
        Language language;
    } cases[] = {{"ja", true, Language::Japanese}, {"EN", true, Language::English}, {"en", true, Language::English},
                 {"", false, Language::Japanese},  {"de", false, Language::Japanese}, {"english", false, Language::Japanese}};
    for (const Case& c : cases) {
        // Starts as Japanese, which the unknown keys also expect: a refused key leaves the
        // variable as it was.
        Language language = Language::Japanese;
        EXPECT_EQ(c.known, LanguageFromKey(c.key, &language)) << c.key;
        EXPECT_EQ(c.language, language) << c.key;
        // Keys are matched in any case but given back in lower case, so EN returns as en.
        if (c.known) EXPECT_STREQ(LanguageKey(c.language), c.key[0] == 'E' ? "en" : c.key);
    }
}
