// [Shortcut] in lmv.ini: KeyN and PathN for the entries 0, 1, 2, ...
#include <windows.h>
#include <shlwapi.h>

#include "base/settings.h"
#include "base/settings_keys.h"
#include "ui/shortcuts/shortcuts.h"

namespace {

// Both names of one entry. 16 bytes are enough: the longest, "Path32", deleted after a full list
// of 32, takes 7 with its terminator.
struct KeyNames {
    char key[16];
    char path[16];
};

KeyNames NamesFor(int index) {
    KeyNames names;
    wnsprintfA(names.key, sizeof names.key, "Key%d", index);
    wnsprintfA(names.path, sizeof names.path, "Path%d", index);
    return names;
}

}  // namespace

void LoadShortcutSettings(const ProgramSettings& settings) {
    LocalArray<ShortcutEntry> entries;
    for (int i = 0; i < kMaxShortcuts; ++i) {
        KeyNames names = NamesFor(i);
        ShortcutEntry entry;
        ZeroFill(&entry, sizeof entry);
        entry.key = static_cast<uint16_t>(SettingsReadInt(settings, INI_SHORTCUT, names.key, 0));
        // Zero is also the default for a missing key, so a gap ends the list: without Key1, entry
        // 2 is not read.
        if (entry.key == 0) break;
        SettingsReadPath(settings, INI_SHORTCUT, names.path, entry.path, kPathBufferSize);
        if (entry.path[0] == '\0') break;
        entries.Push(entry);
    }
    // Runs with no entries too, which replaces the former list with an empty one.
    RebuildShortcuts(entries.data, static_cast<int>(entries.count));
}

void SaveShortcutSettings(const ProgramSettings& settings) {
    int count = ShortcutCount();
    for (int i = 0; i < count; ++i) {
        ShortcutEntry entry;
        ShortcutAt(i, &entry);
        KeyNames names = NamesFor(i);
        SettingsWriteInt(settings, INI_SHORTCUT, names.key, entry.key);
        SettingsWritePath(settings, INI_SHORTCUT, names.path, entry.path);
    }
    // A reader stops at the first missing key, so a shorter list ends here.
    KeyNames end = NamesFor(count);
    // After a cut from 5 entries to 3, Key3 goes and Key4 stays behind unread. Growing to 4 writes
    // Key3 and deletes Key4, so the old entry does not come back.
    SettingsWriteString(settings, INI_SHORTCUT, end.key, nullptr);
    SettingsWriteString(settings, INI_SHORTCUT, end.path, nullptr);
}
