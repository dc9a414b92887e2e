// The mesh and alignment layers on small hand-made scenes in the plan view:
// which grid lines, diagonals, outline pieces, stations and IP lines are drawn
// and in which colour, checked at pixels computed here from the world
// positions; labels by where their pixels lie; 3D with sections shown.

#include "LayerFixture.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/StartValues.h"
#include "mesh/MeshModel.h"
#include "platform/kernel/GlobalMemory.h"
#include "render/ColorTable.h"
#include "render/Scene.h"
#include "render/SceneLayers.h"
#include "render/ViewState.h"
#include "sections/SectionState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// ---- Mesh ----------------------------------------------------------------------------------

struct Node {
    double X, Y;
    // The default values let a test write {X, Y} alone and get a node inside the calculation area,
    // not planned, with equal current and planned heights of 10; each test then changes only the
    // fields its case is about.
    bool inArea = true, planned = false;
    double Z = 10.0, PlanZ = 10.0;
};

// A mesh of cols x rows nodes given row by row (index col + (row - 1) cols).
void LoadMesh(int32_t cols, int32_t rows, const std::vector<Node>& nodes)
{
    g_MeshCols = cols;
    g_MeshRows = rows;
    // The room is made before the lock is taken, because the records are written through the
    // pointer the lock gives for g_MeshCellsMem.
    ASSERT_TRUE(EnsureMeshCellRoom(MeshRecordsFor(cols * rows)));
    CMeshCellLock lock(g_MeshCellsMem);
    // Cells are numbered from 1 while the vector starts at 0, so nodes must hold at least cols *
    // rows entries; cell 0 is not written.
    for (int i = 1; i <= cols * rows; ++i) {
        const Node& n = nodes[static_cast<size_t>(i - 1)];
        stMeshCell c{};
        c.X = n.X, c.Y = n.Y, c.Z = n.Z, c.PlanZ = n.PlanZ;
        c.ZFlag = n.inArea, c.PlanFlag = n.planned;
        // Column and row are counted from 1 and the column runs fastest: with 4 columns, cell 5
        // gives (5 - 1) % 4 + 1 = column 1 and (5 - 1) / 4 + 1 = row 2.
        c.Col = (i - 1) % cols + 1, c.Row = (i - 1) / cols + 1;
        lock.Get()[i] = c;
    }
    g_MeshElevValid = 1;
    // Loading also switches the mesh display on, so a test that wants labels without grid lines
    // has to clear g_ShowMesh after this call, not before.
    g_ShowMesh = 1;
}

// Records of an outline array (crossings by their col / row code).
void LoadOutline(HGLOBAL* mem, int32_t* count, int (*resize)(int32_t), const std::vector<stMeshOutlinePt>& pts)
{
    // Records start at index 1, so the size asked for covers the unused record 0 and one more
    // behind the last; the count stored at the end leaves both out.
    ASSERT_EQ(resize(static_cast<int32_t>(pts.size()) + 2), 0);
    // The handle is read through the pointer only after the resize, so a handle that the resize
    // replaced is the one locked here.
    auto* p = static_cast<stMeshOutlinePt*>(GlobalLock(*mem));
    for (size_t i = 0; i < pts.size(); ++i) p[i + 1] = pts[i];
    GlobalUnlock(*mem);
    *count = static_cast<int32_t>(pts.size());
}

// In the records used here a negative column names the grid line by its start: (-2, 1) lies
// between columns 2 and 3 of row 1, and (-1, 2) between columns 1 and 2 of row 2.
stMeshOutlinePt Crossing(double X, double Y, int32_t col, int32_t row)
{
    stMeshOutlinePt p{};
    p.X = X, p.Y = Y, p.Col = col, p.Row = row, p.Kind = MESH_KIND_CROSSING;
    return p;
}

