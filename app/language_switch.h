// The interface language: taken at the start from lmv.ini (or, the first
// time, from the user's Windows), and switched from the tray menu, which
// makes every open window of the program again in the other language, each
// in its place, size and show state.
#pragma once

#include <windows.h>

#include "base/settings.h"
#include "base/texts.h"

// [General] Language, or the user's Windows display language when the key
// is absent or holds no language; made current before any window is made.
void TakeStartLanguage(const ProgramSettings& settings);
// Writes the language the start took when lmv.ini did not hold it; called
// with the other settings at the end (a first start writes nothing while it
// runs, and a refused start nothing at all).
void KeepStartLanguage(const ProgramSettings& settings);

// The tray menu's texts in the current language and the language items' marks.
void ApplyTrayMenuTexts(HMENU trayMenu);
// Grays the language items while a dialog of the program waits for an
// answer: its owner cannot be made again under it.
void EnableLanguageItems(HMENU trayMenu, HWND mainWindow);

// The tray menu's language command: the language made current and written
// to lmv.ini at once, and every open window made again. False, changing
// nothing, when it is the current language already or a dialog waits for
// an answer.
bool SwitchLanguage(HWND mainWindow, const ProgramSettings& settings, Language language);
