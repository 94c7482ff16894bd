// The state of one trend window, kept on the window itself (property
// lmbvTrend), and what the dialog and its plot window share of it.
#pragma once

#include <windows.h>

#include "base/base.h"
#include "base/texts.h"
#include "store/record_filter.h"
#include "store/trend_rows.h"
#include "ui/trend/trend_columns.h"
#include "ui/trend/trend_plot.h"
#include "ui/trend/trend_plot_buffers.h"
#include "ui/trend/trend_series.h"

struct TrendState {
    LocalArray<FilterCondition> filter;
    int perOwnLimit = 0;
    // The opener's name of the period: a text id (kTextCount for none) or its bytes.
    TextId periodLabelId = kTextCount;
    char periodLabelBytes[256] = "";
    char periodText[512] = "";
    bool readFailed = false;
    // Points from the rows the store keeps (a filter of ids and times),
    // which the window does not copy: a chunk at a time on the window's
    // timer while loading, with the kept rows' generation the pass began
    // at, and the next kept row to take.
    bool fromKept = false;
    bool loading = false;
    uint64_t keptGeneration = 0;
    uint32_t nextKept = 0;
    // The rows the window holds itself: what the statements read, or the
    // last-N selection of the kept rows. Empty for a pass over the kept rows.
    TrendRowArray rows;
    // The kept rows of the chunk being folded, and their indexes there.
    TrendRowArray chunk;
    GrowingArray<uint32_t> chunkIndexes;
    // The series keeps no point per row: its points are folded into 'fine'
    // (first rows named as the rows above or the kept rows' indexes), and
    // the plot draws 'columns', put together from 'fine' for its width.
    TrendSeries series;
    TrendColumns fine;
    TrendColumns columns;
    TrendPlotBuffers buffers;
    HWND tooltip = nullptr;
    int hoverPoint = -1;
    bool tracking = false;
    // Distances of the resizable parts from the client area's right and
    // bottom edges, taken from the template.
    // The gaps are in pixels at this DPI.
    UINT layoutDpi = 96;
    int plotRightGap = 0;
    int plotBottomGap = 0;
    int linesRightGap = 0;
    int figuresBottomGap = 0;
    int helpBottomGap = 0;

    TrendState() {
        ResetSeries(series, 30, TrendNarrowing{kTrendEveryCharacter, kTrendEveryCharacter});
        columns.bucketSize = 1;
        columns.maxBuckets = 0;
        columns.points = 0;
        ResetFineColumns(fine);
    }
};

// Whether the window holds the rows its points were made from, or they are
// the kept rows'.
inline bool TrendRowsHeld(const TrendState& state) { return !state.fromKept || state.perOwnLimit > 0; }

// Point 'point' of the series as it stands: its row and its rolling rate,
// worked out again from the rows around it. False while loading, or when
// the kept rows changed since the points were made (a reload is under way).
bool TrendPointRow(const TrendState& state, uint32_t point, TrendRow* row, float* rolling);

// Attached at WM_INITDIALOG, removed at WM_DESTROY; null before and after.
void AttachTrendState(HWND dialog, TrendState* state);
TrendState* DetachTrendState(HWND dialog);
TrendState* TrendStateOf(HWND dialog);

// What the plot draws of the state, on screen and in the images.
TrendPicture TrendPictureOf(const TrendState& state);

// The plot's window class (the template names it) and its hover tip.
void RegisterTrendPlotClass();
void CreateTrendTooltip(HWND dialog, TrendState& state);
// Takes the hover tip away (the rows it told of are being read again).
void HideTrendTip(HWND dialog, TrendState& state);