class MeshLayerTest : public ::testing::Test {
protected:
    // The layer reads global state that outlives a test, so outlines, labels and volumes are
    // switched off here. With g_RedrawFlags at 0 no label is drawn, and pixel counts see lines
    // only until a test asks for labels.
    void SetUp() override
    {
        ResetLayerScene();
        g_MeshOutlineCount = g_MeshPlanOutlineCount = g_MeshPlanListCount = 0;
        g_ShowMeshElev = g_ShowMeshVolume = g_MeshVolumeValid = 0;
        g_RedrawFlags = 0;
    }
    void TearDown() override
    {
        g_MeshCols = g_MeshRows = 0;
        g_MeshOutlineCount = g_MeshPlanOutlineCount = g_MeshPlanListCount = 0;
        g_ShowMesh = g_MeshElevValid = 0;
    }
};

// Nodes of a cols x rows grid 40 m apart from (-40, -60): X grows with the row.
std::vector<Node> Grid(int cols, int rows)
{
    std::vector<Node> nodes;
    // The order is row by row, as LoadMesh expects. Grid(2, 2) gives (-40, -60), (-40, -20), (0,
    // -60), (0, -20): the column moves Y, which runs to the right in the plan view, and the row
    // moves X, which runs upward.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) nodes.push_back({-40.0 + 40.0 * r, -60.0 + 40.0 * c});
    return nodes;
}

}  // namespace

TEST_F(MeshLayerTest, GridLinesAndDiagonalsByShape)
{
    const uint32_t in = PalColor(PAL_MESH);
    // A single node has no neighbour to be joined to, so nothing may be drawn; the target
    // therefore needs no refill before the next mesh.
    LoadMesh(1, 1, Grid(1, 1));
    DrawMeshLayer();
    EXPECT_EQ(CountColor(in), 0);

    // 2 x 2 unrotated: four sides, no diagonal.
    LoadMesh(2, 2, Grid(2, 2));
    DrawMeshLayer();
    EXPECT_TRUE(SegmentHasColor(-40, -60, -40, -20, in));
    EXPECT_TRUE(SegmentHasColor(0, -60, 0, -20, in));
    EXPECT_TRUE(SegmentHasColor(-40, -60, 0, -60, in));
    EXPECT_TRUE(SegmentHasColor(-40, -20, 0, -20, in));
    // At scale 1 the square spans 41 pixels each way, and its four corners are shared by two
    // sides: 4 * 41 - 4 = 160 pixels. A diagonal or a doubled line beside a side would raise the
    // count.
    EXPECT_EQ(CountColor(in), 4 * 40);

    // Columns leaning so that |r . c| = 0.3 (split) and 0.2 (not split): the
    // diagonals of column 2 from node (2, 1) to (1, 2) and (3, 2).
    for (double dot : {0.3, 0.2}) {
        SCOPED_TRACE(dot);
        // The layer draws over what the target already holds, so without the refill the diagonals
        // of the 0.3 case would still be found in the 0.2 case.
        FillLayerTarget();
        // The step from row to row stays 40 m long and only its direction changes. For 0.3 it is
        // about 38.16 m in X and 12 m in Y; its unit vector times that of the column step (0, 40)
        // gives 0.3.
        const double across = 40.0 * std::sqrt(1.0 - dot * dot), along = 40.0 * dot;
        std::vector<Node> nodes;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) nodes.push_back({-20.0 + across * r, -60.0 + 40.0 * c + along * r});
        LoadMesh(3, 2, nodes);
        DrawMeshLayer();
        const Node &n21 = nodes[1], &n12 = nodes[3], &n32 = nodes[5];
        // The 0.25 only tells the two cases of this loop apart. The points searched along both
        // diagonals lie inside the cells, away from the grid lines, so a hit can come only from a
        // diagonal.
        EXPECT_EQ(SegmentHasColor(n21.X, n21.Y, n12.X, n12.Y, in), dot > 0.25);
        EXPECT_EQ(SegmentHasColor(n21.X, n21.Y, n32.X, n32.Y, in), dot > 0.25);
    }
}

