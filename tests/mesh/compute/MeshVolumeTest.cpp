// Partial cells against an independent clip of the outline by each cell, and the
// one-point, four-point average and prism volumes and their totals.

#include "mesh/MeshOutline.h"
#include "mesh/MeshVolume.h"
#include "platform/base/CString.h"
#include "tests/mesh/MeshComputeSupport.h"
#include "tests/support/SurveyPlaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace {

using Pt = std::pair<double, double>;   // X, Y

// A grid of cols x rows nodes (records 1-based, room for the totals) at rotation
// 0 or turned, pitches pL (X at rotation 0) and pW (Y), its first node at the
// origin or at (originX, originY).
struct Grid {
    int32_t cols, rows;
    double pL, pW;
    stMeshAxes axes;
    std::vector<stMeshCell> cells;

    Grid(int32_t c, int32_t r, double pitchL, double pitchW, double rotation = 0.0, double originX = 0.0,
         double originY = 0.0)
        : cols(c), rows(r), pL(pitchL), pW(pitchW), axes(MeshAxesOf(originX, originY, rotation)),
          cells(static_cast<size_t>(c) * r + 1)
    {
        for (int32_t row = 1; row <= r; ++row)
            for (int32_t col = 1; col <= c; ++col) {
                stMeshCell& n = at(col, row);
                n.Col = col;
                n.Row = row;
                MeshFramePoint(axes, (row - 1) * pW, (col - 1) * pL, &n.X, &n.Y);
                n.ZFlag = n.PlanFlag = 1;
            }
    }
    stMeshCell& at(int32_t c, int32_t r) { return cells[c + static_cast<size_t>(r - 1) * cols]; }
    std::vector<Pt> corners(int32_t c, int32_t r)
    {
        return {{at(c, r).X, at(c, r).Y},
                {at(c + 1, r).X, at(c + 1, r).Y},
                {at(c + 1, r + 1).X, at(c + 1, r + 1).Y},
                {at(c, r + 1).X, at(c, r + 1).Y}};
    }
    void setZ(double z, double planZ)
    {
        for (stMeshCell& n : cells) {
            n.Z = z;
            n.PlanZ = planZ;
        }
    }
};

double PolygonArea(const std::vector<Pt>& p)
{
    double s = 0.0;
    for (size_t k = 0; k < p.size(); ++k) {
        const Pt& a = p[k];
        const Pt& b = p[(k + 1) % p.size()];
        s += a.first * b.second - b.first * a.second;
    }
    return std::fabs(s) / 2.0;
}

// The subject polygon clipped by a convex polygon, edge by edge (the area is right
// for any simple subject).
std::vector<Pt> Clip(std::vector<Pt> subject, const std::vector<Pt>& convex)
{
    double orient = 0.0;
    for (size_t k = 0; k < convex.size(); ++k) {
        const Pt& a = convex[k];
        const Pt& b = convex[(k + 1) % convex.size()];
        orient += a.first * b.second - b.first * a.second;
    }
    for (size_t k = 0; k < convex.size() && !subject.empty(); ++k) {
        const Pt a = convex[k], b = convex[(k + 1) % convex.size()];
        auto side = [&](const Pt& p) {
            return ((b.first - a.first) * (p.second - a.second) - (b.second - a.second) * (p.first - a.first)) *
                   (orient > 0 ? 1.0 : -1.0);
        };
        std::vector<Pt> out;
        for (size_t i = 0; i < subject.size(); ++i) {
            const Pt p = subject[i], q = subject[(i + 1) % subject.size()];
            const double sp = side(p), sq = side(q);
            if (sp >= 0) out.push_back(p);
            if ((sp >= 0) != (sq >= 0)) {
                const double t = sp / (sp - sq);
                out.push_back({p.first + t * (q.first - p.first), p.second + t * (q.second - p.second)});
            }
        }
        subject = out;
    }
    return subject;
}

