// The pictures of the modes' cursors: every id the modes load is a picture of
// its own, with the hot spot on the crosshair's open middle.

#include "platform/res/Cursors.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

TEST(ModeCursors, EveryIdHasAPictureOfItsOwn)
{
    std::vector<UINT> ids;
    for (UINT id = 131; id <= 161; ++id) ids.push_back(id);
    for (UINT id : {168u, 173u, 1281u, 1282u, 1283u}) ids.push_back(id);
    std::map<std::vector<uint32_t>, UINT> seen;
    for (UINT id : ids) {
        SCOPED_TRACE(id);
        std::vector<uint32_t> argb;
        POINT hot{};
        RenderProgramCursor(id, &argb, &hot);
        ASSERT_EQ(argb.size(), static_cast<size_t>(PROGRAM_CURSOR_SIZE * PROGRAM_CURSOR_SIZE));
        const auto at = [&](int x, int y) { return argb[static_cast<size_t>(y * PROGRAM_CURSOR_SIZE + x)]; };
        EXPECT_EQ(at(hot.x, hot.y) >> 24, 0u);          // the point under the hot spot stays visible
        EXPECT_EQ(at(hot.x, hot.y - 5) >> 24, 0xFFu);   // on the crosshair
        EXPECT_EQ(at(hot.x + 5, hot.y) >> 24, 0xFFu);
        const auto [where, fresh] = seen.emplace(argb, id);
        EXPECT_TRUE(fresh) << "looks like " << where->second;
    }
}

} // namespace
