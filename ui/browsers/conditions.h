// Filter conditions built from the dialogs' answers.
#pragma once

#include "store/record_filter.h"

FilterCondition NameCondition(ConditionKind kind, const char* name);
FilterCondition IdCondition(ConditionKind kind, int32_t id);
FilterCondition TicksCondition(ConditionKind kind, int64_t ticks);
