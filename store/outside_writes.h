// Whether another connection or program wrote to the file since derived data
// was built from it. SQLite's PRAGMA data_version changes on every commit of
// any other connection to the same file and never on this connection's own,
// so what this connection derives stays right across its own writes (its
// TEMP triggers carry those) and is built again after anyone else's.
#pragma once

#include <sqlite3.h>
#include <stdint.h>

#include "store/store.h"

// The version derived data was built at; all zero: not built yet.
struct OutsideWriteMark {
    bool known;
    int64_t version;
};

// The connection's data version now; false when it cannot be read, and then
// nothing derived can be trusted.
bool ReadDataVersion(sqlite3* db, int64_t& version);
// True when the mark was set at this very version: no other writer since.
bool MarkCurrent(const OutsideWriteMark& mark, int64_t version);
void SetMark(OutsideWriteMark& mark, int64_t version);

// For a timer that shows another program's writes by themselves: true once
// after each commit of another connection to the current file since the last
// look, and once for a connection not looked at before (the file may have
// changed between its open and the first look). Never waits for a lock: a
// file another program holds locked is looked at again next time.
bool OutsideWriteSinceLastLook(Store& store);
// Called as a connection becomes current or closes: a new connection at the
// old one's address must still count as not looked at.
void ForgetOutsideLook();
