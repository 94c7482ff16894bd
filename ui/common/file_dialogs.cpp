#include "ui/common/file_dialogs.h"

#include <commdlg.h>

#include "base/base.h"
#include "base/settings_keys.h"
#include "base/sjis_text.h"
#include "base/texts.h"
#include "ui/common/shown_text.h"

namespace {

// Room for the answer in UTF-16: a path of any length the system takes.
const DWORD kDialogChars = 32768;

// The bytes of a filter: pairs of zero-terminated texts, ended by an empty one.
int FilterBytes(const char* filter) {
    const char* at = filter;
    while (*at) at += lstrlenA(at) + 1;
    return static_cast<int>(at - filter) + 1;
}

}  // namespace

bool AskFileName(HWND owner, bool save, const char* filter, const char* defaultExtension, DWORD flags, char* path,
                 const char* initialFolder) {
    // The wide dialog shows and returns every character; the ANSI one would
    // give the system's code page, which on most Windows is no Shift_JIS.
    Utf16Text wideFilter(filter, FilterBytes(filter));
    Utf16Text extension(defaultExtension);
    Utf16Text folder(initialFolder);
    Utf16Text start(path);
    wchar_t* answer = static_cast<wchar_t*>(DefaultAllocator.Allocate(kDialogChars * sizeof(wchar_t)));
    lstrcpynW(answer, start.Get(), kDialogChars);
    OPENFILENAMEW dialog;
    ZeroFill(&dialog, sizeof dialog);
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = wideFilter.Get();
    dialog.lpstrFile = answer;
    dialog.nMaxFile = kDialogChars;
    dialog.lpstrDefExt = defaultExtension ? extension.Get() : nullptr;
    dialog.lpstrInitialDir = initialFolder ? folder.Get() : nullptr;
    dialog.Flags = flags;
    bool chosen = (save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog)) != FALSE;
    LocalString sjis;
    if (chosen && !SjisPathOf(answer, &sjis)) {
        // The program keeps and shows every path in Shift_JIS: a name it
        // cannot hold would be another file's name once converted.
        ShowMessage(owner, kTextPathWithoutShiftJisForm, MB_ICONWARNING);
        chosen = false;
    } else if (chosen && sjis.length >= kPathBufferSize) {
        ShowMessage(owner, kTextPathTooLong, MB_ICONWARNING);
        chosen = false;
    }
    if (chosen) lstrcpynA(path, sjis.data, kPathBufferSize);
    DefaultAllocator.Free(answer);
    return chosen;
}

const char kDatabaseFileFilter[] = "Trackrecord Database (*.db)\0*.db\0";

bool ChooseDatabaseFile(HWND owner, char* path, const char* initialFolder) {
    return AskFileName(owner, false, kDatabaseFileFilter, "db", OFN_CREATEPROMPT | OFN_NOCHANGEDIR, path,
                       initialFolder);
}
