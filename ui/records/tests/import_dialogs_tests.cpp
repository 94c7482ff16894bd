// The import commands as a user meets them: the refusal with its reason, the
// preview from the real template, the choice of conflicts, and what the
// current file holds afterwards.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "res/resource.h"
#include "store/record_journal.h"
#include "store/trackrecord_db.h"
#include "tests/support/dialog_input.h"
#include "tests/support/fixture_database.h"
#include "tests/support/list_view.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/test_support.h"
#include "ui/records/import_dialogs.h"
#include "tests/support/test_store.h"

using namespace testing_support;

namespace {

// Ticks of a moment on 1 June 2025, counted in seconds from 15:00:00, so At(2) is 15:00:02.
int64_t At(int second) { return Ticks(2025, 6, 1, 15, 0, 0) + second * kTicksPerSecond; }

// The current database starts with A and B. Imported against it, A is identical, BOther conflicts
// because it shares B's time with other contents, and C is new.
const FixtureRow A = {At(1), "me", 0, 2, "alice", 4, 1};
const FixtureRow B = {At(2), "me", 5, 0, "bob", 7, 2};
const FixtureRow BOther = {At(2), "me", 5, 2, "bea", 7, 0};
const FixtureRow C = {At(3), "me", 0, 2, "carol", 8, 0};

std::vector<int64_t> Stamps(const std::string& path) { return StoredTimestamps(path); }

// Each test starts with here_ as the open current database holding A and B, and writes its own
// source to there_ if it needs one.
class ImportDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner_ = CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        here_ = dir_.File("here.db");
        there_ = dir_.File("there.db");
        ASSERT_TRUE(WriteFixtureDatabase(here_, {A, B}));
        SetDatabasePath(here_.c_str(), TestStore());
        ASSERT_TRUE(OpenTrackrecord(TestStore()));
    }
    void TearDown() override {
        CloseTrackrecord(TestStore());
        // The journal is cleared so that no step recorded by one test is left for the next to
        // undo.
        ClearJournal();
        DestroyWindow(owner_);
    }
    // Runs the import of the other file while steps answer what it shows.
    bool Import(const std::string& path, const std::function<bool(ModalDriver&)>& steps) {
        // The import blocks in its modal dialogs, so the driver runs it together with the steps
        // that answer them. The result is what the import returned, false if it never got that
        // far.
        bool written = false;
        ModalDriver driver(owner_);
        driver.Run([&] { written = ImportDatabaseFile(owner_, path.c_str()); }, [&] { return steps(driver); });
        return written;
    }

    HWND owner_ = nullptr;
    TempDir dir_;
    std::string here_, there_;
};

TEST_F(ImportDialogTest, APreviewShowsTheCountsAndBothRowsOfAConflictAndWritesOnlyAfterTheChoice) {
    ASSERT_TRUE(WriteFixtureDatabase(there_, {A, BOther, C}));
    // Kept to prove that the import leaves the source file unchanged byte for byte.
    std::string thereBytes = ReadFileBytes(there_);
    struct Choice {
        bool takeConflicts;
        bool ok;
        std::vector<int64_t> after;
    };
    // Cancel keeps A and B. Confirming adds C. Confirming with conflicts also adds BOther, placed
    // 10000 ticks, one millisecond, after the B that holds its time.
    const Choice choices[] = {
        {false, false, {At(1), At(2)}},
        {false, true, {At(1), At(2), At(3)}},
        {true, true, {At(1), At(2), At(2) + 10000, At(3)}},
    };
    for (const Choice& choice : choices) {
        SCOPED_TRACE(std::to_string(choice.takeConflicts) + std::to_string(choice.ok));
        std::string summary;
        int rows = -1;
        std::string stored, incoming;
        bool okBefore = false, okAfter = false;
        bool written = Import(there_, [&](ModalDriver& driver) {
            HWND dialog = driver.WaitForDialog("取り込みの確認");
            if (!dialog) return false;
            summary = ItemText(dialog, IDC_IMPORT_SUMMARY);
            HWND list = GetDlgItem(dialog, IDL_IMPORT_ROWS);
            rows = RowCount(list);
            // In a conflict's group of three rows, row 0 is the incoming match and row 1 the
            // stored one.
            incoming = RowText(list, 0, 8);
            stored = RowText(list, 1, 8);
            // Enabled before and after the click in all three cases, because C is new and needs no
            // conflict choice.
            okBefore = Enabled(dialog, IDOK);
            if (choice.takeConflicts) Click(dialog, IDX_IMPORT_CONFLICTS);
            okAfter = Enabled(dialog, IDOK);
            if (choice.ok) PostOk(dialog);
            else PostCancel(dialog);
            return WaitUntilClosed(dialog);
        });
        EXPECT_NE(summary.find("新しい対戦（取り込みます）: 1 件"), std::string::npos) << summary;
        EXPECT_NE(summary.find("同じ内容で既にある対戦（取り込みません）: 1 件"), std::string::npos) << summary;
        EXPECT_NE(summary.find("時刻が同じで内容の違う対戦: 1 件"), std::string::npos) << summary;
        EXPECT_EQ(rows, 3);
        EXPECT_NE(incoming.find("bea"), std::string::npos) << incoming;
        EXPECT_NE(stored.find("bob"), std::string::npos) << stored;
        EXPECT_TRUE(okBefore);
        EXPECT_TRUE(okAfter);
        EXPECT_EQ(written, choice.ok);
        EXPECT_EQ(Stamps(here_), choice.after);
        EXPECT_EQ(ReadFileBytes(there_), thereBytes);
        // Undoing brings the file back to A and B, so the next choice starts from the same state.
        // It also shows that the import was recorded as one step.
        if (written) {
            ASSERT_TRUE(UndoIsImport());
            ASSERT_TRUE(UndoCorrection(TestStore()));
        }
    }
}

