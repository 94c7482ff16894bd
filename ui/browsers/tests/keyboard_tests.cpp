// The record browsers by keyboard: the custom period and history filter
// dialogs walked by Tab in reading order from the field they open on.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <vector>

#include "res/resource.h"
#include "tests/support/dialog_input.h"
#include "tests/support/keyboard.h"
#include "tests/support/modal_dialog.h"
#include "ui/browsers/custom_period_dialog.h"
#include "ui/browsers/history_filter_dialog.h"

using namespace testing_support;

namespace {

struct WalkCase {
    const char* name;
    std::vector<int> ticked;  // boxes ticked before the walk
    int first;  // the focus as the dialog opens
    std::vector<int> walk;  // Tab from there on
};

struct Owner {
    Owner() { window = CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr); }
    ~Owner() { DestroyWindow(window); }
    HWND window;
};

// Opens a modal dialog through ask, ticks the boxes, and walks it by Tab
// from its first focus; the dialog is cancelled afterwards.
void Walk(const char* caption, const std::function<void(HWND)>& ask, const WalkCase& c) {
    Owner owner;
    ModalDriver driver(owner.window);
    int first = 0;
    std::vector<int> walk;
    driver.Run([&] { ask(owner.window); },
               [&] {
                   HWND dialog = driver.WaitForDialog(caption);
                   if (!dialog) return false;
                   DWORD thread = GetWindowThreadProcessId(dialog, nullptr);
                   first = GetDlgCtrlID(FocusOf(thread));
                   for (int box : c.ticked) Click(dialog, box);
                   // Back where it opened: the dialog's own thread sets its focus.
                   SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, c.first)), TRUE);
                   walk = TabWalkOfThread(thread);
                   return false;
               });
    EXPECT_EQ(first, c.first) << c.name;
    EXPECT_EQ(walk, c.walk) << c.name;
}

}  // namespace

TEST(BrowserKeyboard, CustomPeriodOpensOnItsFirstFieldAndTabReadsInOrder) {
    const WalkCase cases[] = {
        {"nothing ticked", {}, IDX_OPPONENT_NAME, {IDX_FIRST_DAY, IDX_LAST_DAY, IDOK, IDCANCEL}},
        {"every box ticked",
         {IDX_OPPONENT_NAME, IDX_FIRST_DAY, IDX_LAST_DAY},
         IDX_OPPONENT_NAME,
         {IDE_OPPONENT_NAME, IDX_FIRST_DAY, IDC_FIRST_DAY, IDX_LAST_DAY, IDC_LAST_DAY, IDOK, IDCANCEL}},
    };
    for (const WalkCase& c : cases) {
        Walk("カスタム戦績", [](HWND owner) {
            CustomPeriodAnswer answer;
            AskCustomPeriod(owner, &answer);
        }, c);
    }
}

TEST(BrowserKeyboard, HistoryFilterReachesTheMaximumCountBeforeOk) {
    const WalkCase cases[] = {
        {"nothing ticked",
         {},
         IDX_OWN_NAME,
         {IDX_OWN_CHARACTER, IDX_OPPONENT_NAME, IDX_OPPONENT_CHARACTER, IDX_FIRST_DAY, IDX_LAST_DAY, IDX_MAX_COUNT,
          IDOK, IDCANCEL}},
        {"maximum count ticked",
         {IDX_MAX_COUNT},
         IDX_OWN_NAME,
         {IDX_OWN_CHARACTER, IDX_OPPONENT_NAME, IDX_OPPONENT_CHARACTER, IDX_FIRST_DAY, IDX_LAST_DAY, IDX_MAX_COUNT,
          IDE_MAX_COUNT, IDOK, IDCANCEL}},
    };
    for (const WalkCase& c : cases) {
        Walk("対戦履歴フィルタの設定", [](HWND owner) {
            HistoryFilterAnswer answer;
            AskHistoryFilter(owner, &answer);
        }, c);
    }
}