TEST_F(MeshLayerTest, GridLineColoursFollowAreaPlanAndCrossings)
{
    const uint32_t in = PalColor(PAL_MESH), out = PalColor(PAL_MESH + 1), plan = PalColor(PAL_MESH_ELEV);
    ASSERT_NE(in, out);
    ASSERT_NE(in, plan);
    // One row of four nodes: 1-2 both in, 2-3 one in (outline crossing at Y = 0),
    // 3-4 neither; second row: 5-6 one planned (plan crossing at Y = -40),
    // 6-7 both planned, 7-8 one in without a crossing record.
    std::vector<Node> nodes = Grid(4, 2);
    // Nodes 3 and 4 of the first row leave the area. Index 4 starts the second row, so indices 5
    // and 6 are its columns 2 and 3, and index 7 is its last node.
    nodes[2].inArea = nodes[3].inArea = false;
    nodes[4].planned = false, nodes[5].planned = nodes[6].planned = true;
    nodes[7].inArea = false;
    LoadMesh(4, 2, nodes);
    // The crossing splits the line from Y = -20 to Y = 20 at its middle. The cases below stop 2 m
    // short of each crossing, so that the pixels searched belong clearly to one part.
    LoadOutline(&g_MeshOutlineMem, &g_MeshOutlineCount, ResizeMeshOutlineArray, {Crossing(-40, 0, -2, 1)});
    LoadOutline(&g_MeshPlanOutlineMem, &g_MeshPlanOutlineCount, ResizeMeshPlanLineArray, {Crossing(0, -40, -1, 2)});
    g_ShowMesh = 1;
    DrawMeshLayer();
    struct Case {
        const char* name;
        double X1, Y1, X2, Y2;
        uint32_t color;
    } cases[] = {
        {"both in", -40, -60, -40, -20, in},
        {"in part of a crossed line", -40, -20, -40, -2, in},
        {"out part of a crossed line", -40, 2, -40, 20, out},
        {"neither in", -40, 20, -40, 60, out},
        {"current part before the plan crossing", 0, -60, 0, -42, in},
        {"planned part after the plan crossing", 0, -38, 0, -20, plan},
        {"both planned", 0, -20, 0, 20, plan},
        {"one in, no crossing record", 0, 20, 0, 60, out},
    };
    for (const Case& c : cases) {
        // The trace names the failing case, and EXPECT lets the loop go on, so one run reports
        // every line with a wrong colour.
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(SegmentHasColor(c.X1, c.Y1, c.X2, c.Y2, c.color));
    }
}

