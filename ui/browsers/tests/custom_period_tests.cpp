// The custom period of a statistics window: the dialog from its real
// template answered by a user, the filter it leaves, the check marks, the
// refresh, and the rows the filter then selects.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "base/window_messages.h"
#include "res/resource.h"
#include "store/period.h"
#include "store/queries.h"
#include "store/record_filter.h"
#include "tests/support/dialog_input.h"
#include "tests/support/fixture_database.h"
#include "tests/support/message_recorder.h"
#include "tests/support/modal_dialog.h"
#include "ui/browsers/browsers.h"
#include "ui/browsers/dialog_fields.h"
#include "ui/browsers/tests/history_database.h"
#include "tests/support/test_store.h"

using namespace testing_support;
using browsers_testing::HistoryDatabase;

namespace {

// The standard window's period commands, the custom one last.
const UINT kFirstPeriodCommand = IDM_PERIOD_ALL;
const UINT kCustomCommand = IDM_PERIOD_CUSTOM;
const Period kCustomPeriod = Period::Custom;
const PeriodCommand kPeriodCommands[] = {
    {Period::All, IDM_PERIOD_ALL},         {Period::Last30, IDM_PERIOD_LAST30},
    {Period::Last50, IDM_PERIOD_LAST50},   {Period::Last100, IDM_PERIOD_LAST100},
    {Period::Today, IDM_PERIOD_TODAY},     {Period::Yesterday, IDM_PERIOD_YESTERDAY},
    {Period::Custom, IDM_PERIOD_CUSTOM},
};
const PeriodMenu kCommands = {kPeriodCommands, sizeof kPeriodCommands / sizeof kPeriodCommands[0]};

// A comparable copy of one filter condition. Conditions fills either the name or the ticks and
// leaves the other empty or 0, so that an expected list can be written as plain literals such as
// {TimeFrom, "", ticks}.
struct Condition {
    int kind;
    std::string name;
    int64_t ticks;
    bool operator==(const Condition& o) const { return kind == o.kind && name == o.name && ticks == o.ticks; }
};

// GoogleTest finds this by the argument's type and uses it when a comparison fails, so a wrong
// list prints its kinds, names and ticks rather than raw bytes.
void PrintTo(const Condition& c, std::ostream* out) { *out << "{" << c.kind << ", '" << c.name << "', " << c.ticks << "}"; }

// Copies the conditions in the order the filter holds them. The tests compare whole vectors, so a
// condition too many, one missing or two swapped all fail.
std::vector<Condition> Conditions(RecordFilter& filter) {
    std::vector<Condition> conditions;
    for (uint32_t i = 0; i < filter.count; ++i) {
        const FilterCondition& c = ConditionAt(filter, i);
        if (c.kind == P2Name || c.kind == P1Name) {
            // The length is bounded by the array's size, so a name that fills it without a closing
            // zero is not read past its end.
            conditions.push_back({c.kind, std::string(c.name, strnlen(c.name, sizeof c.name)), 0});
        } else {
            conditions.push_back({c.kind, "", c.ticks});
        }
    }
    return conditions;
}

// A statistics window's stand-in: it owns the dialog, carries the period
// commands in its system menu (the first one checked) and records what it is
// sent, with the period it held at that moment.
struct StatisticsOwner {
    StatisticsOwner() {
        // The state is read through this pointer when a message is recorded, not when the test
        // looks at it. The object must therefore stay where it was built: a copy's recorder would
        // go on reading the first owner's period.
        recorder.SetState([this] { return static_cast<long>(period); });
        // With FALSE, GetSystemMenu gives this window a menu of its own to change. Checked later
        // asks for the same menu again.
        HMENU menu = GetSystemMenu(window(), FALSE);
        for (UINT command = kFirstPeriodCommand; command <= kCustomCommand; ++command) {
            char text[16];
            wsprintfA(text, "period %u", command - kFirstPeriodCommand);
            AppendMenuA(menu, MF_STRING | (command == kFirstPeriodCommand ? MF_CHECKED : 0), command, text);
        }
    }
    HWND window() const { return recorder.window(); }
    bool Checked(UINT command) const {
        // The command must be in the menu: GetMenuState answers -1 for an absent one, and that
        // value has the MF_CHECKED bit set as well. The constructor adds the whole range the tests
        // ask about.
        return (GetMenuState(GetSystemMenu(window(), FALSE), command, MF_BYCOMMAND) & MF_CHECKED) != 0;
    }
    MessageRecorder recorder;
    Period period = Period::All;
};

// Runs ApplyCustomPeriod for the owner with the steps answering the dialog.
bool ApplyAnswering(StatisticsOwner& owner, RecordFilter& filter, const std::function<bool(HWND)>& steps) {
    // ApplyCustomPeriod does not return while its dialog is open, so the driver gets two
    // functions: one that makes the call and one that waits for the dialog and answers it. The
    // result is written through the captured reference and handed back after Run.
    bool applied = false;
    ModalDriver driver(owner.window());
    driver.Run([&] { applied = ApplyCustomPeriod(owner.window(), filter, kCommands, owner.period); },
               [&] {
                   HWND dialog = driver.WaitForDialog();
                   // Without a dialog the steps are skipped and false goes to the driver, so no
                   // step has to deal with a null window.
                   return dialog && steps(dialog);
               });
    return applied;
}

class CustomPeriod : public testing::Test {
protected:
    void SetUp() override { HoldEarlierAnswer(); }
    // A filter left by an earlier confirmation, which OK must replace.
    void HoldEarlierAnswer() {
        // Cleared first, so that the filter holds exactly this one condition even when a test
        // calls this again between its cases.
        filter.Clear();
        filter.Push(NameCondition(P2Name, "earlier answer"));
    }
    void TearDown() override { filter.Clear(); }

