// Parallel drawing of the points, the TIN edges and the simple contours.

#include "ParallelLayers.h"

#include "ColorTable.h"
#include "PointColors.h"
#include "RenderTarget.h"
#include "ViewProjection.h"
#include "app/DataStore.h"
#include "app/StartValues.h"
#include "contour/ContourState.h"
#include "contour/ElevColorParams.h"
#include "points/VisiblePoints.h"
#include "tools/WaterDivide.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int32_t POINT_BLOCK = 1 << 14;   // points projected together before they are put

// One projected segment into the target in screen coordinates; a and b {X, Y, Z}.
void DrawContourSegment(const stViewProj* vp, const double* a, const double* b, uint32_t color)
{
    POINT p1, p2;
    const int r = vp->is3D ? ClipProjectSegment3DPts(vp, a, b, &p1, &p2) : ClipProjectSegment2D(vp, a, b, &p1, &p2);
    if (r == (vp->is3D ? SEGMENT_OUTSIDE_3D : SEGMENT_OUTSIDE_2D)) return;
    const stFrameLine line{p1.x, p1.y, p2.x, p2.y, color};
    DrawTargetLine(&g_RenderTarget, &line);
}

// The level lines of one triangle (corners {X, Y, Z}) at the multiples of the
// interval a; those at multiples of the index interval b are index lines.
void ContourTriangle(const stViewProj* vp, const double (*t)[3], double a, double b)
{
    const double zLo = std::min({t[0][2], t[1][2], t[2][2]});
    const double zHi = std::max({t[0][2], t[1][2], t[2][2]});
    const double first = std::ceil(zLo / a) * a;
    const uint32_t* pal = g_DisplayPixelColors;
    for (int64_t j = 0;; ++j) {
        const double v = first + static_cast<double>(j) * a;
        if (v > zHi) break;
        const uint32_t color = pal[IsIndexContourLevel(v, b) ? PAL_SIMPLE_CONTOUR_INDEX : PAL_SIMPLE_CONTOUR];
        double cross[3][3];
        int n = 0;
        for (int e = 0; e < 3; ++e) {
            const double* p = t[e];
            const double* q = t[(e + 1) % 3];
            if (p[2] == q[2] || v < std::min(p[2], q[2]) || v > std::max(p[2], q[2])) continue;
            const double s = (v - p[2]) / (q[2] - p[2]);
            cross[n][0] = p[0] + (q[0] - p[0]) * s;
            cross[n][1] = p[1] + (q[1] - p[1]) * s;
            cross[n][2] = v;
            ++n;
        }
        if (n >= 2) DrawContourSegment(vp, cross[0], cross[1], color);
        if (n == 3) DrawContourSegment(vp, cross[1], cross[2], color);
    }
}

}  // namespace

void DrawPointsParallel()
{
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    const stViewProj* vp = &g_ViewProj;
    const stRndPoint* pts = g_RndPoints;
    const int32_t n = PointsToDraw();
    const int size = g_RndDotSize;
#pragma omp parallel for schedule(static)
    for (int32_t i = 1; i <= n; ++i) {
        POINT s;
        uint32_t color;
        if (ProjectPoint(vp, &pts[i].X, &s) != 0 || !RndPointColor(pts[i], &color)) continue;
        PutTargetPoint(&g_RenderTarget, s.x, s.y, color, size);
    }
}