bool Inside(const std::vector<Pt>& poly, double x, double y)
{
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Pt &a = poly[i], &b = poly[j];
        if ((a.second > y) != (b.second > y) &&
            x < (b.first - a.first) * (y - a.second) / (b.second - a.second) + a.first)
            in = !in;
    }
    return in;
}

// On a side of the polygon: exactly, or within tol metres of it.
bool OnOutline(const std::vector<Pt>& poly, double x, double y, double tol = 0.0)
{
    for (size_t k = 0; k < poly.size(); ++k) {
        const Pt a = poly[k], b = poly[(k + 1) % poly.size()];
        const double ex = b.first - a.first, ey = b.second - a.second;
        const double len2 = ex * ex + ey * ey;
        const double along = (x - a.first) * ex + (y - a.second) * ey;
        const double off = std::fabs(ex * (y - a.second) - ey * (x - a.first));
        if (off <= tol * std::sqrt(len2) && along >= -tol * std::sqrt(len2) && along <= len2 + tol * std::sqrt(len2))
            return true;
    }
    return false;
}

// The outline records of polygon over the grid, as the program lays them; nodes
// inside it are valid, and with onOutlineValid those on it too (the TIN gives
// its outline a height).
std::vector<stMeshOutlinePt> LayOutline(Grid& g, const std::vector<Pt>& polygon, double z = 0.0,
                                        bool onOutlineValid = false, double onTol = 0.0)
{
    std::vector<stRndPoint> points(polygon.size() + 1);
    std::vector<int32_t> ring(polygon.size() + 2);
    for (size_t k = 0; k < polygon.size(); ++k) {
        points[k + 1].X = polygon[k].first;
        points[k + 1].Y = polygon[k].second;
        points[k + 1].Z = z;
        ring[k + 1] = static_cast<int32_t>(k + 1);
    }
    ring[polygon.size() + 1] = 1;
    stMeshOutlineGrid grid;
    grid.axes = g.axes;
    grid.pitchL = g.pL;
    grid.pitchW = g.pW;
    grid.nL = g.cols - 1;
    grid.nW = g.rows - 1;
    std::vector<stMeshOutlinePt> records = MeshOutlineRecords(points.data(), ring.data(),
                                                              static_cast<int32_t>(polygon.size()), grid);
    records.insert(records.begin(), stMeshOutlinePt{});   // 1-based
    for (stMeshCell& n : g.cells)
        n.ZFlag = Inside(polygon, n.X, n.Y) || (onOutlineValid && OnOutline(polygon, n.X, n.Y, onTol)) ? 1 : 0;
    return records;
}

// Each cell's area (complete: the full cell) against the clip of the polygon by it,
// and the sum against the clip by the whole grid.
void ExpectCellAreasMatch(Grid& g, const std::vector<Pt>& polygon, bool onOutlineValid = false, double onTol = 0.0)
{
    const std::vector<stMeshOutlinePt> records = LayOutline(g, polygon, 0.0, onOutlineValid, onTol);
    const int32_t count = static_cast<int32_t>(records.size()) - 1;
    const CMeshPartialCells cellsOf(g.cells.data(), g.cols, g.rows, records.data(), count, {{1, count}}, false);
    stMeshCellPolygon poly;
    double sum = 0.0;
    int partial = 0;
    for (int32_t r = 1; r < g.rows; ++r)
        for (int32_t c = 1; c < g.cols; ++c) {
            const int32_t s = cellsOf.Cell(c, r, &poly);
            const double area = s == MESH_CELL_COMPLETE ? g.pL * g.pW : (s == MESH_CELL_PARTIAL ? poly.area : 0.0);
            const double expected = PolygonArea(Clip(polygon, g.corners(c, r)));
            ASSERT_NEAR(area, expected, 1e-6) << "cell " << c << "," << r << " kind " << s;
            sum += area;
            partial += s == MESH_CELL_PARTIAL ? 1 : 0;
        }
    std::vector<Pt> frame = {g.corners(1, 1)[0], g.corners(g.cols - 1, 1)[1], g.corners(g.cols - 1, g.rows - 1)[2],
                             g.corners(1, g.rows - 1)[3]};
    EXPECT_NEAR(sum, PolygonArea(Clip(polygon, frame)), 1e-6);
    EXPECT_EQ(cellsOf.Refused(), 0);
    EXPECT_GT(partial, 0);
}

