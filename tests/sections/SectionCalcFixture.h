#pragma once
// The section calculation tests' fixtures: route stations made by hand, mesh
// cells, the sides of a computed station read back, everything a calculation
// writes as bytes; the contour work files of the calculation from contours and
// the random points of the calculation from points. On the plane
// z = 100 + 0.05 x - 0.02 y.

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "alignment/RouteSettings.h"
#include "contour/ContourState.h"
#include "mesh/MeshModel.h"
#include "resources/ProgramResources.h"
#include "sections/SectionCalc.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"
#include "tests/sections/SectionTestTin.h"
#include "tests/support/DocumentArrays.h"
#include "tests/contour/ContourTestTin.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace section_calc {

inline double Plane(double x, double y) { return 100.0 + 0.05 * x - 0.02 * y; }

// A station at chainage with its centre, the unit vector towards its right end
// and the lengths of both halves.
inline stRsnStation MakeStation(double chainage, double cx, double cy, double ux, double uy, double left, double right,
                         const char* name)
{
    stRsnStation s{};
    s.kind = RSN_KIND_STRAIGHT;
    s.chainage = chainage;
    s.x = cx;
    s.y = cy;
    s.leftX = cx - left * ux;
    s.leftY = cy - left * uy;
    s.rightX = cx + right * ux;
    s.rightY = cy + right * uy;
    std::snprintf(s.name, sizeof s.name, "%s", name);
    return s;
}

class SectionCalcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        ResetDocumentArrays(16, 16);
        InitRouteSectionSettings();
        ClearSectionData();
        g_OdnSource = 0;
        g_OdnInterpolation = 0;
        g_JdnCrossCalc = 0;
        g_OdnPlanOnly = 0;
        g_OdnFollowSurface = 0;
        g_StationPitch[1] = 5.0;
        g_RsnStationCount = 0;
    }
    void TearDown() override
    {
        FreeOdnBlocks();
        ResizeMeshCellArray(0);
        g_MeshCellsMem = nullptr;
    }

    void SetStations(const std::vector<stRsnStation>& s)
    {
        ASSERT_EQ(ResizeRsnArray(static_cast<int32_t>(s.size()) + 2), 0);
        g_RsnStationCapacity = static_cast<int32_t>(s.size()) + 2;
        for (size_t i = 0; i < s.size(); ++i) g_RsnStations[i + 1] = s[i];
        g_RsnStationCount = static_cast<int32_t>(s.size());
    }
    // Mesh cells 1..n at the given places (row, column, height).
    struct Cell {
        double x, y, z;
        int32_t row, col;
    };
    void SetMesh(const std::vector<Cell>& cells)
    {
        ASSERT_EQ(ResizeMeshCellArray(static_cast<int32_t>(cells.size()) + 2), 0);
        CMeshCellLock lock(g_MeshCellsMem);
        for (size_t k = 0; k < cells.size(); ++k) {
            stMeshCell& c = lock.Get()[k + 1];
            c = stMeshCell{};
            c.X = cells[k].x;
            c.Y = cells[k].y;
            c.Z = cells[k].z;
            c.Row = cells[k].row;
            c.Col = cells[k].col;
            c.ZFlag = 1;
        }
        g_MeshRows = 1;
        g_MeshCols = static_cast<int32_t>(cells.size());
    }
    // Offsets and heights of one side of station i (left offsets as distances).
    struct Row {
        double d, h, x, y;
        std::string name;
    };
    std::vector<Row> Side(int32_t i, int side)
    {
        COdnBlockLock lock(g_OdnBlockMem);
        const stOdnStation* s = GetOdnRecord(lock.Block(), i);
        std::vector<Row> rows;
        if (!s) return rows;
        const int32_t n = side == 0 ? s->leftCount : s->rightCount;
        for (int32_t r = 1; r <= n; ++r) {
            const stOdnPoint* p = OdnRow(s, r);
            if (side == 0) rows.push_back({-p->leftOffset, p->leftHeight, p->leftX, p->leftY, p->leftName});
            else rows.push_back({p->rightOffset, p->rightHeight, p->rightX, p->rightY, p->rightName});
        }
        return rows;
    }
