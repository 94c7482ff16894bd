#include "app/start_database.h"

#include <shlwapi.h>

#include "base/base.h"
#include "base/settings.h"
#include "base/settings_keys.h"
#include "store/trackrecord_db.h"
#include "ui/common/database_messages.h"
#include "ui/common/file_dialogs.h"

namespace {

// Default.db beside the program; where the program's folder cannot be
// written, a new one goes to the data folder, but one that is already
// beside the program (its records) is still the one used.
void DefaultDatabasePath(char* out) {
    LocalString beside(AppDirectory.data);
    beside.AppendPath("Default.db");
    LocalString inData(DataDirectory.data);
    inData.AppendPath("Default.db");
    bool useBeside = DataDirectory.length == 0 || lstrcmpiA(AppDirectory.data, DataDirectory.data) == 0 ||
                     DatabaseFileExists(beside.data);
    lstrcpynA(out, useBeside ? beside.data : inData.data, kPathBufferSize);
}

// The file of the same name beside the program, when it is another file than path.
bool FileBesideProgram(const char* path, char* out) {
    LocalString beside(AppDirectory.data);
    beside.AppendPath(PathFindFileNameA(path));
    if (lstrcmpiA(beside.data, path) == 0 || !DatabaseFileExists(beside.data)) return false;
    lstrcpynA(out, beside.data, kPathBufferSize);
    return true;
}

}  // namespace

bool OpenStartDatabase(HWND window) {
    char profile[kPathBufferSize];
    IniReadPath(INI_GENERAL, INI_PROFILE, profile, sizeof profile);
    // A configured file that is missing is never made anew: after a move it
    // would hide the user's records behind an empty database.
    bool mayCreate = profile[0] == '\0';
    if (mayCreate) DefaultDatabasePath(profile);
    for (;;) {
        SetDatabasePath(profile);
        bool missing = !DatabaseFileExists(profile);
        if ((!missing || mayCreate) && OpenTrackrecord()) break;
        char beside[kPathBufferSize];
        if (missing && !mayCreate && FileBesideProgram(profile, beside)) {
            if (OfferFileBesideProgram(window, profile, beside)) {
                lstrcpynA(profile, beside, sizeof profile);
                continue;
            }
        } else {
            ShowDatabaseProblem(window, profile, missing && !mayCreate ? ProblemNotFound
                                                                       : ProblemAfterFailedOpen(profile));
        }
        // The dialog starts in the program's folder with the file's name, where
        // a moved folder's database most likely is.
        char name[kPathBufferSize];
        lstrcpynA(name, PathFindFileNameA(profile), sizeof name);
        lstrcpynA(profile, name, sizeof profile);
        if (!ChooseDatabaseFile(window, profile, AppDirectory.data)) return false;
        // The dialog asked before a new file is made.
        mayCreate = true;
    }
    WarnIfDatabaseReadOnly(window);
    return true;
}
