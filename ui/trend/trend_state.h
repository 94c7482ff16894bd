// The state of one trend window, kept on the window itself (property
// lmbvTrend), and what the dialog and its plot window share of it.
#pragma once

#include <windows.h>

#include "base/base.h"
#include "base/texts.h"
#include "store/record_filter.h"
#include "store/trend_rows.h"
#include "ui/common/program_parts.h"
#include "ui/trend/trend_columns.h"
#include "ui/trend/trend_plot.h"
#include "ui/trend/trend_plot_buffers.h"
#include "ui/trend/trend_series.h"

struct TrendState {
    // The store the rows come from and the settings, as the opener handed them.
    ProgramParts parts = {};
    LocalArray<FilterCondition> filter;
    int perOwnLimit = 0;
    // The opener's name of the period: a text id (kTextCount for none) or its bytes.
    TextId periodLabelId = kTextCount;
    char periodLabelBytes[256] = "";
    char periodText[512] = "";
    bool readFailed = false;
    // Rows copied from the rows the store keeps (a filter of ids and times):
    // a slice at a time on the window's timer while loading, with the kept
    // rows' generation the copy began at, and the next kept row to copy.
    bool fromKept = false;
    bool loading = false;
    uint64_t keptGeneration = 0;
    uint32_t nextKept = 0;
    TrendRowArray rows;
    TrendSeries series;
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
    }
};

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
