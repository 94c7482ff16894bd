// The trend window's image on the clipboard: a bitmap of the plot's size
// holding what the plot shows.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "base/program_instance.h"
#include "res/resource.h"
#include "tests/support/dialog_input.h"
#include "tests/support/modal_dialog.h"
#include "ui/trend/tests/trend_fixture.h"
#include "ui/trend/trend_plot.h"
#include "ui/trend/trend_window.h"
#include "tests/support/test_store.h"

using trend_fixture::FixtureRow;
using trend_fixture::TrendTest;

namespace {

// Keeps the handles of the windows a test opens, so that TearDown destroys them even when a fatal
// assertion leaves the test body early.
class TrendClipboardTest : public TrendTest {
protected:
    void TearDown() override {
        // The trend window goes first: destroying an owner also destroys the windows it owns,
        // which would leave trend_ a dead handle. Both go before the base class closes the
        // database.
        if (trend_) DestroyWindow(trend_);
        if (owner_) DestroyWindow(owner_);
        TrendTest::TearDown();
    }
    HWND owner_ = nullptr;
    HWND trend_ = nullptr;
};

TEST_F(TrendClipboardTest, CopyPutsTheBitmapOfThePlotOnTheClipboard) {
    std::vector<FixtureRow> rows;
    // Matches 0, 4, 8, 12 and 16 are lost 0 to 2 and the others won 2 to 0, so 20 rows give 15
    // wins and 5 losses.
    for (int i = 0; i < 20; ++i) rows.push_back({1000000 + i * 10000000LL, "me", 0, i % 4 == 0 ? 0 : 2, "x", 1, i % 4 == 0 ? 2 : 0});
    UseRows(rows);
    // Without WS_VISIBLE this popup stays hidden; it also serves as the window that opens the
    // clipboard below.
    owner_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, ProgramInstance(), nullptr);
    TrendOpening opening = {nullptr, 0, 0, nullptr, -1, -1, testing_support::TestParts()};
    trend_ = OpenTrendWindow(owner_, opening);
    ASSERT_TRUE(trend_);
    // Something else on the clipboard first, so the test sees the copy replace it.
    ASSERT_TRUE(OpenClipboard(owner_));
    // Emptying makes owner_ the clipboard's owner, which SetClipboardData needs; had the clipboard
    // been opened with a null window, setting the data would fail.
    EmptyClipboard();
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 4);
    lstrcpyA(static_cast<char*>(GlobalLock(text)), "old");
    GlobalUnlock(text);
    // From here the system owns the memory block, so the test does not free it.
    SetClipboardData(CF_TEXT, text);
    CloseClipboard();

    // The clipboard had to be closed before this click, as no other window can open it meanwhile.
    // SendMessage returns once the click has been handled, so the result can be checked straight
    // away.
    SendMessageA(trend_, WM_COMMAND, MAKEWPARAM(IDB_TREND_COPY, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(trend_, IDB_TREND_COPY)));

    RECT plot;
    GetClientRect(GetDlgItem(trend_, IDC_TREND_PLOT), &plot);
    ASSERT_TRUE(OpenClipboard(owner_));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT)) << "the copy empties the clipboard first";
    // The handle stays the clipboard's: it is locked and read, not freed, and only used until
    // CloseClipboard.
    HANDLE data = GetClipboardData(CF_DIB);
    ASSERT_TRUE(data);
    const BITMAPINFOHEADER* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(data));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->biWidth, plot.right);
    // A positive height means the rows are stored bottom first, which the pixel arithmetic below
    // relies on.
    EXPECT_EQ(header->biHeight, plot.bottom);
    ASSERT_EQ(header->biBitCount, 24);
    ASSERT_EQ(header->biCompression, static_cast<DWORD>(BI_RGB));
    // Each row is padded to a multiple of four bytes: 101 pixels take 303 bytes, rounded up to
    // 304.
    ASSERT_GE(GlobalSize(data), sizeof *header + ((header->biWidth * 3 + 3) & ~3) * header->biHeight);
    // The 50 % line of the plot, found in the copied bits (bottom row first).
    const BYTE* bits = reinterpret_cast<const BYTE*>(header + 1);
    int stride = (header->biWidth * 3 + 3) & ~3;
    RECT area = TrendDataArea(header->biWidth, header->biHeight);
    int y = TrendRateY(area, 0.5f);
    // Row y from the top is row biHeight - 1 - y in memory, so with a height of 200 the top row is
    // number 199. One pixel right of the area's left edge is sampled.
    const BYTE* pixel = bits + (header->biHeight - 1 - y) * stride + (area.left + 1) * 3;
    // A 24-bit pixel is stored as blue, green, red, hence the reversed indexes.
    EXPECT_EQ(RGB(pixel[2], pixel[1], pixel[0]), kTrendHalfLineColour);
    // The last stored row is the top of the picture, so this is its top left pixel.
    const BYTE* corner = bits + (header->biHeight - 1) * stride;
    EXPECT_EQ(RGB(corner[2], corner[1], corner[0]), kTrendBackground);
    GlobalUnlock(data);
    CloseClipboard();
}

// The save button asks for the name with the program's save dialog and
// writes a PNG of the plot's size there.
TEST_F(TrendClipboardTest, SaveButtonWritesThePngNamedInTheSaveDialog) {
    UseRows({{1000000, "me", 0, 2, "x", 1, 0}, {2000000, "me", 0, 0, "x", 1, 2}});
    owner_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, ProgramInstance(), nullptr);
    TrendOpening opening = {nullptr, 0, 0, nullptr, -1, -1, testing_support::TestParts()};
    trend_ = OpenTrendWindow(owner_, opening);
    ASSERT_TRUE(trend_);
    std::string path = dir_.File("saved.png");
    testing_support::ModalDriver driver(trend_);
    bool answered = false;
    // The click does not return while the modal save dialog is open, so the answer has to come
    // from the second callback.
    driver.Run(
        [&] {
            SendMessageA(trend_, WM_COMMAND, MAKEWPARAM(IDB_TREND_SAVE, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(trend_, IDB_TREND_SAVE)));
        },
        [&] {
            HWND dialog = driver.WaitForDialog();
            // Leaving here keeps answered false, and the assertion after the run reports that no
            // dialog came.
            if (!dialog) return false;
            testing_support::AnswerFileDialog(dialog, path);
            answered = true;
            return true;
        });
    ASSERT_TRUE(answered) << "the save dialog came";
    std::string png = testing_support::ReadFileBytes(path);
    // Signature 8 bytes, chunk length 4, chunk type 4, width 4 and height 4 make 24, so the reads
    // below stay inside the string.
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // PNG stores numbers high byte first: 00 00 02 80 is 640. The casts to unsigned char keep
    // bytes above 127 from being sign-extended.
    auto bigEndian = [&](size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    RECT plot;
    GetClientRect(GetDlgItem(trend_, IDC_TREND_PLOT), &plot);
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(bigEndian(16), static_cast<unsigned>(plot.right));
    EXPECT_EQ(bigEndian(20), static_cast<unsigned>(plot.bottom));
}

}  // namespace