    // Runs ApplyCustomPeriod with the steps answering the dialog.
    bool Apply(const std::function<bool(HWND)>& steps) { return ApplyAnswering(owner, filter, steps); }

    // One refresh, sent once the period was already custom.
    void ExpectCustomSelected(const std::vector<RecordedMessage>& received) {
        EXPECT_EQ(kCustomPeriod, owner.period);
        // The recorded state is the period at the moment the refresh arrived. Code that sent the
        // refresh first and set the period afterwards would pass the check above but fail here.
        EXPECT_TRUE(SequenceIs(received, {Expect(WMU_REFRESH).State(static_cast<long>(kCustomPeriod))}));
        EXPECT_TRUE(owner.Checked(kCustomCommand));
        for (UINT command = kFirstPeriodCommand; command < kCustomCommand; ++command) {
            EXPECT_FALSE(owner.Checked(command)) << command;
        }
    }

    StatisticsOwner owner;
    RecordFilter filter = {&DefaultAllocator, nullptr, 0, 0};
};

// Has the same shape as the steps, so a test can pass it to Apply by itself to accept the dialog
// just as it opened.
bool OkCloses(HWND dialog) {
    PostOk(dialog);
    return WaitUntilClosed(dialog);
}

// One way to fill in the dialog: what is done before OK, and the complete filter that must be left
// afterwards.
struct AnswerCase {
    const char* name;
    std::function<void(HWND)> answer;
    std::vector<Condition> expected;
};

// Fifteen kana of two bytes each and one letter: 15 * 2 + 1 = 31 bytes, the longest name that is
// accepted.
const char kLongName[] = "あいうえおかきくけこさしすせそA";

}  // namespace

