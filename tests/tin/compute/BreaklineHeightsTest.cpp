// The height a breakline gives a new point, by rule. No window.

#include "tin/Breaklines.h"

#include <gtest/gtest.h>

namespace {

TEST(BreaklineHeights, RulesTable)
{
    const stBreakPoint s{0, 0, 10}, e{0, 0.0005, 20};
    struct Case {
        int rule;
        double value, tinZ, x, y, z;
    };
    const Case cases[] = {
        {BREAKLINE_RULE_TIN, 5.0, 12.5, 0, 0.0001, 12.5},
        {BREAKLINE_RULE_TIN_PLUS, 1.5, 12.5, 0, 0.0001, 14.0},
        {BREAKLINE_RULE_FIXED, 7.25, 12.5, 0, 0.0001, 7.25},
        // A segment shorter than 1 mm divides by 1 mm.
        {BREAKLINE_RULE_PROPORTIONAL, 0.0, 12.5, 0, 0.0001, 10.0 + 0.0001 * 10.0 / 0.001},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(BreaklineHeight(c.rule, c.value, c.tinZ, c.x, c.y, s, e), c.z, 1e-9) << c.rule;
}

} // namespace
