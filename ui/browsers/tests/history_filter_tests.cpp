// The history filter dialog, created from its real template and driven as a
// user drives it.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "base/match_record.h"
#include "base/texts.h"
#include "base/program_instance.h"
#include "res/resource.h"
#include "tests/support/dialog_input.h"
#include "tests/support/fixture_database.h"
#include "tests/support/message_recorder.h"
#include "tests/support/modal_dialog.h"
#include "ui/browsers/history_filter_dialog.h"
#include "base/texts.h"

using namespace testing_support;

namespace {

// What OK of the last dialog wrote.
HistoryFilterAnswer Answer;

INT_PTR RunFilterDialog(HWND owner, const std::function<bool(HWND)>& steps) {
    // Starts at 0, which is neither IDOK nor IDCANCEL, so a dialog that never ran fails the checks
    // of the result. Answer is not reset between runs, so values from an earlier run stay unless
    // the dialog overwrites them.
    INT_PTR result = 0;
    ModalDriver driver(owner);
    driver.Run(
        [&] {
            result = DialogBoxParamW(ProgramInstance(), MAKEINTRESOURCEW(IDD_HISTORY_FILTER), owner, HistoryFilterDialog,
                                     reinterpret_cast<LPARAM>(&Answer));
        },
               [&] {
                   HWND dialog = driver.WaitForDialog();
                   return dialog && steps(dialog);
               });
    return result;
}

// OK that must close the dialog.
bool OkCloses(HWND dialog) {
    PostOk(dialog);
    return WaitUntilClosed(dialog);
}

struct BoxCase {
    int box;
    int partner;
};

// The loops below go through this table, and the opening test expects seven entries, so a new row
// needs that number changed too.
const BoxCase kBoxes[] = {
    {IDX_OWN_NAME, IDE_OWN_NAME},           {IDX_OWN_CHARACTER, IDL_OWN_CHARACTER},
    {IDX_OPPONENT_NAME, IDE_OPPONENT_NAME}, {IDX_OPPONENT_CHARACTER, IDL_OPPONENT_CHARACTER},
    {IDX_FIRST_DAY, IDC_FIRST_DAY},         {IDX_LAST_DAY, IDC_LAST_DAY},
    {IDX_MAX_COUNT, IDE_MAX_COUNT},
};

// Reads the position from the spin control rather than the text, and turns a failed read into -1,
// which no check here expects.
int Count(HWND dialog) {
    BOOL failed = FALSE;
    int position = static_cast<int>(
        SendDlgItemMessageA(dialog, IDC_MAX_COUNT_SPIN, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)));
    return failed ? -1 : position;
}

}  // namespace

TEST(HistoryFilterDialog, OpensWithEveryBoxUntickedAndBothCharacterListsFull) {
    MessageRecorder owner;
    struct Seen {
        std::vector<bool> ticked, partnerEnabled;
        std::vector<std::string> own, opponent;
        int ownSelected = -1, opponentSelected = -1;
        bool spinEnabled = false;
        std::string caption;
    } seen;
    // Everything is gathered while the dialog is open and compared after it has returned, so a
    // failed comparison can't cut the steps short with the dialog still up.
    INT_PTR result = RunFilterDialog(owner.window(), [&](HWND dialog) {
        seen.caption = WindowText(dialog);
        for (const BoxCase& c : kBoxes) {
            seen.ticked.push_back(IsDlgButtonChecked(dialog, c.box) != BST_UNCHECKED);
            seen.partnerEnabled.push_back(Enabled(dialog, c.partner));
        }
        // Asks for one entry more than there are characters. The index past the end gives CB_ERR,
        // which is negative and adds nothing, while a surplus entry would lengthen the list and
        // break the comparison with the names.
        for (int i = 0; i < kCharacterCount + 1; ++i) {
            char text[64] = {};
            if (SendDlgItemMessageA(dialog, IDL_OWN_CHARACTER, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text)) > 0) {
                seen.own.push_back(text);
            }
            if (SendDlgItemMessageA(dialog, IDL_OPPONENT_CHARACTER, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text)) >
                0) {
                seen.opponent.push_back(text);
            }
        }
        seen.ownSelected = static_cast<int>(SendDlgItemMessageA(dialog, IDL_OWN_CHARACTER, CB_GETCURSEL, 0, 0));
        seen.opponentSelected =
            static_cast<int>(SendDlgItemMessageA(dialog, IDL_OPPONENT_CHARACTER, CB_GETCURSEL, 0, 0));
        seen.spinEnabled = Enabled(dialog, IDC_MAX_COUNT_SPIN);
        PostCancel(dialog);
        return WaitUntilClosed(dialog);
    });
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ("対戦履歴フィルタの設定", seen.caption);
    EXPECT_EQ(std::vector<bool>(7, false), seen.ticked);
    EXPECT_EQ(std::vector<bool>(7, false), seen.partnerEnabled);
    EXPECT_TRUE(seen.spinEnabled);
    std::vector<std::string> names;
    for (int c = 0; c < kCharacterCount; ++c) names.push_back(CharacterFullName(c));
    EXPECT_EQ(names, seen.own);
    EXPECT_EQ(names, seen.opponent);
    EXPECT_EQ(0, seen.ownSelected);
    EXPECT_EQ(0, seen.opponentSelected);
}

