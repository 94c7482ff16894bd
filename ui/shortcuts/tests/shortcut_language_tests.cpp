// The shortcut editor and its entry dialog in each interface language, read
// back as another program reads them (the wide functions): their texts from
// the table of the language, database paths with Shift_JIS-only characters
// shown as their characters and kept as their bytes, a typed path stored as
// its Shift_JIS bytes, and a character Shift_JIS cannot hold refused. Also
// run under code page 1252, so nothing here reads through the system's code
// page.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <windows.h>
#include <commctrl.h>

#include "base/sjis_text.h"
#include "base/texts.h"
#include "base/window_messages.h"
#include "res/resource.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/test_support.h"
#include "tests/support/wide_text.h"
#include "ui/shortcuts/key_name.h"
#include "ui/shortcuts/shortcut_dialogs.h"
#include "ui/shortcuts/shortcuts.h"

using testing_support::ModalDriver;
using testing_support::TempDir;
using testing_support::WaitFor;
using testing_support::WideCellText;
using testing_support::WideColumnTitle;
using testing_support::WideWindowText;

namespace {

// 〜 ① 髙 ｱ 表 ソ ∵: two-byte characters from every corner of code page 932,
// half-width kana, two trail bytes 0x5C (which a cut by the wrong code page
// reads as a backslash), and ∵ in its second form (0x87 0x9A; converted
// back from UTF-16 it becomes 0x81 0xE6).
const char kAwkwardFolder[] = "\x81\x60\x87\x40\xFB\xFC\xB1\x95\x5C\x83\x5C\x87\x9A";
const char kAwkwardFolderTyped[] = "\x81\x60\x87\x40\xFB\xFC\xB1\x95\x5C\x83\x5C\x81\xE6";
const wchar_t kAwkwardFolderShown[] = L"\uFF5E\u2460\u9AD9\uFF71\u8868\u30BD\u2235";

const uint16_t kCtrl1 = 0x0831, kCtrl2 = 0x0832, kAltF3 = 0x1072;

WORD HotKey(uint16_t key) { return MAKEWORD(key & 0xFF, (key >> 8) >> 2); }

std::wstring Widened(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::wstring KeyName(uint16_t key) {
    wchar_t text[kKeyNameTextSize];
    ShortcutKeyName(key, text);
    return text;
}

// Presses OK of a dialog and tells what followed: L"" when it closed, the
// text of the message box it showed (then answered), or L"<timeout>".
std::wstring PressOk(HWND dialog) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    HWND box = nullptr;
    bool settled = WaitFor([&] {
        if (!IsWindow(dialog) || !IsWindowVisible(dialog)) return true;
        box = testing_support::FindOwnedBy(dialog);
        return box != nullptr;
    }, 10000);
    if (!settled) return L"<timeout>";
    if (!box) return L"";
    wchar_t text[1024] = L"";
    GetDlgItemTextW(box, 0xFFFF, text, 1024);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 10000);
    return text;
}

struct LanguageCase {
    Language language;
    const char* name;
};

void PrintTo(const LanguageCase& c, std::ostream* out) { *out << c.name; }

const LanguageCase kLanguages[] = {{Language::Japanese, "Japanese"}, {Language::English, "English"}};

