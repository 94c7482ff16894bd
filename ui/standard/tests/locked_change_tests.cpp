// The user's own changes while another program holds a lock on the file:
// a correction, undo or redo that cannot be written at once is refused with
// a message saying why, stores nothing and leaves the journal as it was;
// once the lock is gone the same change is written once.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "base/texts.h"
#include "res/resource.h"
#include "store/record_journal.h"
#include "store/trackrecord_db.h"
#include "tests/support/fixture_database.h"
#include "tests/support/lock_holder.h"
#include "tests/support/modal_dialog.h"
#include "ui/standard/tests/standard_fixture.h"

namespace {

const int kReimu = 0, kSakuya = 2;
// With the 霊夢 tab, the won cell of the 十六夜咲夜 row.
const int kSakuyaWonCell = 2002;

enum Change { kCorrect, kUndo, kRedo };

struct LockedChangeCase {
    const char* name;
    const char* lockSql;
    Change change;
    // Rows the change adds (+1) or takes away (-1) once it can be written.
    int rowsMoved;
};

void PrintTo(const LockedChangeCase& c, std::ostream* os) { *os << c.name; }

class LockedChangeTest : public StandardWindowTest, public ::testing::WithParamInterface<LockedChangeCase> {
protected:
    void Make(Change change) {
        if (change == kCorrect) {
            SendDlgItemMessageA(dialog_, kSakuyaWonCell, WM_LBUTTONDBLCLK, 0, MAKELPARAM(3, 3));
            testing_support::ShellStandIn::Deliver();
        } else {
            SysCommand(change == kUndo ? IDM_UNDO : IDM_REDO);
        }
    }
};

TEST_P(LockedChangeTest, IsRefusedWithAMessageAndWrittenOnceAfterTheLockIsGone) {
    const LockedChangeCase& c = GetParam();
    AddMatches(kReimu, kSakuya, 3, 3);
    ASSERT_TRUE(Open());
    ClickTab(1);
    // The journal holds the step the change moves.
    if (c.change != kCorrect) Make(kCorrect);
    if (c.change == kRedo) Make(kUndo);
    int rows = RowCount();
    std::string cell = Text(kSakuyaWonCell);
    bool couldUndo = CanUndo(), couldRedo = CanRedo();

    testing_support::SeenMessageBox seen;
    {
        LockHolder other;
        ASSERT_TRUE(other.Take(db_, c.lockSql));
        testing_support::ModalDriver driver(dialog_);
        driver.Run([&] { Make(c.change); },
                   [&] {
                       seen = driver.TakeMessageBox(20000);
                       return seen.shown;
                   });
    }
    ASSERT_TRUE(seen.shown) << "the refusal was not told";
    EXPECT_EQ(seen.text, ::Text(kTextChangeLocked));
    EXPECT_TRUE(seen.ShowsIcon(IDI_WARNING));
    EXPECT_EQ(RowCount(), rows);
    EXPECT_EQ(CanUndo(), couldUndo);
    EXPECT_EQ(CanRedo(), couldRedo);
    EXPECT_EQ(Text(kSakuyaWonCell), cell);
    // Nothing of this program is left holding the file.
    EXPECT_TRUE(testing_support::ExecElsewhere(db_, "BEGIN EXCLUSIVE; ROLLBACK;"));

    // The same change once the lock is gone: written once, no message.
    Make(c.change);
    EXPECT_EQ(RowCount(), rows + c.rowsMoved);
    EXPECT_NE(Text(kSakuyaWonCell), cell);
    EXPECT_EQ(CanUndo(), c.change != kUndo);
    EXPECT_EQ(CanRedo(), c.change == kUndo);
}

INSTANTIATE_TEST_SUITE_P(
    Locks, LockedChangeTest,
    ::testing::Values(LockedChangeCase{"CorrectionUnderShared", kHoldShared, kCorrect, 1},
                      LockedChangeCase{"CorrectionUnderReserved", kHoldReserved, kCorrect, 1},
                      LockedChangeCase{"CorrectionUnderExclusive", kHoldExclusive, kCorrect, 1},
                      LockedChangeCase{"UndoUnderReserved", kHoldReserved, kUndo, -1},
                      LockedChangeCase{"UndoUnderExclusive", kHoldExclusive, kUndo, -1},
                      LockedChangeCase{"RedoUnderShared", kHoldShared, kRedo, 1},
                      LockedChangeCase{"RedoUnderExclusive", kHoldExclusive, kRedo, 1}),
    [](const ::testing::TestParamInfo<LockedChangeCase>& info) { return std::string(info.param.name); });

}  // namespace
