#include "ui/trend/tests/trend_fixture.h"

#include <sqlite3.h>
#include <windows.h>
#include <commctrl.h>

#include "app/base/settings.h"
#include "store/record_journal.h"
#include "store/trackrecord_db.h"

namespace trend_fixture {

namespace {

std::string Utf8(const std::string& ansi) {
    wchar_t wide[1024];
    char utf8[3072];
    MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, wide, 1024);
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, sizeof utf8, nullptr, nullptr);
    return utf8;
}

}  // namespace

bool ExecElsewhere(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(Utf8(path).c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

bool WriteRows(const std::string& path, const std::vector<StoredRow>& rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open(Utf8(path).c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    bool ok = sqlite3_exec(db, kCreateTrackrecordSql, nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* insert = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO trackrecord VALUES(?,?,?,?,?,?,?)", -1, &insert, nullptr) ==
                   SQLITE_OK;
    for (size_t i = 0; ok && i < rows.size(); ++i) {
        const StoredRow& r = rows[i];
        sqlite3_bind_int64(insert, 1, r.timestamp);
        if (r.p1name) sqlite3_bind_text(insert, 2, r.p1name, -1, SQLITE_TRANSIENT); else sqlite3_bind_null(insert, 2);
        sqlite3_bind_int(insert, 3, r.p1id);
        sqlite3_bind_int(insert, 4, r.p1win);
        if (r.p2name) sqlite3_bind_text(insert, 5, r.p2name, -1, SQLITE_TRANSIENT); else sqlite3_bind_null(insert, 5);
        sqlite3_bind_int(insert, 6, r.p2id);
        sqlite3_bind_int(insert, 7, r.p2win);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

void TrendTest::SetUp() {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    savedSettings_ = SettingsPath.data;
    SettingsPath.Assign(dir_.File("lmv.ini").c_str());
}

void TrendTest::TearDown() {
    ClearJournal();
    CloseTrackrecord();
    SettingsPath.Assign(savedSettings_.c_str());
}

void TrendTest::UseRows(const std::vector<StoredRow>& rows, const char* name) {
    path_ = dir_.File(name);
    ASSERT_TRUE(WriteRows(path_, rows));
    SetDatabasePath(path_.c_str());
    ASSERT_TRUE(OpenTrackrecord());
}

}  // namespace trend_fixture
