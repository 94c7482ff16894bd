// Which look at the game's values becomes the snapshot of a result: passes
// scripted as a table, so a game changing its values between two reads is
// shown exactly.
#include <gtest/gtest.h>

#include <vector>

#include "game/match_snapshot.h"

namespace {

// A pass as the script gives it: the battle mode and one value that stands
// for every field (the left character), the name spelling it out too.
struct ScriptedPass {
    uint32_t battleMode;
    uint32_t value;
};

struct Script {
    std::vector<ScriptedPass> passes;
    size_t next = 0;
};

void Play(void* context, MatchSnapshot* out) {
    Script* script = static_cast<Script*>(context);
    // A script that runs out keeps showing its last pass.
    const ScriptedPass& p = script->passes[script->next < script->passes.size() ? script->next : script->passes.size() - 1];
    ++script->next;
    *out = MatchSnapshot();
    out->battleMode = p.battleMode;
    out->scene = 13;
    out->leftCharId = p.value;
    out->leftName[0] = static_cast<char>('A' + p.value);
}

TEST(MatchSnapshot, TakesTheFirstValuesTwoPassesInARowAgreeOn) {
    const struct {
        const char* why;
        std::vector<ScriptedPass> passes;
        bool taken;
        uint32_t value;
        size_t passesRead;
    } kCases[] = {
        {"a game that holds still is read twice", {{4, 3}, {4, 3}}, true, 3, 2},
        {"a value written during the first pass is read again", {{4, 3}, {4, 7}, {4, 7}}, true, 7, 3},
        {"a value that flickers once settles", {{4, 3}, {4, 7}, {4, 3}, {4, 3}}, true, 3, 4},
        {"the result screen left during the reading: the last pass that showed it", {{4, 3}, {4, 7}, {1, 9}}, true,
         7, 3},
        {"a game that never holds still: the last of eight passes",
         {{4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}, {4, 7}, {4, 8}, {4, 9}}, true, 7, 8},
        {"the battle mode already gone at the first pass", {{1, 3}, {4, 3}}, false, 0, 1},
        {"the battle mode unreadable at the first pass", {{0xFFFFFFFFu, 3}, {4, 3}}, false, 0, 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        Script script;
        script.passes = c.passes;
        MatchSnapshot taken = {};
        ASSERT_EQ(ReadSettledSnapshot(Play, &script, &taken), c.taken);
        EXPECT_EQ(script.next, c.passesRead);
        if (!c.taken) continue;
        EXPECT_EQ(taken.leftCharId, c.value);
        EXPECT_EQ(taken.leftName[0], static_cast<char>('A' + c.value));
        EXPECT_EQ(taken.battleMode, 4u);
    }
}

}  // namespace
