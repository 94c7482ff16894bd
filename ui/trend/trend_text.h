// The texts of the trend window that are made of pieces: caption, figures
// line and hover tip, in the current language (Shift_JIS bytes).
#pragma once

#include "base/match_record.h"
#include "store/record_filter.h"
#include "ui/trend/trend_series.h"

// The period as the caption names it: the opener's label, or else its
// conditions ("2P[name] 2009/05/01から2009/05/31まで"), or 全ての対戦.
void DescribeTrendPeriod(char* out, int size, const char* label, const FilterCondition* items, uint32_t count);
// "勝率推移グラフ - <period> - <own> 対 <opponent>"; out holds 1000 bytes.
void FormatTrendCaption(char* out, const char* period, const TrendNarrowing& narrowing);
// "対戦数 12  勝 7  敗 5  勝率 58.33%  現在 2連勝  最長連勝 4  最長連敗 3"; out holds 1000 bytes.
void FormatTrendFigures(char* out, const TrendFigures& figures);
// The tip of one row: date and time, opponent, characters, result and the
// rolling rate there; out holds 1000 bytes.
void FormatTrendTip(char* out, const MatchRecord& record, bool correction, int number, int width, float rolling);
