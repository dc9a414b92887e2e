// The mesh frame dragged by each handle, stored or only shown, and the
// handles' screen offsets that follow it.

#include "MeshTestSupport.h"

#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "mesh/MeshFrameDrag.h"

#include <array>

namespace {

class MeshFrameEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetMeshState();
        // W axis east, L axis north; W 30, L 40.
        SetMeshFrame(100.0, 200.0, 0.0, 40.0, 30.0, 10.0, 10.0);
        g_ViewCenterX = 100.0, g_ViewCenterY = 200.0, g_ViewScale = 2.0;
    }
    void TearDown() override { ResetMeshState(); }
    static std::array<int32_t, 12> Handles()
    {
        std::array<int32_t, 12> h{};
        std::copy(std::begin(g_MeshHandleScreen), std::end(g_MeshHandleScreen), h.begin());
        return h;
    }
};

}  // namespace

TEST_F(MeshFrameEditTest, HandlesFollowTheFrameAndTheView)
{
    UpdateMeshFrame(0, 0);
    // P0, P1 (east 30), P2, P3 (north 40), middles of P1-P2 and P2-P3; x east, y north, 2 px/m.
    EXPECT_EQ(Handles(), (std::array<int32_t, 12>{0, 0, 60, 0, 60, 80, 0, 80, 60, 40, 30, 80}));
    // Truncated, not rounded: 0.3 m east at 2 px/m is 0 px.
    g_ViewCenterY = 200.3;
    UpdateMeshFrame(0, 0);
    EXPECT_EQ(Handles()[0], 0);
    EXPECT_EQ(Handles()[2], 59);
}

// A frame 4,000 km wide seen at 1,000 px/m: the far handles lie beyond 32-bit
// pixels and are held at 1e9 px on their own side; their middles stay there too,
// and none comes to lie at the view centre where a click would grab it.
TEST_F(MeshFrameEditTest, HandlesFarOffTheViewKeepTheirSide)
{
    SetMeshFrame(100.0, 200.0, 0.0, 40.0, 4000000.0, 10.0, 10.0);
    g_ViewScale = 1000.0;
    UpdateMeshFrame(0, 0);
    EXPECT_EQ(Handles(), (std::array<int32_t, 12>{0, 0, 1000000000, 0, 1000000000, 40000, 0, 40000, 1000000000, 20000,
                                                  500000000, 40000}));
    // West of the view just the same, with the sign of its side.
    SetMeshFrame(100.0, 200.0, 180.0, 40.0, 4000000.0, 10.0, 10.0);
    UpdateMeshFrame(0, 0);
    EXPECT_EQ(Handles()[2], -1000000000);
    EXPECT_EQ(Handles()[8], -1000000000);
}

TEST_F(MeshFrameEditTest, DragsByHandle)
{
    struct Case {
        const char* name;
        int handle;
        double cX, cY;
        double originX, originY, rotation, length, width;
    } cases[] = {
        {"origin", MESH_HANDLE_ORIGIN, 110, 190, 110, 190, 0, 40, 30},
        {"W end turned north", MESH_HANDLE_W_END, 110, 200, 100, 200, 90, 40, 30},
        {"W end turned south wraps", MESH_HANDLE_W_END, 90, 200, 100, 200, 270, 40, 30},
        {"L end turned west", MESH_HANDLE_L_END, 100, 190, 100, 200, 90, 40, 30},
        {"far corner", MESH_HANDLE_FAR, 125, 215, 100, 200, 0, 25, 15},
        {"W side", MESH_HANDLE_W_SIDE, 120, 250, 100, 200, 0, 40, 50},
        {"L side", MESH_HANDLE_L_SIDE, 170, 215, 100, 200, 0, 70, 30},
        {"below a millimetre", MESH_HANDLE_W_END, 100.0005, 200, 100, 200, 0, 40, 30},
        {"unknown code", 7, 150, 150, 100, 200, 0, 40, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetMeshFrame(100.0, 200.0, 0.0, 40.0, 30.0, 10.0, 10.0);
        g_CursorWorldX = c.cX, g_CursorWorldY = c.cY;
        UpdateMeshFrame(c.handle, 1);
        EXPECT_NEAR(g_MeshOriginX, c.originX, 1e-9);
        EXPECT_NEAR(g_MeshOriginY, c.originY, 1e-9);
        EXPECT_NEAR(g_MeshRotation, c.rotation, 1e-9);
        EXPECT_NEAR(g_MeshLength, c.length, 1e-9);
        EXPECT_NEAR(g_MeshWidth, c.width, 1e-9);
    }
}

TEST_F(MeshFrameEditTest, WithoutCommitOnlyTheHandlesMove)
{
    g_CursorWorldX = 110, g_CursorWorldY = 190;
    UpdateMeshFrame(MESH_HANDLE_ORIGIN, 0);
    EXPECT_EQ(g_MeshOriginX, 100.0);
    EXPECT_EQ(g_MeshOriginY, 200.0);
    EXPECT_EQ(Handles()[0], -20);
    EXPECT_EQ(Handles()[1], 20);
}

TEST_F(MeshFrameEditTest, AreaFromTheFrameInSeventeenPoints)
{
    // W 30 east, L 40 north from (100, 200); the sides split in quarters.
    InitMeshAreaFromFrame();
    ASSERT_EQ(g_MeshAreaPolyCount, 17);
    const std::pair<int, std::pair<double, double>> expected[] = {
        {1, {100, 200}},   {2, {100, 207.5}}, {3, {100, 215}}, {5, {100, 230}},  {7, {120, 230}},
        {9, {140, 230}},   {11, {140, 215}},  {13, {140, 200}}, {15, {120, 200}}, {17, {100, 200}}};
    for (const auto& [k, p] : expected) {
        EXPECT_NEAR(g_MeshAreaPoly[k].x, p.first, 1e-9) << k;
        EXPECT_NEAR(g_MeshAreaPoly[k].y, p.second, 1e-9) << k;
    }
    // Turned by 90 degrees the W axis points north; with L = 0 every point lies on it.
    SetMeshFrame(100.0, 200.0, 90.0, 0.0, 30.0, 10.0, 10.0);
    InitMeshAreaFromFrame();
    ASSERT_EQ(g_MeshAreaPolyCount, 17);
    EXPECT_NEAR(g_MeshAreaPoly[5].x, 130.0, 1e-9);
    for (int k = 1; k <= 17; ++k) {
        EXPECT_NEAR(g_MeshAreaPoly[k].y, 200.0, 1e-9) << k;
        EXPECT_GE(g_MeshAreaPoly[k].x, 100.0 - 1e-9);
        EXPECT_LE(g_MeshAreaPoly[k].x, 130.0 + 1e-9);
    }
}