TEST(HistoryFilterDialog, EachBoxEnablesItsPartnerOnlyWhileTicked) {
    MessageRecorder owner;
    for (const BoxCase& c : kBoxes) {
        SCOPED_TRACE(c.box);
        // afterFirst and afterSecond start at the opposite of what is expected, so steps that
        // never ran can't pass.
        bool afterFirst = false, afterSecond = true, othersStayed = true;
        RunFilterDialog(owner.window(), [&](HWND dialog) {
            Click(dialog, c.box);
            afterFirst = Enabled(dialog, c.partner);
            for (const BoxCase& other : kBoxes) {
                if (other.box != c.box && Enabled(dialog, other.partner)) othersStayed = false;
            }
            Click(dialog, c.box);
            afterSecond = Enabled(dialog, c.partner);
            PostCancel(dialog);
            return WaitUntilClosed(dialog);
        });
        EXPECT_TRUE(afterFirst);
        EXPECT_FALSE(afterSecond);
        EXPECT_TRUE(othersStayed);
    }
}

// The control's default range (100 down to 0) made the up arrow lower the
// count and offered 0, which OK refuses.
TEST(HistoryFilterDialog, CountArrowsRaiseAndLowerFromAnAcceptableStart) {
    MessageRecorder owner;
    struct Seen {
        int start = 0, afterUpKey = 0, afterDownKeys = 0, afterUpClick = 0, afterDownClick = 0, atFloor = 0;
        std::string startText;
    } seen;
    // From 100 the up key gives 101, two down keys 99, a click on the upper arrow 100 and one on
    // the lower arrow 99. The later checks build on the earlier readings, so one wrong step can
    // fail several of them.
    RunFilterDialog(owner.window(), [&](HWND dialog) {
        Click(dialog, IDX_MAX_COUNT);
        seen.start = Count(dialog);
        seen.startText = ItemText(dialog, IDE_MAX_COUNT);
        HWND edit = GetDlgItem(dialog, IDE_MAX_COUNT);
        // The keys go to the edit box, since the spin control takes the arrow keys from its buddy
        // window.
        SendMessageA(edit, WM_KEYDOWN, VK_UP, 0);
        SendMessageA(edit, WM_KEYUP, VK_UP, 0);
        seen.afterUpKey = Count(dialog);
        for (int i = 0; i < 2; ++i) {
            SendMessageA(edit, WM_KEYDOWN, VK_DOWN, 0);
            SendMessageA(edit, WM_KEYUP, VK_DOWN, 0);
        }
        seen.afterDownKeys = Count(dialog);
        // The mouse on the upper and the lower arrow.
        HWND spin = GetDlgItem(dialog, IDC_MAX_COUNT_SPIN);
        RECT area;
        GetClientRect(spin, &area);
        // The points lie at a quarter and three quarters of the height: in an area 16 wide and 24
        // high they are (8, 6) and (8, 18), one inside each arrow.
        LPARAM upper = MAKELPARAM(area.right / 2, area.bottom / 4);
        LPARAM lower = MAKELPARAM(area.right / 2, area.bottom * 3 / 4);
        SendMessageA(spin, WM_LBUTTONDOWN, MK_LBUTTON, upper);
        SendMessageA(spin, WM_LBUTTONUP, 0, upper);
        seen.afterUpClick = Count(dialog);
        SendMessageA(spin, WM_LBUTTONDOWN, MK_LBUTTON, lower);
        SendMessageA(spin, WM_LBUTTONUP, 0, lower);
        seen.afterDownClick = Count(dialog);
        // This changes the text without telling the spin control. The control reads its buddy's
        // text before stepping, so the down key starts at 1 and must stay there.
        SetText(dialog, IDE_MAX_COUNT, "1");
        SendMessageA(edit, WM_KEYDOWN, VK_DOWN, 0);
        SendMessageA(edit, WM_KEYUP, VK_DOWN, 0);
        seen.atFloor = Count(dialog);
        PostCancel(dialog);
        return WaitUntilClosed(dialog);
    });
    EXPECT_EQ(kInitialMaxCount, seen.start);
    EXPECT_EQ("100", seen.startText);
    EXPECT_EQ(seen.start + 1, seen.afterUpKey);
    EXPECT_EQ(seen.start - 1, seen.afterDownKeys);
    EXPECT_EQ(seen.afterDownKeys + 1, seen.afterUpClick);
    EXPECT_EQ(seen.afterDownKeys, seen.afterDownClick);
    EXPECT_EQ(1, seen.atFloor);
}

