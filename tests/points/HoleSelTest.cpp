// The hole dialogs: the kind of ground of a triangle from its corners' names, and
// the modeless window that turns the triangles of the ticked kinds into holes and
// back. Headless, with the window driven through its controls.

#include "app/DataStore.h"
#include "platform/testkit/HeadlessUi.h"
#include "points/HoleSel.h"
#include "resources/ProgramResources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

stRndPoint Named(const char* name)
{
    stRndPoint p{};
    std::strncpy(p.name, name, sizeof(p.name) - 1);
    return p;
}

TEST(TriangleKind, FollowsTheClassesOfTheThreeCorners)
{
    struct Case {
        const char* s;
        const char* e;
        const char* r;
        TriangleGround kind;
    };
    const Case cases[] = {
        {"_F1", "_F2", "_F3", TriangleGround::Plan},
        {"_F1", "_F2", "_N3", TriangleGround::Slope},
        {"_N1", "_W2", "_H3", TriangleGround::Building},
        {"_F1", "_C2", "_W3", TriangleGround::Plan},
        {"_W1", "_N2", "_N3", TriangleGround::Water},
        {"_F1", "_F2", "P3", TriangleGround::Existing},
        {"_F1", "P2", "_F3", TriangleGround::Existing},
        {"_C1", "_C2", "_X3", TriangleGround::Existing},   // an underscore with another letter
        {"_", "_C2", "_C3", TriangleGround::Existing},
        {"_N1", "_F2", "_F3", TriangleGround::Slope},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.s) + " " + c.e + " " + c.r);
        const stRndPoint points[] = {{}, Named(c.s), Named(c.e), Named(c.r)};
        EXPECT_EQ(TriangleKind(points, stTriLine{1, -2, 4, 3, 0}), c.kind);
    }
}

class HoleSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        FreeDocumentArrays();
        g_RndCapacity = 16;
        g_TriLineCapacity = 16;
        InitDocumentData();
        // Two triangles over the diagonal 1-3: 1-2-3 of plan points, 1-3-4 of existing ground.
        const char* names[] = {"_C1", "_F2", "_F3", "P4"};
        const double xy[][2] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
        for (int32_t k = 1; k <= 4; ++k) {
            g_RndPoints[k] = Named(names[k - 1]);
            g_RndPoints[k].X = xy[k - 1][0];
            g_RndPoints[k].Y = xy[k - 1][1];
        }
        g_RndCount = 4;
        const stTriLine lines[] = {{1, 2, TRI_NO_SIDE, 3, 0}, {2, 3, TRI_NO_SIDE, 1, 0}, {3, 4, TRI_NO_SIDE, 1, 0},
                                   {4, 1, TRI_NO_SIDE, 3, 0}, {3, 1, 4, 2, 0}};
        std::copy(std::begin(lines), std::end(lines), g_TriLines + 1);
        g_TriLineCount = 5;
    }
    void TearDown() override
    {
        if (g_HoleSetDlg) g_HoleSetDlg->DestroyWindow();
        FreeDocumentArrays();
        g_RndCount = g_TriLineCount = 0;
    }
    std::vector<stTriLine> Lines() const { return {g_TriLines + 1, g_TriLines + 6}; }

    HeadlessUi ui;
};

TEST_F(HoleSetTest, RegisterAndReleaseTurnTheLinesOfTickedTrianglesIntoHolesAndBack)
{
    const std::vector<stTriLine> tin = Lines();
    auto* dlg = new CHoleSet;
    ASSERT_EQ(g_HoleSetDlg, dlg);
    dlg->ShowWindow(SW_SHOW);   // as the hole-set mode does
    DialogDriver d(ui, dlg->m_hWnd);
    EXPECT_EQ(d.Check(1118), BST_UNCHECKED);
    for (int id : {1133, 1129, 1147, 1108}) EXPECT_EQ(d.Check(id), BST_CHECKED) << id;

    d.Click(1068);   // plan ticked: lines 1, 2 and 5 see the plan triangle on their right
    const std::vector<stTriLine> holes = Lines();
    for (const int i : {0, 1, 4}) {
        EXPECT_LT(holes[i].start, 0) << i;
        EXPECT_LT(holes[i].right, 0) << i;
    }
    EXPECT_EQ(holes[0].left, TRI_NO_SIDE);
    EXPECT_EQ(holes[4].left, -4);
    for (const int i : {2, 3}) EXPECT_GT(holes[i].start, 0) << i;

    d.Click(1118);   // existing ground ticked too: the other two lines follow
    d.Click(1068);
    for (const stTriLine& l : Lines()) EXPECT_LT(l.start, 0);
    d.Click(1062);
    const std::vector<stTriLine> released = Lines();
    for (size_t i = 0; i < tin.size(); ++i) {
        EXPECT_EQ(released[i].start, tin[i].start);
        EXPECT_EQ(released[i].left, tin[i].left);
        EXPECT_EQ(released[i].right, tin[i].right);
    }

    d.Click(1063);
    EXPECT_EQ(g_HoleSetDlg, nullptr);
}

} // namespace