// The editor over a list whose second entry lies in a folder named with
// the awkward characters, made through the wide functions so that the name
// is right on any code page.
class ShortcutLanguageTest : public ::testing::TestWithParam<LanguageCase> {
protected:
    void SetUp() override {
        saved_ = CurrentLanguage();
        SetLanguage(GetParam().language);
        plain_ = dir_.File("a.db");
        ASSERT_TRUE(testing_support::WriteFileBytes(plain_, ""));
        folderShown_ = Widened(dir_.path()) + L"\\" + kAwkwardFolderShown;
        fileShown_ = folderShown_ + L"\\b.db";
        ASSERT_TRUE(CreateDirectoryW(folderShown_.c_str(), nullptr));
        HANDLE file = CreateFileW(fileShown_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
        awkward_ = dir_.path() + "\\" + kAwkwardFolder + "\\b.db";
        owner_ = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner_, nullptr);
        ShortcutEntry entries[2] = {};
        entries[0].key = kCtrl1;
        lstrcpynA(entries[0].path, plain_.c_str(), sizeof entries[0].path);
        entries[1].key = kCtrl2;
        lstrcpynA(entries[1].path, awkward_.c_str(), sizeof entries[1].path);
        ASSERT_TRUE(RebuildShortcuts(entries, 2));
        OpenShortcutEditor(owner_);
        editor_ = ShortcutEditorWindow();
        ASSERT_NE(editor_, nullptr);
        list_ = GetDlgItem(editor_, IDL_SHORTCUTS);
    }
    void TearDown() override {
        if (ShortcutEditorWindow()) DestroyWindow(ShortcutEditorWindow());
        if (owner_) DestroyWindow(owner_);
        RebuildShortcuts(nullptr, 0);
        DeleteFileW(fileShown_.c_str());
        RemoveDirectoryW(folderShown_.c_str());
        SetLanguage(saved_);
    }
    void Select(int row) {
        LVITEMW item = {};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(list_, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
        SendMessageW(list_, LVM_SETSELECTIONMARK, 0, row);
    }
    // Opens the entry dialog with the button and runs steps on it.
    void ThroughEntryDialog(WORD button, const std::function<void(HWND entry)>& steps) {
        ModalDriver driver(editor_);
        driver.Run([&] { SendMessageW(editor_, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0); }, [&] {
            HWND entry = driver.WaitForDialog();
            if (!entry) {
                ADD_FAILURE() << "no entry dialog";
                return false;
            }
            steps(entry);
            return !IsWindow(entry);
        });
    }
    std::string StoredPath(int index) {
        ShortcutEntry entry = {};
        return ShortcutAt(index, &entry) ? entry.path : "<none>";
    }

    TempDir dir_;
    Language saved_ = Language::Japanese;
    std::string plain_, awkward_;
    std::wstring folderShown_, fileShown_;
    HWND owner_ = nullptr, editor_ = nullptr, list_ = nullptr;
};

TEST_P(ShortcutLanguageTest, TheEditorShowsItsLanguageAndEveryPathAsItsCharacters) {
    EXPECT_TRUE(IsWindowUnicode(editor_));
    EXPECT_EQ(WideWindowText(editor_), WideText(kTextShortcutEditorCaption));
    const struct {
        int item;
        TextId text;
    } buttons[] = {{IDB_SHORTCUT_ADD, kTextShortcutAdd},
                   {IDB_SHORTCUT_EDIT, kTextShortcutEdit},
                   {IDB_SHORTCUT_DELETE, kTextShortcutDelete},
                   {IDOK, kTextShortcutOk},
                   {IDCANCEL, kTextShortcutCancel}};
    for (const auto& b : buttons) EXPECT_EQ(WideWindowText(GetDlgItem(editor_, b.item)), WideText(b.text)) << b.item;
    EXPECT_EQ(WideColumnTitle(list_, 0), WideText(kTextShortcutKeyColumn));
    EXPECT_EQ(WideColumnTitle(list_, 1), WideText(kTextShortcutProfileColumn));

    ASSERT_EQ(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(WideCellText(list_, 0, 0), KeyName(kCtrl1));
    EXPECT_EQ(WideCellText(list_, 0, 1), Widened(plain_));
    EXPECT_EQ(WideCellText(list_, 1, 0), KeyName(kCtrl2));
    EXPECT_EQ(WideCellText(list_, 1, 1), fileShown_);
}

TEST_P(ShortcutLanguageTest, TheEntryDialogShowsTheRowsPathAndKeepsItsBytes) {
    Select(1);
    std::wstring caption, shownPath, outcome;
    std::vector<std::wstring> texts;
    ThroughEntryDialog(IDB_SHORTCUT_EDIT, [&](HWND entry) {
        caption = WideWindowText(entry);
        for (int item : {IDC_SHORTCUT_KEY_LABEL, IDC_SHORTCUT_PATH_LABEL, IDOK, IDCANCEL}) {
            texts.push_back(WideWindowText(GetDlgItem(entry, item)));
        }
        shownPath = WideWindowText(GetDlgItem(entry, IDE_SHORTCUT_PATH));
        // Another key, the path left as shown.
        SendDlgItemMessageW(entry, IDC_SHORTCUT_HOTKEY, HKM_SETHOTKEY, HotKey(kAltF3), 0);
        outcome = PressOk(entry);
    });
    EXPECT_EQ(caption, WideText(kTextShortcutEntryCaption));
    EXPECT_EQ(texts, (std::vector<std::wstring>{WideText(kTextShortcutKeyLabel), WideText(kTextShortcutProfileLabel),
                                                WideText(kTextShortcutOk), WideText(kTextShortcutCancel)}));
    EXPECT_EQ(shownPath, fileShown_);
    EXPECT_EQ(outcome, L"") << "the dialog closes: the file exists";
    EXPECT_EQ(WideCellText(list_, 1, 0), KeyName(kAltF3));
    EXPECT_EQ(WideCellText(list_, 1, 1), fileShown_);
    SendMessageW(editor_, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(StoredPath(1), awkward_) << "the same Shift_JIS bytes";
}

TEST_P(ShortcutLanguageTest, ATypedPathIsStoredAsItsShiftJisBytes) {
    std::wstring outcome;
    ThroughEntryDialog(IDB_SHORTCUT_ADD, [&](HWND entry) {
        SendDlgItemMessageW(entry, IDC_SHORTCUT_HOTKEY, HKM_SETHOTKEY, HotKey(kAltF3), 0);
        SetDlgItemTextW(entry, IDE_SHORTCUT_PATH, fileShown_.c_str());
        outcome = PressOk(entry);
    });
    EXPECT_EQ(outcome, L"");
    ASSERT_EQ(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(WideCellText(list_, 2, 1), fileShown_);
    SendMessageW(editor_, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(StoredPath(2), dir_.path() + "\\" + kAwkwardFolderTyped + "\\b.db");
}

TEST_P(ShortcutLanguageTest, RefusalsSpeakTheLanguageAndChangeNothing) {
    std::vector<std::wstring> outcomes;
    // é and 한 have no Shift_JIS form; the file need not exist, the
    // characters are refused first.
    const std::wstring unheld = folderShown_ + L"\\caf\u00e9\uD55C.db";
    ThroughEntryDialog(IDB_SHORTCUT_ADD, [&](HWND entry) {
        const struct {
            uint16_t key;
            std::wstring path;
        } inputs[] = {
            {0, fileShown_},                                  // no key
            {kCtrl2, fileShown_},                             // the key of row 1
            {kAltF3, L""},                                    // no path
            {kAltF3, folderShown_ + L"\\missing.db"},         // no such file
            {kAltF3, unheld},                                 // characters Shift_JIS cannot hold
        };
        for (const auto& in : inputs) {
            SendDlgItemMessageW(entry, IDC_SHORTCUT_HOTKEY, HKM_SETHOTKEY, HotKey(in.key), 0);
            SetDlgItemTextW(entry, IDE_SHORTCUT_PATH, in.path.c_str());
            outcomes.push_back(PressOk(entry));
        }
        PostMessageW(entry, WM_COMMAND, IDCANCEL, 0);
        WaitFor([&] { return !IsWindow(entry); }, 10000);
    });
    EXPECT_EQ(outcomes, (std::vector<std::wstring>{WideText(kTextShortcutNoKey), WideText(kTextShortcutKeyTaken),
                                                   WideText(kTextShortcutNoPath), WideText(kTextShortcutNoSuchPath),
                                                   WideText(kTextNoShiftJisForm)}));
    EXPECT_EQ(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0), 2);
}

// The language switch asks every window for its successor: the editor comes
// again in the other language holding its unconfirmed rows, and stays the
// one editor when its predecessor goes.
TEST_P(ShortcutLanguageTest, ANewLanguageMakesTheEditorAgainWithItsRows) {
    Select(0);
    SendMessageW(editor_, WM_COMMAND, MAKEWPARAM(IDB_SHORTCUT_DELETE, BN_CLICKED), 0);
    Language other = GetParam().language == Language::English ? Language::Japanese : Language::English;
    SetLanguage(other);
    HWND made = nullptr;
    SendMessageW(editor_, WMU_REMAKE, 0, reinterpret_cast<LPARAM>(&made));
    ASSERT_TRUE(made);
    EXPECT_NE(made, editor_);
    EXPECT_EQ(GetWindow(made, GW_OWNER), owner_);
    DestroyWindow(editor_);
    EXPECT_EQ(ShortcutEditorWindow(), made) << "the successor is the open editor";
    HWND list = GetDlgItem(made, IDL_SHORTCUTS);
    EXPECT_EQ(WideWindowText(made), WideText(kTextShortcutEditorCaption));
    EXPECT_EQ(WideColumnTitle(list, 0), WideText(kTextShortcutKeyColumn));
    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1);
    EXPECT_EQ(WideCellText(list, 0, 0), KeyName(kCtrl2));
    EXPECT_EQ(WideCellText(list, 0, 1), fileShown_);
    EXPECT_EQ(ShortcutCount(), 2) << "nothing confirmed yet";
    SendMessageW(made, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(ShortcutEditorWindow(), nullptr);
    ASSERT_EQ(ShortcutCount(), 1);
    EXPECT_EQ(StoredPath(0), awkward_) << "the row's own bytes";
}

INSTANTIATE_TEST_SUITE_P(Languages, ShortcutLanguageTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) { return info.param.name; });

}  // namespace
