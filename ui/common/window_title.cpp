#include "ui/common/window_title.h"

#include "base/base.h"
#include "base/program_title.h"
#include "base/sjis_text.h"
#include "store/trackrecord_db.h"
#include "ui/common/changed_text.h"

void DatabaseFileTitle(char* name, int capacity) {
    // The path is Shift_JIS whatever the system's code page, where the second
    // byte of a character such as 表 or ソ is 0x5C: the separators are found
    // by walking whole characters, never by looking for the byte.
    const char* path = GetDatabasePath(ProgramStore());
    const char* start = path;
    const char* dot = nullptr;
    for (const char* c = path; *c;) {
        if (IsDBCSLeadByteEx(932, static_cast<BYTE>(*c)) && c[1]) {
            c += 2;
            continue;
        }
        if (*c == '\\' || *c == '/' || *c == ':') {
            start = c + 1;
            dot = nullptr;
        } else if (*c == '.') {
            dot = c;
        }
        ++c;
    }
    uint32_t length = dot && dot > start ? static_cast<uint32_t>(dot - start) : static_cast<uint32_t>(lstrlenA(start));
    LocalString base;
    base.Assign(start);
    if (length < base.length) base.data[length] = '\0';
    uint32_t fitting = FittingLength(base.data, capacity > 0 ? static_cast<uint32_t>(capacity - 1) : 0);
    memcpy(name, base.data, fitting);
    if (capacity > 0) name[fitting] = '\0';
}

void ShowProgramTitle(HWND window) {
    char name[1025];
    DatabaseFileTitle(name, sizeof name);
    char title[1200];
    // Setting a caption redraws the frame even when the text is the same.
    SetTextIfChanged(window, FormatText(title, PROGRAM_TITLE " - %s", name));
}
