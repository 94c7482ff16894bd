// What the Q-IB window tests share: fixture databases written with raw SQLite
// (so the figures do not depend on the store's own writer), a settings file
// of their own, and finding the windows and message boxes the windows open.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "app/base/program_instance.h"
#include "app/base/settings.h"
#include "store/local_time.h"
#include "store/record_journal.h"
#include "store/trackrecord_db.h"
#include "tests/test_support.h"
#include "ui/qib/qib_dlg.h"

namespace qib_fixture {

struct Row {
    int64_t ticks;
    int p1id;
    int p1win;
    int p2id;
    int p2win;
    const char* p2name;
};

const int64_t kTicksPerSecond = 10000000;

// hh:mm:ss of the local day `daysAgo` days before today.
inline int64_t DayTicks(int daysAgo, int hour, int minute, int second) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    now.wHour = static_cast<WORD>(hour);
    now.wMinute = static_cast<WORD>(minute);
    now.wSecond = static_cast<WORD>(second);
    now.wMilliseconds = 0;
    return LocalTicks(now) - daysAgo * TicksPerDay;
}

inline std::string Utf8Path(const std::string& ansiPath) {
    wchar_t wide[1024];
    char utf8[3072];
    MultiByteToWideChar(CP_ACP, 0, ansiPath.c_str(), -1, wide, 1024);
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, sizeof utf8, nullptr, nullptr);
    return utf8;
}

// Writes a trackrecord file with the program's schema and the given rows.
inline void WriteTrackrecord(const std::string& path, const std::vector<Row>& rows) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Utf8Path(path).c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, kCreateTrackrecordSql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO trackrecord VALUES(?,'me',?,?,?,?,?)", -1, &insert, nullptr),
              SQLITE_OK);
    for (const Row& r : rows) {
        sqlite3_bind_int64(insert, 1, r.ticks);
        sqlite3_bind_int(insert, 2, r.p1id);
        sqlite3_bind_int(insert, 3, r.p1win);
        sqlite3_bind_text(insert, 4, r.p2name ? r.p2name : "", -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 5, r.p2id);
        sqlite3_bind_int(insert, 6, r.p2win);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// A number read from the file with a connection of its own.
inline long long ScalarQuery(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    long long value = -1;
    if (sqlite3_open_v2(Utf8Path(path).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            value = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

inline std::string WindowText(HWND window) {
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

struct OwnedSearch {
    HWND owner;
    std::vector<HWND> found;
};

inline BOOL CALLBACK CollectOwned(HWND window, LPARAM context) {
    OwnedSearch* search = reinterpret_cast<OwnedSearch*>(context);
    if (GetWindow(window, GW_OWNER) == search->owner) search->found.push_back(window);
    return TRUE;
}

// The top-level windows of this thread that the window owns, visible or not.
inline std::vector<HWND> OwnedWindows(HWND owner) {
    OwnedSearch search = {owner, {}};
    EnumThreadWindows(GetCurrentThreadId(), CollectOwned, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// What a message box showed; filled by a watcher thread that answers it.
struct SeenMessageBox {
    bool seen = false;
    HWND owner = nullptr;
    std::string text;
    bool errorIcon = false;
};

struct MessageBoxWatch {
    DWORD thread;
    SeenMessageBox seen;
};

inline BOOL CALLBACK FindMessageBox(HWND window, LPARAM found) {
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (lstrcmpA(name, "#32770") == 0 && GetDlgItem(window, 0xFFFF) && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

inline DWORD WINAPI WatchForMessageBox(void* context) {
    MessageBoxWatch* watch = static_cast<MessageBoxWatch*>(context);
    HWND box = nullptr;
    testing_support::WaitFor(
        [&] {
            EnumThreadWindows(watch->thread, FindMessageBox, reinterpret_cast<LPARAM>(&box));
            return box != nullptr;
        },
        10000);
    if (!box) return 0;
    watch->seen.seen = true;
    watch->seen.owner = GetWindow(box, GW_OWNER);
    char text[512] = {};
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    watch->seen.text = text;
    // The message box's icon control; the error icon is the shared system one.
    HWND iconControl = GetDlgItem(box, 0x0440);
    HICON icon = iconControl ? reinterpret_cast<HICON>(SendMessageA(iconControl, STM_GETICON, 0, 0)) : nullptr;
    watch->seen.errorIcon = icon != nullptr && icon == LoadIconA(nullptr, IDI_HAND);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    return 0;
}

// Runs action on this thread while another thread waits for a message box
// of this thread, records what it shows and presses its OK button.
template <typename Action>
SeenMessageBox AnswerMessageBox(Action action) {
    MessageBoxWatch watch = {GetCurrentThreadId(), {}};
    HANDLE watcher = CreateThread(nullptr, 0, WatchForMessageBox, &watch, 0, nullptr);
    action();
    WaitForSingleObject(watcher, 15000);
    CloseHandle(watcher);
    return watch.seen;
}

// A right-click on the caption as the window's own procedure sees it. The
// system's default handling that follows would wait for the button to come
// up and open the menu, so the procedure is called directly.
inline void RightClickCaption(HWND window, DLGPROC procedure) { procedure(window, WM_NCRBUTTONDOWN, HTCAPTION, 0); }

class QibTest : public ::testing::Test {
protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&controls);
        savedSettings_ = SettingsPath.data;
        SettingsPath.Assign(dir_.File("lmv.ini").c_str());
    }
    void TearDown() override {
        if (qib_) DestroyWindow(qib_);
        ClearJournal();
        CloseTrackrecord();
        SettingsPath.Assign(savedSettings_.c_str());
    }
    // Writes the rows to a file of the test's folder and makes it the current profile.
    std::string UseDatabase(const std::vector<Row>& rows, const char* name = "fixture.db") {
        std::string path = dir_.File(name);
        WriteTrackrecord(path, rows);
        SetDatabasePath(path.c_str());
        EXPECT_TRUE(OpenTrackrecord());
        return path;
    }
    HWND OpenQib() {
        qib_ = CreateDialogParamA(ProgramInstance(), MAKEINTRESOURCEA(108), nullptr, QIBDlg, 0);
        return qib_;
    }
    HWND qibList() { return GetDlgItem(qib_, 5003); }
    void SysCommand(HWND window, UINT command) { SendMessageA(window, WM_SYSCOMMAND, command, 0); }

    testing_support::TempDir dir_;
    std::string savedSettings_;
    HWND qib_ = nullptr;
};

}  // namespace qib_fixture
