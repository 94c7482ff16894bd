// The standard window's row labels: the "vs " set and the "with " set.
#pragma once

#include "app/base.h"

const int kRowLabelCount = 16;

extern OwnedString VsLabels[kRowLabelCount];
extern OwnedString WithLabels[kRowLabelCount];
