/*
 * Binds one match to a prepared statement's seven parameters, giving each name an explicit length.
 */
#include "store/record_params.h"

namespace {

// The bound is tested before the byte is read, so a name without a terminator gives 36.
int NameLength(const char (&name)[36]) {
    int n = 0;
    while (n < static_cast<int>(sizeof name) && name[n] != '\0') ++n;
    return n;
}

}  // namespace

void BindRecordValues(sqlite3_stmt* statement, const MatchRecord& record) {
    sqlite3_bind_int64(statement, 1, record.timestamp);
    sqlite3_bind_text(statement, 2, record.p1name, NameLength(record.p1name), SQLITE_STATIC);
    sqlite3_bind_int(statement, 3, record.p1id);
    sqlite3_bind_int(statement, 4, record.p1win);
    sqlite3_bind_text(statement, 5, record.p2name, NameLength(record.p2name), SQLITE_STATIC);
    sqlite3_bind_int(statement, 6, record.p2id);
    sqlite3_bind_int(statement, 7, record.p2win);
}
