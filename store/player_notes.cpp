/*
 * Keeps one note per player name in a text file, reading and writing that file whole each time. A
 * name becomes a hex key, and a note is escaped to fit on one line, so a tab can separate the two
 * and a line break can end the entry. Reading scans the lines for the key and unescapes what
 * follows. Writing copies the other entries, appends the new one and swaps the finished file in
 * through a temporary one. Nothing is held in memory between calls.
 */
#include "store/player_notes.h"

namespace {

const char kFirstLine[] = "Lumbreval notes 1";

// Goes through unsigned char because a byte of 0x80 or more could be negative as a plain char and
// index outside kDigits. The bytes 0x83 0x41 give "8341".
void AppendHexName(OwnedString& out, const char* name) {
    static const char kDigits[] = "0123456789ABCDEF";
    char pair[3] = {0, 0, 0};
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c; ++c) {
        pair[0] = kDigits[*c >> 4];
        pair[1] = kDigits[*c & 15];
        out.Append(pair);
    }
}

// Both bytes of a double-byte character are copied in one turn, so the bytes 0x95 0x5C stay as
// they are while a lone 0x5C is doubled. The test of c[1] keeps a lead byte at the very end from
// pulling in the terminator.
void AppendEscaped(OwnedString& out, const char* note) {
    char piece[2] = {0, 0};
    for (const char* c = note; *c; ++c) {
        if (c[0] == '\r' && c[1] == '\n') {
            out.Append("\\n");
            ++c;
        } else if (*c == '\n') {
            out.Append("\\n");
        } else if (*c == '\r') {
            out.Append("\\r");
        } else if (*c == '\t') {
            out.Append("\\t");
        } else if (*c == '\\') {
            // A trail byte 0x5C of a double-byte character is part of that
            // character and is copied with it below, never escaped.
            out.Append("\\\\");
        } else {
            piece[0] = *c;
            out.Append(piece);
            if (IsDBCSLeadByteEx(932, static_cast<BYTE>(*c)) && c[1]) {
                piece[0] = *++c;
                out.Append(piece);
            }
        }
    }
}

// Undoes AppendEscaped and must test for lead bytes first too, or a 0x5C trail byte would be taken
// for an escape. An unknown escape such as \x adds nothing, and a backslash that ends the text is
// kept. The length is needed because the line is not terminated.
void AppendUnescaped(OwnedString& out, const char* text, uint32_t length) {
    char piece[2] = {0, 0};
    for (uint32_t i = 0; i < length; ++i) {
        char c = text[i];
        if (IsDBCSLeadByteEx(932, static_cast<BYTE>(c)) && i + 1 < length) {
            char pair[3] = {c, text[i + 1], 0};
            out.Append(pair);
            ++i;
            continue;
        }
        if (c == '\\' && i + 1 < length) {
            char next = text[++i];
            out.Append(next == 'n' ? "\r\n" : next == 'r' ? "\r" : next == 't' ? "\t" : next == '\\' ? "\\" : "");
            continue;
        }
        piece[0] = c;
        out.Append(piece);
    }
}

