/*
 * Keeps one path and one count as a mark; a balloon shows only when the count rises above it.
 */
#include "app/left_out_notice.h"

#include <windows.h>
#include <shlwapi.h>

#include "app/tray_icon.h"
#include "base/base.h"
#include "base/texts.h"
#include "store/change_feed.h"
#include "store/trackrecord_db.h"

namespace {

char ToldPath[2048];
int64_t ToldCount;

}  // namespace

const char* NextLeftOutNotice(const char* databasePath, int64_t leftOut, char (&text)[256]) {
    bool sameFile = SamePathText(ToldPath, databasePath);
    if (!sameFile) {
        // Only the latest path is kept, so going back to an earlier file tells its rows again.
        lstrcpynA(ToldPath, databasePath, sizeof ToldPath);
        ToldCount = 0;
    }
    if (leftOut <= ToldCount) {
        // Rows that went (deleted elsewhere) lower the mark, so a new one is told again.
        if (leftOut >= 0) ToldCount = leftOut;
        return nullptr;
    }
    ToldCount = leftOut;
    wnsprintfA(text, sizeof text, Text(kTextBalloonLeftOut), static_cast<int>(leftOut));
    return text;
}

void UpdateLeftOutNotice(const Store& store) {
    if (!store.db) return;
    char text[256];
    if (NextLeftOutNotice(GetDatabasePath(store), LeftOutRowCount(), text)) {
        ShowTrayBalloon(Text(kTextBalloonLeftOutTitle), text, false);
    }
}
