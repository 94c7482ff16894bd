// The standard window's row labels: the "vs " set and the "with " set, one
// label per slot and the total row's last.
#pragma once

#include "base/base.h"

const int kRowLabelCount = 16;

// Static construction of both sets (empty strings), each with its exit
// function, which frees the strings from the last to the first.
void ConstructRowLabels();

// Fills both sets from the character names in slot order, in the current
// language.
void BuildRowLabels();
// The label of the row; withSet picks "with <name>" / "合計" over
// "vs <name>" / "小計".
const char* RowLabel(bool withSet, int row);
