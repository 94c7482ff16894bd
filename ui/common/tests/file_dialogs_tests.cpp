// The file dialogs answer with the program's own text: a Shift_JIS path on
// any system, or a refusal with a message when the chosen name has a
// character without a Shift_JIS form.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "base/settings_keys.h"
#include "base/texts.h"
#include "tests/support/dialog_input.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/test_support.h"
#include "ui/common/file_dialogs.h"

using testing_support::AnswerFileDialog;
using testing_support::ModalDriver;
using testing_support::SeenMessageBox;
using testing_support::TempDir;
using testing_support::WidePath;

namespace {

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner_ = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner_, nullptr);
        saved_ = CurrentLanguage();
        // Messages read back as ASCII on any code page.
        SetLanguage(Language::English);
    }
    void TearDown() override {
        SetLanguage(saved_);
        DestroyWindow(owner_);
    }
    HWND owner_ = nullptr;
    Language saved_ = Language::Japanese;
    TempDir dir_;
};

}  // namespace

TEST_F(FileDialogTest, AChosenPathComesBackAsShiftJisOrIsRefused) {
    ASSERT_TRUE(testing_support::MakeFolder(dir_.File("対戦記録")));
    ASSERT_TRUE(testing_support::MakeFolder(dir_.File("対戦記録\\表ソ")));
    const std::wstring folder = WidePath(dir_.path());
    const struct {
        const char* name;
        std::wstring typed;
        bool save;
        bool chosen;
        std::string path;       // what the caller gets
        const char* message;    // what the user is told, or null
    } cases[] = {
        // 表 and ソ end in 0x5C; no character of the path exists in code page 1252.
        {"Japanese folder", folder + L"\\\u5bfe\u6226\u8a18\u9332\\\u8868\u30bd\\x.db", true, true,
         dir_.File("対戦記録\\表ソ\\x.db"), nullptr},
        {"open dialog", folder + L"\\\u5bfe\u6226\u8a18\u9332\\\u8868\u30bd\\new.db", false, true,
         dir_.File("対戦記録\\表ソ\\new.db"), nullptr},
        // 한 (Hangul) has no Shift_JIS form.
        {"no Shift_JIS form", folder + L"\\\ud55c.db", true, false, "", Text(kTextPathWithoutShiftJisForm)},
        {"cancelled", L"", true, false, "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char path[kPathBufferSize] = "";
        bool chosen = true;
        SeenMessageBox seen;
        ModalDriver driver(owner_);
        driver.Run(
            [&] {
                chosen = AskFileName(owner_, c.save, "Database (*.db)\0*.db\0", "db", OFN_NOCHANGEDIR, path);
            },
            [&] {
                HWND dialog = driver.WaitForDialog();
                if (!dialog) return false;
                if (c.typed.empty()) {
                    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                    return true;
                }
                AnswerFileDialog(dialog, c.typed);
                if (c.message) seen = driver.TakeMessageBox();
                return true;
            });
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(std::string(path), c.path);
        EXPECT_EQ(seen.shown, c.message != nullptr);
        if (c.message) {
            EXPECT_EQ(seen.text, c.message);
        }
    }
}