// The whole file, or an empty text when there is none; false when it exists
// but cannot be read.
bool ReadWhole(const char* path, OwnedString& text) {
    HANDLE file = OpenPath(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    // Only a file that is not there counts as empty. With any other error WritePlayerNote must
    // stop, or it would replace notes it could not read.
    if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    DWORD size = GetFileSize(file, nullptr);
    // A file of 64 MiB or more is treated as unreadable, which also keeps size + 1 from
    // overflowing.
    bool ok = size != INVALID_FILE_SIZE && size < 64u * 1024 * 1024;
    char* bytes = ok ? static_cast<char*>(DefaultAllocator.Allocate(size + 1)) : nullptr;
    DWORD read = 0;
    ok = ok && (size == 0 || (ReadFile(file, bytes, size, &read, nullptr) && read == size));
    CloseHandle(file);
    if (ok) {
        // A zero byte would end the text early: no line of a notes file holds one.
        for (DWORD i = 0; i < size; ++i) {
            if (bytes[i] == '\0') bytes[i] = ' ';
        }
        bytes[size] = '\0';
        text.Append(bytes);
    }
    if (bytes) DefaultAllocator.Free(bytes);
    return ok;
}

// Calls visit(line, length) for each line without its CR LF.
template <typename Visit>
void EachLine(const OwnedString& text, Visit visit) {
    const char* data = text.data ? text.data : "";
    uint32_t start = 0;
    for (uint32_t i = 0; i <= text.length; ++i) {
        // The end of the text closes a line as well, so a last line without a line feed is still
        // visited, while a text ending in a line feed yields no extra empty line.
        if (i == text.length || data[i] == '\n') {
            uint32_t end = i;
            if (end > start && data[end - 1] == '\r') --end;
            if (end > start || i < text.length) visit(data + start, end - start);
            start = i + 1;
        }
    }
}

bool IsKeyLine(const char* line, uint32_t length, const OwnedString& key) {
    // The tab after the key rules out longer names: key 41 does not match a line starting with
    // 4142.
    return length > key.length && memcmp(line, key.data, key.length) == 0 && line[key.length] == '\t';
}

bool WriteWhole(const char* path, const OwnedString& text) {
    LocalString temporary(path);
    temporary.Append(".new");
    HANDLE file = OpenPath(temporary.data, GENERIC_WRITE, 0, CREATE_ALWAYS);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(file, text.data, text.length, &written, nullptr) && written == text.length;
    // The flush and the close stand before "&& ok" so that both run even after a failed write; the
    // handle must be closed before the file can be moved.
    ok = FlushFileBuffers(file) && ok;
    ok = CloseHandle(file) && ok;
    ok = ok && MovePath(temporary.data, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) DeletePath(temporary.data);
    return ok;
}

}  // namespace

void NotesPathOf(const char* databasePath, OwnedString& notesPath) {
    notesPath.Assign(databasePath);
    notesPath.Append(".notes");
}

bool ReadPlayerNote(const char* notesPath, const char* name, OwnedString& note) {
    note.Assign("");
    LocalString text;
    if (!ReadWhole(notesPath, text)) return false;
    LocalString key;
    AppendHexName(key, name);
    if (key.length == 0) key.Append("-");  // the empty name
    EachLine(text, [&](const char* line, uint32_t length) {
        if (IsKeyLine(line, length, key)) {
            // Starts over at each match, so the last of several lines with the same key wins.
            note.Assign("");
            AppendUnescaped(note, line + key.length + 1, length - key.length - 1);
        }
    });
    return true;
}

bool WritePlayerNote(const char* notesPath, const char* name, const char* note) {
    LocalString text;
    if (!ReadWhole(notesPath, text)) return false;
    LocalString key;
    AppendHexName(key, name);
    if (key.length == 0) key.Append("-");
    LocalString out(kFirstLine);
    out.Append("\r\n");
    bool first = true;
    EachLine(text, [&](const char* line, uint32_t length) {
        // Only the very first line can be the header. It is dropped here because out already
        // begins with one; a different first line is kept like any other.
        bool header = first && length == sizeof kFirstLine - 1 && memcmp(line, kFirstLine, length) == 0;
        first = false;
        // Drops every line of this key, so duplicates disappear on a write, and blank lines go
        // too.
        if (header || length == 0 || IsKeyLine(line, length, key)) return;
        LocalString kept;
        char* copy = static_cast<char*>(DefaultAllocator.Allocate(length + 1));
        memcpy(copy, line, length);
        copy[length] = '\0';
        out.Append(copy).Append("\r\n");
        DefaultAllocator.Free(copy);
    });
    // The entry goes to the end of the file, whatever its place was before.
    if (note[0]) {
        out.Append(key.data).Append("\t");
        AppendEscaped(out, note);
        out.Append("\r\n");
    }
    return WriteWhole(notesPath, out);
}