// An outline laid exactly on the grid's lines or nodes, as named in a trace.
struct ExactOutline {
    const char* name;
    std::vector<Pt> outline;
};

// Each outline, both ways round, over a 6 x 5 cell grid (10 x 8 m cells) with the
// nodes on it valid: every cell's area against the clip. On a turned grid the
// outline is given as at rotation 0 and turned with the grid, so its points and
// nodes agree only up to rounding: a node within a micrometre of it is on it.
void ExpectExactOutlinesMatch(const std::vector<ExactOutline>& cases, double rotation = 0.0)
{
    for (const ExactOutline& c : cases) {
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (reversed ? ", reversed" : "") << ", turned " << rotation);
            Grid g(7, 6, 10.0, 8.0, rotation);
            std::vector<Pt> outline;
            for (const Pt& p : c.outline) {
                Pt q = p;
                if (rotation != 0.0) MeshFramePoint(g.axes, p.second, p.first, &q.first, &q.second);
                outline.push_back(q);
            }
            if (reversed) std::reverse(outline.begin(), outline.end());
            ExpectCellAreasMatch(g, outline, true, rotation != 0.0 ? 1e-6 : 0.0);
        }
    }
}

}   // namespace

TEST(MeshPartialCells, CornerCutOffGivesFiveVertices)
{
    // The line x + y = 4 cuts corner 1 of a 10 x 10 cell: crossings on edges 4 and 1.
    for (bool reversed : {false, true}) {
        Grid g(2, 2, 10.0, 10.0);
        std::vector<Pt> polygon = {{-5, 9}, {9, -5}, {30, -5}, {30, 30}, {-5, 30}};
        if (reversed) std::reverse(polygon.begin(), polygon.end());
        const std::vector<stMeshOutlinePt> records = LayOutline(g, polygon, 7.0);
        ASSERT_EQ(g.at(1, 1).ZFlag, 0);
        const int32_t count = static_cast<int32_t>(records.size()) - 1;
        const CMeshPartialCells cellsOf(g.cells.data(), 2, 2, records.data(), count, {{1, count}}, false);
        stMeshCellPolygon poly;
        ASSERT_EQ(cellsOf.Cell(1, 1, &poly), MESH_CELL_PARTIAL);
        EXPECT_EQ(poly.n, 5);
        EXPECT_NEAR(poly.area, 100.0 - 8.0, 1e-9);
        EXPECT_EQ(poly.x[5], poly.x[0]);
    }
}

TEST(MeshPartialCells, DecisionsWithoutPolygon)
{
    Grid g(2, 2, 10.0, 10.0);
    stMeshCellPolygon poly;
    {   // four corners and no outline: complete without any record
        const CMeshPartialCells cellsOf(g.cells.data(), 2, 2, nullptr, 0, {}, false);
        EXPECT_EQ(cellsOf.Cell(1, 1, &poly), MESH_CELL_COMPLETE);
    }
    {   // an outline that stays away from the cell
        Grid big(4, 4, 10.0, 10.0);
        const std::vector<stMeshOutlinePt> records = LayOutline(big, {{-5, -5}, {35, -5}, {35, 35}, {-5, 35}});
        const int32_t count = static_cast<int32_t>(records.size()) - 1;
        const CMeshPartialCells cellsOf(big.cells.data(), 4, 4, records.data(), count, {{1, count}}, false);
        EXPECT_EQ(cellsOf.Cell(2, 2, &poly), MESH_CELL_COMPLETE);
    }
    {   // one missing corner, no record: the triangle of the other three
        g.at(2, 2).ZFlag = 0;
        g.setZ(3.0, 6.0);
        g.at(1, 1).Z = 6.0;
        const CMeshPartialCells cellsOf(g.cells.data(), 2, 2, nullptr, 0, {}, false);
        ASSERT_EQ(cellsOf.Cell(1, 1, &poly), MESH_CELL_PARTIAL);
        EXPECT_EQ(poly.n, 3);
        EXPECT_DOUBLE_EQ(poly.area, 50.0);
    }
    {   // one valid corner: nothing
        for (stMeshCell& n : g.cells) n.ZFlag = 0;
        g.at(1, 1).ZFlag = 1;
        const CMeshPartialCells cellsOf(g.cells.data(), 2, 2, nullptr, 0, {}, false);
        EXPECT_EQ(cellsOf.Cell(1, 1, &poly), MESH_CELL_NONE);
    }
}

