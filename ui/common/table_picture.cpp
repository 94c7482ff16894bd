/*
 * Turns a caption, a line of totals and a table of cells into a drawn picture, then copies it or
 * saves it as a PNG. The texts are gathered in one fixed order, from a list view or from arrays,
 * and Measure derives the column widths, line height and total size from them. Draw is handed to
 * CopyPicture or SavePicturePng as a callback and paints from those figures, so a picture must be
 * complete and measured before it is shared. Sharing also releases it.
 */
#include "ui/common/table_picture.h"

#include <commctrl.h>
#include <new>

#include "base/base.h"
#include "base/settings_keys.h"
#include "base/sjis_text.h"
#include "ui/common/file_dialogs.h"
#include "ui/common/file_filter.h"
#include "ui/common/list_view.h"
#include "ui/common/picture.h"
#include "ui/common/shown_text.h"
#include "ui/common/wide_text.h"
#include "ui/common/window_title.h"

// The texts are held as UTF-16 and drawn through the wide functions, so that
// the picture shows the same characters on every code page.
struct TablePicture {
    GrowingWideText texts;  // every text, each ending in a zero
    // Places in the buffer rather than pointers, so they stay right even if appending moves the
    // buffer.
    uint32_t* offsets;     // caption, summary, titles, then the cells row by row
    bool* rightAligned;    // per column
    int columns;
    int rows;
    // Each width includes kPadding on both sides of the widest text.
    int* widths;           // measured, per column
    int lineHeight;
    SIZE size;
};

namespace {

const int kMargin = 10;
const int kPadding = 6;

// The negative height asks for characters 13 units high without the internal leading. The caller
// deletes the font.
HFONT PictureFont(bool bold) {
    // The face Japanese Windows has; Wine substitutes its Japanese font.
    return CreateFontW(-13, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"MS UI Gothic");
}

const wchar_t* Text(const TablePicture* p, uint32_t index) { return p->texts.Text() + p->offsets[index]; }
// Skips the caption, the summary and the titles. With 4 columns, row 1, column 2 is text 2 + 4 + 1
// * 4 + 2 = 12. The order in which texts are added must match this.
const wchar_t* Cell(const TablePicture* p, int row, int column) {
    return Text(p, 2 + p->columns + static_cast<uint32_t>(row) * p->columns + column);
}

// The size starts at zero, so a failed measurement counts as no width.
int TextWidth(HDC dc, const wchar_t* text) {
    SIZE size = {0, 0};
    GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
    return size.cx;
}

// Works on a memory DC, so no window is needed. The caption and titles are measured in the bold
// font, the summary and cells in the normal one; each column then keeps its widest text.
void Measure(TablePicture* p) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT bold = PictureFont(true), normal = PictureFont(false);
    HGDIOBJ old = SelectObject(dc, bold);
    int width = TextWidth(dc, Text(p, 0));
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    // Adds 6 to the font's height, 3 above and 3 below a centred text; a font 13 high gives lines
    // of 19. The one height serves every line of the picture.
    p->lineHeight = metrics.tmHeight + 2 * kPadding / 2;
    for (int c = 0; c < p->columns; ++c) p->widths[c] = TextWidth(dc, Text(p, 2 + c)) + 2 * kPadding;
    SelectObject(dc, normal);
    width = width > TextWidth(dc, Text(p, 1)) ? width : TextWidth(dc, Text(p, 1));
    for (int r = 0; r < p->rows; ++r) {
        for (int c = 0; c < p->columns; ++c) {
            int w = TextWidth(dc, Cell(p, r, c)) + 2 * kPadding;
            if (w > p->widths[c]) p->widths[c] = w;
        }
    }
    int tableWidth = 0;
    for (int c = 0; c < p->columns; ++c) tableWidth += p->widths[c];
    // A long caption or summary can make the picture wider than its table; the columns are not
    // stretched to fill it.
    if (tableWidth > width) width = tableWidth;
    // The fonts must be out of the DC before they are deleted.
    SelectObject(dc, old);
    DeleteObject(bold);
    DeleteObject(normal);
    DeleteDC(dc);
    p->size.cx = width + 2 * kMargin;
    // The caption and summary lines, a gap, the header and the rows between two margins. With 3
    // rows and lines of 19: 10 + 38 + 6 + 76 + 10 = 140. Draw moves down by the same steps, so a
    // change there belongs here too.
    p->size.cy = kMargin + 2 * p->lineHeight + kPadding + (p->rows + 1) * p->lineHeight + kMargin;
}

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX keeps an & in a name from
// turning into an underline.
void DrawCellText(HDC dc, const wchar_t* text, int left, int top, int width, int height, bool right) {
    RECT box = {left + kPadding, top, left + width - kPadding, top + height};
    DrawTextW(dc, text, -1, &box, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (right ? DT_RIGHT : DT_LEFT));
}

