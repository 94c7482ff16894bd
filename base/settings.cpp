/*
 * Reads and writes values of an INI file, loading the whole file into a fresh IniFile at each
 * call, so no state is kept between calls but the paths in ProgramSettings. Lookups run in UTF-16,
 * and CopyValue turns what they find into Shift_JIS for the caller's buffer. The Settings
 * functions apply this to settings.file, which SetProgramFolder must have set before; the path
 * pair also converts between full and stored forms.
 */
#include "base/settings.h"

#include <shlwapi.h>

#include "base/program_folder.h"
#include "base/settings_file.h"
#include "base/settings_keys.h"
#include "base/sjis_text.h"

// ChooseDataFolder may later point dataFolder and file elsewhere; programFolder stays, because
// stored paths are resolved against it.
void SetProgramFolder(ProgramSettings* settings, const char* directory) {
    settings->programFolder.Assign(directory);
    settings->dataFolder.Assign(directory);
    settings->file.Assign(directory);
    settings->file.AppendPath("lmv.ini");
}

namespace {

// The value as the platform's reader hands it out: the file's value or the
// default, one pair of enclosing quotes taken off.
void CopyValue(const wchar_t* value, char* buffer, DWORD size) {
    uint32_t length = static_cast<uint32_t>(lstrlenW(value));
    // The length test keeps a lone quote from pairing with itself; of two nested pairs only the
    // outer one goes.
    if (length >= 2 && (value[0] == L'"' || value[0] == L'\'') && value[length - 1] == value[0]) {
        ++value;
        length -= 2;
    }
    buffer[0] = '\0';
    if (length == 0) return;
    // The value is converted whole and cut afterwards, since WideCharToMultiByte fails on a buffer
    // that is too small instead of shortening the text.
    int bytes = WideCharToMultiByte(932, 0, value, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return;
    char* text = static_cast<char*>(DefaultAllocator.Allocate(static_cast<uint32_t>(bytes) + 1));
    WideCharToMultiByte(932, 0, value, static_cast<int>(length), text, bytes, nullptr, nullptr);
    text[bytes] = '\0';
    uint32_t kept = FittingLength(text, size - 1);
    memcpy(buffer, text, kept);
    buffer[kept] = '\0';
    DefaultAllocator.Free(text);
}

// The value of the key, or null; the file is read anew at every call.
const wchar_t* LoadValue(IniFile& ini, const char* path, const Utf16Text& section, const Utf16Text& key) {
    FilePath file;
    if (!file.Assign(path)) return nullptr;
    ini.Load(file);
    // The result points into ini's own lines, so the caller supplies ini and must neither reload
    // nor destroy it while using the value.
    return ini.Find(section.Get(), key.Get());
}

}  // namespace

void IniReadString(const OwnedString& path, const char* section, const char* key,
                   const char* defaultText, char* buffer, DWORD size) {
    // With a size of 0 even the terminator has no room, and size - 1 would wrap around.
    if (size == 0) return;
    IniFile ini;
    Utf16Text wideSection(section), wideKey(key), wideDefault(defaultText ? defaultText : "");
    const wchar_t* value = key && key[0] ? LoadValue(ini, path.data, wideSection, wideKey) : nullptr;
    if (value) {
        CopyValue(value, buffer, size);
        return;
    }
    // The platform drops trailing spaces of the default.
    LocalString fallback(defaultText ? defaultText : "");
    while (fallback.length > 0 && fallback.data[fallback.length - 1] == ' ') fallback.data[--fallback.length] = '\0';
    Utf16Text wideFallback(fallback.data);
    // The default takes the same way as a found value, so it too loses enclosing quotes and is cut
    // to size.
    CopyValue(wideFallback.Get(), buffer, size);
}

UINT IniReadInt(const OwnedString& path, const char* section, const char* key, int defaultValue) {
    IniFile ini;
    Utf16Text wideSection(section), wideKey(key);
    const wchar_t* value = key && key[0] ? LoadValue(ini, path.data, wideSection, wideKey) : nullptr;
    char text[32];
    if (value) CopyValue(value, text, sizeof text);
    // An empty value gives the default here, while IniReadString hands it out as empty.
    if (!value || text[0] == '\0') return static_cast<UINT>(defaultValue);
    Utf16Text wide(text);
    // Text without leading digits gives 0, not the default; "-5" comes back as 4294967291, which
    // is -5 again once cast to int.
    return ProfileInteger(wide.Get());
}

void SettingsReadString(const ProgramSettings& settings, const char* section, const char* key,
                        const char* defaultText, char* buffer, DWORD size) {
    IniReadString(settings.file, section, key, defaultText, buffer, size);
}

UINT SettingsReadInt(const ProgramSettings& settings, const char* section, const char* key, int defaultValue) {
    return IniReadInt(settings.file, section, key, defaultValue);
}

void SettingsWriteString(const ProgramSettings& settings, const char* section, const char* key, const char* text) {
    FilePath file;
    if (!section || !file.Assign(settings.file.data)) return;
    IniFile ini;
    ini.Load(file);
    Utf16Text wideSection(section), wideKey(key), wideText(text);
    // Only a change is written, so an unchanged file keeps its time and a
    // read-only one is never tried.
    if (ini.Set(wideSection.Get(), key ? wideKey.Get() : nullptr, text ? wideText.Get() : nullptr)) ini.Save(file);
}

void SettingsReadPath(const ProgramSettings& settings, const char* section, const char* key, char* buffer,
                      DWORD size) {
    char stored[kPathBufferSize];
    SettingsReadString(settings, section, key, "", stored, sizeof stored);
    // With the program in C:\lmv, a stored db\Main.db becomes C:\lmv\db\Main.db, even when
    // dataFolder is the per-user folder.
    ResolveStoredPath(settings.programFolder.data, stored, buffer, size);
}

void SettingsWritePath(const ProgramSettings& settings, const char* section, const char* key, const char* path) {
    char stored[kPathBufferSize];
    StoredPathForm(settings.programFolder.data, path, stored, sizeof stored);
    SettingsWriteString(settings, section, key, stored);
}

void SettingsWriteInt(const ProgramSettings& settings, const char* section, const char* key, int value) {
    // The longest value, -2147483648, needs 12 bytes with its terminator.
    char text[16];
    wnsprintfA(text, sizeof text, "%d", value);
    SettingsWriteString(settings, section, key, text);
}
