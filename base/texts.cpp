/*
 * Holds the program's texts in Japanese and English and hands them out by id, as bytes or as
 * UTF-16, in the language currently set. Byte lookups read the constant tables directly, while
 * wide ones go through a table converted once per language. Nothing here frees or rebuilds such a
 * table, so wide pointers stay valid after SetLanguage.
 */
#include "base/texts.h"

#include "base/base.h"

namespace {

// Both tables expand the same list, so an index means the same text in either; the extra slot
// holds the closing null.
const char* const kJapanese[kTextCount + 1] = {
#define LMB_TEXT(id, japanese, english) japanese,
#include "base/texts/all.def"
#undef LMB_TEXT
    nullptr,
};

const char* const kEnglish[kTextCount + 1] = {
#define LMB_TEXT(id, japanese, english) english,
#include "base/texts/all.def"
#undef LMB_TEXT
    nullptr,
};

Language current = Language::Japanese;

// Each language's texts in UTF-16, made on first use: one block per language
// holding every text end to end, and the start of each.
struct WideTable {
    // Null until the table is made, which is how WideTableOf knows that it still has to convert.
    wchar_t* block;
    const wchar_t* starts[kTextCount + 1];
};
WideTable wideTables[2];

const char* const* TableOf(Language language) {
    return language == Language::English ? kEnglish : kJapanese;
}

const WideTable& WideTableOf(Language language) {
    WideTable& table = wideTables[language == Language::English ? 1 : 0];
    if (table.block) return table;
    const char* const* texts = TableOf(language);
    int total = 0;
    // With -1 each length includes the terminating zero. Texts of 3 and 5 characters count 4 + 6 =
    // 10, start at 0 and 4, and get a block of 11 for the closing zero.
    for (int i = 0; i < kTextCount; ++i) total += MultiByteToWideChar(932, 0, texts[i], -1, nullptr, 0);
    wchar_t* block = static_cast<wchar_t*>(DefaultAllocator.Allocate((total + 1) * sizeof(wchar_t)));
    int at = 0;
    for (int i = 0; i < kTextCount; ++i) {
        table.starts[i] = block + at;
        int written = MultiByteToWideChar(932, 0, texts[i], -1, block + at, total - at);
        if (written <= 0) {
            block[at] = L'\0';
            written = 1;
        }
        at += written;
    }
    block[at] = L'\0';
    table.starts[kTextCount] = block + at;
    // Set last, because a block that is not null marks the table as finished.
    table.block = block;
    return table;
}

bool IsTextId(TextId id) { return id >= 0 && id < kTextCount; }

}  // namespace

const char* TextIn(Language language, TextId id) { return IsTextId(id) ? TableOf(language)[id] : ""; }

const char* Text(TextId id) { return TextIn(current, id); }

const wchar_t* WideText(TextId id) { return IsTextId(id) ? WideTableOf(current).starts[id] : L""; }

const char* CharacterFullName(int id) {
    // Relies on the fifteen ids from kCharacterFull0 on being consecutive; numbers outside 0 to 14
    // give "?".
    return id >= 0 && id < 15 ? Text(static_cast<TextId>(kCharacterFull0 + id)) : "?";
}

const char* CharacterShortNameIn(Language language, int id) {
    return id >= 0 && id < 15 ? TextIn(language, static_cast<TextId>(kCharacterShort0 + id)) : "?";
}

const char* CharacterShortName(int id) { return CharacterShortNameIn(current, id); }

Language CurrentLanguage() { return current; }

void SetLanguage(Language language) { current = language; }

const char* LanguageKey(Language language) { return language == Language::English ? "en" : "ja"; }

// Writes *language only when the key matches, so a caller can put its default there first.
bool LanguageFromKey(const char* key, Language* language) {
    if (lstrcmpiA(key, "ja") == 0) {
        *language = Language::Japanese;
        return true;
    }
    if (lstrcmpiA(key, "en") == 0) {
        *language = Language::English;
        return true;
    }
    return false;
}

// Goes by the language of the Windows interface, not by the code page, and leaves the current
// language unchanged.
Language LanguageOfWindowsUser() {
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE ? Language::Japanese : Language::English;
}
