// When the balloon about rows in no count is shown: once per file and count.
#include <gtest/gtest.h>

#include <string>

#include "app/left_out_notice.h"

namespace {

TEST(LeftOutNotice, TellsOncePerFileAndAgainOnlyWhenMoreRowsCome) {
    const struct {
        const char* path;
        int64_t leftOut;
        const char* told;  // the count in the text, or null for silence
    } steps[] = {
        {"a.db", 0, nullptr},  {"a.db", -1, nullptr}, {"a.db", 2, "2 件"},     {"a.db", 2, nullptr},
        {"a.db", 3, "3 件"},   {"a.db", 1, nullptr},  {"a.db", 2, "2 件"},     {"b.db", 2, "2 件"},
        {"B.DB", 2, nullptr},  {"a.db", 2, "2 件"},   {"a.db", 0, nullptr},    {"a.db", 1, "1 件"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.path) + " " + std::to_string(step.leftOut));
        char text[256];
        const char* told = NextLeftOutNotice(step.path, step.leftOut, text);
        if (!step.told) {
            EXPECT_EQ(told, nullptr);
        } else {
            ASSERT_NE(told, nullptr);
            EXPECT_EQ(std::string(told).rfind(step.told, 0), 0u) << told;
        }
    }
}

}  // namespace
