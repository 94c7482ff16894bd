// The standard window's row labels: the "vs " set and the "with " set.
#pragma once

#include "app/base/base.h"

const int kRowLabelCount = 16;

extern OwnedString VsLabels[kRowLabelCount];
extern OwnedString WithLabels[kRowLabelCount];

// Static construction of both sets (empty strings), each with its exit
// function, which frees the strings from the last to the first.
void ConstructRowLabels();
