#include "store/history_csv.h"
#include "base/texts.h"

#include <sqlite3.h>

#include "store/local_time.h"

namespace {

void AppendField(GrowingText& text, const char* field) {
    bool quoted = false;
    for (const char* c = field; *c; ++c) {
        // A 0x22 or 0x2C byte can only be the quote or the comma itself: the
        // trail bytes of Shift_JIS start at 0x40, so no character hides one.
        if (*c == '"' || *c == ',' || *c == '\r' || *c == '\n') quoted = true;
    }
    if (!quoted) {
        text.Append(field);
        return;
    }
    text.Append("\"");
    for (const char* c = field; *c; ++c) text.Append(c, 1).Append(*c == '"' ? "\"" : "");
    text.Append("\"");
}

void AppendNumber(GrowingText& text, const char* format, ...) {
    char buffer[1000];
    va_list args;
    va_start(args, format);
    FormatTextV(buffer, format, args);
    va_end(args);
    text.Append(buffer);
}

void AppendCharacter(GrowingText& text, int32_t id) {
    if (id >= 0 && id < kCharacterCount) {
        text.Append(CharacterShortNameIn(Language::Japanese, id));
    } else {
        AppendNumber(text, "%d", id);
    }
}

// The name field holds 36 bytes; a name of 36 without its terminator must
// not run into the next field.
void AppendName(GrowingText& text, const char (&name)[36]) {
    char copy[37];
    memcpy(copy, name, 36);
    copy[36] = '\0';
    AppendField(text, copy);
}

}  // namespace

void AppendHistoryCsvHeader(GrowingText& text) {
    // A file for other programs: its titles never change with the language.
    text.Append(TextIn(Language::Japanese, kTextHistoryCsvTitles)).Append("\r\n");
}

void AppendHistoryCsvRow(GrowingText& text, const MatchRecord& row, bool known) {
    SYSTEMTIME time = LocalTimeOfTicks(row.timestamp);
    AppendNumber(text, "%d/%02d/%02d %02d:%02d:%02d,", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
                 time.wSecond);
    if (known) {
        AppendName(text, row.p1name);
        text.Append(",");
        AppendName(text, row.p2name);
        text.Append(",");
        AppendCharacter(text, row.p1id);
        text.Append(",");
        AppendCharacter(text, row.p2id);
        AppendNumber(text, ",%d,%d,", row.p1win / 2, row.p2win / 2);
    } else {
        text.Append(",,,,,,");
    }
    // wvnsprintf has no 64-bit integers; SQLite's printf has.
    char ticks[32];
    sqlite3_snprintf(sizeof ticks, ticks, "%lld", static_cast<sqlite3_int64>(row.timestamp));
    text.Append(ticks);
    if (known) {
        AppendNumber(text, ",%d,%d,%d,%d\r\n", row.p1id, row.p1win, row.p2id, row.p2win);
    } else {
        text.Append(",,,,\r\n");
    }
}

bool AppendUtf8(GrowingText& out, const char* text, uint32_t length) {
    if (length == 0) return true;
    int wideLength = MultiByteToWideChar(932, 0, text, static_cast<int>(length), nullptr, 0);
    if (wideLength <= 0) return false;
    WCHAR* wide = static_cast<WCHAR*>(DefaultAllocator.Allocate(wideLength * sizeof(WCHAR)));
    MultiByteToWideChar(932, 0, text, static_cast<int>(length), wide, wideLength);
    int utf8Length = WideCharToMultiByte(CP_UTF8, 0, wide, wideLength, nullptr, 0, nullptr, nullptr);
    bool ok = utf8Length > 0;
    if (ok) {
        char* utf8 = static_cast<char*>(DefaultAllocator.Allocate(utf8Length + 1));
        WideCharToMultiByte(CP_UTF8, 0, wide, wideLength, utf8, utf8Length, nullptr, nullptr);
        utf8[utf8Length] = '\0';
        out.Append(utf8, static_cast<uint32_t>(utf8Length));
        DefaultAllocator.Free(utf8);
    }
    DefaultAllocator.Free(wide);
    return ok;
}
