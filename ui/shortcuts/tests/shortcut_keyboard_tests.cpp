// The shortcut editor by keyboard. With no shortcut yet the list is all a
// keyboard user starts on: Tab must lead from it to 追加 and on through every
// button, and Esc close the editor.
#include <gtest/gtest.h>

#include <vector>

#include <windows.h>

#include "res/resource.h"
#include "tests/support/keyboard.h"
#include "ui/shortcuts/shortcut_dialogs.h"
#include "ui/shortcuts/shortcuts.h"

TEST(ShortcutKeyboard, TabLeadsFromTheEmptyListThroughEveryButtonAndEscCloses) {
    HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(RebuildShortcuts(nullptr, 0));
    OpenShortcutEditor(owner);
    HWND editor = ShortcutEditorWindow();
    ASSERT_NE(editor, nullptr);
    ShowWindow(editor, SW_SHOW);
    SetForegroundWindow(editor);
    SetFocus(GetDlgItem(editor, IDL_SHORTCUTS));
    const std::vector<int> expected = {IDB_SHORTCUT_ADD, IDB_SHORTCUT_EDIT, IDB_SHORTCUT_DELETE, IDOK, IDCANCEL};
    EXPECT_EQ(testing_support::TabWalk(), expected);
    testing_support::PressKey(VK_ESCAPE);
    EXPECT_EQ(ShortcutEditorWindow(), nullptr);
    EXPECT_FALSE(IsWindow(editor));
    if (IsWindow(editor)) DestroyWindow(editor);
    DestroyWindow(owner);
}
