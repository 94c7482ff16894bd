// The match history as CSV (RFC 4180) for spreadsheets: one line of titles,
// then one line per row with the date and time, both names, both character
// names, the row's wins and losses as the tables count them (p1win/2,
// p2win/2), and the stored numbers (timestamp ticks, p1id, p1win, p2id,
// p2win). Fields holding a comma, a quote or a line break are quoted, quotes
// doubled; lines end in CR LF. The text is built in Shift_JIS (code page
// 932 on any system) and turned into UTF-8 for a file, whose BOM tells a
// spreadsheet which encoding it reads. Titles and character names are
// Japanese in either language, so the file never changes with it.
#pragma once

#include "base/base.h"
#include "base/growing_text.h"
#include "base/match_record.h"

void AppendHistoryCsvHeader(GrowingText& text);
// A row whose record was gone when it was read (known) shows its time and
// timestamp only.
void AppendHistoryCsvRow(GrowingText& text, const MatchRecord& row, bool known);

// Shift_JIS text (code page 932) to UTF-8, appended to out; false when the
// text does not convert.
bool AppendUtf8(GrowingText& out, const char* text, uint32_t length);
