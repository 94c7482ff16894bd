// Every text the program shows, one table per language, looked up by id.
// The Japanese table holds the program's texts as they always were; the
// English one holds what an English-speaking player reads instead.
//
// Texts are bytes of code page 932 whatever the system's code page (English
// texts are plain ASCII, so the same bytes in either); windows turn them into
// UTF-16 with WideText or Utf16Text (sjis_text.h) before they are drawn.
//
// Files the program writes for others to read (the HTML export, the CSV log,
// the history CSV) take their labels from the Japanese table in either
// language, so that a file never changes with the language chosen.
#pragma once

#include <windows.h>

enum class Language { Japanese, English };

enum TextId : int {
#define LMB_TEXT(id, japanese, english) id,
#include "base/texts/all.def"
#undef LMB_TEXT
    kTextCount
};

// The current language's text.
const char* Text(TextId id);
// The text of one language, whichever is current (files take Japanese).
const char* TextIn(Language language, TextId id);
// The current language's text as UTF-16; the pointer stays valid for the run.
const wchar_t* WideText(TextId id);

// The 15 characters' names by character id 0..14 in the current language;
// "?" for any other id.
const char* CharacterFullName(int id);
const char* CharacterShortName(int id);
const char* CharacterShortNameIn(Language language, int id);

Language CurrentLanguage();
void SetLanguage(Language language);

// "ja" / "en", the values of [General] Language in lmv.ini.
const char* LanguageKey(Language language);
// False for any other text (the caller keeps its default).
bool LanguageFromKey(const char* key, Language* language);
// The language a first start takes: Japanese when the user's Windows
// display language is Japanese, English for any other.
Language LanguageOfWindowsUser();