TEST(MeshPartialCells, AreasEqualTheClippedOutline)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 60; ++trial) {
        const double rotation = trial % 3 == 0 ? 30.0 : 0.0;
        Grid g(7, 6, 10.0, 8.0, rotation);
        // Centre somewhere over the grid, radii per angle: equal radii (nearly) give
        // convex outlines, varied ones dented ones.
        double cu = 10 + 40 * unit(rng), cv = 10 + 30 * unit(rng);
        const bool dented = trial % 2 == 1;
        const int n = 5 + static_cast<int>(unit(rng) * 20);
        const double base = 8 + 30 * unit(rng);
        std::vector<Pt> polygon;
        for (int k = 0; k < n; ++k) {
            const double angle = 2 * M_PI * (k + 0.3 * unit(rng)) / n;
            const double radius = dented ? base * (0.55 + 0.45 * unit(rng)) : base;
            double x, y;
            MeshFramePoint(g.axes, cv + radius * std::cos(angle), cu + radius * std::sin(angle), &x, &y);
            polygon.push_back({x, y});
        }
        if (trial % 4 >= 2) std::reverse(polygon.begin(), polygon.end());
        SCOPED_TRACE(trial);
        ExpectCellAreasMatch(g, polygon);
    }
}

// ---- Four-point average ---------------------------------------------------------------------

namespace {

stMeshVolumeTotals RunFourPoint(Grid& g, const stMeshVolumeSettings& s)
{
    const CMeshPartialCells current(g.cells.data(), g.cols, g.rows, nullptr, 0, {}, false);
    return MeshFourPointAverage(g.cells.data(), g.cols, g.rows, g.pL, g.pW, current, nullptr, nullptr, s);
}

}   // namespace

// A polygon vertex takes the plan Z of the last outline record within 0.001 of
// it, wherever the records lie (keys of negative and far coordinates included).
TEST(MeshPlanPointLookup, VerticesTakeTheNearestRecordsZ)
{
    const Pt at[] = {{12.5, 40.25}, {-3.75, -1800.5}, {-250000.125, 98000.5}, {731.0, -0.0004}, {12.5004, 40.25}};
    std::vector<stMeshOutlinePt> records(std::size(at) + 1);   // record 0 is not used
    for (size_t i = 0; i < std::size(at); ++i) {
        records[i + 1].X = at[i].first;
        records[i + 1].Y = at[i].second;
        records[i + 1].Z = 100.0 + double(i + 1);
    }
    CMeshPlanPointLookup lookup(records.data(), static_cast<int32_t>(records.size() - 1));
    stMeshCellPolygon poly;
    const Pt vertex[] = {{12.5002, 40.2502}, {-3.7504, -1800.5}, {-250000.1253, 98000.5003}, {731.0, 0.0}, {5.0, 5.0}};
    const double want[] = {105.0, 102.0, 103.0, 104.0, -1.0};   // the first has records 1 and 5 near: 5 wins
    poly.n = static_cast<int32_t>(std::size(vertex));
    for (int32_t v = 0; v < poly.n; ++v) {
        poly.x[v] = vertex[v].first;
        poly.y[v] = vertex[v].second;
        poly.planZ[v] = -1.0;
    }
    lookup.Apply(&poly);
    for (int32_t v = 0; v < poly.n; ++v)
        EXPECT_EQ(poly.planZ[v], want[v]) << "vertex " << v;
    EXPECT_EQ(poly.planZ[poly.n], poly.planZ[0]);
}

