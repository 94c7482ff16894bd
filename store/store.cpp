/*
 * Sets up and tears down a Store's members by hand; it neither opens nor closes the connection.
 */
#include "store/store.h"

#include "store/background_commit.h"
#include "store/trackrecord_db.h"

void ConstructStore(Store& store) {
    store.db = nullptr;
    store.path.Construct();
    store.pathUtf8.Construct();
    store.writable = false;
    store.busyWaitMs = kDefaultBusyWaitMs;
    store.waitShared = false;
    store.waitStart = 0;
    ZeroFill(&store.commit, sizeof store.commit);
}

void DestroyStore(Store& store) {
    StopCommitWorker(store);
    // Does nothing when the statement was already finalized.
    store.insert.Finalize();
    store.path.Destroy();
    store.pathUtf8.Destroy();
}
