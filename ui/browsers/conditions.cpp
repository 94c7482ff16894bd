/*
 * Builds one filter condition from its kind and a single operand; the fields left unset stay zero,
 * and a name too long for its field is cut to fit.
 */
#include "ui/browsers/conditions.h"

FilterCondition NameCondition(ConditionKind kind, const char* name) {
    FilterCondition condition = {};
    condition.kind = kind;
    lstrcpynA(condition.name, name, sizeof condition.name);
    return condition;
}

FilterCondition IdCondition(ConditionKind kind, int32_t id) {
    FilterCondition condition = {};
    condition.kind = kind;
    condition.id = id;
    return condition;
}

FilterCondition TicksCondition(ConditionKind kind, int64_t ticks) {
    FilterCondition condition = {};
    condition.kind = kind;
    condition.ticks = ticks;
    return condition;
}