TEST(MeshFourPointAverage, RoundingAndZeroTolerance)
{
    struct Case {
        double pitch, z, planZ;
        int volumeDecimals;
        double zeroTol;
        double cut, fill;
    };
    const Case cases[] = {
        {20.0, 10.0, 11.0, 3, 0.0, 0.0, 400.0},   // corners 10, plan 11
        {1.0, 10.0, 9.6, 0, 0.0, 0.0, 0.0},       // -0.4 rounds to 0: Fill 0
        {1.0, 10.0, 22.6, 0, 0.0, 0.0, 13.0},     // 12.6 rounds to 13
        {1.0, 10.0, 10.5, 3, 0.5, 0.0, 0.0},      // within the tolerance
        {1.0, 10.0, 10.6, 3, 0.5, 0.0, 0.6},
        {1.0, 10.0, 9.0, 3, 1.0, 0.0, 0.0},
        {1.0, 10.0, 8.8, 3, 1.0, 1.2, 0.0},
    };
    for (const Case& k : cases) {
        Grid g(2, 2, k.pitch, k.pitch);
        g.setZ(k.z, k.planZ);
        stMeshVolumeSettings s;
        s.volumeDecimals = k.volumeDecimals;
        s.zeroTol = k.zeroTol;
        const stMeshVolumeTotals t = RunFourPoint(g, s);
        SCOPED_TRACE(k.planZ);
        EXPECT_DOUBLE_EQ(g.at(1, 1).AvgZ, k.z);
        EXPECT_DOUBLE_EQ(g.at(1, 1).Cut, k.cut);
        EXPECT_DOUBLE_EQ(g.at(1, 1).Fill, k.fill);
        EXPECT_FALSE(std::signbit(g.at(1, 1).Fill));
        EXPECT_DOUBLE_EQ(t.cut, k.cut);
        EXPECT_DOUBLE_EQ(t.fill, k.fill);
    }
}

TEST(MeshFourPointAverage, TotalsAndAreaRun)
{
    // 4 x 3 nodes: 3 x 2 cells, each with its own plan height.
    Grid g(4, 3, 10.0, 5.0);
    g.setZ(10.0, 10.0);
    for (int32_t r = 1; r <= 3; ++r)
        for (int32_t c = 1; c <= 4; ++c) g.at(c, r).PlanZ = 10.0 + (c - 2) * 0.1 + (r - 1) * 0.05;
    stMeshVolumeTotals t = RunFourPoint(g, {});
    double cut = 0.0, fill = 0.0;
    for (int32_t r = 1; r <= 2; ++r) {
        double rowCut = 0.0, rowFill = 0.0;
        for (int32_t c = 1; c <= 3; ++c) {
            rowCut += g.at(c, r).Cut;
            rowFill += g.at(c, r).Fill;
        }
        EXPECT_DOUBLE_EQ(g.at(4, r).Cut, rowCut);
        EXPECT_DOUBLE_EQ(g.at(4, r).Fill, rowFill);
        cut += rowCut;
        fill += rowFill;
    }
    for (int32_t c = 1; c <= 3; ++c)
        EXPECT_DOUBLE_EQ(g.at(c, 3).Fill + g.at(c, 3).Cut,
                         g.at(c, 1).Fill + g.at(c, 2).Fill + g.at(c, 1).Cut + g.at(c, 2).Cut);
    EXPECT_GT(cut, 0.0);
    EXPECT_GT(fill, 0.0);
    EXPECT_DOUBLE_EQ(t.cut, cut);
    EXPECT_DOUBLE_EQ(g.at(4, 3).Fill, fill);

    stMeshVolumeSettings area;
    area.areaRun = true;
    t = RunFourPoint(g, area);
    EXPECT_DOUBLE_EQ(t.cut, 0.0);
    EXPECT_DOUBLE_EQ(t.fill, 6 * 50.0);
    EXPECT_DOUBLE_EQ(g.at(2, 2).Fill, 50.0);
}

