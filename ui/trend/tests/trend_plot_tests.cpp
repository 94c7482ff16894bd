// The plot's lines against the plain way to draw them (a polyline through
// each column's first, highest, lowest and last value, a bold one drawn
// again a pixel lower), on columns made by hand: gaps at the ends and
// inside, lone columns, flat and full-height columns.
#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <utility>
#include <vector>

#include "ui/trend/trend_columns.h"
#include "ui/trend/trend_plot.h"

namespace {

// Draws each set of columns twice, with DrawTrendLines and with DrawPlainLine as the reference,
// and requires both to cover the same pixels in both line colours. Each drawing gets a white
// Canvas of its own, so PixelsOf can pick a line out by its exact colour. Because a line drawn
// later covers an earlier one, the reference must draw rolling first and cumulative second, or the
// sets would differ where the two cross.
const int kWidth = 300;
const int kHeight = 200;

// A 32-bit top-down DIB and a DC drawing into it.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    DWORD* bits = nullptr;
    Canvas() {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = kWidth;
        info.bmiHeader.biHeight = -kHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        HDC screen = GetDC(nullptr);
        bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        dc = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bitmap);
        RECT all = {0, 0, kWidth, kHeight};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    std::set<std::pair<int, int>> PixelsOf(COLORREF colour) {
        GdiFlush();
        std::set<std::pair<int, int>> found;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                DWORD p = bits[y * kWidth + x];
                if (RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) == colour) found.insert({x, y});
            }
        }
        return found;
    }
};

int ColumnX(const RECT& area, const TrendColumns& columns, uint32_t i) {
    // The column stands at its middle point, rounded down: a bucket starting at point 10 with 4
    // points gives 11, with 5 points 12. A bucket of one point gives that point.
    return TrendPointX(area, BucketStart(columns, i) + (columns.buckets.data[i].points - 1) / 2, columns.points);
}

// The line as a polyline per run of columns without a gap.
void DrawPlainLine(HDC dc, const RECT& area, const TrendColumns& columns, bool rolling, COLORREF colour) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    HRGN clip = CreateRectRgn(area.left, area.top, area.right, area.bottom);
    SelectClipRgn(dc, clip);
    std::vector<POINT> run;
    auto stroke = [&] {
        if (run.empty()) return;
        // Polyline leaves out its last pixel. The extra point one lower makes it reach the run's
        // true end, and lets a single flat column show as one pixel instead of nothing.
        run.push_back({run.back().x, run.back().y + 1});
        Polyline(dc, run.data(), static_cast<int>(run.size()));
        if (rolling) {
            // The bold line is the same run again, moved down by one pixel; at the bottom of the
            // area the copy may fall outside, where the clip region cuts it.
            for (POINT& p : run) p.y += 1;
            Polyline(dc, run.data(), static_cast<int>(run.size()));
        }
        run.clear();
    };
    for (uint32_t i = 0; i < columns.buckets.count; ++i) {
        const TrendLineSummary& line = rolling ? columns.buckets.data[i].rolling : columns.buckets.data[i].cumulative;
        // A gap at the start belongs before this column, so the run so far is finished first. min
        // is a gap too when the column holds no value.
        if (line.first == kTrendGap) stroke();
        if (line.min == kTrendGap) continue;
        int x = ColumnX(area, columns, i);
        if (line.first != kTrendGap) run.push_back({x, TrendRateY(area, line.first)});
        // Going through max and min covers the column's whole height; the step from last to the
        // next column's first makes the joining stroke.
        run.push_back({x, TrendRateY(area, line.max)});
        run.push_back({x, TrendRateY(area, line.min)});
        if (line.last == kTrendGap) {
            stroke();
        } else {
            run.push_back({x, TrendRateY(area, line.last)});
        }
    }
    stroke();
    SelectClipRgn(dc, nullptr);
    // SelectClipRgn works with a copy, so the region can be deleted; the pen must be deselected
    // first.
    DeleteObject(clip);
    SelectObject(dc, old);
    DeleteObject(pen);
}

const float G = kTrendGap;

struct LineColumn {
    float first, last, min, max;
};

