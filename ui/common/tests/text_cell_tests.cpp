// Text cells in place of the standard window's template controls: what the
// control was (place, tab order, styles, font, text) carries over, the cell
// answers for its text, and it draws its client area as the control did.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "base/program_instance.h"
#include "res/resource.h"
#include "tests/support/client_pixels.h"
#include "ui/common/text_cell.h"

namespace {

// TRUE for WM_INITDIALOG leaves the first focus to the dialog manager. Every other message gets
// FALSE and so the default handling, including the WM_CTLCOLOR messages that both a template
// control and its cell send to their parent for a brush.
INT_PTR CALLBACK PlainDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// The standard window's template with none of its behaviour: the controls
// as the dialog manager made them.
class TextCellTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The template holds a tab control, whose window class has to be registered before the
        // dialog manager creates it.
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TAB_CLASSES};
        InitCommonControlsEx(&controls);
        dialog_ = CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(IDD_STANDARD), nullptr, PlainDialog, 0);
        ASSERT_TRUE(dialog_);
    }
    void TearDown() override { DestroyWindow(dialog_); }

    HWND dialog_ = nullptr;
};

// What must survive the replacement, copied out because the control is destroyed by it. The
// handles can be compared directly: the neighbour is not replaced, and the cell goes on using the
// font the control had.
struct Look {
    HWND previous;  // the control before it in the tab order
    RECT place;
    LONG style;
    LONG exStyle;
    HFONT font;
    std::wstring text;
    std::vector<DWORD> pixels;
};

// Finds the control by its id, so the same call reads the template's control before the
// replacement and the cell after it.
Look LookOf(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    Look look;
    look.previous = GetWindow(control, GW_HWNDPREV);
    GetWindowRect(control, &look.place);
    look.style = GetWindowLongW(control, GWL_STYLE);
    look.exStyle = GetWindowLongW(control, GWL_EXSTYLE);
    look.font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    wchar_t text[64] = L"";
    GetWindowTextW(control, text, 64);
    look.text = text;
    look.pixels = testing_support::ClientPixels(control);
    return look;
}

struct CellCase {
    const char* name;
    int id;
    const wchar_t* text;  // "" keeps the template's
    bool readOnly;
};

}  // namespace

// The parameter is added here rather than in TextCellTest, so that the plain TEST_F tests below
// can share the fixture.
class TextCellLookTest : public TextCellTest, public ::testing::WithParamInterface<CellCase> {};

TEST_P(TextCellLookTest, TakesTheControlsPlaceAndDrawsAsItDid) {
    const CellCase& c = GetParam();
    HWND control = GetDlgItem(dialog_, c.id);
    // Text and read-only state are set on the template's control, so the cell can only have them
    // by taking them over.
    if (*c.text) SetWindowTextW(control, c.text);
    if (c.readOnly) SendMessageW(control, EM_SETREADONLY, TRUE, 0);
    Look before = LookOf(dialog_, c.id);
    ASSERT_TRUE(ReplaceWithTextCell(dialog_, c.id));
    HWND cell = GetDlgItem(dialog_, c.id);
    ASSERT_NE(cell, control);
    EXPECT_TRUE(IsTextCell(cell));
    EXPECT_FALSE(IsWindow(control)) << "the template's control is gone";
    Look after = LookOf(dialog_, c.id);
    EXPECT_EQ(after.previous, before.previous) << "the same place in the tab order";
    EXPECT_TRUE(EqualRect(&after.place, &before.place));
    EXPECT_EQ(after.style, before.style);
    EXPECT_EQ(after.exStyle, before.exStyle);
    EXPECT_EQ(after.font, before.font);
    EXPECT_EQ(after.text, before.text);
    // The loop below indexes both vectors by the size of one, so unequal sizes must stop the test
    // here.
    ASSERT_EQ(after.pixels.size(), before.pixels.size());
    size_t differing = 0;
    // Each differing pixel adds 1, so a mismatch is reported as one count instead of one failure
    // per pixel.
    for (size_t i = 0; i < before.pixels.size(); ++i) differing += after.pixels[i] != before.pixels[i];
    EXPECT_EQ(differing, 0u) << "of " << before.pixels.size() << " pixels";
}