TEST(MeshFourPointAverage, PartialCellsFollowTheMode)
{
    // The corner cut off cell (1, 1): partial with modes 1 and 2, skipped with 0.
    Grid g(2, 2, 10.0, 10.0);
    g.setZ(10.0, 11.0);
    const std::vector<stMeshOutlinePt> records = LayOutline(g, {{-5, 9}, {9, -5}, {30, -5}, {30, 30}, {-5, 30}}, 10.0);
    const int32_t count = static_cast<int32_t>(records.size()) - 1;
    const CMeshPartialCells current(g.cells.data(), 2, 2, records.data(), count, {{1, count}}, false);
    for (int mode : {0, 1, 2}) {
        stMeshVolumeSettings s;
        s.partialMode = mode;
        s.areaRun = true;
        const stMeshVolumeTotals t = MeshFourPointAverage(g.cells.data(), 2, 2, 10.0, 10.0, current, nullptr, nullptr, s);
        EXPECT_NEAR(t.fill, mode == 0 ? 0.0 : 92.0, 1e-9) << mode;
    }
}

TEST(MeshVolumeMethods, OnePointAndPrism)
{
    // One-point: every node with both elevations, the last row and column included.
    Grid g(3, 2, 2.0, 3.0);
    g.setZ(10.0, 11.0);
    g.at(3, 2).PlanZ = 8.0;      // last row and column: cut 12
    g.at(2, 1).PlanFlag = 0;     // takes no part
    stMeshVolumeSettings s;
    stMeshVolumeTotals t = MeshOnePoint(g.cells.data(), 3, 2, 2.0, 3.0, s);
    EXPECT_DOUBLE_EQ(t.cut, 12.0);
    EXPECT_DOUBLE_EQ(t.fill, 4 * 6.0);
    EXPECT_DOUBLE_EQ(g.at(3, 2).AvgPlanZ, 8.0);
    s.volumeDecimals = 0;
    g.at(1, 1).PlanZ = 10.0 + 12.6 / 6.0;
    MeshOnePoint(g.cells.data(), 3, 2, 2.0, 3.0, s);
    EXPECT_DOUBLE_EQ(g.at(1, 1).Fill, 13.0);

    // Prism on 2 x 2 nodes: one cell; its row, column and grand totals equal it.
    Grid p(2, 2, 20.0, 10.0);
    p.setZ(5.0, 5.5);
    t = MeshFourPointPrism(p.cells.data(), 2, 2, 20.0, 10.0, {});
    EXPECT_DOUBLE_EQ(p.at(1, 1).Fill, 100.0);
    for (const Pt& node : std::vector<Pt>{{2, 1}, {1, 2}, {2, 2}}) {
        EXPECT_DOUBLE_EQ(p.at(static_cast<int32_t>(node.first), static_cast<int32_t>(node.second)).Fill, 100.0);
        EXPECT_DOUBLE_EQ(p.at(static_cast<int32_t>(node.first), static_cast<int32_t>(node.second)).Cut, 0.0);
    }
    EXPECT_DOUBLE_EQ(t.fill, 100.0);
    EXPECT_DOUBLE_EQ(p.at(1, 1).AvgPlanZ, 5.5);
    // A corner that takes no part adds nothing; a cut corner goes to Cut.
    p.at(2, 2).ZFlag = 0;
    p.at(1, 2).PlanZ = 4.0;   // quarter -50
    t = MeshFourPointPrism(p.cells.data(), 2, 2, 20.0, 10.0, {});
    EXPECT_DOUBLE_EQ(p.at(1, 1).Fill, 50.0);
    EXPECT_DOUBLE_EQ(p.at(1, 1).Cut, 50.0);
    EXPECT_DOUBLE_EQ(t.cut, 50.0);
}

