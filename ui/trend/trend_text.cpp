/*
 * Turns trend data into display strings: the period description, the window caption, the figures
 * line and the tip of one row. The functions keep no state and write into the caller's buffer,
 * taking their wording from the text table at the moment of the call, so a string made before a
 * change of language has to be made again. The period description comes first, since the caption
 * takes it as finished text.
 */
#include "ui/trend/trend_text.h"
#include "base/texts.h"

#include "base/win_rate.h"
#include "store/local_time.h"

namespace {

const char* SideName(int character) {
    return character == kTrendEveryCharacter ? Text(kTextTrendEveryCharacter) : CharacterShortName(character);
}

// Joins pieces with one space and cuts the result at size bytes, terminator included. The space
// goes in only while a byte is left for it; with size 8 and 6 bytes used it takes the seventh, and
// the copy then adds just the terminator.
void AppendPiece(char* out, int size, const char* piece) {
    int used = lstrlenA(out);
    if (used > 0 && used < size - 1) lstrcatA(out, " "), ++used;
    lstrcpynA(out + used, piece, size - used);
}

}  // namespace

// Conditions are appended after the label, in the order of items, so a caller that wants the label
// alone passes count 0.
void DescribeTrendPeriod(char* out, int size, const char* label, const FilterCondition* items, uint32_t count) {
    out[0] = '\0';
    if (label) lstrcpynA(out, label, size);
    char piece[1000];
    for (uint32_t i = 0; i < count; ++i) {
        const FilterCondition& c = items[i];
        SYSTEMTIME t;
        switch (c.kind) {
        case P1Id:
            // An id outside the character range adds no piece at all.
            if (c.id >= 0 && c.id < kCharacterCount) {
                AppendPiece(out, size, FormatText(piece, "1P(%s)", CharacterShortName(c.id)));
            }
            break;
        case P2Id:
            if (c.id >= 0 && c.id < kCharacterCount) {
                AppendPiece(out, size, FormatText(piece, "2P(%s)", CharacterShortName(c.id)));
            }
            break;
        case P1Name:
            AppendPiece(out, size, FormatText(piece, "1P[%s]", c.name));
            break;
        case P2Name:
            AppendPiece(out, size, FormatText(piece, "2P[%s]", c.name));
            break;
        case TimeFrom:
            t = LocalTimeOfTicks(c.ticks);
            AppendPiece(out, size, FormatText(piece, Text(kTextTrendFrom), t.wYear, t.wMonth, t.wDay));
            break;
        case TimeTo:
            t = LocalTimeOfTicks(c.ticks);
            AppendPiece(out, size, FormatText(piece, Text(kTextTrendTo), t.wYear, t.wMonth, t.wDay));
            break;
        }
    }
    // Reached with out still empty when there was neither a label nor a condition that gave a
    // piece.
    if (out[0] == '\0') lstrcpynA(out, Text(kTextTrendEveryMatch), size);
}

void FormatTrendCaption(char* out, const char* period, const TrendNarrowing& narrowing) {
    FormatText(out, Text(kTextTrendCaptionFormat), period, SideName(narrowing.own), SideName(narrowing.opponent));
}

void FormatTrendFigures(char* out, const TrendFigures& f) {
    char rate[16];
    FormatGridRate(rate, static_cast<int>(f.wins), static_cast<int>(f.losses));
    char streak[32];
    if (f.streakKind > 0) {
        wsprintfA(streak, Text(kTextTrendWinningStreak), f.streakLength);
    } else if (f.streakKind < 0) {
        wsprintfA(streak, Text(kTextTrendLosingStreak), f.streakLength);
    } else {
        lstrcpyA(streak, Text(kTextTrendNoStreak));
    }
    FormatText(out, Text(kTextTrendFigures),
               static_cast<int>(f.wins + f.losses), static_cast<int>(f.wins), static_cast<int>(f.losses), rate, streak,
               f.longestWinning, f.longestLosing);
}

void FormatTrendTip(char* out, const MatchRecord& record, bool correction, int number, int width, float rolling) {
    SYSTEMTIME t = LocalTimeOfTicks(record.timestamp);
    char result[64];
    if (correction) {
        // Only the sign of delta is shown, and p2win is looked at only when p1win is 0: p1win 0
        // with p2win -2 gives the loss text with "-".
        int delta = record.p1win != 0 ? record.p1win / 2 : record.p2win / 2;
        wsprintfA(result, Text(kTextTrendTipCorrection), Text(record.p1win != 0 ? kTextTrendTipWin : kTextTrendTipLoss),
                  delta < 0 ? "-" : "+");
    } else if (record.p1win > record.p2win) {
        wsprintfA(result, Text(kTextTrendTipWon), record.p1win, record.p2win);
    } else if (record.p2win > record.p1win) {
        wsprintfA(result, Text(kTextTrendTipLost), record.p1win, record.p2win);
    } else {
        wsprintfA(result, Text(kTextTrendTipDrawn), record.p1win, record.p2win);
    }
    char rate[16];
    // Exact comparison works because the gap value -1 lies outside the 0..1 of real rates.
    if (rolling == kTrendGap) {
        lstrcpyA(rate, "--.--%");
    } else {
        // wsprintfA cannot print floats, so the rate becomes whole hundredths of a percent,
        // rounded: 0.58333 gives 5833 and prints as 58.33%.
        int v = static_cast<int>(rolling * 10000.0f + 0.5f);
        wsprintfA(rate, "%d.%02d%%", v / 100, v % 100);
    }
    const char* own = record.p1id >= 0 && record.p1id < kCharacterCount ? CharacterShortName(record.p1id) : "?";
    const char* opponent =
        record.p2id >= 0 && record.p2id < kCharacterCount ? CharacterShortName(record.p2id) : "?";
    FormatText(out, Text(kTextTrendTip), number,
               t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, record.p2name[0] ? record.p2name : Text(kTextTrendTipNoName),
               own, opponent, result, width, rate);
}
