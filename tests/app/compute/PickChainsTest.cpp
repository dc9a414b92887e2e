// The list work of the step-back key without the view: which point the view
// should show afterwards, and the empty outline that asks for no repaint.

#include "app/PickChains.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/PickLists.h"
#include "app/StartValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Runs DropLastPickOfTool on hand-built chains and checks the point number it returns. The fixture
// supplies four valid points; each case then sets the two mode variables, lays its chains into the
// global lists, makes the call and zeroes the lists again. Lists and modes are globals, so nothing
// may be left in them for the next case or test.
class PickChains : public ::testing::Test {
protected:
    // Four points behind the start arrays: the chains name points 1 to 4.
    void SetUp() override
    {
        InitDocumentData();
        g_RndCount = 4;
        WriteRndEndRecord(g_RndPoints, 4);
    }
    void TearDown() override
    {
        std::fill(g_BndList, g_BndList + 8, 0);
        std::fill(g_PickList, g_PickList + 8, 0);
        std::fill(g_PickList2, g_PickList2 + 8, 0);
        g_TriEditMode = g_RndEditMode = 0;
        FreeDocumentArrays();
        g_RndCount = 0;
    }
};

TEST_F(PickChains, DropNamesThePointToShowOrNothingToRepaint)
{
    struct Case {
        const char* name;
        int32_t triMode, rndMode;
        std::vector<int32_t> outline, list1, list2;
        int32_t shown;
    };
    // A chain holds its count in entry 0, then the point numbers, then 0 or, when closed, the
    // first point again. So {3, 1, 3, 4, 0} drops 4 and returns 3, while {3, 1, 2, 4, 1} only
    // loses its closing 1 and returns 0.
    const Case cases[] = {
        {"empty outline: nothing, no repaint", TRI_EDIT_OUTLINE_INPUT, 0, {0, 0}, {}, {}, PICK_STEP_NONE},
        {"closed outline: only opened", TRI_EDIT_OUTLINE_INPUT, 0, {3, 1, 2, 4, 1}, {}, {}, 0},
        {"open outline: the new last point", TRI_EDIT_OUTLINE_INPUT, 0, {3, 1, 3, 4, 0}, {}, {}, 3},
        {"hole ring: the new last point", 53, 0, {}, {2, 3, 2, 0}, {}, 3},
        {"hole ring emptied", 54, 0, {}, {1, 2, 0}, {}, 0},
        {"breakline", 34, 0, {}, {}, {2, 1, 4, 0}, 1},
        {"no tool", 0, 0, {}, {2, 1, 2, 0}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_TriEditMode = c.triMode;
        g_RndEditMode = c.rndMode;
        std::copy(c.outline.begin(), c.outline.end(), g_BndList);
        std::copy(c.list1.begin(), c.list1.end(), g_PickList);
        std::copy(c.list2.begin(), c.list2.end(), g_PickList2);
        EXPECT_EQ(DropLastPickOfTool(), c.shown);
        // The copies above write only as many entries as the case lists, so a shorter chain would
        // otherwise keep the tail of a longer one.
        std::fill(g_BndList, g_BndList + 8, 0);
        std::fill(g_PickList, g_PickList + 8, 0);
        std::fill(g_PickList2, g_PickList2 + 8, 0);
    }
}

} // namespace
