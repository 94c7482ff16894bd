#include "ui/trend/trend_plot.h"

#include "base/owned_handles.h"
#include "base/sjis_text.h"
#include "base/texts.h"
#include "store/local_time.h"
#include "ui/common/window_dpi.h"

namespace {

const int kLeftMargin = 44;
const int kRightMargin = 14;
const int kTopMargin = 22;
const int kBottomMargin = 36;
const int kMinimumLabelGap = 8;

void HorizontalLine(HDC dc, const RECT& area, int y) {
    MoveToEx(dc, area.left, y, nullptr);
    LineTo(dc, area.right, y);
}

int BucketX(const RECT& area, const TrendColumns& columns, uint32_t i) {
    const TrendBucket& bucket = columns.buckets.data[i];
    return TrendPointX(area, BucketStart(columns, i) + (bucket.points - 1) / 2, columns.points);
}

// Points of a run of columns without a gap, drawn with one GDI call each.
struct PointRun {
    GrowingArray<POINT> points;
    void Add(int x, int y) {
        POINT p = {x, y};
        points.Push(p);
    }
};

// The band of each run without a gap: its upper edge left to right and its
// lower edge back, one polygon, so a column with one point still shows it.
void FillBandRun(HDC dc, PointRun& upper, PointRun& lower) {
    uint32_t n = upper.points.count;
    if (n == 0) return;
    if (n == 1) {
        MoveToEx(dc, upper.points.data[0].x, upper.points.data[0].y, nullptr);
        LineTo(dc, lower.points.data[0].x, lower.points.data[0].y + 1);
    } else {
        for (uint32_t i = n; i-- > 0;) upper.points.Push(lower.points.data[i]);
        Polygon(dc, upper.points.data, static_cast<int>(upper.points.count));
    }
    upper.points.Empty();
    lower.points.Empty();
}

void DrawBand(HDC dc, const RECT& area, const TrendColumns& columns, const TrendTools& pens) {
    SelectObject(dc, pens.band);
    SelectObject(dc, pens.bandBrush);
    PointRun upper, lower;
    for (uint32_t i = 0; i < columns.buckets.count; ++i) {
        const TrendBucket& bucket = columns.buckets.data[i];
        if (bucket.bandLow == kTrendGap || bucket.rolling.first == kTrendGap) FillBandRun(dc, upper, lower);
        if (bucket.bandLow == kTrendGap) continue;
        int x = BucketX(area, columns, i);
        upper.Add(x, TrendRateY(area, bucket.bandHigh));
        lower.Add(x, TrendRateY(area, bucket.bandLow));
        if (bucket.rolling.last == kTrendGap) FillBandRun(dc, upper, lower);
    }
    FillBandRun(dc, upper, lower);
}

// The strokes of one line as separate two-point pieces, drawn with one
// PolyPolyline call.
struct Strokes {
    GrowingArray<POINT> points;
    GrowingArray<DWORD> counts;
    void Add(int x1, int y1, int x2, int y2) {
        POINT a = {x1, y1}, b = {x2, y2};
        points.Push(a);
        points.Push(b);
        counts.Push(2);
    }
};

// One line: in each column every pixel between its highest and lowest value
// (the values it passes through), and from each column's last value a join
// to the next one's first unless a gap lies between. A line drawn through
// first, highest, lowest and last would cover the same pixels, but most of
// them two or three times: at a million rows the rolling rate spans most of
// the height in every column, and those pixels were most of a repaint.
// A bold line is the thin one drawn again a pixel lower (wide pens are many
// times slower to draw than two thin lines); its columns are one pixel longer.
void DrawLine(HDC dc, const RECT& area, const TrendColumns& columns, bool rolling, HPEN pen, UINT dpi) {
    SelectObject(dc, pen);
    int thickness = ScaleToDpi(rolling ? 2 : 1, dpi);
    if (thickness < 1) thickness = 1;
    Strokes strokes;
    bool joined = false;  // the previous column's last value leads on
    POINT previous = {0, 0};
    for (uint32_t i = 0; i < columns.buckets.count; ++i) {
        const TrendBucket& bucket = columns.buckets.data[i];
        const TrendLineSummary& line = rolling ? bucket.rolling : bucket.cumulative;
        if (line.first == kTrendGap) joined = false;
        if (line.min == kTrendGap) continue;
        int x = BucketX(area, columns, i);
        // A segment leaves out its end pixel: the column ends below the lowest.
        strokes.Add(x, TrendRateY(area, line.max), x, TrendRateY(area, line.min) + thickness);
        if (joined) {
            int y = TrendRateY(area, line.first);
            for (int shift = 0; shift < thickness; ++shift) strokes.Add(previous.x, previous.y + shift, x, y + shift);
        }
        joined = line.last != kTrendGap;
        if (joined) previous = POINT{x, TrendRateY(area, line.last)};
    }
    if (strokes.counts.count > 0) {
        PolyPolyline(dc, strokes.points.data, strokes.counts.data, strokes.counts.count);
    }
}

// A square on the last point of each line: the cumulative rate's end is the
// table's rate, and a single match is a point, not a line. Drawn unclipped,
// so a point on the frame shows whole.
void MarkLastPoints(HDC dc, const RECT& area, const TrendColumns& columns, UINT dpi) {
    int half = ScaleToDpi(2, dpi);
    const struct {
        bool rolling;
        COLORREF colour;
    } lines[] = {{true, kTrendRollingColour}, {false, kTrendCumulativeColour}};
    for (const auto& line : lines) {
        for (uint32_t i = columns.buckets.count; i-- > 0;) {
            const TrendBucket& bucket = columns.buckets.data[i];
            const TrendLineSummary& summary = line.rolling ? bucket.rolling : bucket.cumulative;
            if (summary.last == kTrendGap) continue;
            int x = BucketX(area, columns, i);
            int y = TrendRateY(area, summary.last);
            RECT mark = {x - half, y - half, x + half + 1, y + half + 1};
            HBRUSH brush = CreateSolidBrush(line.colour);
            FillRect(dc, &mark, brush);
            DeleteObject(brush);
            break;
        }
    }
}

// Every label is Shift_JIS (the program's texts, the dates, the numbers):
// drawn and measured in UTF-16, so it reads right whatever the system's code page.
void DrawText(HDC dc, int x, int y, const char* text, UINT align) {
    SetTextAlign(dc, align);
    Utf16Text wide(text);
    TextOutW(dc, x, y, wide.Get(), wide.Length());
}

SIZE TextSize(HDC dc, const char* text) {
    Utf16Text wide(text);
    SIZE size = {0, 0};
    GetTextExtentPoint32W(dc, wide.Get(), wide.Length(), &size);
    return size;
}

// Half a line of the plot's font: labels are placed by their middle.
int HalfLine(HDC dc) {
    TEXTMETRICW metrics;
    return GetTextMetricsW(dc, &metrics) ? metrics.tmHeight / 2 : 6;
}

void DrawRateAxis(HDC dc, const RECT& area, const TrendTools& pens) {
    for (int percent = 0; percent <= 100; percent += 25) {
        int y = TrendRateY(area, percent / 100.0f);
        if (percent == 25 || percent == 75) {
            SelectObject(dc, pens.grid);
            HorizontalLine(dc, area, y);
        }
        char label[8];
        wsprintfA(label, "%d%%", percent);
        DrawText(dc, area.left - ScaleToDpi(4, pens.dpi), y - HalfLine(dc), label, TA_RIGHT | TA_TOP);
    }
}

// A label centred on x, moved inside the plot where it would run over its edge.
void DrawCentredInside(HDC dc, int x, int y, const char* text, int plotWidth) {
    SIZE size = TextSize(dc, text);
    int left = x - size.cx / 2;
    if (left + size.cx > plotWidth - 1) left = plotWidth - 1 - size.cx;
    if (left < 0) left = 0;
    DrawText(dc, left, y, text, TA_LEFT | TA_TOP);
}

// Match numbers below the dates, at steps of 1, 2 or 5 times a power of ten
// that leave room between the labels. The last one may stand at the right
// edge: it is kept inside the plot.
void DrawMatchNumbers(HDC dc, const RECT& area, uint32_t count, int plotWidth, UINT dpi) {
    if (count == 0) return;
    int width = area.right - area.left;
    double pixelsPerPoint = count > 1 ? static_cast<double>(width - 1) / (count - 1) : width;
    double room = ScaleToDpi(50, dpi);
    uint32_t step = 1;
    for (uint32_t scale = 1;; scale *= 10) {
        if (pixelsPerPoint * scale >= room) { step = scale; break; }
        if (pixelsPerPoint * 2 * scale >= room) { step = 2 * scale; break; }
        if (pixelsPerPoint * 5 * scale >= room) { step = 5 * scale; break; }
        if (scale > 100000000) { step = scale; break; }
    }
    int y = area.bottom + ScaleToDpi(18, dpi);
    char label[16];
    // The first match's number stands under its point: with one match, in the middle.
    DrawCentredInside(dc, TrendPointX(area, 0, count), y, "1", plotWidth);
    for (uint32_t number = step; number <= count; number += step) {
        if (number == 1) continue;
        wsprintfA(label, "%u", number);
        DrawCentredInside(dc, TrendPointX(area, number - 1, count), y, label, plotWidth);
    }
}

// A tick where the day changes and its date where there is room for it.
void DrawDays(HDC dc, const RECT& area, const TrendPicture& picture, const TrendTools& pens) {
    const TrendColumns& columns = *picture.columns;
    int64_t previousDay = 0;
    int labelEnd = -1000;
    int labelYear = 0;  // the year of the last date shown
    UINT dpi = pens.dpi;
    for (uint32_t i = 0; i < columns.buckets.count; ++i) {
        int64_t ticks = columns.buckets.data[i].firstTimestamp;
        int64_t day = ticks / TicksPerDay;
        if (i > 0 && day == previousDay) continue;
        previousDay = day;
        int x = BucketX(area, columns, i);
        // A date needs at least this much room; most day changes of a long
        // history have none and are left out.
        int gap = ScaleToDpi(kMinimumLabelGap, dpi);
        if (x < labelEnd + gap + ScaleToDpi(12, dpi)) continue;
        SYSTEMTIME date = LocalTimeOfTicks(ticks);
        char label[24];
        // The first date and the first of each new year carry the year.
        if (labelEnd < 0 || date.wYear != labelYear) {
            wsprintfA(label, "%d/%d/%d", date.wYear, date.wMonth, date.wDay);
        } else {
            wsprintfA(label, "%d/%d", date.wMonth, date.wDay);
        }
        SIZE size = TextSize(dc, label);
        int left = x - (labelEnd < 0 ? 0 : size.cx / 2);
        if (left < labelEnd + gap) continue;
        SelectObject(dc, pens.frame);
        MoveToEx(dc, x, area.bottom, nullptr);
        LineTo(dc, x, area.bottom + ScaleToDpi(4, dpi));
        DrawText(dc, left, area.bottom + ScaleToDpi(4, dpi), label, TA_LEFT | TA_TOP);
        labelEnd = left + size.cx;
        labelYear = date.wYear;
    }
}

void DrawLegend(HDC dc, const RECT& area, int width, const TrendTools& pens) {
    UINT dpi = pens.dpi;
    int x = area.left;
    int y = ScaleToDpi(4, dpi);
    int middle = y + HalfLine(dc);
    int swatch = ScaleToDpi(18, dpi);
    char rolling[128];
    wsprintfA(rolling, Text(kTextTrendLegendRolling), width);
    const struct {
        HPEN pen;
        const char* text;
    } entries[] = {{pens.rolling, rolling},
                   {pens.cumulative, Text(kTextTrendLegendCumulative)},
                   {nullptr, Text(kTextTrendLegendBand)}};
    for (const auto& entry : entries) {
        if (entry.pen) {
            SelectObject(dc, entry.pen);
            MoveToEx(dc, x, middle, nullptr);
            LineTo(dc, x + swatch, middle);
        } else {
            RECT patch = {x, middle - ScaleToDpi(5, dpi), x + swatch, middle + ScaleToDpi(5, dpi)};
            FillRect(dc, &patch, pens.bandBrush);
        }
        DrawText(dc, x + swatch + ScaleToDpi(4, dpi), y, entry.text, TA_LEFT | TA_TOP);
        SIZE size = TextSize(dc, entry.text);
        x += swatch + ScaleToDpi(4, dpi) + size.cx + ScaleToDpi(14, dpi);
    }
}

}  // namespace