// Outlines that meet the grid exactly: sides along grid lines and corners on
// nodes, so that a cell's only records are one place on its boundary. Nodes on
// the outline are valid, as the TIN gives them a height.
TEST(MeshPartialCells, OutlinesTouchingACellKeepItsArea)
{
    const std::vector<ExactOutline> cases = {
        {"a rectangle on grid lines", {{10, 8}, {40, 8}, {40, 32}, {10, 32}}},
        {"an L turning on a node, its sides on grid lines", {{5, 4}, {55, 4}, {55, 36}, {30, 36}, {30, 16}, {5, 16}}},
        {"a side along a row line ending between nodes", {{5, 4}, {55, 4}, {55, 36}, {31, 36}, {31, 16}, {5, 16}}},
    };
    ExpectExactOutlinesMatch(cases);
}

// The same outlines on turned grids, as when the frame is set from two outline
// points: a side along a grid line lies on it only up to rounding, and must meet
// each line across it once, at the node, and not the line it runs along.
TEST(MeshPartialCells, OutlinesAlongTheLinesOfATurnedGridKeepTheirArea)
{
    const std::vector<ExactOutline> cases = {
        {"a rectangle on grid lines", {{10, 8}, {40, 8}, {40, 32}, {10, 32}}},
        {"an L turning on a node, its sides on grid lines", {{5, 4}, {55, 4}, {55, 36}, {30, 36}, {30, 16}, {5, 16}}},
        {"a side along a row line ending between nodes", {{5, 4}, {55, 4}, {55, 36}, {31, 36}, {31, 16}, {5, 16}}},
        {"a side along a column line", {{5, 4}, {30, 4}, {30, 36}, {5, 36}}},
    };
    for (const double rotation : {0.5, 2.0, 30.0, -7.25, 90.0})
        ExpectExactOutlinesMatch(cases, rotation);
}

// A long outline side almost along a row line, crossing it between two nodes at
// a tiny angle: every cell gets the area of its clip. The crossing test takes the
// side and the line as parallel only when the cross product of their directions
// is under 1e-6 m2 (ends 1e-8 m off the 60 m line here), and the side's ends then
// lie within the node snap of the line. On an unturned grid the side lies within
// the axis tolerance (0.1 mm) of the line's direction from 5e-5 m down: it still
// crosses the row line, and crosses the column lines where it runs, not at the
// height of its first end (a cell beside the crossing lost half its area).
TEST(MeshPartialCells, ASideAlmostAlongAGridLineKeepsTheArea)
{
    for (const double rotation : {0.0, 30.0, -7.25})
        for (const double rise : {1e-10, 3e-9, 1e-8, 1e-7, 1e-5, 1e-3}) {
            SCOPED_TRACE(testing::Message() << "turned " << rotation << ", ends " << rise << " off the line");
            Grid g(7, 6, 10.0, 8.0, rotation);
            std::vector<Pt> outline;
            for (const Pt& p : std::vector<Pt>{{-5, 16 - rise}, {75, 16 + rise}, {75, 35}, {-5, 35}}) {
                Pt q = p;
                MeshFramePoint(g.axes, p.second, p.first, &q.first, &q.second);
                outline.push_back(q);
            }
            ExpectCellAreasMatch(g, outline);
        }
}

// Outlines that cross or turn exactly on a node: the crossing there is recorded
// once, for one of the four cells that meet at the node, yet each cell the outline
// enters or leaves through that node needs it to close its polygon. Nodes on the
// outline are valid.
TEST(MeshPartialCells, OutlinesThroughANodeKeepTheAreaOfEveryCellThere)
{
    const std::vector<ExactOutline> cases = {
        {"a V notch with its tip on a node", {{5, 4}, {55, 4}, {55, 36}, {35, 36}, {30, 16}, {25, 36}, {5, 36}}},
        {"a V notch along cell diagonals, its tip and sides on nodes",
         {{5, 4}, {55, 4}, {55, 36}, {42.5, 36}, {42.5, 26}, {30, 16}, {17.5, 26}, {17.5, 36}, {5, 36}}},
        {"a corner pointing out on a node", {{5, 4}, {55, 4}, {30, 16}}},
        {"a side straight through nodes along a diagonal", {{5, 4}, {55, 4}, {55, 36}, {45, 28}, {25, 12}}},
        {"a side straight through nodes along the other diagonal", {{5, 2}, {47.5, 2}, {12.5, 30}, {5, 30}}},
    };
    ExpectExactOutlinesMatch(cases);
}

