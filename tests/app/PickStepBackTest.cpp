// The step back of the editing tools' picks: the last pick of the running
// tool's chain taken back, and the view brought to the new last point when it
// lies off the screen. On the document's arrays and a plan view, no window.

#include "app/EditState.h"
#include "app/PickLists.h"
#include "app/StartValues.h"
#include "tests/app/PickPointsFixture.h"
#include "tests/support/PlanView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using PickStepBack = PickPointsTest;

TEST_F(PickStepBack, TakesBackTheLastPickOfTheToolsChain)
{
    // Points far apart in a plan view of 100 x 100 pixels at 1 pixel a metre
    // centred on (0, 0): point 3 lies off the screen.
    Load({{0, 0}, {10, 10}, {500, 500}, {20, 20}});
    for (int32_t k = 1; k <= 4; ++k) g_RndPoints[k].state = 0;
    LoadPlanView(100, 100, 1, 0, 0);   // the picture on the screen
    struct Case {
        const char* name;
        int32_t triMode, rndMode;
        std::vector<int32_t> outlineBefore, outlineAfter;
        std::vector<int32_t> list1Before, list1After;
        std::vector<int32_t> list2Before, list2After;
        int32_t pickAAfter;
        double centreX;   // the view centre afterwards
    };
    const Case cases[] = {
        {"closed outline: only opened", TRI_EDIT_OUTLINE_INPUT, 0, {3, 1, 2, 4, 1}, {3, 1, 2, 4, 0}, {}, {}, {}, {}, 9, 0},
        {"open outline: last point off", TRI_EDIT_OUTLINE_INPUT, 0, {3, 1, 2, 4, 0}, {2, 1, 2, 0, 0}, {}, {}, {}, {}, 9, 0},
        {"outline: new last point off the screen", TRI_EDIT_OUTLINE_INPUT, 0, {3, 1, 3, 4, 0}, {2, 1, 3, 0, 0}, {}, {}, {}, {}, 9, 500},
        {"empty outline", TRI_EDIT_OUTLINE_INPUT, 0, {0, 0}, {0, 0}, {}, {}, {}, {}, 9, 0},
        {"hole ring", 53, 0, {}, {}, {2, 3, 2, 0}, {1, 3, 0, 0}, {}, {}, 9, 500},
        {"hole ring emptied", 54, 0, {}, {}, {1, 2, 0}, {0, 0, 0}, {}, {}, 0, 0},
        {"breakline", 34, 0, {}, {}, {}, {}, {2, 1, 4, 0}, {1, 1, 0, 0}, 9, 0},
        {"parallel base line", 0, 7, {}, {}, {2, 1, 2, 0}, {2, 1, 2, 0}, {2, 1, 4, 0}, {1, 1, 0, 0}, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_TriEditMode = c.triMode;
        g_RndEditMode = c.rndMode;
        g_ViewCenterX = g_ViewCenterY = 0;
        g_PickPointA = 9;
        std::copy(c.outlineBefore.begin(), c.outlineBefore.end(), g_BndList);
        std::copy(c.list1Before.begin(), c.list1Before.end(), g_PickList);
        std::copy(c.list2Before.begin(), c.list2Before.end(), g_PickList2);
        for (size_t i = 1; i + 1 < c.list1Before.size(); ++i)
            if (c.list1Before[i]) g_RndPoints[c.list1Before[i]].state |= RND_STATE_PICK1;
        for (size_t i = 1; i + 1 < c.list2Before.size(); ++i)
            if (c.list2Before[i]) g_RndPoints[c.list2Before[i]].state |= RND_STATE_PICK2;
        StepBackPick();
        EXPECT_EQ(std::vector<int32_t>(g_BndList, g_BndList + c.outlineAfter.size()), c.outlineAfter);
        EXPECT_EQ(std::vector<int32_t>(g_PickList, g_PickList + c.list1After.size()), c.list1After);
        EXPECT_EQ(std::vector<int32_t>(g_PickList2, g_PickList2 + c.list2After.size()), c.list2After);
        EXPECT_EQ(g_PickPointA, c.pickAAfter);
        EXPECT_EQ(g_ViewCenterX, c.centreX);
        // Bits follow the lists: only the points still listed keep them.
        for (int32_t k = 1; k <= 4; ++k) {
            const bool in1 = std::find(g_PickList + 1, g_PickList + 1 + g_PickList[0], k) != g_PickList + 1 + g_PickList[0];
            const bool in2 =
                std::find(g_PickList2 + 1, g_PickList2 + 1 + g_PickList2[0], k) != g_PickList2 + 1 + g_PickList2[0];
            EXPECT_EQ((g_RndPoints[k].state & RND_STATE_PICK1) != 0, in1) << k;
            EXPECT_EQ((g_RndPoints[k].state & RND_STATE_PICK2) != 0, in2) << k;
            g_RndPoints[k].state = 0;
        }
        std::fill(g_BndList, g_BndList + 8, 0);
        std::fill(g_PickList, g_PickList + 8, 0);
        std::fill(g_PickList2, g_PickList2 + 8, 0);
    }
    g_TriEditMode = g_RndEditMode = 0;
}