TEST_F(MeshLayerTest, NodeLabelsBelowAndPlannedAbove)
{
    const uint32_t cur = PalColor(PAL_MESH), plan = PalColor(PAL_MESH_ELEV);
    struct Case {
        const char* name;
        double planZ;
        bool plannedLabel;
    } cases[] = {{"planned 12", 12.0, true}, {"planned 0", 0.0, false}, {"planned equal", 10.0005, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillLayerTarget();
        std::vector<Node> node = {{0.0, 0.0}};
        node[0].PlanZ = c.planZ;
        LoadMesh(1, 1, node);
        // This has to follow LoadMesh, which switches the mesh display on again.
        g_ShowMesh = 0;
        g_ShowMeshElev = 1;
        g_RedrawFlags = REDRAW_LABELS;
        DrawMeshLayer();
        const POINT at = LayerPlanPixel(0, 0);
        RECT box{};
        // The box means something only when at least one pixel was found, so the test stops here
        // if the label is absent.
        ASSERT_GT(CountColor(cur, &box), 0);
        EXPECT_GT(box.top, at.y);                          // "10.000" below the node
        // The character width comes from the marker size by integer division: a marker size of 8
        // would give 6 pixels, and the six characters of "10.000" would start 18 pixels left of
        // the node.
        const int w = 3 * g_ViewProj.markerSize / 4;
        EXPECT_NEAR(box.left, at.x - w * 6 / 2, 3);        // six characters from half their width left, and the glyph's margin
        RECT planBox{};
        EXPECT_EQ(CountColor(plan, &planBox) > 0, c.plannedLabel);
        if (c.plannedLabel) EXPECT_LT(planBox.bottom, at.y);
        g_RedrawFlags = 0;                                 // labels only with the label bit
        FillLayerTarget();
        DrawMeshLayer();
        EXPECT_EQ(CountColor(cur), 0);
    }
}

// The cut and fill of the cell whose first node is (col, row), its centre at (X, Y).
void SetCellVolumes(int32_t col, int32_t row, double X, double Y, double cut, double fill)
{
    CMeshCellLock lock(g_MeshCellsMem);
    // The index uses the current column count: with 3 columns, (2, 2) is cell 2 + 1 * 3 = 5. Call
    // this after LoadMesh, which sets that count and rewrites whole cells, clearing volumes
    // entered earlier.
    stMeshCell& c = lock.Get()[col + (row - 1) * g_MeshCols];
    c.CentreX = X, c.CentreY = Y, c.AvgZ = 10.0;
    c.Cut = cut, c.Fill = fill;
}

stMeshOutlinePt Vertex(double X, double Y, int32_t kind)
{
    stMeshOutlinePt p{};
    p.X = X, p.Y = Y, p.Z = p.PlanZ = 10.0, p.Kind = kind;
    return p;
}

TEST_F(MeshLayerTest, VolumeLabelsCutAboveFillBelowAndNoneForTheTotals)
{
    const uint32_t cut = PalColor(PAL_MESH_CUT), fill = PalColor(PAL_MESH_FILL);
    ASSERT_NE(cut, fill);
    // 3 x 3 nodes 40 m apart from (-40, -60): four cells; the last column and
    // row hold the row, column and grand totals, or each node its own volume.
    struct Case {
        const char* name;
        int32_t col, row;
        double cutValue, fillValue;
        bool valid;
        bool cutShown, fillShown;
        bool perNode = false;   // volumes one per node (the one-point method)
    } cases[] = {
        {"cut", 1, 1, 12.5, 0.0, true, true, false},
        {"fill", 2, 2, 0.0, 7.25, true, false, true},
        {"both", 2, 1, 3.0, 4.0, true, true, true},
        {"at most 0.001", 1, 2, 0.001, -0.0005, true, false, false},
        {"last column: a row total", 3, 1, 5.0, 5.0, true, false, false},
        {"last row: a column total", 1, 3, 5.0, 5.0, true, false, false},
        {"last column: a node's own volume", 3, 1, 5.0, 6.0, true, true, true, true},
        {"last row: a node's own volume", 1, 3, 5.0, 6.0, true, true, true, true},
        {"last node: its own volume", 3, 3, 0.0, 6.0, true, false, true, true},
        {"node volumes not computed", 3, 1, 5.0, 5.0, false, false, false, true},
        {"volumes not computed", 1, 1, 5.0, 5.0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillLayerTarget();
        // Reloading sets the volumes of all nine cells back to 0, so any label found belongs to
        // the one cell filled in below.
        LoadMesh(3, 3, Grid(3, 3));
        g_ShowMesh = 0;
        g_ShowMeshVolume = 1;
        g_MeshVolumeValid = c.valid ? 1 : 0;
        g_MeshVolumeNodes = c.perNode ? 1 : 0;
        g_RedrawFlags = REDRAW_LABELS;
        // The centre lies half a cell beyond the first node in both directions: column 2, row 2
        // gives X = 20, Y = 0. For column 3 it is Y = 40, outside the grid, which ends at Y = 20,
        // but still in the window.
        const double X = -40.0 + 40.0 * (c.row - 1) + 20.0, Y = -60.0 + 40.0 * (c.col - 1) + 20.0;
        SetCellVolumes(c.col, c.row, X, Y, c.cutValue, c.fillValue);
        DrawMeshLayer();
        const POINT centre = LayerPlanPixel(X, Y);
        // A label of n characters starts half their width left of the centre
        // (and the glyph's margin).
        const auto left = [&](double v) {
            // With no buffer and size 0, snprintf writes nothing and returns the length of the
            // text: 12.5 becomes "12.500", six characters, and 7.25 becomes "7.250", five.
            const int n = std::snprintf(nullptr, 0, "%.3f", v);
            return static_cast<int>(centre.x) - 3 * g_ViewProj.markerSize / 4 * n / 2;
        };
        RECT cutBox{}, fillBox{};
        ASSERT_EQ(CountColor(cut, &cutBox) > 0, c.cutShown);
        ASSERT_EQ(CountColor(fill, &fillBox) > 0, c.fillShown);
        if (c.cutShown) {
            EXPECT_LT(cutBox.bottom, centre.y);   // above the centre
            EXPECT_NEAR(cutBox.left, left(c.cutValue), 3);
        }
        if (c.fillShown) {
            EXPECT_GT(fillBox.top, centre.y);     // below the centre
            EXPECT_NEAR(fillBox.left, left(c.fillValue), 3);
        }
    }
    // g_MeshVolumeNodes is touched by neither SetUp nor TearDown, so it is cleared here to keep it
    // from later tests.
    g_ShowMeshVolume = g_MeshVolumeValid = g_MeshVolumeNodes = 0;
    g_RedrawFlags = 0;
}

TEST_F(MeshLayerTest, OutlineAndPlanLinesAreClosedRingsBrokenAtVerticesOutsideTheArea)
{
    const uint32_t in = PalColor(PAL_MESH), plan = PalColor(PAL_MESH_ELEV);
    // An empty mesh leaves the outlines as the only lines, so no grid line can be mistaken for an
    // outline piece. LoadMesh is not called, hence the display switch set by hand.
    g_MeshCols = g_MeshRows = 0;
    g_ShowMesh = 1;
    // The outline: A-B-C-D-E and back to A; D lies outside the calculation area.
    const stMeshOutlinePt A = Vertex(-100, -140, MESH_KIND_INSIDE), B = Vertex(-100, -20, MESH_KIND_BOUNDARY),
                          C = Vertex(-20, -20, MESH_KIND_INSIDE), D = Vertex(-20, -80, MESH_KIND_OUTSIDE),
                          E = Vertex(-20, -140, MESH_KIND_INSIDE);
    // The outline holds no copy of A at its end; the layer itself has to draw E-A from the last
    // record back to the first.
    LoadOutline(&g_MeshOutlineMem, &g_MeshOutlineCount, ResizeMeshOutlineArray, {A, B, C, D, E});
    // Two plan rings, each closed by a counted copy of its first record: P-Q-R,
    // and S-T-U with T outside the area.
    const stMeshOutlinePt P = Vertex(20, 20, MESH_KIND_INSIDE), Q = Vertex(20, 140, MESH_KIND_INSIDE),
                          R = Vertex(100, 80, MESH_KIND_INSIDE), S = Vertex(20, -140, MESH_KIND_INSIDE),
                          T = Vertex(100, -140, MESH_KIND_OUTSIDE), U = Vertex(100, -40, MESH_KIND_INSIDE);
    LoadOutline(&g_MeshPlanOutlineMem, &g_MeshPlanOutlineCount, ResizeMeshPlanLineArray, {P, Q, R, P, S, T, U, S});
    g_MeshPlanListCount = 2;
    // First and Last leave out the closing copies, which are records 4 and 8: the first ring is
    // records 1 to 3, the second 5 to 7. The list, too, is counted from 1.
    g_MeshPlanList[1].First = 1, g_MeshPlanList[1].Last = 3;
    g_MeshPlanList[2].First = 5, g_MeshPlanList[2].Last = 7;
    DrawMeshLayer();
    struct Case {
        const char* name;
        stMeshOutlinePt a, b;
        uint32_t color;
        bool drawn;
    } cases[] = {
        {"A-B", A, B, in, true},
        {"B-C", B, C, in, true},
        {"C-D, to a vertex outside", C, D, in, false},
        {"D-E, from a vertex outside", D, E, in, false},
        {"E-A, closing", E, A, in, true},
        {"P-Q", P, Q, plan, true},
        {"Q-R", Q, R, plan, true},
        {"R-P, closing", R, P, plan, true},
        {"S-T, to a vertex outside", S, T, plan, false},
        {"T-U, from a vertex outside", T, U, plan, false},
        {"U-S, closing", U, S, plan, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pieces that must be missing are checked as well as those drawn. B is a boundary
        // vertex and both its pieces are expected, so only the outside kind breaks a ring.
        EXPECT_EQ(SegmentHasColor(c.a.X, c.a.Y, c.b.X, c.b.Y, c.color), c.drawn);
    }
}

// ---- Alignment -------------------------------------------------------------------------------

namespace {

stRsnStation Station(double X, double Y, int32_t kind, const char* name = "")
{
    stRsnStation s{};
    s.kind = kind;
    s.x = X, s.y = Y;
    // The cross line runs 15 m to each side along Y, so it lies level in the plan view and at
    // right angles to an alignment that runs along X.
    s.leftX = X, s.leftY = Y - 15, s.rightX = X, s.rightY = Y + 15;
    // The record starts zeroed and at most RSN_NAME_BYTES - 1 bytes are copied, so a longer name
    // is cut and still ends in a zero byte.
    std::strncpy(s.name, name, RSN_NAME_BYTES - 1);
    return s;
}

void LoadStations(bool other, const std::vector<stRsnStation>& st)
{
    const auto n = static_cast<int32_t>(st.size());
    ASSERT_EQ(other ? ResizeOtherRsnArray(n + 2) : ResizeRsnArray(n + 2), 0);
    // The array pointer is taken after the resize, since the resize may have moved the array.
    stRsnStation* dst = other ? g_OtherRsnStations : g_RsnStations;
    for (int32_t i = 0; i < n; ++i) dst[i + 1] = st[static_cast<size_t>(i)];
    (other ? g_OtherRsnStationCount : g_RsnStationCount) = n;
}

stIpPoint Ip(double X, double Y, const char* name, int32_t number)
{
    stIpPoint p{};
    p.x = X, p.y = Y;
    std::strncpy(p.name, name, IP_NAME_BYTES - 1);
    p.number = number;
    return p;
}

class AlignmentLayerTest : public ::testing::Test {
protected:
    // Both alignments are shown, while cross lines and IP names stay off until a test turns them
    // on, so the pixels found belong to the alignment lines alone.
    void SetUp() override
    {
        ResetLayerScene();
        g_ShowAlignment = g_ShowOtherAlignments = -1;
        g_ShowOwnOdnLines = g_ShowOtherOdnLines = g_ShowIpNames = 0;
        g_RsnCalcMode = 0;
        g_RedrawFlags = REDRAW_ALL;
    }
    void TearDown() override
    {
        g_RsnStationCount = g_OtherRsnStationCount = g_IpCount = g_OtherIpCount = 0;
        g_ShowSections = 0;
    }
};

}  // namespace

TEST_F(AlignmentLayerTest, SeparatorsAndSectionKindBreakTheLines)
{
    const uint32_t other = PalColor(PAL_ALIGNMENT + 1), own = PalColor(PAL_ALIGNMENT);
    // The separator ends one line and the next station begins another, giving two pieces of 60 m.
    // Without it the layer would join (-80, 0) to (-40, 0).
    LoadStations(true, {Station(-80, -60, 2), Station(-80, 0, 2), Station(0, 0, RSN_KIND_SEPARATOR),
                        Station(-40, 0, 2), Station(-40, 60, 2)});
    LoadStations(false, {Station(40, -60, 2), Station(40, 0, RSN_KIND_SECTION), Station(40, 60, 2)});
    DrawAlignmentLayer(0);
    EXPECT_TRUE(SegmentHasColor(-80, -60, -80, 0, other));
    EXPECT_FALSE(SegmentHasColor(-80, 0, -40, 0, other));   // across the separator
    EXPECT_TRUE(SegmentHasColor(-40, 0, -40, 60, other));
    EXPECT_FALSE(SegmentHasColor(40, -60, 40, 0, own));      // into the section station
    // The kind of the station at a line's end decides: the section station suppresses the line
    // that reaches it but not the one that leaves it.
    EXPECT_TRUE(SegmentHasColor(40, 0, 40, 60, own));
}

TEST_F(AlignmentLayerTest, StationColoursCrossLinesAndIpNames)
{
    struct Case {
        int32_t kind;
        int entry;
    } cases[] = {{0, PAL_ALIGNMENT}, {22, PAL_ALIGNMENT}, {40, PAL_ALIGNMENT + 2}, {1, PAL_ALIGNMENT + 1},
                 {RSN_KIND_SECTION, PAL_ALIGNMENT + 1}};
    std::vector<stRsnStation> st;
    // The stations stand 40 m apart at X = -100, -60, -20, 20 and 60, all at Y = -60, so their
    // cross lines are parallel and do not touch.
    for (size_t i = 0; i < std::size(cases); ++i) st.push_back(Station(-100 + 40.0 * i, -60, cases[i].kind));
    LoadStations(false, st);
    g_ShowOwnOdnLines = 1;
    g_IpCount = 2;
    // The IPs are counted from 1 and lie at X = 90, above the last station at X = 60, so their
    // line stays clear of the cross lines.
    g_IpPoints[1] = Ip(90, -50, "IP", 3);
    g_IpPoints[2] = Ip(90, 50, "EP", 0);
    g_ShowIpNames = 1;
    DrawAlignmentLayer(0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].kind);
        // Each half is searched from 3 m off the station, because the alignment line itself passes
        // through the station and could hide or imitate the cross line's colour.
        EXPECT_TRUE(SegmentHasColor(st[i].x, st[i].y + 3, st[i].x, st[i].y + 15, PalColor(cases[i].entry)));
        EXPECT_TRUE(SegmentHasColor(st[i].x, st[i].y - 15, st[i].x, st[i].y - 3, PalColor(cases[i].entry)));
    }
    const uint32_t ipColor = PalColor(PAL_IP);
    EXPECT_TRUE(SegmentHasColor(90, -50, 90, 50, ipColor));
    // The names stand below their IPs; none while dragging.
    RECT box{};
    CountColor(ipColor, &box);
    const POINT ip = LayerPlanPixel(90, -50);
    // Both IPs have the same X and so the same pixel row; the IP line alone would end the box near
    // that row, and only the names can reach more than 8 pixels below it.
    EXPECT_GT(box.bottom, ip.y + 8);
    // Without the refill the names from the first drawing would still count as drawn while
    // dragging.
    FillLayerTarget();
    DrawAlignmentLayer(1);
    CountColor(ipColor, &box);
    EXPECT_LE(box.bottom, ip.y + 1);
}

TEST_F(AlignmentLayerTest, ThreeDWithSectionsDrawsNothing)
{
    LoadStations(false, {Station(0, -60, 2), Station(0, 60, 2)});
    LoadStations(true, {Station(20, -60, 2), Station(20, 60, 2)});
    g_IpCount = 2;
    g_IpPoints[1] = Ip(-20, -50, "IP", 1);
    g_IpPoints[2] = Ip(-20, 50, "IP", 2);
    g_View3D = 1;
    g_ViewCenterX = g_ViewCenterY = 0.0;
    g_ViewElevation = -1.2;
    // The camera is set up after the view values it is to be built from.
    SetupViewCamera();
    // The second pass, with sections off, shows that this scene does draw in 3D, so the empty
    // target of the first pass comes from the sections and not from a view that misses the lines.
    for (int sections : {1, 0}) {
        SCOPED_TRACE(sections);
        FillLayerTarget();
        g_ShowSections = sections;
        DrawAlignmentLayer(0);
        // The fill colour is one no layer uses, so nothing was drawn exactly when all 320 * 240 =
        // 76800 pixels still have it.
        EXPECT_EQ(CountColor(LAYER_EMPTY) == LAYER_W * LAYER_H, sections != 0);
    }
}