// Columns of one point per bucket, both lines given the same shapes but
// the cumulative one mirrored, so the two cross and overlap.
void MakeColumns(const std::vector<LineColumn>& shape, TrendColumns& columns) {
    columns.bucketSize = 1;
    columns.maxBuckets = static_cast<uint32_t>(shape.size());
    columns.points = static_cast<uint32_t>(shape.size());
    columns.buckets.Empty();
    auto mirror = [](float v) { return v == G ? G : 1.0f - v; };
    for (const LineColumn& c : shape) {
        TrendBucket b;
        b.points = 1;
        b.rolling = TrendLineSummary{c.first, c.last, c.min, c.max};
        // Mirroring turns the order around, so min comes from max and max from min: a span of 0.2
        // to 0.9 becomes 0.1 to 0.8.
        b.cumulative = TrendLineSummary{mirror(c.first), mirror(c.last), mirror(c.max), mirror(c.min)};
        b.bandLow = G;
        b.bandHigh = G;
        columns.buckets.Push(b);
    }
}

std::vector<LineColumn> Swinging(int n, unsigned seed, bool withGaps) {
    std::vector<LineColumn> shape;
    for (int i = 0; i < n; ++i) {
        float v[4];
        for (float& x : v) {
            // A fixed generator, so a seed gives the same columns in each run; values lie between
            // 0 and 1 in steps of 0.001.
            seed = seed * 1103515245u + 12345u;
            x = static_cast<float>((seed >> 8) % 1001) / 1000.0f;
        }
        LineColumn c = {v[0], v[1], v[0], v[0]};
        // Two further values widen the span, so first and last can lie inside it, and min and max
        // enclose all four.
        for (float x : v) {
            c.min = x < c.min ? x : c.min;
            c.max = x > c.max ? x : c.max;
        }
        seed = seed * 1103515245u + 12345u;
        // 0, 1 and 2 out of 8 put in a gap, about three columns in eight; 7 stands for a column
        // without one.
        unsigned gap = withGaps ? (seed >> 8) % 8 : 7;
        if (gap == 0) c = {G, G, G, G};       // nothing in the column
        if (gap == 1) c.first = G;             // a gap before its end
        if (gap == 2) c.last = G;              // a gap after its start
        shape.push_back(c);
    }
    return shape;
}

TEST(TrendPlotLines, CoverThePixelsOfThePlainPolyline) {
    const struct {
        const char* what;
        std::vector<LineColumn> shape;
    } cases[] = {
        {"one point", {{0.5f, 0.5f, 0.5f, 0.5f}}},
        {"flat", std::vector<LineColumn>(40, LineColumn{0.3f, 0.3f, 0.3f, 0.3f})},
        {"full height", std::vector<LineColumn>(40, LineColumn{0.0f, 1.0f, 0.0f, 1.0f})},
        {"first and last inside the span", {{0.4f, 0.6f, 0.1f, 0.9f}, {0.2f, 0.8f, 0.0f, 1.0f}, {0.5f, 0.5f, 0.2f, 0.7f}}},
        {"lone columns between gaps",
         {{G, G, G, G}, {0.2f, 0.9f, 0.2f, 0.9f}, {G, G, G, G}, {0.7f, 0.1f, 0.1f, 0.7f}, {G, G, G, G}}},
        {"gaps inside columns", {{0.3f, G, 0.3f, 0.6f}, {G, 0.4f, 0.2f, 0.4f}, {0.9f, 0.1f, 0.1f, 0.9f}, {G, G, 0.5f, 0.5f}}},
        {"more columns than pixels", Swinging(600, 3, false)},
        {"fewer columns, swinging", Swinging(97, 11, false)},
        {"swinging with gaps", Swinging(180, 29, true)},
    };
    RECT area = TrendDataArea(kWidth, kHeight);
    for (const auto& c : cases) {
        TrendColumns columns;
        MakeColumns(c.shape, columns);
        Canvas drawn, plain;
        TrendTools tools;
        CreateTrendTools(tools);
        DrawTrendLines(drawn.dc, area, columns, tools);
        DeleteTrendTools(tools);
        // The thin cumulative line lies over the bold rolling one.
        DrawPlainLine(plain.dc, area, columns, true, kTrendRollingColour);
        DrawPlainLine(plain.dc, area, columns, false, kTrendCumulativeColour);
        // Rolling pixels hidden under the cumulative line are missing from both sets, so the
        // overlap is compared as well.
        EXPECT_EQ(drawn.PixelsOf(kTrendRollingColour), plain.PixelsOf(kTrendRollingColour)) << c.what;
        EXPECT_EQ(drawn.PixelsOf(kTrendCumulativeColour), plain.PixelsOf(kTrendCumulativeColour)) << c.what;
    }
}

}  // namespace
