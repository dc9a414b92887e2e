// The crossing search on the document's selected points (tin/TinCrossingsCommand):
// more selected points than the limit are refused with a message.

#include "app/DataStore.h"
#include "tests/tin/TinDocFixture.h"
#include "tin/TinCrossings.h"
#include "tin/TinCrossingsCommand.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TinCrossingsCommandTest : public TinDocTest {};

TEST_F(TinCrossingsCommandTest, MoreSelectedPointsThanTheLimitAreRefused)
{
    FreeDocumentArrays();
    g_RndCapacity = TIN_CROSS_MAX_SELECTED + 8;
    g_TriLineCapacity = 100;
    InitDocumentData();
    g_RndCount = TIN_CROSS_MAX_SELECTED + 1;
    for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].state = RND_STATE_MARKED;
    WriteRndEndRecord(g_RndPoints, g_RndCount);
    EXPECT_EQ(CalcTinIntersections(), -1);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].caption, "Error");
    EXPECT_NE(BoxTexts()[0].find("1,000,000"), std::string::npos);
}

} // namespace