TEST(HistoryFilterDialog, OkAcceptsTheCountsTheArrowsOffer) {
    // The rows cover the untouched start, the step from 999 to 1000, where OK has to read a number
    // with a separator in it, and 1, the lowest count allowed.
    struct CountCase {
        const char* text;  // null: the starting count
        int presses;       // of the up arrow
        int expected;
    };
    // Past 999 the control writes a thousands separator into the box.
    const CountCase cases[] = {{nullptr, 0, kInitialMaxCount}, {"999", 1, 1000}, {"1", 0, 1}};
    MessageRecorder owner;
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.expected);
        std::string shown;
        INT_PTR result = RunFilterDialog(owner.window(), [&](HWND dialog) {
            Click(dialog, IDX_MAX_COUNT);
            if (c.text) SetText(dialog, IDE_MAX_COUNT, c.text);
            for (int i = 0; i < c.presses; ++i) {
                SendDlgItemMessageA(dialog, IDE_MAX_COUNT, WM_KEYDOWN, VK_UP, 0);
                SendDlgItemMessageA(dialog, IDE_MAX_COUNT, WM_KEYUP, VK_UP, 0);
            }
            shown = ItemText(dialog, IDE_MAX_COUNT);
            return OkCloses(dialog);
        });
        // Stops the test at a refusal, because Answer could then still hold the previous row's
        // values.
        ASSERT_EQ(IDOK, result) << shown;
        EXPECT_TRUE(Answer.maxCountUsed);
        EXPECT_EQ(c.expected, Answer.maxCount);
    }
}

// One row of bad input and the warning it must bring. Inputs a row does not use are false, null or
// 0 and their boxes stay unticked, so the message can be traced to those that are set.
struct RefusalCase {
    const char* name;
    bool firstDayAfterLastDay;
    const char* countText;  // null: 最大件数 unticked
    int nameBox;            // 0, or the name box given the text below
    std::string nameText;
    const char* message;
};

// Twenty double-byte characters: within the box's limit where it counts
// characters, 40 bytes, longer than a profile name.
std::string Twenty(const char* character) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += character;
    return text;
}

TEST(HistoryFilterDialog, RefusesBadInputWithOneWarningAndStaysOpen) {
    // With date and count both wrong, the date's message alone is expected, which fixes the order
    // of the checks. The last name row keeps fifteen double-byte characters, 30 bytes, and adds AB
    // to make 32, one more than the 31 a name may have.
    const RefusalCase cases[] = {
        {"start after end", true, nullptr, 0, "", "始点は終点より前にしてください"},
        {"count 0", false, "0", 0, "", "件数は１件以上にしてください"},
        {"count negative", false, "-3", 0, "", "件数は１件以上にしてください"},
        {"count not a number", false, "abc", 0, "", "件数は１件以上にしてください"},
        {"both wrong: the date first", true, "0", 0, "", "始点は終点より前にしてください"},
        {"own name over 31 bytes", false, nullptr, IDE_OWN_NAME, Twenty("あ"), Text(kTextProfileNameTooLong)},
        {"opponent name over 31 bytes", false, nullptr, IDE_OPPONENT_NAME, Twenty("表"), Text(kTextProfileNameTooLong)},
        {"32 bytes, one past a name", false, nullptr, IDE_OPPONENT_NAME, Twenty("あ").substr(0, 30) + "AB",
         Text(kTextProfileNameTooLong)},
    };
    MessageRecorder owner;
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        SeenMessageBox message;
        bool stillOpen = false, secondMessage = true;
        INT_PTR result = RunFilterDialog(owner.window(), [&](HWND dialog) {
            if (c.firstDayAfterLastDay) {
                // Both boxes are ticked so that both dates count, and the days are adjacent, the
                // smallest wrong order a choice of days can express.
                Click(dialog, IDX_FIRST_DAY);
                Click(dialog, IDX_LAST_DAY);
                SetDate(dialog, IDC_FIRST_DAY, 2010, 3, 2);
                SetDate(dialog, IDC_LAST_DAY, 2010, 3, 1);
            }
            if (c.countText) {
                Click(dialog, IDX_MAX_COUNT);
                SetText(dialog, IDE_MAX_COUNT, c.countText);
            }
            if (c.nameBox) {
                Click(dialog, c.nameBox == IDE_OWN_NAME ? IDX_OWN_NAME : IDX_OPPONENT_NAME);
                // Pasted: the box's own limit does not stop a text set at once.
                SetText(dialog, c.nameBox, c.nameText);
            }
            // OK is posted, since its handler stays inside the warning's modal loop until
            // TakeMessageBox dismisses it; a synchronous send would block here.
            PostOk(dialog);
            message = TakeMessageBox(dialog);
            // The round trip returns only once the OK handler has finished.
            SendMessageA(dialog, WM_NULL, 0, 0);
            secondMessage = FindOwnedBy(dialog) != nullptr;
            stillOpen = IsWindowVisible(dialog) != FALSE;
            PostCancel(dialog);
            return WaitUntilClosed(dialog);
        });
        EXPECT_EQ(IDCANCEL, result);
        EXPECT_TRUE(message.shown);
        EXPECT_EQ(c.message, message.text);
        EXPECT_TRUE(message.ShowsIcon(IDI_WARNING));
        EXPECT_FALSE(secondMessage);
        EXPECT_TRUE(stillOpen);
    }
}