TEST_F(CustomPeriod, OpensWithNothingTickedAndRoomForAWholeName) {
    // The steps only collect what they see, and the checks follow once the dialog is gone. The
    // starting values are all wrong answers (ticked, enabled, limit 0), so steps that never ran
    // cannot pass for a correct dialog.
    struct Seen {
        std::string caption;
        bool anyTicked = true, anyPartnerEnabled = true;
        LRESULT nameLimit = 0;
    } seen;
    bool applied = Apply([&](HWND dialog) {
        seen.caption = WindowText(dialog);
        seen.anyTicked = IsDlgButtonChecked(dialog, IDX_OPPONENT_NAME) || IsDlgButtonChecked(dialog, IDX_FIRST_DAY) ||
                         IsDlgButtonChecked(dialog, IDX_LAST_DAY);
        seen.anyPartnerEnabled = Enabled(dialog, IDE_OPPONENT_NAME) || Enabled(dialog, IDC_FIRST_DAY) ||
                                 Enabled(dialog, IDC_LAST_DAY);
        seen.nameLimit = SendDlgItemMessageA(dialog, IDE_OPPONENT_NAME, EM_GETLIMITTEXT, 0, 0);
        PostCancel(dialog);
        return WaitUntilClosed(dialog);
    });
    EXPECT_FALSE(applied);
    EXPECT_EQ("カスタム戦績", seen.caption);
    EXPECT_FALSE(seen.anyTicked);
    EXPECT_FALSE(seen.anyPartnerEnabled);
    EXPECT_EQ(31, seen.nameLimit);
}

TEST_F(CustomPeriod, BoxesTurnThemselvesAndTheirPartnersOver) {
    const int boxes[][2] = {{IDX_OPPONENT_NAME, IDE_OPPONENT_NAME}, {IDX_FIRST_DAY, IDC_FIRST_DAY},
                            {IDX_LAST_DAY, IDC_LAST_DAY}};
    std::vector<bool> seen;
    Apply([&](HWND dialog) {
        // Each box is clicked twice and leaves four entries: ticked, partner enabled, unticked,
        // partner disabled. Three boxes thus give the twelve values expected below, in the order
        // of the table.
        for (const auto& box : boxes) {
            Click(dialog, box[0]);
            seen.push_back(IsDlgButtonChecked(dialog, box[0]) == BST_CHECKED);
            seen.push_back(Enabled(dialog, box[1]));
            Click(dialog, box[0]);
            seen.push_back(IsDlgButtonChecked(dialog, box[0]) == BST_CHECKED);
            seen.push_back(Enabled(dialog, box[1]));
        }
        PostCancel(dialog);
        return WaitUntilClosed(dialog);
    });
    EXPECT_EQ((std::vector<bool>{true, true, false, false, true, true, false, false, true, true, false, false}),
              seen);
}