public:
    // (distance, height) of the rows of one side of station i.
    std::vector<std::pair<double, double>> SideRows(int32_t i, int side)
    {
        std::vector<std::pair<double, double>> out;
        for (const Row& r : Side(i, side)) out.push_back({r.d, r.h});
        return out;
    }

protected:
    stOdnStation Header(int32_t i)
    {
        COdnBlockLock lock(g_OdnBlockMem);
        const stOdnStation* s = GetOdnRecord(lock.Block(), i);
        return s ? *s : stOdnStation{};
    }
    // Everything a calculation writes, as bytes.
    std::string Snapshot()
    {
        std::string out;
        {
            COdnBlockLock lock(g_OdnBlockMem);
            out.assign(static_cast<const char*>(lock.Block()),
                       ODN_RECORD_BYTES * static_cast<size_t>(g_OdnCount + g_OdnExtraRecords + 1));
        }
        out.append(reinterpret_cast<const char*>(&g_RsnStations[1]), sizeof(stRsnStation) * g_RsnStationCount);
        if (g_ProfilePointCount > 0)
            out.append(reinterpret_cast<const char*>(&g_ProfilePoints[1]),
                       sizeof(stProfilePoint) * g_ProfilePointCount);
        return out;
    }
};

inline void SetIpBox(double x0, double y0, double x1, double y1)
{
    g_IpCount = 2;
    g_IpPoints[1].x = x0;
    g_IpPoints[1].y = y0;
    g_IpPoints[2].x = x1;
    g_IpPoints[2].y = y1;
}

using Polyline = std::vector<std::pair<double, double>>;

class SectionContoursTest : public SectionCalcTest {
protected:
    void SetUp() override
    {
        SectionCalcTest::SetUp();
        std::snprintf(g_ContourTempPath1, MAX_PATH, "%s", dir.File("c1").c_str());
        std::snprintf(g_ContourTempPath2, MAX_PATH, "%s", dir.File("c2").c_str());
    }
    void TearDown() override
    {
        g_ContourTempPath1[0] = g_ContourTempPath2[0] = '\0';
        SectionCalcTest::TearDown();
    }
    static void WriteContours(const std::vector<TestContour>& lines) { ASSERT_TRUE(WriteTestContours(lines)); }
    // Contours of Plane from 97 m to 103 m every step metres, straight across
    // a 400 m square around the origin, each as three points.
    static void WritePlaneContours(double step)
    {
        const double gx = 0.05, gy = -0.02, g2 = gx * gx + gy * gy, len = std::sqrt(g2);
        const double dx = -gy / len, dy = gx / len;
        std::vector<TestContour> lines;
        for (int k = 0; k * step <= 6.0 + 1e-9; ++k) {
            const double level = 97.0 + k * step;
            const double bx = gx * (level - 100.0) / g2, by = gy * (level - 100.0) / g2;
            lines.push_back({level, {{bx - 400 * dx, by - 400 * dy}, {bx + 37 * dx, by + 37 * dy},
                                     {bx + 400 * dx, by + 400 * dy}}});
        }
        WriteContours(lines);
    }
    TestTempDir dir;
};

class SectionRndTest : public SectionCalcTest {
protected:
    static void SetPoints(const std::vector<std::array<double, 3>>& points)
    {
        ResetDocumentArrays(static_cast<int32_t>(points.size()) + 16, 16);
        for (size_t k = 0; k < points.size(); ++k) {
            stRndPoint& p = g_RndPoints[k + 1];
            p = stRndPoint{};
            p.X = points[k][0];
            p.Y = points[k][1];
            p.Z = points[k][2];
        }
        g_RndCount = static_cast<int32_t>(points.size());
        WriteRndEndRecord(g_RndPoints, g_RndCount);
    }
};

}   // namespace section_calc