void Draw(HDC dc, int width, int height, const void* context) {
    const TablePicture* p = static_cast<const TablePicture*>(context);
    RECT all = {0, 0, width, height};
    Fill(dc, all, kPictureBackground);
    // Without this each text would paint its own background box over the shaded bands.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    HFONT bold = PictureFont(true), normal = PictureFont(false);
    HGDIOBJ old = SelectObject(dc, bold);
    int top = kMargin;
    // DrawCellText adds kPadding on the left, so it is taken off here to start the text exactly at
    // the margin.
    DrawCellText(dc, Text(p, 0), kMargin - kPadding, top, width, p->lineHeight, false);
    top += p->lineHeight;
    SelectObject(dc, normal);
    DrawCellText(dc, Text(p, 1), kMargin - kPadding, top, width, p->lineHeight, false);
    top += p->lineHeight + kPadding;
    int tableWidth = 0;
    for (int c = 0; c < p->columns; ++c) tableWidth += p->widths[c];
    // Row -1 is the header. The first data row is 0 and therefore shaded, the next one plain.
    for (int r = -1; r < p->rows; ++r) {
        RECT band = {kMargin, top, kMargin + tableWidth, top + p->lineHeight};
        if (r < 0) {
            Fill(dc, band, kPictureHeader);
        } else if (r % 2 == 0) {
            Fill(dc, band, kPictureShadedRow);
        }
        int left = kMargin;
        for (int c = 0; c < p->columns; ++c) {
            DrawCellText(dc, r < 0 ? Text(p, 2 + c) : Cell(p, r, c), left, top, p->widths[c], p->lineHeight,
                         r >= 0 && p->rightAligned[c]);
            left += p->widths[c];
        }
        top += p->lineHeight;
    }
    // The grid over the bands.
    HPEN pen = CreatePen(PS_SOLID, 1, kPictureLine);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // The same sum that top had reached before the header was drawn, so the lines fall on the
    // edges of the bands. A table of 3 rows needs 5 horizontal lines, hence r runs to rows + 1.
    int tableTop = TablePictureHeaderTop(p);
    for (int r = 0; r <= p->rows + 1; ++r) {
        int y = tableTop + r * p->lineHeight;
        MoveToEx(dc, kMargin, y, nullptr);
        LineTo(dc, kMargin + tableWidth, y);
    }
    int x = kMargin;
    for (int c = 0; c <= p->columns; ++c) {
        MoveToEx(dc, x, tableTop, nullptr);
        LineTo(dc, x, tableTop + (p->rows + 1) * p->lineHeight);
        // There is one more vertical line than there are columns; after the last line no width is
        // left to add, and Measure sets none there.
        if (c < p->columns) x += p->widths[c];
    }
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SelectObject(dc, old);
    DeleteObject(bold);
    DeleteObject(normal);
}

// Calls must follow the order of the offsets: caption, summary, titles, cells. The index moves on
// by one with each text, also for an empty one, so that later cells keep their places.
void AddWideText(TablePicture* p, uint32_t& index, const wchar_t* text) {
    p->offsets[index++] = p->texts.length;
    // Each text keeps its zero, so that the next one starts after it.
    p->texts.Append(text, static_cast<uint32_t>(lstrlenW(text)) + 1);
}

void AddText(TablePicture* p, uint32_t& index, TextRef text) {
    // The converted text lives as long as this local, which is long enough for the copy made
    // below.
    WideRef wide(text);
    AddWideText(p, index, wide.Get());
}

// Allocates for exactly the given columns and rows and adds the first two texts. The caller must
// then add every title and every cell, continuing with index, before calling Measure.
TablePicture* NewPicture(const char* caption, const char* summary, int columns, int rows, uint32_t& index) {
    TablePicture* p = static_cast<TablePicture*>(HeapNew(sizeof(TablePicture)));
    if (!p) RaiseBoundsFault();
    ZeroFill(p, sizeof *p);
    // The memory comes raw from the heap, so the text buffer in it has to be constructed here and
    // destroyed by hand in ReleaseTablePicture.
    new (p) TablePicture();
    p->columns = columns;
    p->rows = rows;
    uint32_t count = 2 + columns + static_cast<uint32_t>(rows) * columns;
    p->offsets = static_cast<uint32_t*>(DefaultAllocator.Allocate(count * sizeof(uint32_t)));
    // One entry more than needed, so that a table without columns does not ask for zero bytes.
    p->rightAligned = static_cast<bool*>(DefaultAllocator.Allocate(columns + 1));
    p->widths = static_cast<int*>(DefaultAllocator.Allocate((columns + 1) * sizeof(int)));
    index = 0;
    AddText(p, index, caption);
    AddText(p, index, summary);
    return p;
}

}  // namespace