void DrawPointsDepthParallel()
{
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    const stViewProj* vp = &g_ViewProj;
    stRndPoint* pts = g_RndPoints;
    const int32_t n = PointsToDraw();
    const int size = g_RndDotSize;
    const bool labels = g_ShowPointNames || g_ShowElevations;
    const double* m = vp->camMatrix;
    const double bias = POINT_DEPTH_BIAS * vp->viewSizeFifth + vp->depthConst;
    // The threads project a block of points; this thread then puts them in point
    // order. A depth test and its write on two threads at once could leave the
    // farther of two points on a pixel, with its depth, and a label on each.
    struct Projected {
        POINT s;
        uint32_t color;
        float depth;
        bool shown;
    };
    std::vector<Projected> block(static_cast<size_t>(std::clamp(n, 0, POINT_BLOCK)));
    for (int32_t first = 1; first <= n; first += POINT_BLOCK) {
        const auto last = static_cast<int32_t>(std::min<int64_t>(n, int64_t{first} + POINT_BLOCK - 1));
#pragma omp parallel for schedule(static)
        for (int32_t i = first; i <= last; ++i) {
            stRndPoint& p = pts[i];
            Projected& q = block[static_cast<size_t>(i - first)];
            q.shown = false;
            // A point off the screen or behind the eye is outside for its label too.
            if (ProjectPoint3D(vp, &p.X, &q.s) != 0) {
                if (labels) p.clipCode = POINT_OUTSIDE;
                continue;
            }
            if (!RndPointColor(p, &q.color)) continue;
            q.depth = static_cast<float>(m[6] * p.Y + m[7] * p.Z + m[8] * p.X + bias);
            q.shown = true;
        }
        for (int32_t i = first; i <= last; ++i) {
            const Projected& q = block[static_cast<size_t>(i - first)];
            if (!q.shown) continue;
            const int r = size == POINT_SIZE_3X3
                              ? PutTargetDot3x3Depth(&g_RenderTarget, q.s.x, q.s.y, q.color, q.depth)
                              : PutTargetPointDepth(&g_RenderTarget, q.s.x, q.s.y, q.color, q.depth, size);
            if (labels) pts[i].clipCode = static_cast<uint8_t>(r);
        }
    }
}

void DrawTinEdgesParallel()
{
    SetupViewProjection(&g_ViewProj, VIEW_MODE_CENTRED);
    const stViewProj* vp = &g_ViewProj;
    const stTriLine* lines = g_TriLines;
    const int32_t count = lines && g_RndPoints ? g_TriLineCount : 0;
    const uint32_t tin = g_DisplayPixelColors[PAL_TIN], hole = g_DisplayPixelColors[PAL_TIN_HOLE];
    // Lines of the shown catchment take the second edge colour too.
    const uint8_t* catchment = WaterDivideMarks(g_TriLines, g_TriLineCount, g_RndPoints, g_RndCount);
    const bool named = g_ElevColorParams.UseVertexColors != 0;
#pragma omp parallel for schedule(static)
    for (int32_t i = 1; i <= count; ++i) {
        const stTriLine& l = lines[i];
        const stRndPoint* a = DrawnTinPoint(l.start);
        const stRndPoint* b = DrawnTinPoint(l.end);
        if (!a || !b) continue;
        POINT p1, p2;
        if (vp->is3D) {
            if (ClipProjectSegment3DPts(vp, &a->X, &b->X, &p1, &p2) == SEGMENT_OUTSIDE_3D) continue;
        } else if (ClipProjectSegment2D(vp, &a->X, &b->X, &p1, &p2) == SEGMENT_OUTSIDE_2D) {
            continue;
        }
        uint32_t ca, cb;
        if (named && NameColor(a->name, &ca) && NameColor(b->name, &cb))
            DrawTargetLineCentred2(&g_RenderTarget, p1, p2, ca, cb);
        else
            DrawTargetLineCentred(&g_RenderTarget, p1, p2, TinEdgeHole(l, i, catchment) ? hole : tin);
    }
}

void DrawSimpleContoursParallel(const uint8_t* mask)
{
    const double a = g_SimpleContourInterval, b = g_SimpleContourIndex;
    if (a <= 0.0) return;
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    const stViewProj* vp = &g_ViewProj;
    const stTriLine* lines = g_TriLines;
    const int32_t count = lines && g_RndPoints ? g_TriLineCount : 0;
#pragma omp parallel for schedule(static)
    for (int32_t i = 1; i <= count; ++i) {
        if (mask && !mask[i]) continue;
        const stTriLine& l = lines[i];
        if (l.right == TRI_NO_SIDE) continue;
        const stRndPoint* c[3] = {DrawnTinPoint(l.start), DrawnTinPoint(l.end), DrawnTinPoint(l.right)};
        if (!c[0] || !c[1] || !c[2]) continue;
        const double t[3][3] = {{c[0]->X, c[0]->Y, c[0]->Z}, {c[1]->X, c[1]->Y, c[1]->Z}, {c[2]->X, c[2]->Y, c[2]->Z}};
        ContourTriangle(vp, t, a, b);
    }
}