TEST_F(CustomPeriod, OkRebuildsTheFilterFromTheTickedBoxesInOrder) {
    const int64_t mayThirdStart = Ticks(2009, 5, 3);
    // The last day counts in full, up to its final millisecond. With 3 May as both first and last
    // day the range is therefore not empty but runs from 00:00:00.000 to 23:59:59.999.
    const int64_t mayThirdEnd = Ticks(2009, 5, 3, 23, 59, 59, 999);
    const AnswerCase cases[] = {
        {"nothing ticked", [](HWND) {}, {}},
        {"only the last day",
         [](HWND d) {
             Click(d, IDX_LAST_DAY);
             SetDate(d, IDC_LAST_DAY, 2009, 5, 3);
         },
         {{TimeTo, "", mayThirdEnd}}},
        {"first and last on one day",
         [](HWND d) {
             Click(d, IDX_FIRST_DAY);
             Click(d, IDX_LAST_DAY);
             SetDate(d, IDC_FIRST_DAY, 2009, 5, 3);
             SetDate(d, IDC_LAST_DAY, 2009, 5, 3);
         },
         {{TimeFrom, "", mayThirdStart}, {TimeTo, "", mayThirdEnd}}},
        {"profile ticked and empty", [](HWND d) { Click(d, IDX_OPPONENT_NAME); }, {{P2Name, "", 0}}},
        {"name typed, box unticked again",
         [](HWND d) {
             // The second click unticks the box while the typed text is still in the field. The
             // tick alone decides, so no name condition is expected.
             Click(d, IDX_OPPONENT_NAME);
             Type(d, IDE_OPPONENT_NAME, "rival");
             Click(d, IDX_OPPONENT_NAME);
         },
         {}},
        {"everything, in the fixed order",
         [](HWND d) {
             // The boxes are ticked in the reverse of the expected order, which shows that the
             // filter's order does not come from the clicks.
             Click(d, IDX_LAST_DAY);
             Click(d, IDX_FIRST_DAY);
             Click(d, IDX_OPPONENT_NAME);
             // The apostrophe must arrive in the condition unchanged, neither doubled nor dropped.
             Type(d, IDE_OPPONENT_NAME, "O'K");
             SetDate(d, IDC_FIRST_DAY, 2009, 5, 3);
             SetDate(d, IDC_LAST_DAY, 2009, 5, 3);
         },
         {{P2Name, "O'K", 0}, {TimeFrom, "", mayThirdStart}, {TimeTo, "", mayThirdEnd}}},
        {"a name of 31 bytes, whole",
         [](HWND d) {
             Click(d, IDX_OPPONENT_NAME);
             Type(d, IDE_OPPONENT_NAME, kLongName);
         },
         {{P2Name, kLongName, 0}}},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the old condition back before each case, since the case before has replaced it.
        // Without this, "nothing ticked" would not show that OK empties a filter that had
        // something in it.
        HoldEarlierAnswer();
        bool applied = Apply([&](HWND dialog) {
            c.answer(dialog);
            return OkCloses(dialog);
        });
        EXPECT_TRUE(applied);
        EXPECT_EQ(c.expected, Conditions(filter));
        // The messages are taken in every round, so each case is held to exactly one refresh of
        // its own.
        EXPECT_TRUE(SequenceIs(owner.recorder.Take(), {Expect(WMU_REFRESH).State(static_cast<long>(kCustomPeriod))}));
    }
}

TEST_F(CustomPeriod, OkSelectsTheCustomPeriodAndRefreshes) {
    // No box is ticked here: an empty answer is still an answer, and it selects the custom period
    // like any other.
    bool applied = Apply(OkCloses);
    EXPECT_TRUE(applied);
    ExpectCustomSelected(owner.recorder.Take());
}

TEST_F(CustomPeriod, StartAfterEndIsRefusedAndTheInputStays) {
    SeenMessageBox message;
    bool stillOpen = false, boxesStayed = false;
    SYSTEMTIME lastDay = {};
    bool applied = Apply([&](HWND dialog) {
        Click(dialog, IDX_FIRST_DAY);
        Click(dialog, IDX_LAST_DAY);
        SetDate(dialog, IDC_FIRST_DAY, 2009, 5, 4);
        SetDate(dialog, IDC_LAST_DAY, 2009, 5, 3);
        PostOk(dialog);
        message = TakeMessageBox(dialog);
        // WM_NULL does nothing, but the send returns only after the dialog's window procedure has
        // been reached, so the reads below come from a dialog that responds again after the
        // message box.
        SendMessageA(dialog, WM_NULL, 0, 0);
        stillOpen = IsWindowVisible(dialog) != FALSE;
        boxesStayed = IsDlgButtonChecked(dialog, IDX_FIRST_DAY) && IsDlgButtonChecked(dialog, IDX_LAST_DAY);
        // Read before the correction below, to show that the refusal left the day at the 3rd as
        // entered.
        SendDlgItemMessageA(dialog, IDC_LAST_DAY, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&lastDay));
        // Corrected by the user, then accepted.
        SetDate(dialog, IDC_LAST_DAY, 2009, 5, 5);
        return OkCloses(dialog);
    });
    EXPECT_TRUE(message.shown);
    EXPECT_EQ("始点は終点より前にしてください", message.text);
    EXPECT_TRUE(message.ShowsIcon(IDI_WARNING));
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(boxesStayed);
    EXPECT_EQ(3, lastDay.wDay);
    EXPECT_TRUE(applied);
    // The range accepted in the end, 4 to 5 May, is all the filter holds; nothing of the refused 4
    // to 3 May is left in it.
    EXPECT_EQ((std::vector<Condition>{{TimeFrom, "", Ticks(2009, 5, 4)},
                                      {TimeTo, "", Ticks(2009, 5, 5, 23, 59, 59, 999)}}),
              Conditions(filter));
}