TEST_F(ImportDialogTest, NothingNewLeavesOnlyCancelAndConflictsAloneNeedTheChoice) {
    ASSERT_TRUE(WriteFixtureDatabase(there_, {A, BOther}));
    // Both start as the opposite of what is expected, so the test fails if the preview never
    // opens.
    bool okBefore = true, okAfter = false;
    Import(there_, [&](ModalDriver& driver) {
        HWND dialog = driver.WaitForDialog("取り込みの確認");
        if (!dialog) return false;
        okBefore = Enabled(dialog, IDOK);
        // Nothing is new here, as A is identical and BOther conflicts; only this click gives the
        // import something to write.
        Click(dialog, IDX_IMPORT_CONFLICTS);
        okAfter = Enabled(dialog, IDOK);
        PostCancel(dialog);
        return WaitUntilClosed(dialog);
    });
    EXPECT_FALSE(okBefore);
    EXPECT_TRUE(okAfter);
    EXPECT_EQ(Stamps(here_), (std::vector<int64_t>{At(1), At(2)}));
}

TEST_F(ImportDialogTest, ARefusedFileIsNamedWithItsReasonAndNothingIsShownBesides) {
    ASSERT_TRUE(WriteFileBytes(there_, std::string(4096, 'z')));
    // The current file itself, a file of 4096 letters that is no database, and a path where
    // nothing exists.
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {here_, "同じファイル"},
        {there_, "ではありません"},
        {dir_.File("absent.db"), "開けません"},
    };
    for (const auto& c : cases) {
        SeenMessageBox box;
        // The step waits for a message box, not for a preview: a refusal has to come before any
        // comparison.
        bool written = Import(c.path, [&](ModalDriver& driver) {
            box = driver.TakeMessageBox();
            return box.shown;
        });
        EXPECT_FALSE(written);
        EXPECT_NE(box.text.find(c.reason), std::string::npos) << box.text;
        EXPECT_TRUE(box.ShowsIcon(IDI_WARNING));
    }
    EXPECT_EQ(Stamps(here_), (std::vector<int64_t>{At(1), At(2)}));
}

TEST_F(ImportDialogTest, ALogPreviewListsTheBrokenLinesAndOffersNoConflicts) {
    // A's match logged as the program logs it, a new one, and two broken lines.
    std::string log = dir_.File("20250601.csv");
    ASSERT_TRUE(WriteFileBytes(log,
                               "\"15:00:01\",\"me\",0,2,\"alice\",4,1\r\n"
                               "\"15:00:09\",\"me\",1,2,\"new one\",2,0\r\n"
                               "\"15:00:10\",\"me,1,2,\"bad\",2,0\r\n"
                               "\"15:00:11\",\"me\",99,2,\"bad\",2,0\r\n"));
    std::string summary;
    std::vector<std::string> listed;
    bool conflictsShown = true;
    bool written = false;
    ModalDriver driver(owner_);
    const char* paths[] = {log.c_str()};
    driver.Run([&] { written = ImportCsvLogFiles(owner_, paths, 1); },
               [&] {
                   HWND dialog = driver.WaitForDialog("取り込みの確認");
                   if (!dialog) return false;
                   summary = ItemText(dialog, IDC_IMPORT_SUMMARY);
                   HWND list = GetDlgItem(dialog, IDL_IMPORT_ROWS);
                   // The three cells of a row come joined by "|", so the checks below compare the
                   // path and the line number and leave the wording of the reason open.
                   for (int row = 0; row < RowCount(list); ++row) listed.push_back(RowText(list, row, 3));
                   conflictsShown = IsWindowVisible(GetDlgItem(dialog, IDX_IMPORT_CONFLICTS)) != FALSE;
                   PostOk(dialog);
                   return WaitUntilClosed(dialog);
               });
    EXPECT_NE(summary.find("新しい対戦（取り込みます）: 1 件"), std::string::npos) << summary;
    EXPECT_NE(summary.find("同じ内容で既にある対戦（取り込みません）: 1 件"), std::string::npos) << summary;
    EXPECT_NE(summary.find("読めない行（取り込みません）: 2 件"), std::string::npos) << summary;
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].substr(0, log.size() + 3), log + "|3|");
    EXPECT_EQ(listed[1].substr(0, log.size() + 3), log + "|4|");
    EXPECT_FALSE(conflictsShown);
    EXPECT_TRUE(written);
    // The lines hold only a time of day; the date comes from the file name 20250601.csv, which
    // puts the new match at At(9).
    EXPECT_EQ(Stamps(here_), (std::vector<int64_t>{At(1), At(2), At(9)}));
}

}  // namespace
