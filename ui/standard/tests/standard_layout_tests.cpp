// The two templates of the standard window: every row where the layout
// tables put it, and what a window shows before its first refresh.
#include <windows.h>
#include <commctrl.h>

#include "res/resource.h"
#include "store/trackrecord_db.h"
#include "ui/standard/tests/standard_fixture.h"
#include "tests/support/test_store.h"

using testing_support::TestStore;

namespace {

// Expected places are written in dialog units, and the dialog itself turns them into pixels before
// they are compared with its real controls, so the numbers do not depend on the size of its font.
// The tests walk slots 0 to 15, where 15 is the total, and look up or work out each slot's place
// from small tables.
struct DialogRect {
    int x, y, cx, cy;
};

// GetWindowRect answers in screen coordinates; mapping the rectangle as two points brings both
// corners into the dialog's client area, where the expected places lie.
RECT ControlRectInDialogPixels(HWND dialog, int id) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// A missing control ends only this call, before its rectangle is asked for; the calling loop goes
// on with the next control.
void ExpectAt(HWND dialog, int id, DialogRect expected) {
    ASSERT_TRUE(GetDlgItem(dialog, id)) << "control " << id;
    // The dialog manager converts position and size each on its own.
    RECT place = {expected.x, expected.y, 0, 0};
    // A rectangle mapped whole can come out a pixel off: with a horizontal base unit of 6, x 1
    // becomes 2 and width 353 becomes 530, but the right edge 354 becomes 531, leaving a width of
    // 529.
    RECT size = {0, 0, expected.cx, expected.cy};
    MapDialogRect(dialog, &place);
    MapDialogRect(dialog, &size);
    RECT got = ControlRectInDialogPixels(dialog, id);
    EXPECT_EQ(got.left, place.left) << "control " << id;
    EXPECT_EQ(got.top, place.top) << "control " << id;
    EXPECT_EQ(got.right - got.left, size.right) << "control " << id;
    EXPECT_EQ(got.bottom - got.top, size.bottom) << "control " << id;
}

// Cells are numbered in pairs, won then lost: slot 9 has IDC_FIRST_CELL + 18 and + 19. The pairs
// end with slot 14, as the total has ids of its own.
int WonId(int slot) { return slot == 15 ? IDC_TOTAL_WON : IDC_FIRST_CELL + 2 * slot; }
int LostId(int slot) { return slot == 15 ? IDC_TOTAL_LOST : IDC_FIRST_CELL + 2 * slot + 1; }

void ExpectClientSize(HWND dialog, int cx, int cy) {
    RECT want = {0, 0, cx, cy};
    MapDialogRect(dialog, &want);
    RECT got;
    GetClientRect(dialog, &got);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.bottom, want.bottom);
}

}  // namespace

TEST_F(StandardWindowTest, StandardTemplatePlacesRowsFourToALineInSlotOrder) {
    ASSERT_TRUE(Open(IDD_STANDARD));
    ExpectClientSize(dialog_, 355, 193);
    ExpectAt(dialog_, IDC_TABS, {1, 2, 353, 29});
    const int groupX[4] = {6, 93, 180, 267};
    // Listed, not derived from groupX: a rate starts 18 units right of its group, but 17 in the
    // second one (110 - 93).
    const int rateX[4] = {24, 110, 198, 285};
    // caption, cells, column captions, rate
    const int lineY[4][4] = {{33, 43, 46, 57}, {71, 83, 86, 97}, {111, 123, 126, 137}, {150, 161, 163, 175}};
    for (int slot = 0; slot < 16; ++slot) {
        int line = slot / 4, group = slot % 4, x = groupX[group];
        SCOPED_TRACE(slot);
        RECT caption = ControlRectInDialogPixels(dialog_, IDC_FIRST_CAPTION + slot);
        RECT place = {x, lineY[line][0], 0, 0};
        RECT size = {0, 0, 66, 8};
        MapDialogRect(dialog_, &place);
        MapDialogRect(dialog_, &size);
        EXPECT_EQ(caption.left, place.left);
        EXPECT_EQ(caption.top, place.top);
        EXPECT_EQ(caption.bottom - caption.top, size.bottom);
        // Only a least width is asked of a caption, which is why ExpectAt, with its exact sizes,
        // is not used for it.
        EXPECT_GE(caption.right - caption.left, size.right);
        ExpectAt(dialog_, WonId(slot), {x, lineY[line][1], 26, 12});
        ExpectAt(dialog_, LostId(slot), {x + 41, lineY[line][1], 26, 12});
        ExpectAt(dialog_, IDC_FIRST_RATE + slot, {rateX[group], lineY[line][3], 34, 10});
    }
}

