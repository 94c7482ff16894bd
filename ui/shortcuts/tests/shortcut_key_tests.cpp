// Real key presses: a bound key reaches the display window as its command
// wherever the focus is in the program, but not inside the entry dialog,
// whose hot key control takes it.
#include <gtest/gtest.h>

#include <vector>

#include <windows.h>
#include <commctrl.h>

#include "res/resource.h"
#include "tests/support/message_recorder.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/test_support.h"
#include "ui/shortcuts/shortcut_dialogs.h"
#include "ui/shortcuts/shortcuts.h"

using testing_support::WaitFor;

namespace {

using testing_support::Expect;
using testing_support::MessageRecorder;
using testing_support::SequenceIs;

// A command from the accelerator table: its id, and 1 in the high word.
testing_support::ExpectedMessage AcceleratorCommand(WORD id) { return Expect(WM_COMMAND).WParam(MAKEWPARAM(id, 1)); }

void Press(BYTE virtualKey, bool ctrl) {
    if (ctrl) keybd_event(VK_CONTROL, 0, 0, 0);
    keybd_event(virtualKey, 0, 0, 0);
    keybd_event(virtualKey, 0, KEYEVENTF_KEYUP, 0);
    if (ctrl) keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
}

// The target stands in for the display window and records the commands it
// is sent; a second window, the frame, holds the focus.
class ShortcutKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        target_ = target.window();
        frame_ = CreateWindowExA(0, "STATIC", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 120, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
        edit_ = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 200, 24, frame_, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(edit_, nullptr);
        const ShortcutEntry entries[] = {{"C:\\one.db", 0x0831}, {"C:\\two.db", 0x0800 | VK_F2}};
        ASSERT_TRUE(RebuildShortcuts(entries, 2));
    }
    void TearDown() override {
        if (ShortcutEditorWindow()) DestroyWindow(ShortcutEditorWindow());
        DestroyWindow(frame_);
        RebuildShortcuts(nullptr, 0);
    }
    // The program's loop: accelerators for the display window first, then
    // dialog keys, then the ordinary path.
    bool Pump(const std::function<bool()>& done, DWORD timeoutMs = 10000) {
        return WaitFor([&] {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (TranslateAcceleratorA(target_, ShortcutAcceleratorTable(), &msg)) continue;
                if (IsDialogMessageA(msg.hwnd, &msg)) continue;
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            return done();
        }, timeoutMs);
    }
    bool Focus(HWND top, HWND control) {
        SetForegroundWindow(top);
        SetFocus(control);
        return Pump([&] { return GetForegroundWindow() == top && GetFocus() == control; }, 5000);
    }
    // Any command from the pressed keys ends the pumping.
    bool CommandArrived() const { return !target.recorded().empty(); }

    MessageRecorder target{WS_POPUP, nullptr, {WM_COMMAND}};
    HWND target_ = nullptr, frame_ = nullptr, edit_ = nullptr;
};

}  // namespace

TEST_F(ShortcutKeyTest, ABoundKeyReachesTheTargetWhereverTheFocusIs) {
    ASSERT_TRUE(Focus(frame_, edit_));
    Press(VK_F3, true);  // bound to nothing: goes its ordinary way
    Press(VK_F2, true);
    ASSERT_TRUE(Pump([&] { return CommandArrived(); })) << "Ctrl+F2 did not arrive";
    EXPECT_TRUE(SequenceIs(target.Take(), {AcceleratorCommand(50001)}));

    OpenShortcutEditor(frame_);
    HWND editor = ShortcutEditorWindow();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(Focus(editor, GetDlgItem(editor, IDL_SHORTCUTS)));
    target.Take();
    Press('1', true);
    ASSERT_TRUE(Pump([&] { return CommandArrived(); })) << "Ctrl+1 did not arrive while the editor had the focus";
    EXPECT_TRUE(SequenceIs(target.Take(), {AcceleratorCommand(50000)}));
    EXPECT_TRUE(IsWindow(editor));
}

TEST_F(ShortcutKeyTest, InsideTheEntryDialogTheHotKeyControlTakesTheKey) {
    OpenShortcutEditor(frame_);
    HWND editor = ShortcutEditorWindow();
    ASSERT_NE(editor, nullptr);
    DWORD thread = GetCurrentThreadId();
    WORD hotKey = 0;
    bool focused = false;
    testing_support::ModalDriver driver(editor);
    driver.Run([&] { SendMessageA(editor, WM_COMMAND, IDB_SHORTCUT_ADD, 0); }, [&] {
        HWND entry = driver.WaitForDialog("プロファイル短縮キー");
        if (!entry) return false;
        HWND control = GetDlgItem(entry, IDC_SHORTCUT_HOTKEY);
        focused = WaitFor([&] {
            GUITHREADINFO info = {sizeof info};
            return GetGUIThreadInfo(thread, &info) && info.hwndFocus == control;
        }, 5000);
        if (!focused) return false;
        Press(VK_F2, true);
        WaitFor([&] {
            hotKey = static_cast<WORD>(SendMessageA(control, HKM_GETHOTKEY, 0, 0));
            return LOBYTE(hotKey) == VK_F2;
        }, 5000);
        // The entry dialog stays open for the driver to cancel.
        return false;
    });
    ASSERT_TRUE(focused) << "the hot key control never had the focus";
    EXPECT_EQ(hotKey, MAKEWORD(VK_F2, HOTKEYF_CONTROL));
    Pump([] { return true; });
    EXPECT_TRUE(SequenceIs(target.recorded(), {}));
}
