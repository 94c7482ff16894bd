/*
 * Points the program at a database file in a temporary folder and opens a history window through
 * its modal filter dialog. The path is set before the track record is opened, and a failure of the
 * first skips the second.
 */
#include "ui/browsers/tests/history_database.h"

#include "store/trackrecord_db.h"
#include "tests/support/dialog_input.h"
#include "tests/support/modal_dialog.h"
#include "ui/browsers/browsers.h"
#include "tests/support/test_store.h"

namespace browsers_testing {

HistoryDatabase::HistoryDatabase() : file_(dir_.File("history.db")) {}

HistoryDatabase::~HistoryDatabase() { CloseTrackrecord(testing_support::TestStore()); }

bool HistoryDatabase::Open() {
    return SetDatabasePath(file_.path().c_str(), testing_support::TestStore()) &&
           OpenTrackrecord(testing_support::TestStore());
}

HWND OpenHistory(HWND owner, const std::function<void(HWND)>& answer, bool confirm) {
    using namespace testing_support;
    // Taken before anything opens, so that the new history window can be told from windows the
    // owner already had.
    std::vector<HWND> before = OwnedWindows(owner, true);
    bool opened = false;
    ModalDriver driver(owner);
    driver.Run([&] { opened = OpenHistoryWindow(owner); },
               [&] {
                   HWND dialog = driver.WaitForDialog();
                   if (!dialog) return false;
                   answer(dialog);
                   if (confirm) {
                       PostOk(dialog);
                   } else {
                       PostCancel(dialog);
                   }
                   return WaitUntilClosed(dialog);
               });
    return opened ? NewOwnedWindow(owner, before, true) : nullptr;
}

}  // namespace browsers_testing
