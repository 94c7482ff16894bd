/*
 * Tells whether a row's four values lie in the ranges of COUNTED_ROW_SQL, for callers holding
 * values.
 */
#include "store/row_count.h"

namespace {

// NULL, text and blobs are never within; a REAL is compared unrounded, so against 14, 14.0 passes
// and 14.5 fails.
bool Within(sqlite3_value* value, int lo, int hi) {
    int type = sqlite3_value_type(value);
    if (type == SQLITE_INTEGER) {
        sqlite3_int64 v = sqlite3_value_int64(value);
        return v >= lo && v <= hi;
    }
    if (type == SQLITE_FLOAT) {
        double v = sqlite3_value_double(value);
        return v >= lo && v <= hi;
    }
    return false;
}

}  // namespace

bool RowCounts(sqlite3_value* p1id, sqlite3_value* p1win, sqlite3_value* p2id, sqlite3_value* p2win) {
    return Within(p1id, 0, kCountedIdMax) && Within(p2id, 0, kCountedIdMax) &&
           Within(p1win, kCountedRoundsMin, kCountedRoundsMax) && Within(p2win, kCountedRoundsMin, kCountedRoundsMax);
}
