#include "ui/common/window_title.h"

#include <shlwapi.h>

#include "base/base.h"
#include "base/program_title.h"
#include "base/settings_keys.h"
#include "store/trackrecord_db.h"
#include "ui/common/changed_text.h"

void ShowProgramTitle(HWND window) {
    char name[kPathBufferSize];
    lstrcpynA(name, GetDatabasePath(), sizeof name);
    PathStripPathA(name);
    PathRemoveExtensionA(name);
    char title[1000];
    // Setting a caption redraws the frame even when the text is the same.
    SetTextIfChanged(window, FormatText(title, PROGRAM_TITLE " - %s", name));
}
