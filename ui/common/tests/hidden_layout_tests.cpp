// A list laid out while its window is hidden does its layout there: its
// first paint on screen no longer sets up its scroll bars (under Wine each
// scroll bar set up on a shown window is drawn, at every step), which shows
// as its header no longer being moved while it paints.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "ui/common/hidden_layout.h"

namespace {

struct LayoutCase {
    const char* what;
    int rows;
    int height;  // of the list, in pixels
};

const LayoutCase kCases[] = {
    {"fewer rows than fit", 3, 300},
    {"many rows", 10000, 300},
    {"a few rows in a short list", 30, 120},
};

// What the list and its header go through while the list paints.
struct PaintWatch {
    WNDPROC listProcedure;
    WNDPROC headerProcedure;
    bool painting;
    int headerMovesWhilePainting;
    int paints;
};
PaintWatch watch;

LRESULT CALLBACK WatchedList(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return CallWindowProcW(watch.listProcedure, window, message, wParam, lParam);
    watch.painting = true;
    LRESULT result = CallWindowProcW(watch.listProcedure, window, message, wParam, lParam);
    watch.painting = false;
    ++watch.paints;
    return result;
}

LRESULT CALLBACK WatchedHeader(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_WINDOWPOSCHANGING && watch.painting) ++watch.headerMovesWhilePainting;
    return CallWindowProcW(watch.headerProcedure, window, message, wParam, lParam);
}

class HiddenLayoutTest : public testing::TestWithParam<LayoutCase> {
protected:
    void SetUp() override {
        watch = PaintWatch();
        frame_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 420, GetParam().height, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(frame_);
        list_ = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, 0, 0, 400,
                                GetParam().height, frame_, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(list_);
        // A font set after creation, as a dialog sets its controls' fonts.
        SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        LVCOLUMNW column = {};
        column.mask = LVCF_WIDTH | LVCF_TEXT;
        column.cx = 120;
        column.pszText = const_cast<wchar_t*>(L"time");
        SendMessageW(list_, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
        SendMessageW(list_, LVM_SETITEMCOUNT, GetParam().rows, 0);
        HWND header = reinterpret_cast<HWND>(SendMessageW(list_, LVM_GETHEADER, 0, 0));
        ASSERT_TRUE(header);
        watch.listProcedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(list_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchedList)));
        watch.headerProcedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(header, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchedHeader)));
    }
    void TearDown() override {
        if (frame_) DestroyWindow(frame_);
    }

    HWND frame_ = nullptr;
    HWND list_ = nullptr;
};

TEST_P(HiddenLayoutTest, TheFirstPaintOnScreenLaysNothingOut) {
    const LayoutCase& c = GetParam();
    LayOutListWhileHidden(list_);
    EXPECT_FALSE(IsWindowVisible(list_)) << c.what;
    EXPECT_EQ(0, watch.paints) << c.what << ": laid out without a paint of its own";
    ShowWindow(frame_, SW_SHOWNOACTIVATE);
    UpdateWindow(frame_);
    ASSERT_EQ(1, watch.paints) << c.what;
    EXPECT_EQ(0, watch.headerMovesWhilePainting) << c.what;
    // And what it shows is what it would have worked out on screen.
    SCROLLINFO vertical = {};
    vertical.cbSize = sizeof vertical;
    vertical.fMask = SIF_RANGE | SIF_PAGE;
    int page = static_cast<int>(SendMessageW(list_, LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_GT(page, 0) << c.what;
    if (page < c.rows) {
        ASSERT_TRUE(GetScrollInfo(list_, SB_VERT, &vertical)) << c.what;
        EXPECT_EQ(c.rows - 1, vertical.nMax) << c.what;
        EXPECT_EQ(static_cast<UINT>(page), vertical.nPage) << c.what;
    }
    RECT row = {};
    row.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageW(list_, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row))) << c.what;
    EXPECT_GT(row.bottom - row.top, 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Lists, HiddenLayoutTest, testing::ValuesIn(kCases));

}  // namespace