// The box's limit counts characters where the platform does, so a pasted
// Japanese name can be longer than a name's 31 bytes: it is refused, not cut.
TEST_F(CustomPeriod, AnOverlongPastedNameIsRefusedAndTheInputStays) {
    std::string forty;
    // Twenty kana are 40 bytes but just 20 characters, so they fit a limit of 31 counted in
    // characters and still exceed 31 bytes.
    for (int i = 0; i < 20; ++i) forty += "あ";
    SeenMessageBox message;
    bool stillOpen = false;
    std::string kept;
    bool applied = Apply([&](HWND dialog) {
        Click(dialog, IDX_OPPONENT_NAME);
        SetText(dialog, IDE_OPPONENT_NAME, forty);
        PostOk(dialog);
        message = TakeMessageBox(dialog);
        SendMessageA(dialog, WM_NULL, 0, 0);
        stillOpen = IsWindowVisible(dialog) != FALSE;
        kept = ItemText(dialog, IDE_OPPONENT_NAME);
        // Shortened by the user, then accepted.
        SetText(dialog, IDE_OPPONENT_NAME, kLongName);
        return OkCloses(dialog);
    });
    EXPECT_TRUE(message.shown);
    EXPECT_EQ(Text(kTextProfileNameTooLong), message.text);
    EXPECT_TRUE(message.ShowsIcon(IDI_WARNING));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(forty, kept);
    EXPECT_TRUE(applied);
    EXPECT_EQ((std::vector<Condition>{{P2Name, kLongName, 0}}), Conditions(filter));
}

TEST_F(CustomPeriod, CancelKeepsThePreviousCustomFilterAndMarks) {
    // An assertion rather than an expectation: without a confirmed first answer there would be no
    // filter or mark for the cancel to keep.
    ASSERT_TRUE(Apply([](HWND dialog) {
        Click(dialog, IDX_OPPONENT_NAME);
        Type(dialog, IDE_OPPONENT_NAME, "rival");
        return OkCloses(dialog);
    }));
    // Taken before the second dialog opens, so that the last check of the test sees just what the
    // cancel caused.
    std::vector<RecordedMessage> confirmation = owner.recorder.Take();
    std::vector<Condition> confirmed = Conditions(filter);
    bool applied = Apply([](HWND dialog) {
        Click(dialog, IDX_LAST_DAY);
        Click(dialog, IDX_OPPONENT_NAME);
        PostCancel(dialog);
        return WaitUntilClosed(dialog);
    });
    EXPECT_FALSE(applied);
    EXPECT_EQ((std::vector<Condition>{{P2Name, "rival", 0}}), confirmed);
    EXPECT_EQ(confirmed, Conditions(filter));
    // The messages are those of the confirmation, but the period and the check marks are read now,
    // after the cancel, so this also shows that the cancel left both alone.
    ExpectCustomSelected(confirmation);
    EXPECT_TRUE(SequenceIs(owner.recorder.Take(), {})) << "cancel refreshes nothing";
}

namespace {

// The context must be the vector of timestamps that CustomRows passes along with this function;
// the cast cannot check it.
void CollectTimestamp(const MatchRecord& record, void* context) {
    static_cast<std::vector<int64_t>*>(context)->push_back(record.timestamp);
}

// The rows the standard window's custom period then covers, newest first.
std::vector<int64_t> CustomRows(const RecordFilter& customFilter) {
    LocalArray<FilterCondition> period;
    // The custom filter becomes part of the period's conditions here, the same step from a
    // confirmed dialog to a query that the rows test is about.
    AddPeriodConditions(Period::Custom, customFilter, period);
    std::vector<int64_t> rows;
    QueryHistory(period.data, period.count, 0, CollectTimestamp, &rows, TestStore());
    return rows;
}

}  // namespace