// A read-only edit asks its parent for colours with WM_CTLCOLORSTATIC and an editable one with
// WM_CTLCOLOREDIT, so the first two cases take different paths through the cell's drawing.
INSTANTIATE_TEST_SUITE_P(
    StandardControls, TextCellLookTest,
    ::testing::Values(CellCase{"EmptyCellAsMade", IDC_FIRST_CELL, L"", false},
                      CellCase{"ReadOnlyCount", IDC_FIRST_CELL + 7, L"271", true},
                      CellCase{"WideReadOnlyCount", IDC_TOTAL_WON, L"1234567", true},
                      CellCase{"TemplateRate", IDC_FIRST_RATE, L"", false},
                      CellCase{"Rate", IDC_TOTAL_RATE, L"66.67%", false}),
    [](const ::testing::TestParamInfo<CellCase>& info) { return std::string(info.param.name); });

TEST_F(TextCellTest, AnswersForItsTextAndAsksForAPaintOnlyWhenTheTextChangesUnheld) {
    ASSERT_TRUE(ReplaceWithTextCell(dialog_, IDC_FIRST_CELL));
    HWND cell = GetDlgItem(dialog_, IDC_FIRST_CELL);
    // A hidden window collects no update region, so the dialog is shown first and its pending
    // paints are flushed. The update region found later can then only come from the new text.
    ShowWindow(dialog_, SW_SHOWNOACTIVATE);
    UpdateWindow(dialog_);
    RECT pending;
    ASSERT_FALSE(GetUpdateRect(cell, &pending, FALSE));

    SetWindowTextW(cell, L"12345");
    EXPECT_EQ(GetWindowTextLengthW(cell), 5);
    wchar_t shown[8];
    // The capacity of 4 counts the terminator, which leaves room for three of the five characters.
    EXPECT_EQ(GetWindowTextW(cell, shown, 4), 3) << "cut to the buffer";
    EXPECT_STREQ(shown, L"123");
    char narrow[8] = "";
    GetWindowTextA(cell, narrow, sizeof narrow);
    EXPECT_STREQ(narrow, "12345");
    EXPECT_TRUE(GetUpdateRect(cell, &pending, FALSE)) << "a new text is painted";
    // Empties the update region again, or the next check would still see the paint asked for by
    // the first text.
    UpdateWindow(dialog_);

    SetWindowTextW(cell, L"12345");
    EXPECT_FALSE(GetUpdateRect(cell, &pending, FALSE)) << "the same text again paints nothing";
    SendMessageW(cell, WM_SETREDRAW, FALSE, 0);
    SetWindowTextW(cell, L"9");
    // Releasing the cell does not invalidate it either: the text set meanwhile is stored, as the
    // read below shows, but whoever held the cell has to draw it.
    SendMessageW(cell, WM_SETREDRAW, TRUE, 0);
    EXPECT_FALSE(GetUpdateRect(cell, &pending, FALSE)) << "a held cell leaves its paint to the holder";
    EXPECT_EQ(GetWindowTextW(cell, shown, 8), 1);
    EXPECT_STREQ(shown, L"9");

    // The state lives in the window's ES_READONLY style bit, which the cell reads again whenever
    // it picks its colours or frame.
    SendMessageW(cell, EM_SETREADONLY, TRUE, 0);
    EXPECT_TRUE(GetWindowLongW(cell, GWL_STYLE) & ES_READONLY);
    SendMessageW(cell, EM_SETREADONLY, FALSE, 0);
    EXPECT_FALSE(GetWindowLongW(cell, GWL_STYLE) & ES_READONLY);
}

TEST_F(TextCellTest, OnlyEditsAndStaticsAreReplaced) {
    HWND tabs = GetDlgItem(dialog_, IDC_TABS);
    // The refusal comes from the class name, before anything is created or destroyed, so the id
    // must still lead to the same window.
    EXPECT_FALSE(ReplaceWithTextCell(dialog_, IDC_TABS));
    EXPECT_EQ(GetDlgItem(dialog_, IDC_TABS), tabs);
    EXPECT_FALSE(ReplaceWithTextCell(dialog_, 12345)) << "no such control";
    EXPECT_FALSE(IsTextCell(tabs));
}