TEST_F(StandardWindowTest, QsrTemplatePlacesRowsInCharacterOrderInTwoColumns) {
    ASSERT_TRUE(Open(IDD_QSR));
    ExpectClientSize(dialog_, 450, 227);
    ExpectAt(dialog_, IDC_TABS, {1, 2, 446, 29});
    // Column (0 left, 1 right) and line (1..8) of each slot, the total last.
    const int place[16][2] = {{0, 1}, {0, 3}, {0, 6}, {0, 2}, {0, 4}, {0, 7}, {0, 8}, {0, 5},
                              {1, 1}, {1, 3}, {1, 4}, {1, 2}, {1, 5}, {1, 6}, {1, 7}, {1, 8}};
    const int captionX[2] = {6, 225}, wonX[2] = {90, 309}, lostX[2] = {136, 355}, rateX[2] = {184, 403};
    for (int slot = 0; slot < 16; ++slot) {
        int column = place[slot][0], line = place[slot][1];
        SCOPED_TRACE(slot);
        int cellY = 34 + 24 * (line - 1);
        int textY = 36 + 24 * (line - 1);
        int rateY = column == 1 && line == 1 ? 35 : textY;
        ExpectAt(dialog_, IDC_FIRST_CAPTION + slot, {captionX[column], textY, 83, 8});
        ExpectAt(dialog_, WonId(slot), {wonX[column], cellY, 33, 12});
        ExpectAt(dialog_, LostId(slot), {lostX[column], cellY, 33, 12});
        ExpectAt(dialog_, IDC_FIRST_RATE + slot, {rateX[column], rateY, 34, 10});
    }
}

// Without a database the first refresh fails, so the window shows the
// templates' own contents.
TEST_F(StandardWindowTest, TemplatesStartHiddenWithOpponentLabelsAndNoRates) {
    CloseTrackrecord(TestStore());
    for (int templateId : {IDD_STANDARD, IDD_QSR}) {
        SCOPED_TRACE(templateId);
        ASSERT_TRUE(Open(templateId));
        EXPECT_FALSE(IsWindowVisible(dialog_));
        EXPECT_EQ(Title(), "");
        const char* expectedCaptions[16] = {
            "vs 博麗霊夢", "vs 十六夜咲夜", "vs 魂魄妖夢", "vs 霧雨魔理沙",
            "vs アリス・マーガトロイド", "vs レミリア・スカーレット", "vs 西行寺幽々子", "vs パチュリー・ノーレッジ",
            "vs 八雲紫", "vs 鈴仙・Ｕ・イナバ", "vs 射命丸文", "vs 伊吹萃香",
            "vs 小野塚小町", "vs 永江衣玖", "vs 比那名居天子", "小計"};
        for (int slot = 0; slot < 16; ++slot) {
            EXPECT_EQ(Text(IDC_FIRST_CAPTION + slot), expectedCaptions[slot]) << slot;
            // Row joins three texts with '/', so two empty cells and the rate's placeholder give
            // this. A refresh that counts no matches would show zeros in the cells instead.
            EXPECT_EQ(Row(slot), "//--.--%") << slot;
        }
        // Zeroed first, so that a dialog without a font of its own leaves an empty face name and
        // fails the comparison.
        LOGFONTA font = {};
        GetObjectA(reinterpret_cast<HFONT>(SendMessageA(dialog_, WM_GETFONT, 0, 0)), sizeof font, &font);
        EXPECT_STREQ(font.lfFaceName, "MS UI Gothic");
        LONG tabStyle = GetWindowLongA(GetDlgItem(dialog_, IDC_TABS), GWL_STYLE);
        const LONG wantTab = TCS_MULTILINE | TCS_BUTTONS | TCS_FLATBUTTONS | TCS_FIXEDWIDTH;
        EXPECT_EQ(tabStyle & wantTab, wantTab);
        // A sample of the cells: the first won cell, the lost cell of slot 14 (2 * 14 + 1 = 29)
        // and the total's won cell.
        for (int id : {IDC_FIRST_CELL, IDC_FIRST_CELL + 29, IDC_TOTAL_WON}) {
            LONG style = GetWindowLongA(GetDlgItem(dialog_, id), GWL_STYLE);
            EXPECT_EQ(style & (ES_NUMBER | ES_RIGHT | ES_AUTOHSCROLL), ES_NUMBER | ES_RIGHT | ES_AUTOHSCROLL) << id;
        }
        EXPECT_TRUE(GetWindowLongA(GetDlgItem(dialog_, IDC_TOTAL_LOST), GWL_STYLE) & ES_READONLY);
        EXPECT_FALSE(GetWindowLongA(GetDlgItem(dialog_, IDC_FIRST_CELL), GWL_STYLE) & ES_READONLY);
        // The fixture holds one window in dialog_, so this one goes before the next pass opens the
        // other template.
        Close();
    }
}
