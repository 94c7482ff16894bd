#include "ui/browsers/tests/history_database.h"

#include "store/trackrecord_db.h"

namespace browsers_testing {

HistoryDatabase::HistoryDatabase() : file_(dir_.File("history.db")) {}

HistoryDatabase::~HistoryDatabase() { CloseTrackrecord(); }

bool HistoryDatabase::Open() { return SetDatabasePath(file_.path().c_str()) && OpenTrackrecord(); }

}  // namespace browsers_testing