RECT TrendDataArea(int width, int height, UINT dpi) {
    RECT area = {ScaleToDpi(kLeftMargin, dpi), ScaleToDpi(kTopMargin, dpi), width - ScaleToDpi(kRightMargin, dpi),
                 height - ScaleToDpi(kBottomMargin, dpi)};
    if (area.right < area.left + 2) area.right = area.left + 2;
    if (area.bottom < area.top + 2) area.bottom = area.top + 2;
    return area;
}

int TrendPointX(const RECT& area, uint32_t index, uint32_t count) {
    int width = area.right - area.left;
    if (count <= 1) return area.left + (width - 1) / 2;
    return area.left + static_cast<int>(static_cast<int64_t>(index) * (width - 1) / (count - 1));
}

int TrendRateY(const RECT& area, float rate) {
    int height = area.bottom - area.top;
    return area.top + static_cast<int>((1.0 - rate) * (height - 1) + 0.5);
}

int TrendPointAt(const RECT& area, int x, uint32_t count) {
    if (count == 0) return -1;
    if (count == 1) return 0;
    int width = area.right - area.left;
    int64_t offset = x - area.left;
    if (offset < 0) offset = 0;
    if (offset > width - 1) offset = width - 1;
    return static_cast<int>((offset * (count - 1) + (width - 1) / 2) / (width - 1));
}

