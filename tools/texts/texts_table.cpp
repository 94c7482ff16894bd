// Writes the table of every text the program shows, Japanese beside English,
// as a Markdown page in UTF-8 (docs/texts.md): the guide for players who keep
// the Japanese interface, made from the program's own tables so that it
// lists every text and never drifts from them.
//   texts_table.exe <output file>
#include <windows.h>

#include <stdio.h>

#include "base/base.h"
#include "base/texts.h"

namespace {

// Shift_JIS to UTF-8, with the line breaks and table bars of a text made safe
// for one Markdown table cell.
void WriteCell(FILE* out, const char* sjis) {
    int units = MultiByteToWideChar(932, 0, sjis, -1, nullptr, 0);
    if (units <= 0) return;
    wchar_t* wide = static_cast<wchar_t*>(DefaultAllocator.Allocate(units * sizeof(wchar_t)));
    MultiByteToWideChar(932, 0, sjis, -1, wide, units);
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    char* utf8 = static_cast<char*>(DefaultAllocator.Allocate(bytes));
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, bytes, nullptr, nullptr);
    for (const char* c = utf8; *c; ++c) {
        if (*c == '\r') continue;
        if (*c == '\n') {
            fputs("<br>", out);
        } else if (*c == '|') {
            fputs("\\|", out);
        } else {
            fputc(*c, out);
        }
    }
    DefaultAllocator.Free(utf8);
    DefaultAllocator.Free(wide);
}

}  // namespace

int main(int argc, char** argv) {
    ConstructDefaultAllocator();
    if (argc != 2) {
        fputs("usage: texts_table.exe <output.md>\n", stderr);
        return 2;
    }
    FILE* out = fopen(argv[1], "wb");
    if (!out) {
        fputs("texts_table: cannot write the output file\n", stderr);
        return 1;
    }
    fputs("# Every text of Lumbreval, in Japanese and in English\n\n"
          "The program shows these texts in the language chosen under \"Language / \xE8\xA8\x80\xE8\xAA\x9E\" in the\n"
          "tray menu (`[General] Language=ja` or `en` in lmv.ini). For players who keep the\n"
          "Japanese interface, the English column gives the meaning of each text. `%s` and `%d`\n"
          "stand for a name or a number the program fills in.\n\n"
          "This page is made from the program's own text tables (`tools/texts/texts_table.cpp`):\n"
          "after a change to them, run `tools/texts-table.sh` and commit the result.\n\n"
          "| Japanese | English |\n|---|---|\n",
          out);
    for (int id = 0; id < kTextCount; ++id) {
        fputs("| ", out);
        WriteCell(out, TextIn(Language::Japanese, static_cast<TextId>(id)));
        fputs(" | ", out);
        WriteCell(out, TextIn(Language::English, static_cast<TextId>(id)));
        fputs(" |\n", out);
    }
    return fclose(out) == 0 ? 0 : 1;
}