TEST(HistoryFilterDialog, OkLeavesEveryTickedValue) {
    MessageRecorder owner;
    // 31 bytes: fifteen double-byte characters and one single-byte one.
    const std::string longName = "あいうえおかきくけこさしすせそA";
    // Guards the byte count the test depends on: 15 times 2 plus 1 is 31 in a double-byte
    // encoding, whereas in UTF-8 the same text would take 15 times 3 plus 1, or 46.
    ASSERT_EQ(31u, longName.size());
    INT_PTR result = RunFilterDialog(owner.window(), [&](HWND dialog) {
        for (const BoxCase& c : kBoxes) Click(dialog, c.box);
        Type(dialog, IDE_OWN_NAME, longName);
        Type(dialog, IDE_OPPONENT_NAME, "O'K");
        // The lists are in character order, so index 14 stands for character 14. CB_SETCURSEL
        // sends no CBN_SELCHANGE, so the answer must come from the list's selection and not from a
        // notification.
        SendDlgItemMessageA(dialog, IDL_OWN_CHARACTER, CB_SETCURSEL, 14, 0);
        SendDlgItemMessageA(dialog, IDL_OPPONENT_CHARACTER, CB_SETCURSEL, 3, 0);
        SetDate(dialog, IDC_FIRST_DAY, 2009, 5, 3);
        // The same day at both ends is valid, since the first day counts from 00:00:00.000 and the
        // last to 23:59:59.999, a span of one whole day.
        SetDate(dialog, IDC_LAST_DAY, 2009, 5, 3);
        SetText(dialog, IDE_MAX_COUNT, "5");
        return OkCloses(dialog);
    });
    ASSERT_EQ(IDOK, result);
    const HistoryFilterAnswer& in = Answer;
    EXPECT_TRUE(in.ownNameUsed && in.opponentNameUsed && in.ownCharacterUsed && in.opponentCharacterUsed &&
                in.firstDayUsed && in.lastDayUsed && in.maxCountUsed);
    EXPECT_EQ(longName, in.ownName);
    // The apostrophe must come back as typed, neither doubled nor dropped.
    EXPECT_STREQ("O'K", in.opponentName);
    EXPECT_EQ(14, in.ownCharacter);
    EXPECT_EQ(3, in.opponentCharacter);
    EXPECT_EQ(Ticks(2009, 5, 3), in.firstDay);
    EXPECT_EQ(Ticks(2009, 5, 3, 23, 59, 59, 999), in.lastDay);
    EXPECT_EQ(5, in.maxCount);
}

TEST(HistoryFilterDialog, UntouchedCharacterListMeansTheFirstCharacter) {
    MessageRecorder owner;
    // With 9 planted here, the 0 expected below must have been written by this OK and can't be
    // left over from the start or an earlier test.
    Answer.ownCharacter = 9;
    INT_PTR result = RunFilterDialog(owner.window(), [&](HWND dialog) {
        Click(dialog, IDX_OWN_CHARACTER);
        return OkCloses(dialog);
    });
    ASSERT_EQ(IDOK, result);
    EXPECT_TRUE(Answer.ownCharacterUsed);
    // An earlier test may have left this flag set, so OK has to clear it for an unticked box as
    // well.
    EXPECT_FALSE(Answer.opponentCharacterUsed);
    EXPECT_EQ(0, Answer.ownCharacter);
}