void CreateTrendTools(TrendTools& tools, UINT dpi) {
    tools.dpi = dpi;
    tools.grid = CreatePen(PS_SOLID, 1, kTrendGridColour);
    tools.half = CreatePen(PS_SOLID, 1, kTrendHalfLineColour);
    tools.band = CreatePen(PS_SOLID, 1, kTrendBandColour);
    tools.rolling = CreatePen(PS_SOLID, 1, kTrendRollingColour);
    tools.cumulative = CreatePen(PS_SOLID, 1, kTrendCumulativeColour);
    tools.frame = CreatePen(PS_SOLID, 1, RGB(160, 160, 160));
    tools.bandBrush = CreateSolidBrush(kTrendBandColour);
    tools.background = CreateSolidBrush(kTrendBackground);
    // A Japanese font in either language: opponent names and dates share it.
    tools.font = CreateFontW(-ScaleToDpi(12, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"MS UI Gothic");
}

void DeleteTrendTools(TrendTools& tools) {
    HGDIOBJ objects[] = {tools.grid,      tools.half,       tools.band,       tools.rolling, tools.cumulative,
                         tools.frame,     tools.bandBrush,  tools.background, tools.font};
    for (HGDIOBJ object : objects) {
        if (object) DeleteObject(object);
    }
    ZeroFill(&tools, sizeof tools);
}

namespace {

// The objects a drawing selects, put back when it ends however it ends.
struct Drawing {
    SelectedObject font, pen, brush;
    Drawing(HDC dc, const TrendTools& tools)
        : font(dc, tools.font), pen(dc, tools.frame), brush(dc, tools.bandBrush) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(64, 64, 64));
    }
};

}  // namespace

