// Free-text notes about players, kept in a file of the program's own beside
// the database ("<database>.notes"), never in the database file itself, so
// the user's file stays exactly as the game's records left it. A switch of
// database reads that database's own notes file; a note written for one
// database is there again when it is opened again.
//
// The file is text in the system code page (Shift_JIS), lines ending in CR LF:
//
//   Lumbreval notes 1
//   <name as hex bytes>\t<note>
//
// The name is written as the hex of its bytes (two upper-case digits a
// byte), so any name the game delivers (a 0x5C trail byte, a tab, a name
// that differs from another only in case) keys exactly one note. In the
// note, a backslash is written "\\", a line break "\n" (CR LF in the edit
// box), a lone CR "\r" and a tab "\t". Lines that do not parse are kept as
// they are when the file is written again. A note saved empty removes its
// line.
#pragma once

#include "base/base.h"

// The notes file of a database path: the path with ".notes" appended.
void NotesPathOf(const char* databasePath, OwnedString& notesPath);

// The note about the name in the notes file; empty (and true) when there is
// none or no file. False when the file exists but cannot be read.
bool ReadPlayerNote(const char* notesPath, const char* name, OwnedString& note);
// Writes the note (empty: removes it), keeping every other line; the file is
// replaced whole, so a failure leaves the previous file as it was. False
// when it could not be written.
bool WritePlayerNote(const char* notesPath, const char* name, const char* note);
