// The test support's own promises, the ones a test relies on without seeing
// them: the modal-dialog driver never takes a window that was there before
// the dialog was asked for, a message box no test asked for fails the test
// instead of hanging it, and a recorded sequence matches its table only line
// for line.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/dialog_input.h"
#include "tests/support/message_recorder.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/test_support.h"
#include "tests/support/wide_text.h"

using namespace testing_support;

namespace {

// A modeless dialog owned by the window, as a detail window is owned by the Q-IB window.
HWND ModelessDialog(HWND owner, const char* caption) {
    return CreateWindowExA(0, WC_DIALOG, caption, WS_POPUP | WS_CAPTION | WS_VISIBLE, 40, 40, 200, 100, owner,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
}

// The visible message boxes of this process, whoever shows them.
BOOL CALLBACK ListBoxes(HWND window, LPARAM context) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (pid == GetCurrentProcessId() && lstrcmpA(className, "#32770") == 0 && IsWindowVisible(window) &&
        GetDlgItem(window, 0xFFFF)) {
        reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
    }
    return TRUE;
}

std::vector<HWND> OpenBoxes() {
    std::vector<HWND> boxes;
    EnumWindows(ListBoxes, reinterpret_cast<LPARAM>(&boxes));
    return boxes;
}

// Should the guard fail to close a box, this one does, later, so that the
// test reports that instead of hanging in the box itself.
class Backstop {
public:
    Backstop()
        : thread_([this] {
              if (!WaitFor([this] { return done_ || !OpenBoxes().empty(); }, 15000) || done_) return;
              if (WaitFor([this] { return OpenBoxes().empty(); }, 10000)) return;
              closedByBackstop_ = true;
              for (HWND box : OpenBoxes()) PostMessageA(box, WM_COMMAND, IDOK, 0);
          }) {}
    ~Backstop() {
        done_ = true;
        thread_.join();
    }
    bool closedByBackstop() const { return closedByBackstop_; }

private:
    volatile bool done_ = false;
    volatile bool closedByBackstop_ = false;
    std::thread thread_;
};

}  // namespace

TEST(MessageBoxGuard, ClosesABoxNoTestAskedForAndFailsTheTestWithItsText) {
    struct Case {
        const char* name;
        UINT type;
        bool otherThread;
    } cases[] = {
        {"OK only", MB_OK | MB_ICONERROR, false},
        {"OK and cancel", MB_OKCANCEL, false},
        {"yes and no, no cancel", MB_YESNO | MB_ICONWARNING, false},
        {"abort, retry, ignore", MB_ABORTRETRYIGNORE, false},
        {"retry and cancel, from another thread", MB_RETRYCANCEL, true},
        // The program's boxes are wide: the failure tells their text on any code page.
        {"表示の更新に失敗しました", MB_OK | MB_ICONERROR, false},
    };
    MessageRecorder owner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = std::string("refresh failed: ") + c.name;
        testing::TestPartResultArray failures;
        bool closedByBackstop = false;
        {
            testing::ScopedFakeTestPartResultReporter reporter(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
            Backstop backstop;
            std::wstring wide = WideOf(text);
            if (c.otherThread) {
                std::thread([&] { MessageBoxW(nullptr, wide.c_str(), L"unasked", c.type); }).join();
            } else {
                MessageBoxW(owner.window(), wide.c_str(), L"unasked", c.type);
            }
            closedByBackstop = backstop.closedByBackstop();
        }
        EXPECT_FALSE(closedByBackstop) << "the guard left the box open";
        ASSERT_EQ(failures.size(), 1) << "one failure for one box";
        const testing::TestPartResult& failure = failures.GetTestPartResult(0);
        EXPECT_EQ(failure.type(), testing::TestPartResult::kNonFatalFailure);
        EXPECT_NE(std::string(failure.message()).find(Utf8Of(WideOf(text))), std::string::npos) << failure.message();
        EXPECT_NE(std::string(failure.message()).find("unasked"), std::string::npos) << failure.message();
        EXPECT_TRUE(OpenBoxes().empty());
    }
}

TEST(MessageBoxGuard, LeavesTheBoxesOfADriverToItsSteps) {
    MessageRecorder owner;
    int answer = 0;
    bool stillOpen = false;
    ModalDriver driver(owner.window());
    // The box stays up for many of the guard's looks before the steps answer it.
    driver.Run([&] { answer = MessageBoxA(owner.window(), "asked for", "box", MB_OKCANCEL); },
               [&] {
                   HWND box = driver.WaitForDialog("box");
                   if (!box) return false;
                   stillOpen = !WaitFor([&] { return !IsWindow(box); }, 1000);
                   PostMessageA(box, WM_COMMAND, IDOK, 0);
                   return WaitUntilClosed(box);
               });
    EXPECT_TRUE(stillOpen) << "the guard closed a box the steps were to answer";
    EXPECT_EQ(answer, IDOK);
}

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

// The program's boxes are wide windows with Japanese texts; what the driver
// reads must be the same Shift_JIS bytes as the program's tables on an
// English Windows too, where the system's code page cannot hold them.
TEST(ModalDriver, ReadsABoxsTextAndCaptionAsShiftJisOnAnyCodePage) {
    struct Case {
        const char* caption;
        const char* text;
    } cases[] = {
        {"確認", "プロファイルは他のプログラムが使用中（ロック中）です。"},
        // 表 and ソ end in the byte of a backslash.
        {"表ソ", "C:\\対戦記録\\表ソ\\x.db を開けませんでした。"},
        {"plain", "nothing but ASCII"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        MessageRecorder owner;
        HWND found = nullptr;
        SeenMessageBox seen;
        ModalDriver driver(owner.window());
        driver.Run(
            [&] { MessageBoxW(owner.window(), WideOf(c.text).c_str(), WideOf(c.caption).c_str(), MB_OK | MB_ICONWARNING); },
            [&] {
                found = driver.WaitForDialog(c.caption, 5000);
                if (!found) return false;
                seen = driver.TakeMessageBox();
                return seen.shown;
            });
        EXPECT_NE(found, nullptr) << "the box was not found by its caption";
        EXPECT_EQ(seen.text, c.text);
        EXPECT_TRUE(seen.ShowsIcon(IDI_WARNING));
    }
}
