// The test support's own promises, the ones a test relies on without seeing
// them: the modal-dialog driver never takes a window that was there before
// the dialog was asked for, and a recorded sequence matches its table only
// line for line.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "tests/support/dialog_input.h"
#include "tests/support/message_recorder.h"
#include "tests/support/modal_dialog.h"

using namespace testing_support;

namespace {

// A modeless dialog owned by the window, as a detail window is owned by the Q-IB window.
HWND ModelessDialog(HWND owner, const char* caption) {
    return CreateWindowExA(0, WC_DIALOG, caption, WS_POPUP | WS_CAPTION | WS_VISIBLE, 40, 40, 200, 100, owner,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
}

}  // namespace

TEST(ModalDriver, TakesTheDialogAskedForAndNeverOneThatWasThereBefore) {
    MessageRecorder owner;
    HWND earlier = ModelessDialog(owner.window(), "earlier");
    ASSERT_NE(earlier, nullptr);
    ASSERT_TRUE(IsWindowVisible(earlier));

    // Nothing asked for: the earlier dialog alone must not count as the dialog.
    ModalDriver idle(owner.window());
    EXPECT_EQ(idle.WaitForDialog(nullptr, 300), nullptr);

    std::string found;
    int answer = 0;
    ModalDriver driver(owner.window());
    driver.Run([&] { answer = MessageBoxA(owner.window(), "asked", "box", MB_OKCANCEL); },
               [&] {
                   HWND dialog = driver.WaitForDialog();
                   if (!dialog) return false;
                   found = WindowText(dialog);
                   PostCancel(dialog);
                   return WaitUntilClosed(dialog);
               });
    EXPECT_EQ(found, "box");
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_TRUE(IsWindowVisible(earlier)) << "the earlier dialog was left alone";
    DestroyWindow(earlier);
}

TEST(ModalDriver, StepsThatGiveUpLeaveNothingOpen) {
    MessageRecorder owner;
    int answer = 0;
    ModalDriver driver(owner.window());
    driver.Run([&] { answer = MessageBoxA(owner.window(), "left open", "box", MB_OKCANCEL); },
               [&] { return driver.WaitForDialog() == nullptr; });
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_TRUE(OwnedWindows(owner.window(), true).empty());
}

TEST(ModalDriver, ReadsAndAnswersAMessageBoxOfAnyOwner) {
    MessageRecorder owner;
    SeenMessageBox seen;
    int answer = 0;
    ModalDriver driver;
    driver.Run([&] { answer = MessageBoxA(owner.window(), "the text", "caption", MB_OKCANCEL | MB_ICONWARNING); },
               [&] {
                   seen = driver.TakeMessageBox();
                   return seen.shown;
               });
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.owner, owner.window());
    EXPECT_EQ(seen.text, "the text");
    EXPECT_TRUE(seen.ShowsIcon(IDI_WARNING));
    EXPECT_FALSE(seen.ShowsIcon(IDI_HAND));
    EXPECT_EQ(answer, IDOK);
}

TEST(MessageRecorder, KeepsTheProgramsMessagesInOrderWithTheStateAtArrival) {
    MessageRecorder recorder(0, HWND_MESSAGE);
    long state = 1;
    recorder.SetState([&] { return state; });
    PostMessageA(recorder.window(), WM_APP + 2, 7, 8);
    PostMessageA(recorder.window(), WM_USER + 1, 0, 0);  // outside the program's range: not kept
    SendMessageA(recorder.window(), WM_APP + 5, 0, 0);   // sent: arrives before the posted ones
    state = 2;
    std::vector<RecordedMessage> seen = recorder.Take();
    EXPECT_TRUE(SequenceIs(seen, {Expect(WM_APP + 5).State(1), Expect(WM_APP + 2).WParam(7).LParam(8).State(2)}));
    EXPECT_TRUE(recorder.Take().empty()) << "taken messages are forgotten";
}

TEST(SequenceIs, MatchesOnlyLineForLine) {
    const std::vector<RecordedMessage> seen = {{WM_APP + 1, 3, 4, 6}, {WM_APP + 2, 0, 0, 6}};
    struct Case {
        const char* name;
        std::vector<ExpectedMessage> expected;
        bool matches;
    } cases[] = {
        {"the same messages", {Expect(WM_APP + 1), Expect(WM_APP + 2)}, true},
        {"the same values where asked", {Expect(WM_APP + 1).WParam(3).LParam(4).State(6), Expect(WM_APP + 2)}, true},
        {"one missing", {Expect(WM_APP + 1)}, false},
        {"one too many", {Expect(WM_APP + 1), Expect(WM_APP + 2), Expect(WM_APP + 2)}, false},
        {"out of order", {Expect(WM_APP + 2), Expect(WM_APP + 1)}, false},
        {"another wParam", {Expect(WM_APP + 1).WParam(4), Expect(WM_APP + 2)}, false},
        {"another lParam", {Expect(WM_APP + 1).LParam(3), Expect(WM_APP + 2)}, false},
        {"another state", {Expect(WM_APP + 1), Expect(WM_APP + 2).State(5)}, false},
        {"nothing expected", {}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<bool>(SequenceIs(seen, c.expected)), c.matches) << c.name;
    }
    EXPECT_TRUE(SequenceIs({}, {}));
}
