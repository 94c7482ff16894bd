// What the Q-IB window tests share: fixture databases in a compact form, a
// settings file of their own, and finding the windows and message boxes the
// windows open.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "base/program_instance.h"
#include "base/settings.h"
#include "res/resource.h"
#include "store/local_time.h"
#include "store/record_journal.h"
#include "store/trackrecord_db.h"
#include "tests/support/own_settings.h"
#include "tests/support/dialog_input.h"
#include "tests/support/fixture_database.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/shell_stand_in.h"
#include "tests/support/test_support.h"
#include "ui/qib/qib_dlg.h"
#include "tests/support/test_store.h"

namespace qib_fixture {

struct Row {
    int64_t ticks;
    int p1id;
    int p1win;
    int p2id;
    int p2win;
    const char* p2name;
};

using testing_support::DayTicks;
using testing_support::kTicksPerSecond;

// Writes the rows, played by "me", into a trackrecord file of the store's schema.
inline void WriteTrackrecord(const std::string& path, const std::vector<Row>& rows) {
    std::vector<testing_support::FixtureRow> written;
    for (const Row& r : rows) written.push_back({r.ticks, "me", r.p1id, r.p1win, r.p2name ? r.p2name : "", r.p2id, r.p2win});
    ASSERT_TRUE(testing_support::WriteFixtureDatabase(path, written));
}

using testing_support::WindowText;

// Runs action on this thread while another thread waits for a message box
// the action makes, records what it shows and presses its OK button.
template <typename Action>
testing_support::SeenMessageBox AnswerMessageBox(Action action) {
    testing_support::SeenMessageBox seen;
    testing_support::ModalDriver driver;
    driver.Run(action, [&] {
        seen = driver.TakeMessageBox();
        return seen.shown;
    });
    return seen;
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
        settings_.Use(dir_.File("lmv.ini"));
    }
    void TearDown() override {
        if (qib_) DestroyWindow(qib_);
        ClearJournal();
        CloseTrackrecord(testing_support::TestStore());
    }
    // Writes the rows to a file of the test's folder and makes it the current profile.
    std::string UseDatabase(const std::vector<Row>& rows, const char* name = "fixture.db") {
        std::string path = dir_.File(name);
        WriteTrackrecord(path, rows);
        SetDatabasePath(path.c_str(), testing_support::TestStore());
        EXPECT_TRUE(OpenTrackrecord(testing_support::TestStore()));
        return path;
    }
    HWND OpenQib() {
        qib_ = CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(IDD_QIB_LIST), nullptr, QIBDlg, 0);
        return qib_;
    }
    HWND qibList() { return GetDlgItem(qib_, IDC_QIB_LIST); }
    // Sent, then what it announced delivered, as the shell delivers it.
    void SysCommand(HWND window, UINT command) {
        SendMessageA(window, WM_SYSCOMMAND, command, 0);
        testing_support::ShellStandIn::Deliver();
    }

    testing_support::TempDir dir_;
    testing_support::ShellStandIn shell_;
    testing_support::OwnWindowSettings settings_;
    HWND qib_ = nullptr;
};

}  // namespace qib_fixture
