#include "ui/common/database_switch.h"

#include "base/base.h"
#include "base/data_change.h"
#include "base/settings_keys.h"
#include "store/record_journal.h"
#include "store/trackrecord_db.h"
#include "ui/common/database_messages.h"
#include "ui/common/file_dialogs.h"

bool SwitchDatabase(HWND window, const char* path, Store& store) {
    LocalString previous(GetDatabasePath(store));
    SetDatabasePath(path, store);
    OpenResult opened = OpenTrackrecord(store);
    if (!opened) {
        // The previous connection is still open and stays in use.
        SetDatabasePath(previous.data, store);
        ShowDatabaseOpenFailure(window, opened.failure);
        return false;
    }
    ClearJournal();
    // Every open window, whichever asked for the switch, shows the new file.
    AnnounceDataChange(kRowsRewritten);
    WarnIfDatabaseReadOnly(window, store);
    return true;
}

bool ChooseAndSwitchDatabase(HWND window, Store& store) {
    char path[kPathBufferSize] = "";
    return ChooseDatabaseFile(window, path) && SwitchDatabase(window, path, store);
}
