/*
 * Drives the shortcut editor and its entry dialog through window messages and compares two states:
 * the rows shown in the editor's list and the shortcut list of the program, which changes only on
 * the editor's OK. Open fills the program's list and opens the editor over it; Rows reads the
 * first state and Shortcuts the second. Buttons that open the modal entry dialog run through a
 * ModalDriver, whose script answers the dialog while the button's command has not yet returned.
 * The shortcut list outlives a single test, so TearDown empties it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include <windows.h>
#include <commctrl.h>

#include "res/resource.h"
#include "tests/support/dialog_input.h"
#include "tests/support/list_view.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/test_support.h"
#include "ui/shortcuts/key_name.h"
#include "ui/shortcuts/shortcut_dialogs.h"
#include "ui/shortcuts/shortcuts.h"

using testing_support::CellText;
using testing_support::kClosed;
using testing_support::ModalDriver;
using testing_support::PressOk;
using testing_support::RowCount;
using testing_support::TempDir;
using testing_support::WaitForOwnedBy;
using testing_support::WriteFileBytes;

namespace {

const char* const kEntryCaption = "プロファイル短縮キー";

// Key values as stored: high byte FCONTROL 0x08, FALT 0x10, FSHIFT 0x04.
const uint16_t kCtrl1 = 0x0831, kCtrl2 = 0x0832, kAltF3 = 0x1072, kCtrlShiftF4 = 0x0C73;

// Turns a stored key into the hot key control's form. Shifting the flags right by 2 maps FSHIFT
// 0x04 to HOTKEYF_SHIFT 1, FCONTROL 0x08 to HOTKEYF_CONTROL 2 and FALT 0x10 to HOTKEYF_ALT 4.
// Ctrl+Shift+F4, 0x0C73, becomes 0x0373.
WORD HotKey(uint16_t key) { return MAKEWORD(key & 0xFF, (key >> 8) >> 2); }

// The key's name as the list shows it to a program reading it through the
// system's code page.
std::string KeyText(uint16_t key) {
    wchar_t text[kKeyNameTextSize];
    ShortcutKeyName(key, text);
    // Twice the wide size, as a character can take two bytes in a double-byte code page.
    char narrow[kKeyNameTextSize * 2] = "";
    WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
    return narrow;
}

// The key is in stored form when it comes from Rows or Shortcuts, but in the hot key control's
// form when ThroughEntryDialog fills it in as seen.
struct Row {
    uint16_t key;
    std::string path;
};

// What a user would type into the entry dialog before pressing OK.
struct EntryInput {
    uint16_t key;  // 0: the hot key control left empty
    std::string path;
};

// The editor opened over a list of shortcuts, owned by a window of the test.
class ShortcutEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        thread_ = GetCurrentThreadId();
        file_ = dir_.File("a.db");
        other_ = dir_.File("戦績.db");
        // Empty files will do: the entry dialog is expected to accept a path that exists, whatever
        // is in it.
        ASSERT_TRUE(WriteFileBytes(file_, ""));
        ASSERT_TRUE(WriteFileBytes(other_, ""));
        owner_ = CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner_, nullptr);
    }
    void TearDown() override {
        // The editor goes before its owner, and the list is emptied last, when no editor is open
        // over it.
        if (ShortcutEditorWindow()) DestroyWindow(ShortcutEditorWindow());
        DestroyWindow(owner_);
        RebuildShortcuts(nullptr, 0);
    }
    void Open(const std::vector<Row>& rows) {
        std::vector<ShortcutEntry> entries;
        for (const Row& r : rows) {
            ShortcutEntry e = {};
            e.key = r.key;
            // lstrcpynA cuts a path that is too long and still terminates it, so the entry holds a
            // proper string in any case.
            lstrcpynA(e.path, r.path.c_str(), sizeof e.path);
            entries.push_back(e);
        }
        ASSERT_TRUE(RebuildShortcuts(entries.data(), static_cast<int>(entries.size())));
        OpenShortcutEditor(owner_);
        editor_ = ShortcutEditorWindow();
        ASSERT_NE(editor_, nullptr);
        list_ = GetDlgItem(editor_, IDL_SHORTCUTS);
    }
    // Reads the editor's rows, confirmed or not. The key comes from the item's lParam and the path
    // from the text of column 1; on the way each row's key text is checked against its lParam, so
    // a test that calls this also tests column 0.
    std::vector<Row> Rows() {
        std::vector<Row> rows;
        for (int i = 0; i < RowCount(list_); ++i) {
            LVITEMA item = {};
            item.mask = LVIF_PARAM;
            item.iItem = i;
            SendMessageA(list_, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
            EXPECT_EQ(CellText(list_, i, 0), KeyText(static_cast<uint16_t>(item.lParam))) << "row " << i;
            rows.push_back({static_cast<uint16_t>(item.lParam), CellText(list_, i, 1)});
        }
        return rows;
    }
    // The program's own list, read until ShortcutAt refuses the index. Comparing it with Rows
    // shows whether an edit has been confirmed.
    std::vector<Row> Shortcuts() {
        std::vector<Row> rows;
        ShortcutEntry e;
        for (int i = 0; ShortcutAt(i, &e); ++i) rows.push_back({e.key, e.path});
        return rows;
    }
    // Selects a row as a click would. A list view keeps the selection mark apart from the item
    // states, so both are set.
    void Select(int row) {
        LVITEMA item = {};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(list_, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
        SendMessageA(list_, LVM_SETSELECTIONMARK, 0, row);
    }
    // Sent, not posted: the editor has handled the button when this returns. For a button that
    // opens the entry dialog that is only after the dialog has ended, so such a call belongs
    // inside a ModalDriver run.
    void Command(WORD id) { SendMessageA(editor_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

    // Presses a button of the editor that opens the entry dialog, fills the
    // dialog in with each input in turn and presses its OK; collects what
    // every OK led to. seen receives what the dialog showed when it opened.
    std::vector<std::string> ThroughEntryDialog(WORD button, const std::vector<EntryInput>& inputs,
                                                Row* seen = nullptr) {
        std::vector<std::string> outcomes;
        ModalDriver driver(editor_);
        driver.Run([&] { Command(button); }, [&] {
            HWND entry = driver.WaitForDialog(kEntryCaption);
            // Without a dialog the outcomes stay empty, and the caller's comparison fails.
            if (!entry) return false;
            if (seen) {
                // Read before the first input overwrites the controls.
                WORD hot = static_cast<WORD>(SendDlgItemMessageA(entry, IDC_SHORTCUT_HOTKEY, HKM_GETHOTKEY, 0, 0));
                char path[1100] = "";
                GetDlgItemTextA(entry, IDE_SHORTCUT_PATH, path, sizeof path);
                *seen = {hot, path};
            }
            for (const EntryInput& in : inputs) {
                SendDlgItemMessageA(entry, IDC_SHORTCUT_HOTKEY, HKM_SETHOTKEY, HotKey(in.key), 0);
                SetDlgItemTextA(entry, IDE_SHORTCUT_PATH, in.path.c_str());
                outcomes.push_back(PressOk(entry));
                // A refused input leaves the dialog open for the next one; an accepted one closes
                // it, and inputs after that are not tried. If all are refused, the script returns
                // false with the dialog still open, for the driver to cancel.
                if (outcomes.back() == kClosed) return true;
            }
            return false;
        });
        return outcomes;
    }

    TempDir dir_;
    std::string file_, other_;
    DWORD thread_ = 0;
    HWND owner_ = nullptr, editor_ = nullptr, list_ = nullptr;
};

// Returns TRUE even after a match, so that a second editor would be counted too.
BOOL CALLBACK CountEditors(HWND window, LPARAM count) {
    char text[64] = "";
    GetWindowTextA(window, text, sizeof text);
    if (lstrcmpA(text, "プロファイル短縮キーの設定") == 0) ++*reinterpret_cast<int*>(count);
    return TRUE;
}

}  // namespace

TEST_F(ShortcutEditorTest, OpensOnceListingTheShortcutsInOrder) {
    Open({{kCtrl1, file_}, {kCtrlShiftF4, other_}});
    EXPECT_TRUE(IsWindowVisible(editor_));
    EXPECT_EQ(GetWindow(editor_, GW_OWNER), owner_);
    char caption[64] = "";
    GetWindowTextA(editor_, caption, sizeof caption);
    EXPECT_STREQ(caption, "プロファイル短縮キーの設定");

    std::vector<testing_support::ColumnInfo> columns = testing_support::Columns(list_);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].title, "短縮キー");
    EXPECT_EQ(columns[0].width, 100);
    EXPECT_EQ(columns[1].title, "プロファイル");
    EXPECT_EQ(columns[1].width, 200);
    EXPECT_EQ(columns[0].format, LVCFMT_LEFT);
    EXPECT_EQ(columns[1].format, LVCFMT_LEFT);
    DWORD ex = static_cast<DWORD>(SendMessageA(list_, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    // Only these two bits are compared; other extended styles may be set without failing the test.
    EXPECT_EQ(ex & (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT), DWORD(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT));

    std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].key, kCtrl1);
    EXPECT_EQ(rows[0].path, file_);
    EXPECT_EQ(rows[1].key, kCtrlShiftF4);
    EXPECT_EQ(rows[1].path, other_);

    // A second open while this one is up changes nothing.
    OpenShortcutEditor(owner_);
    // The same handle shows that the first editor was kept; the count below shows that no second
    // window was made beside it.
    EXPECT_EQ(ShortcutEditorWindow(), editor_);
    int editors = 0;
    EnumThreadWindows(thread_, CountEditors, reinterpret_cast<LPARAM>(&editors));
    EXPECT_EQ(editors, 1);
}

TEST_F(ShortcutEditorTest, AddThenOkMakesTheRowsTheNewShortcuts) {
    Open({{kCtrl1, file_}});
    // Values an empty dialog cannot show, so the checks below fail if the dialog was never read.
    Row seen = {0xFFFF, "?"};
    EXPECT_EQ(ThroughEntryDialog(IDB_SHORTCUT_ADD, {{kAltF3, other_}}, &seen), std::vector<std::string>{kClosed});
    EXPECT_EQ(seen.key, 0) << "an added shortcut starts empty";
    EXPECT_EQ(seen.path, "");
    std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].key, kAltF3);
    EXPECT_EQ(rows[1].path, other_);
    EXPECT_EQ(ShortcutCount(), 1) << "the list changes only on OK";

    Command(IDOK);
    EXPECT_EQ(ShortcutEditorWindow(), nullptr);
    EXPECT_FALSE(IsWindow(editor_));
    std::vector<Row> now = Shortcuts();
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[1].key, kAltF3);
    EXPECT_EQ(now[1].path, other_);
    ACCEL accels[4];
    // Room for 4, so a table with more than the 2 expected entries would show in the count.
    ASSERT_EQ(CopyAcceleratorTableA(ShortcutAcceleratorTable(), accels, 4), 2);
    // Commands are 50000 plus the entry's index, here 1.
    EXPECT_EQ(accels[1].cmd, 50001);
    EXPECT_EQ(accels[1].key, VK_F3);
    // kAltF3 is 0x1072: the low byte 0x72 is VK_F3 and the high byte 0x10 is FALT. The table adds
    // FVIRTKEY and FNOINVERT, which the stored key does not carry.
    EXPECT_EQ(accels[1].fVirt, FALT | FVIRTKEY | FNOINVERT);
}

TEST_F(ShortcutEditorTest, TheEntryDialogRefusesInOrderAndAcceptsAFolder) {
    Open({{kCtrl1, file_}});
    std::string missing = dir_.File("nothing here.db");
    // One dialog takes all five inputs. The second has a taken key and no path, so its message
    // tells which check comes first; the others have one thing wrong at most.
    std::vector<std::string> outcomes = ThroughEntryDialog(IDB_SHORTCUT_ADD, {
        {0, file_},             // no key
        {kCtrl1, ""},           // the key of row 0, checked before the path
        {kCtrl2, ""},           // no path
        {kCtrl2, missing},      // no such file
        {kCtrl2, dir_.path()},  // a folder exists
    });
    EXPECT_EQ(outcomes, (std::vector<std::string>{"短縮キーを設定してください", "既に登録されているキーです",
                                                  "プロファイルパスを指定してください",
                                                  "存在するパスを指定してください", kClosed}));
    std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].key, kCtrl2);
    EXPECT_EQ(rows[1].path, dir_.path());
}

TEST_F(ShortcutEditorTest, CancellingTheEntryDialogAddsNothing) {
    Open({{kCtrl1, file_}});
    ModalDriver driver(editor_);
    driver.Run([&] { Command(IDB_SHORTCUT_ADD); }, [&] {
        HWND entry = driver.WaitForDialog(kEntryCaption);
        if (!entry) return false;
        // A free key and an existing path, which OK would accept, so only the cancel can account
        // for the missing row.
        SendDlgItemMessageA(entry, IDC_SHORTCUT_HOTKEY, HKM_SETHOTKEY, HotKey(kCtrl2), 0);
        SetDlgItemTextA(entry, IDE_SHORTCUT_PATH, other_.c_str());
        PostMessageA(entry, WM_COMMAND, IDCANCEL, 0);
        // True only if the dialog closed by its own cancel.
        return testing_support::WaitFor([&] { return !IsWindow(entry); }, 10000);
    });
    EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(ShortcutEditorTest, EditingKeepsItsOwnKeyButNotAnotherRowsKey) {
    Open({{kCtrl1, file_}, {kCtrl2, other_}});
    Select(1);
    Row seen = {};
    // Its own key again, with another path: accepted.
    EXPECT_EQ(ThroughEntryDialog(IDB_SHORTCUT_EDIT, {{kCtrl2, file_}}, &seen), std::vector<std::string>{kClosed});
    // The control reports its own form of the key: 0x0832 is stored, 0x0232 is read here.
    EXPECT_EQ(seen.key, HotKey(kCtrl2)) << "the dialog shows the row's key";
    EXPECT_EQ(seen.path, other_);
    std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].key, kCtrl2);
    EXPECT_EQ(rows[1].path, file_);

    // The key of row 0: refused; then a free key: the row takes it.
    EXPECT_EQ(ThroughEntryDialog(IDB_SHORTCUT_EDIT, {{kCtrl1, other_}, {kAltF3, other_}}),
              (std::vector<std::string>{"既に登録されているキーです", kClosed}));
    rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].key, kCtrl1);
    EXPECT_EQ(rows[1].key, kAltF3);
    EXPECT_EQ(rows[1].path, other_);
}

TEST_F(ShortcutEditorTest, ButtonsWithoutASelectionOrRoomDoNothing) {
    std::vector<Row> full;
    // 32 entries fill the list. Their keys run from 0x0841 to 0x0860, Ctrl with a different low
    // byte each, so no two collide.
    for (int i = 0; i < 32; ++i) full.push_back({static_cast<uint16_t>(0x0841 + i), file_});
    Open(full);
    ASSERT_EQ(RowCount(list_), 32);
    // A 33rd add must not even show the entry dialog: the command returns at once.
    for (WORD button : {IDB_SHORTCUT_ADD, IDB_SHORTCUT_EDIT, IDB_SHORTCUT_DELETE}) {
        // Set once the command has returned. The script waits for this or for a dialog, whichever
        // comes first, so a button that does nothing costs no timeout. Atomic because the script
        // watches it while the command runs.
        std::atomic<bool> returned(false);
        bool dialogShown = false;
        ModalDriver driver(editor_);
        driver.Run([&] { Command(button); returned = true; }, [&] {
            testing_support::WaitFor([&] {
                dialogShown = driver.FindDialog() != nullptr;
                return returned || dialogShown;
            }, 10000);
            // False when a dialog did appear, which leaves it to the driver to cancel so the
            // command can return.
            return !dialogShown;
        });
        EXPECT_FALSE(dialogShown) << button;
        EXPECT_EQ(RowCount(list_), 32) << button;
    }
}

TEST_F(ShortcutEditorTest, DeletingEveryRowAndOkLeavesNoShortcuts) {
    Open({{kCtrl1, file_}, {kCtrl2, other_}, {kAltF3, file_}});
    // The middle row, so that the rows left over show both that the right one went and that the
    // order held.
    Select(1);
    Command(IDB_SHORTCUT_DELETE);
    std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].key, kCtrl1);
    EXPECT_EQ(rows[1].key, kAltF3);
    while (RowCount(list_) > 0) {
        // Selected anew each round, because the selected row is the one just deleted.
        Select(0);
        Command(IDB_SHORTCUT_DELETE);
    }
    // All rows are gone from the editor, yet the program keeps its three shortcuts until OK.
    EXPECT_EQ(ShortcutCount(), 3);
    Command(IDOK);
    EXPECT_EQ(ShortcutCount(), 0);
    EXPECT_EQ(ShortcutAcceleratorTable(), nullptr);
}

TEST_F(ShortcutEditorTest, CancelAndTheCloseButtonKeepTheShortcuts) {
    struct Way {
        UINT message;
        WPARAM wParam;
    };
    for (Way way : {Way{WM_COMMAND, IDCANCEL}, Way{WM_CLOSE, 0}}) {
        Open({{kCtrl1, file_}, {kCtrl2, other_}});
        // Taken after Open, whose rebuild makes the table for this round.
        HACCEL table = ShortcutAcceleratorTable();
        Select(0);
        Command(IDB_SHORTCUT_DELETE);
        SendMessageA(editor_, way.message, way.wParam, 0);
        // The close button's WM_CLOSE arrives as a posted cancel.
        EXPECT_TRUE(testing_support::WaitFor([&] { return !IsWindow(editor_); }, 5000)) << way.message;
        EXPECT_EQ(ShortcutEditorWindow(), nullptr);
        std::vector<Row> now = Shortcuts();
        ASSERT_EQ(now.size(), 2u);
        EXPECT_EQ(now[0].key, kCtrl1);
        // The same handle as before: closing the editor this way did not rebuild the table.
        EXPECT_EQ(ShortcutAcceleratorTable(), table);
    }
    // Closed means it can be opened again.
    OpenShortcutEditor(owner_);
    EXPECT_NE(ShortcutEditorWindow(), nullptr);
}

// Any program on the desktop can send the editor a message; none of them
// may make it write through an address it was handed.
TEST_F(ShortcutEditorTest, AMessageCarryingAnAddressWritesNothing) {
    Open({{kCtrl1, file_}});
    for (uint16_t key : {kCtrl1, kCtrl2}) {
        // Neither 0 nor 1, so a yes or no written through the address would show. The loop asks
        // about a key the list has and one it lacks, to cover both answers.
        unsigned char answer = 0x5A;
        SendMessageA(editor_, WM_APP, key, reinterpret_cast<LPARAM>(&answer));
        EXPECT_EQ(answer, 0x5A) << key;
    }
    // The question itself is asked by a direct call.
    EXPECT_TRUE(ShortcutEditorHasKey(editor_, kCtrl1));
    EXPECT_FALSE(ShortcutEditorHasKey(editor_, kCtrl2));
}

TEST_F(ShortcutEditorTest, BrowsingPutsTheChosenFileIntoThePathEdit) {
    Open({});
    std::string typed = other_;
    std::string chosen, pathText;
    ModalDriver driver(editor_);
    driver.Run([&] { Command(IDB_SHORTCUT_ADD); }, [&] {
        HWND entry = driver.WaitForDialog(kEntryCaption);
        if (!entry) return false;
        PostMessageA(entry, WM_COMMAND, IDB_SHORTCUT_BROWSE, 0);
        // The file dialog is owned by the entry dialog, which is how it is told from other
        // windows.
        HWND files = WaitForOwnedBy(entry);
        if (!files) return false;
        testing_support::AnswerFileDialog(files, typed);
        // The edit is read only once the file dialog has gone.
        testing_support::WaitFor([&] { return !IsWindow(files); }, 10000);
        char text[1100] = "";
        GetDlgItemTextA(entry, IDE_SHORTCUT_PATH, text, sizeof text);
        pathText = text;
        // The entry dialog stays open for the driver to cancel.
        return false;
    });
    EXPECT_EQ(pathText, other_);
}