void DrawTrendBackdrop(HDC dc, int width, int height, int rollingWidth, const TrendTools& tools) {
    RECT whole = {0, 0, width, height};
    FillRect(dc, &whole, tools.background);
    RECT area = TrendDataArea(width, height, tools.dpi);
    Drawing drawing(dc, tools);
    DrawRateAxis(dc, area, tools);
    SelectObject(dc, tools.frame);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, area.left - 1, area.top - 1, area.right + 1, area.bottom + 1);
    DrawLegend(dc, area, rollingWidth, tools);
}

void DrawTrendData(HDC dc, int width, int height, const TrendPicture& picture, const TrendTools& tools) {
    RECT area = TrendDataArea(width, height, tools.dpi);
    Drawing drawing(dc, tools);
    const TrendColumns& columns = *picture.columns;
    // The lines stay inside the data area, whatever the values; the frame
    // around it and the labels outside are the backdrop's.
    HRGN clip = CreateRectRgn(area.left, area.top, area.right, area.bottom);
    SelectClipRgn(dc, clip);
    DrawBand(dc, area, columns, tools);
    SelectObject(dc, tools.half);
    HorizontalLine(dc, area, TrendRateY(area, 0.5f));
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
    DrawTrendLines(dc, area, columns, tools);
    MarkLastPoints(dc, area, columns, tools.dpi);
    if (columns.points == 0) {
        // Between the 75 % line and the 50 % line, crossing neither.
        DrawText(dc, (area.left + area.right) / 2, TrendRateY(area, 0.625f) - HalfLine(dc), picture.emptyText,
                 TA_CENTER | TA_TOP);
    } else {
        DrawDays(dc, area, picture, tools);
        DrawMatchNumbers(dc, area, columns.points, width, tools.dpi);
    }
}

void DrawTrendLines(HDC dc, const RECT& area, const TrendColumns& columns, const TrendTools& tools) {
    HRGN clip = CreateRectRgn(area.left, area.top, area.right, area.bottom);
    SelectClipRgn(dc, clip);
    {
        SelectedObject pen(dc, tools.cumulative);
        // The thin cumulative line over the bold rolling one: where the two meet,
        // or the rolling one lies over it (no more rows than N), both still show.
        DrawLine(dc, area, columns, true, tools.rolling, tools.dpi);
        DrawLine(dc, area, columns, false, tools.cumulative, tools.dpi);
    }
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
}

void DrawTrendPlot(HDC dc, int width, int height, const TrendPicture& picture, UINT dpi) {
    TrendTools tools;
    CreateTrendTools(tools, dpi);
    DrawTrendBackdrop(dc, width, height, picture.series->width, tools);
    DrawTrendData(dc, width, height, picture, tools);
    DeleteTrendTools(tools);
}