// The file name as the window titles name it.
void TablePictureCaption(const char* period, char* caption, const Store& store) {
    char name[kPathBufferSize];
    DatabaseFileTitle(store, name, sizeof name);
    // A null or empty period takes the plain format, which uses the file name alone.
    FormatText(caption, period && period[0] ? Text(kTextPictureCaption) : "%s", name, period);
}

TablePicture* TablePictureOfTexts(const char* caption, const char* summary, const ListColumn* columns,
                                  int columnCount, const char* const* cells, int rows) {
    uint32_t index = 0;
    TablePicture* p = NewPicture(caption, summary, columnCount, rows, index);
    // All titles go in before the first cell, because Cell counts on finding them there.
    for (int c = 0; c < columnCount; ++c) {
        p->rightAligned[c] = columns[c].format == LVCFMT_RIGHT;
        AddText(p, index, columns[c].title);
    }
    for (int i = 0; i < rows * columnCount; ++i) AddText(p, index, cells[i]);
    Measure(p);
    return p;
}

TablePicture* TablePictureOfList(HWND list, const char* caption, const char* summary) {
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    // A list without a header control gives 0 columns, and the picture then holds only the caption
    // and summary texts.
    int columns = header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
    int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    uint32_t index = 0;
    TablePicture* p = NewPicture(caption, summary, columns, rows, index);
    for (int c = 0; c < p->columns; ++c) {
        // Stays empty if the column cannot be read; a longer title is cut at 255 characters. The
        // zeroed format likewise means left-aligned.
        wchar_t title[256] = L"";
        LVCOLUMNW column;
        ZeroFill(&column, sizeof column);
        column.mask = LVCF_FMT | LVCF_TEXT;
        column.pszText = title;
        column.cchTextMax = sizeof title / sizeof title[0];
        SendMessageW(list, LVM_GETCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
        // The format also carries bits for images and the like, so only the alignment bits are
        // compared.
        p->rightAligned[c] = (column.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT;
        AddWideText(p, index, title);
    }
    for (int r = 0; r < p->rows; ++r) {
        for (int c = 0; c < p->columns; ++c) {
            wchar_t cell[1024];
            ReadCellText(list, r, c, cell, sizeof cell / sizeof cell[0]);
            AddWideText(p, index, cell);
        }
    }
    Measure(p);
    return p;
}

// Accepts null. Only the text buffer has a destructor to run; the arrays are freed one by one
// before the block that points to them.
void ReleaseTablePicture(TablePicture* p) {
    if (!p) return;
    p->texts.~GrowingWideText();
    DefaultAllocator.Free(p->offsets);
    DefaultAllocator.Free(p->rightAligned);
    DefaultAllocator.Free(p->widths);
    HeapDelete(p);
}

SIZE TablePictureSize(const TablePicture* p) { return p->size; }
int TablePictureHeaderTop(const TablePicture* p) { return kMargin + 2 * p->lineHeight + kPadding; }
int TablePictureRowHeight(const TablePicture* p) { return p->lineHeight; }

// Takes ownership: the picture is released on every path, so the caller must not use it
// afterwards.
void ShareTablePicture(HWND window, TablePicture* p, bool save) {
    if (!save) {
        if (!CopyPicture(window, p->size.cx, p->size.cy, Draw, p)) {
            ShowMessage(window, kTextPictureNotCopied, MB_ICONERROR);
        }
        ReleaseTablePicture(p);
        return;
    }
    char path[kPathBufferSize] = "";
    char filter[256];
    MakeFileFilter(kTextPngFilter, "*.png", filter, sizeof filter);
    // When no file name is chosen the right side is not evaluated, so nothing is written and no
    // error is shown. OFN_NOCHANGEDIR keeps the dialog from changing the program's current
    // directory.
    if (AskFileName(window, true, filter, "png", OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR, path) &&
        !SavePicturePng(path, p->size.cx, p->size.cy, Draw, p)) {
        ShowMessage(window, kTextPictureNotSaved, MB_ICONERROR);
    }
    ReleaseTablePicture(p);
}

void CopyListPicture(HWND window, HWND list, const char* period, const char* summary, const Store& store) {
    char caption[1000];
    TablePictureCaption(period, caption, store);
    ShareTablePicture(window, TablePictureOfList(list, caption, summary), false);
}

void SaveListPicture(HWND window, HWND list, const char* period, const char* summary, const Store& store) {
    char caption[1000];
    TablePictureCaption(period, caption, store);
    ShareTablePicture(window, TablePictureOfList(list, caption, summary), true);
}
