// The pictures of the Q-IB window and of an opponent's page, as another
// program reads them from the clipboard and from the saved file: the size the
// picture of the window's own cells has, the header band and the shaded
// rows where they are drawn, and the same size in the PNG.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/list_view.h"
#include "ui/common/table_picture.h"
#include "ui/qib/opponent_page.h"
#include "ui/qib/tests/qib_fixture.h"
#include "tests/support/test_store.h"

using namespace testing_support;
using qib_fixture::DayTicks;

namespace {

struct Dib {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bits;  // 24-bit, bottom-up
    COLORREF At(int x, int y) const {
        int stride = (width * 3 + 3) & ~3;
        const unsigned char* p = &bits[(height - 1 - y) * stride + x * 3];
        return RGB(p[2], p[1], p[0]);
    }
};

Dib ClipboardDib() {
    Dib dib;
    if (!OpenClipboard(nullptr)) return dib;
    HANDLE data = GetClipboardData(CF_DIB);
    if (const BITMAPINFOHEADER* header = data ? static_cast<const BITMAPINFOHEADER*>(GlobalLock(data)) : nullptr) {
        if (header->biBitCount == 24 && header->biHeight > 0) {
            dib.width = header->biWidth;
            dib.height = header->biHeight;
            const unsigned char* bits = reinterpret_cast<const unsigned char*>(header + 1);
            dib.bits.assign(bits, bits + ((dib.width * 3 + 3) & ~3) * dib.height);
        }
        GlobalUnlock(data);
    }
    CloseClipboard();
    return dib;
}

class TablePictureTest : public qib_fixture::QibTest {};

// Where the picture must show the header band and the shaded even rows:
// below the measured header top, one row height apart, on the table's left.
void ExpectBands(const Dib& dib, int headerTop, int rowHeight, int rows) {
    EXPECT_EQ(dib.At(1, 1), kPictureBackground);
    EXPECT_EQ(dib.At(12, headerTop + 2), kPictureHeader);
    for (int row = 0; row < rows; ++row) {
        EXPECT_EQ(dib.At(12, headerTop + (row + 1) * rowHeight + 2), row % 2 == 0 ? kPictureShadedRow : kPictureBackground)
            << "row " << row;
    }
    // Below the table only the margin is left.
    EXPECT_EQ(dib.At(12, headerTop + (rows + 1) * rowHeight + 3), kPictureBackground);
}

}  // namespace

TEST_F(TablePictureTest, QibAndPagePicturesShowTheirRowsAtTheirMeasuredSize) {
    UseDatabase({{DayTicks(0, 1, 0, 0), 0, 2, 3, 0, "rival"},
                 {DayTicks(0, 1, 0, 1), 4, 0, 7, 2, "rival"},
                 {DayTicks(0, 1, 0, 2), 10, 2, 14, 1, "rival"}});
    ASSERT_TRUE(OpenQib());
    HWND list = qibList();
    int rows = RowCount(list);
    ASSERT_GT(rows, 15);

    SysCommand(qib_, IDM_QIB_COPY_IMAGE);
    Dib dib = ClipboardDib();
    char caption[1000];
    TablePictureCaption("全ての対戦", caption, TestStore());
    TablePicture* expected = TablePictureOfList(list, caption, nullptr);
    SIZE size = TablePictureSize(expected);
    EXPECT_EQ(dib.width, size.cx);
    EXPECT_EQ(dib.height, size.cy);
    ASSERT_GT(dib.width, 0);
    ExpectBands(dib, TablePictureHeaderTop(expected), TablePictureRowHeight(expected), rows);
    int rowHeight = TablePictureRowHeight(expected);
    ReleaseTablePicture(expected);

    // The page's three pairs: a picture three rows tall below its header.
    HWND page = OpenOpponentPage(qib_, "rival", TestParts());
    ASSERT_TRUE(page);
    ASSERT_EQ(RowCount(GetDlgItem(page, IDC_PAGE_MATRIX)), 3);
    SysCommand(page, IDM_PAGE_COPY_IMAGE);
    Dib pageDib = ClipboardDib();
    ASSERT_GT(pageDib.width, 0);
    int headerTop = pageDib.height - 10 - 4 * rowHeight;  // the bottom margin, then header and three rows
    ExpectBands(pageDib, headerTop, rowHeight, 3);

    // The PNG of the page: the same size.
    TempDir out;
    std::string path = out.File("page.png");
    ModalDriver driver(page);
    driver.Run([&] { SysCommand(page, IDM_PAGE_SAVE_IMAGE); },
               [&] {
                   HWND dialog = driver.WaitForDialog();
                   if (!dialog) return false;
                   AnswerFileDialog(dialog, path);
                   return true;
               });
    std::string png = ReadFileBytes(path);
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    auto big = [&](size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(static_cast<int>(big(16)), pageDib.width);
    EXPECT_EQ(static_cast<int>(big(20)), pageDib.height);
    DestroyWindow(page);
}