// A period item chosen: its mark, the period held and one refresh, also when
// it is the period already shown (the user asks for the counts again).
TEST(ChoosePeriod, MarksThePeriodAndRefreshesOnceEvenWhenItIsTheCurrentOne) {
    struct Case {
        Period current, chosen;
        UINT checkedCommand;
    } cases[] = {
        {Period::All, Period::Today, IDM_PERIOD_TODAY},
        {Period::All, Period::All, IDM_PERIOD_ALL},
        {Period::Last30, Period::Last30, IDM_PERIOD_LAST30},
        {Period::Custom, Period::Yesterday, IDM_PERIOD_YESTERDAY},
    };
    for (const Case& c : cases) {
        // A new owner for each case starts with no recorded messages and with the mark on the
        // first command, whatever period it is then given. So for Last30 chosen again, the mark
        // still has to move from "all" to Last30.
        StatisticsOwner owner;
        owner.period = c.current;
        RecordFilter filter = {&DefaultAllocator, nullptr, 0, 0};
        ChoosePeriod(owner.window(), kCommands, c.chosen, owner.period, filter);
        EXPECT_EQ(c.chosen, owner.period);
        EXPECT_TRUE(SequenceIs(owner.recorder.Take(), {Expect(WMU_REFRESH).State(static_cast<long>(c.chosen))}))
            << static_cast<int>(c.current) << " -> " << static_cast<int>(c.chosen);
        for (UINT command = kFirstPeriodCommand; command <= kCustomCommand; ++command) {
            // Compares two truth values, so the chosen command must be marked and every other one
            // unmarked.
            EXPECT_EQ(command == c.checkedCommand, owner.Checked(command)) << command;
        }
        filter.Clear();
    }
}

TEST(CustomPeriodRows, TheConfirmedPeriodSelectsItsRows) {
    // The last millisecond of 3 May, with the next row at the first instant of 4 May: the two sit
    // on either side of the border that a last day of 3 May draws.
    const int64_t dayEnd = Ticks(2009, 5, 3, 23, 59, 59, 999);
    const int64_t nextDay = Ticks(2009, 5, 4);
    const int64_t match = Ticks(2009, 5, 3, 12);
    const int64_t correction = Ticks(2009, 5, 3, 13);
    HistoryDatabase db;
    db.Add({match, "me", 0, 2, "rival", 1, 0});
    // Both names are empty. A profile ticked and left empty asks for an empty opponent name, so
    // this is the one row of the four that it selects.
    db.Add({correction, "", 0, 2, "", 1, 0});
    db.Add({dayEnd, "me", 0, 0, "rival", 1, 2});
    db.Add({nextDay, "me", 0, 0, "other", 1, 2});
    ASSERT_TRUE(db.Open());
    struct RowsCase {
        const char* name;
        std::function<void(HWND)> answer;
        std::vector<int64_t> expected;
    };
    const RowsCase cases[] = {
        {"nothing ticked", [](HWND) {}, {nextDay, dayEnd, correction, match}},
        {"only the last day",
         [](HWND d) {
             Click(d, IDX_LAST_DAY);
             SetDate(d, IDC_LAST_DAY, 2009, 5, 3);
         },
         {dayEnd, correction, match}},
        {"empty profile: only the corrections", [](HWND d) { Click(d, IDX_OPPONENT_NAME); }, {correction}},
    };
    StatisticsOwner owner;
    // One filter serves all the cases, so each OK has to replace what the case before it left
    // there.
    LocalArray<FilterCondition> customFilter;
    for (const RowsCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool applied = ApplyAnswering(owner, customFilter, [&](HWND dialog) {
            c.answer(dialog);
            return OkCloses(dialog);
        });
        EXPECT_TRUE(applied);
        // The comparison includes the order: with nothing ticked, the four rows must come back
        // from 4 May down to noon on 3 May.
        EXPECT_EQ(c.expected, CustomRows(customFilter));
    }
}