// The same outline over the same grid, both laid at the origin and at survey
// coordinates far from it (plane rectangular, UTM north and south): every partial
// cell gets the same area to far below the printed decimals, and the area and
// volume totals print the same.
TEST(MeshPartialCells, AreasAndVolumesDoNotDependOnWhereTheJobLies)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 12; ++trial) {
        const double rotation = trial % 3 == 0 ? 30.0 : 0.0;
        // A dented outline over the grid, as offsets from its first node.
        const double cu = 25 + 10 * unit(rng), cv = 18 + 6 * unit(rng), base = 14 + 6 * unit(rng);
        const int n = 7 + trial;
        std::vector<Pt> local;
        for (int k = 0; k < n; ++k) {
            const double angle = 2 * M_PI * (k + 0.3 * unit(rng)) / n;
            const double radius = base * (0.55 + 0.45 * unit(rng));
            local.push_back({cu + radius * std::cos(angle), cv + radius * std::sin(angle)});
        }
        auto run = [&](double ox, double oy, std::vector<double>* areas, stMeshVolumeTotals* totals,
                       stMeshVolumeTotals* areaTotals) {
            Grid g(7, 6, 10.0, 8.0, rotation, ox, oy);
            g.setZ(10.0, 10.0);
            for (int32_t r = 1; r <= g.rows; ++r)
                for (int32_t c = 1; c <= g.cols; ++c) g.at(c, r).PlanZ = 10.0 + 0.37 * c - 0.21 * r;
            std::vector<Pt> outline;
            for (const Pt& p : local) {
                Pt q;
                MeshFramePoint(g.axes, p.second, p.first, &q.first, &q.second);
                outline.push_back(q);
            }
            const std::vector<stMeshOutlinePt> records = LayOutline(g, outline, 10.0);
            const int32_t count = static_cast<int32_t>(records.size()) - 1;
            const CMeshPartialCells cellsOf(g.cells.data(), g.cols, g.rows, records.data(), count, {{1, count}},
                                            false);
            stMeshCellPolygon poly;
            for (int32_t r = 1; r < g.rows; ++r)
                for (int32_t c = 1; c < g.cols; ++c)
                    areas->push_back(cellsOf.Cell(c, r, &poly) == MESH_CELL_PARTIAL ? poly.area : -1.0);
            stMeshVolumeSettings s;
            s.partialMode = 1;
            *totals = MeshFourPointAverage(g.cells.data(), g.cols, g.rows, g.pL, g.pW, cellsOf, nullptr, nullptr, s);
            s.areaRun = true;
            *areaTotals = MeshFourPointAverage(g.cells.data(), g.cols, g.rows, g.pL, g.pW, cellsOf, nullptr, nullptr, s);
        };
        std::vector<double> home;
        stMeshVolumeTotals homeVolume, homeArea;
        run(0.0, 0.0, &home, &homeVolume, &homeArea);
        for (const SurveyPlace& place : SURVEY_PLACES) {
            SCOPED_TRACE(testing::Message() << "trial " << trial << ", " << place.name);
            std::vector<double> far;
            stMeshVolumeTotals farVolume, farArea;
            run(place.x, place.y, &far, &farVolume, &farArea);
            ASSERT_EQ(far.size(), home.size());
            for (size_t k = 0; k < home.size(); ++k) {
                ASSERT_EQ(far[k] < 0.0, home[k] < 0.0) << "cell " << k;
                EXPECT_NEAR(far[k], home[k], 1e-6) << "cell " << k;
            }
            EXPECT_EQ(StringPrintf("%.3f %.3f", farVolume.cut, farVolume.fill),
                      StringPrintf("%.3f %.3f", homeVolume.cut, homeVolume.fill));
            EXPECT_EQ(StringPrintf("%.3f", farArea.fill + farArea.cut), StringPrintf("%.3f", homeArea.fill + homeArea.cut));
        }
    }
}
