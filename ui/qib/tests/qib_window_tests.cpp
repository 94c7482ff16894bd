// The Q-IB window as the user meets it: created from its real template,
// driven by the messages the system and the user send it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_routine.h"
#include "app/settings.h"
#include "app/settings_keys.h"
#include "tests/test_support.h"
#include "ui/qib/qib_dlg.h"
#include "ui/qib/tests/list_probe.h"

using namespace list_probe;
using testing_support::TempDir;

namespace {

class QibWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&controls);
        savedSettings_ = SettingsPath.data;
        SettingsPath.Assign(dir_.File("lmv.ini").c_str());
    }
    void TearDown() override {
        if (dialog_) DestroyWindow(dialog_);
        SettingsPath.Assign(savedSettings_.c_str());
    }
    HWND Open() {
        dialog_ = CreateDialogParamA(AppInstance, MAKEINTRESOURCEA(108), nullptr, QIBDlg, 0);
        return dialog_;
    }
    HWND list() { return GetDlgItem(dialog_, 5003); }

    TempDir dir_;
    std::string savedSettings_;
    HWND dialog_ = nullptr;
};

}  // namespace

TEST_F(QibWindowTest, ListHasItsColumnsAndTwentyLabelledRows) {
    ASSERT_TRUE(Open());
    std::vector<ColumnInfo> columns = Columns(list());
    const ColumnInfo expected[] = {
        {LVCFMT_LEFT, 80, "名前"},  {LVCFMT_RIGHT, 55, "対戦数"}, {LVCFMT_RIGHT, 55, "勝"},
        {LVCFMT_RIGHT, 55, "負"},   {LVCFMT_RIGHT, 55, "勝率"},   {LVCFMT_RIGHT, 55, "過去30"},
    };
    ASSERT_EQ(columns.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(columns[i].format, expected[i].format) << i;
        EXPECT_EQ(columns[i].width, expected[i].width) << i;
        EXPECT_EQ(columns[i].title, expected[i].title) << i;
    }
    const char* labels[] = {"霊夢", "魔理沙", "咲夜", "アリス", "パチュリー", "妖夢", "レミリア",
                            "幽々子", "紫", "萃香", "鈴仙", "文", "小町", "衣玖", "天子",
                            "", "総合", "過去30戦", "過去50戦", "過去100戦"};
    ASSERT_EQ(RowCount(list()), 20);
    for (int row = 0; row < 20; ++row) EXPECT_EQ(CellText(list(), row, 0), labels[row]) << row;
    LONG_PTR extended = SendMessageA(list(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
    EXPECT_EQ(extended, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    EXPECT_FALSE(IsWindowVisible(dialog_));
}

TEST_F(QibWindowTest, SystemMenuStartsWithTheWindowsCommands) {
    ASSERT_TRUE(Open());
    std::vector<MenuEntry> entries = MenuEntries(GetSystemMenu(dialog_, FALSE), 15);
    const MenuEntry expected[] = {
        {"プロファイルを読み込む", 0xB000, 0}, {"", 0, 0},
        {"全ての対戦", 0xD000, MFS_CHECKED},   {"今日の対戦", 0xD001, 0},
        {"昨日の対戦", 0xD002, 0},             {"カスタム対戦", 0xD003, 0},
        {"", 0, 0},                            {"元に戻す", 0xC000, 0},
        {"やり直し", 0xC001, 0},               {"", 0, 0},
        {"相手プロファイル表", 0xE000, 0},     {"過去対戦履歴表", 0xE001, 0},
        {"", 0, 0},                            {"クリップボードに送る", 0xE010, 0},
        {"", 0, 0},
    };
    ASSERT_EQ(entries.size(), 15u);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(entries[i].text, expected[i].text) << i;
        EXPECT_EQ(entries[i].id, expected[i].id) << i;
        EXPECT_EQ(entries[i].state, expected[i].state) << i;
    }
}

TEST_F(QibWindowTest, RowsAreShadedGreenAndWhiteByIndex) {
    ASSERT_TRUE(Open());
    COLORREF background = 0;
    EXPECT_EQ(DrawResult(dialog_, CDDS_PREPAINT, 0, nullptr), CDRF_NOTIFYITEMDRAW);
    struct { DWORD_PTR row; COLORREF colour; } rows[] = {
        {0, RGB(208, 220, 208)}, {1, RGB(255, 255, 255)}, {15, RGB(255, 255, 255)}, {16, RGB(208, 220, 208)}};
    for (const auto& r : rows) {
        EXPECT_EQ(DrawResult(dialog_, CDDS_ITEMPREPAINT, r.row, &background), CDRF_NOTIFYSUBITEMDRAW) << r.row;
        EXPECT_EQ(background, r.colour) << r.row;
    }
    EXPECT_EQ(DrawResult(dialog_, CDDS_ITEMPREPAINT | CDDS_SUBITEM, 0, &background), CDRF_DODEFAULT);
    EXPECT_EQ(background, 0x123456u);
}

TEST_F(QibWindowTest, SavedPositionIsUsedOnlyWhenBothCoordinatesAreStored) {
    struct Case { const char* x; const char* y; bool moved; } cases[] = {
        {"37", "41", true}, {"37", nullptr, false}, {nullptr, "41", false}, {nullptr, nullptr, false}};
    for (const Case& c : cases) {
        WritePrivateProfileStringA(INI_QIB_DISPLAY, nullptr, nullptr, SettingsPath.data);
        if (c.x) SettingsWriteString(INI_QIB_DISPLAY, INI_X, c.x);
        if (c.y) SettingsWriteString(INI_QIB_DISPLAY, INI_Y, c.y);
        ASSERT_TRUE(Open());
        RECT frame;
        GetWindowRect(dialog_, &frame);
        EXPECT_EQ(frame.left == 37 && frame.top == 41, c.moved) << (c.x ? c.x : "-") << (c.y ? c.y : "-");
        // Destruction writes the position back.
        SetWindowPos(dialog_, nullptr, 12, 34, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        DestroyWindow(dialog_);
        dialog_ = nullptr;
        EXPECT_EQ(static_cast<int>(IniReadInt(SettingsPath, INI_QIB_DISPLAY, INI_X, 0)), 12);
        EXPECT_EQ(static_cast<int>(IniReadInt(SettingsPath, INI_QIB_DISPLAY, INI_Y, 0)), 34);
    }
}

TEST_F(QibWindowTest, CloseOnlyHidesAndEnterAndEscapeAreIgnored) {
    ASSERT_TRUE(Open());
    ShowWindow(dialog_, SW_SHOW);
    SendMessageA(dialog_, WM_COMMAND, IDOK, 0);
    SendMessageA(dialog_, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(IsWindowVisible(dialog_));
    SendMessageA(dialog_, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(dialog_));
    EXPECT_FALSE(IsWindowVisible(dialog_));
}
