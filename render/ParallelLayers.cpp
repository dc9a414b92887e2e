// Parallel drawing of the points, the TIN edges and the simple contours.

#include "ParallelLayers.h"

#include "ColorTable.h"
#include "PointColors.h"
#include "RenderTarget.h"
#include "TargetLineSteps.h"
#include "ViewProjection.h"
#include "app/DataStore.h"
#include "app/StartValues.h"
#include "contour/ElevColorParams.h"
#include "points/VisiblePoints.h"
#include "tools/WaterDivide.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int INDEX_EVERY = 5;   // every fifth level is an index contour
constexpr int32_t POINT_BLOCK = 1 << 14;   // points projected together before they are put

constexpr int32_t PUT_BLOCK = 1 << 18;     // lines or points made ready together before they are put
constexpr size_t PUT_LIST_MOST = 1 << 20;   // puts a thread lists at most before they are put
constexpr int PUT_BAND_ROWS = 8;            // rows of the target put by one thread at a time

// What a layer puts into the target: a segment between two pixels inside the
// clip rectangle, or a dot's box of pixels inside the bounds.
struct Put {
    int32_t x1, y1, x2, y2;   // segment ends; a dot: columns x1..x2 on rows y1..y2
    uint32_t color;
};

// The puts of a block of items, by the thread that listed them and the band of
// PUT_BAND_ROWS rows they reach: list (t, b) holds thread t's puts on band b in
// item order, a put reaching several bands in each of them.
class PutLists {
public:
    PutLists(int threads, int rows)
        : m_threads(std::max(threads, 1)), m_bands(std::max(1, (rows + PUT_BAND_ROWS - 1) / PUT_BAND_ROWS)),
          m_lists(static_cast<size_t>(m_threads) * m_bands)
    {
    }
    int Threads() const { return m_threads; }
    int Bands() const { return m_bands; }
    void Clear(int t)
    {
        for (int b = 0; b < m_bands; ++b) List(t, b).clear();
    }
    void Add(int t, const Put& p)
    {
        const int top = std::max(std::min(p.y1, p.y2), 0) / PUT_BAND_ROWS;
        const int bottom = std::min(std::max(p.y1, p.y2) / PUT_BAND_ROWS, m_bands - 1);
        for (int b = top; b <= bottom; ++b) List(t, b).push_back(p);
    }
    std::vector<Put>& List(int t, int b) { return m_lists[static_cast<size_t>(t) * m_bands + b]; }

private:
    int m_threads, m_bands;
    std::vector<std::vector<Put>> m_lists;
};

// One put straight into the target.
[[gnu::always_inline]] inline void PutNow(const Put& p, bool dots)
{
    stRenderTarget* target = &g_RenderTarget;
    uint32_t* px = target->pixels;
    const int stride = target->stride;
    if (dots) {
        for (int r = p.y1; r <= p.y2; ++r)
            std::fill(px + static_cast<size_t>(r) * stride + p.x1, px + static_cast<size_t>(r) * stride + p.x2 + 1,
                      p.color);
    } else {
        target_steps::StepLine(p.x1, p.y1, p.x2, p.y2,
                               [&](int x, int y, int, bool) { px[static_cast<size_t>(y) * stride + x] = p.color; });
    }
}

// Where make(i, sink) hands item i's puts: filed for thread t, or without
// lists (one thread) put at once.
class PutSink {
public:
    PutSink(PutLists* lists, int t, bool dots) : m_lists(lists), m_t(t), m_dots(dots) {}
    [[gnu::always_inline]] void operator()(const Put& p)
    {
        if (m_lists) {
            m_lists->Add(m_t, p);
            ++m_count;
        } else {
            PutNow(p, m_dots);
        }
    }
    size_t Count() const { return m_count; }   // puts filed (kept here, not beside the other threads' counts)

private:
    PutLists* m_lists;
    int m_t;
    bool m_dots;
    size_t m_count = 0;
};

// The puts of items first..last, made on all threads: each thread takes a
// stretch of the items in order, so the lists read in thread order give the
// puts in item order. A thread whose lists grow past PUT_LIST_MOST stops after
// the item that did it; the lists of the threads after it are dropped, and the
// item it stopped before is returned (last + 1 when everything was listed).
template <class Make>
int32_t ListPuts(int32_t first, int32_t last, PutLists& lists, Make make)
{
    const int64_t span = int64_t{last} - first + 1;
    std::vector<int64_t> stoppedAt(static_cast<size_t>(lists.Threads()), -1);
#pragma omp parallel num_threads(lists.Threads())
    {
        const int t = omp_get_thread_num(), n = omp_get_num_threads();
        lists.Clear(t);
        PutSink sink(&lists, t, false);
        const int64_t end = first + span * (t + 1) / n;
        for (int64_t i = first + span * t / n; i < end; ++i) {
            make(static_cast<int32_t>(i), sink);
            if (sink.Count() >= PUT_LIST_MOST && i + 1 < end) {
                stoppedAt[static_cast<size_t>(t)] = i + 1;
                break;
            }
        }
        for (int u = n + t; u < lists.Threads(); u += n) lists.Clear(u);   // threads the team lacks
    }
    for (int t = 0; t < lists.Threads(); ++t) {
        if (stoppedAt[static_cast<size_t>(t)] < 0) continue;
        for (int u = t + 1; u < lists.Threads(); ++u) lists.Clear(u);
        return static_cast<int32_t>(stoppedAt[static_cast<size_t>(t)]);
    }
    return last + 1;
}

// The listed puts into the target, band by band on all threads: a band's
// pixels are written by one thread only, in item order, so where items of
// different colours meet the last one wins, as on one thread, whatever the
// number of threads.
void PutInOrder(PutLists& lists, bool dots)
{
    stRenderTarget* target = &g_RenderTarget;
    uint32_t* px = target->pixels;
    const int stride = target->stride;
    if (!px) return;
#pragma omp parallel for schedule(dynamic, 1) num_threads(lists.Threads())
    for (int b = 0; b < lists.Bands(); ++b) {
        const int lo = b * PUT_BAND_ROWS, hi = lo + PUT_BAND_ROWS - 1;
        for (int t = 0; t < lists.Threads(); ++t) {
            for (const Put& p : lists.List(t, b)) {
                if (dots) {
                    for (int r = std::max(p.y1, lo); r <= std::min(p.y2, hi); ++r)
                        std::fill(px + static_cast<size_t>(r) * stride + p.x1,
                                  px + static_cast<size_t>(r) * stride + p.x2 + 1, p.color);
                } else {
                    target_steps::StepLineRows(p.x1, p.y1, p.x2, p.y2, lo, hi, [&](int x, int y, int, bool) {
                        px[static_cast<size_t>(y) * stride + x] = p.color;
                    });
                }
            }
        }
    }
}

// Items 1..count in blocks: listed on all threads, then put in item order.
template <class Make>
void DrawItemsInOrder(int32_t count, bool dots, Make make)
{
    if (count <= 0 || !g_RenderTarget.pixels) return;
    if (omp_get_max_threads() == 1) {
        PutSink now(nullptr, 0, dots);
        for (int32_t i = 1; i <= count; ++i) make(i, now);
        return;
    }
    const stRenderTarget* t = &g_RenderTarget;
    // Rows 0 up to the last one a clipped line or a dot may reach.
    PutLists lists(omp_get_max_threads(), std::max({t->height, t->clipBottom + 1, t->boundsBottom + 1}));
    for (int32_t first = 1; first <= count;) {
        const auto last = static_cast<int32_t>(std::min<int64_t>(count, int64_t{first} + PUT_BLOCK - 1));
        const int32_t next = ListPuts(first, last, lists, make);
        PutInOrder(lists, dots);
        first = next;
    }
}

// A segment in target pixels into the list, clipped as the target's lines are.
void ListSegment(PutSink& list, int x1, int y1, int x2, int y2, uint32_t color)
{
    if (target_steps::ClipLine(&g_RenderTarget, x1, y1, x2, y2)) list({x1, y1, x2, y2, color});
}

// One projected segment in screen coordinates into the list; a and b {X, Y, Z}.
void ListContourSegment(const stViewProj* vp, const double* a, const double* b, uint32_t color, PutSink& list)
{
    POINT p1, p2;
    const int r = vp->is3D ? ClipProjectSegment3DPts(vp, a, b, &p1, &p2) : ClipProjectSegment2D(vp, a, b, &p1, &p2);
    if (r == (vp->is3D ? SEGMENT_OUTSIDE_3D : SEGMENT_OUTSIDE_2D)) return;
    ListSegment(list, p1.x, p1.y, p2.x, p2.y, color);
}

// The level lines of one triangle (corners {X, Y, Z}).
void ContourTriangle(const stViewProj* vp, const double (*t)[3], double a, double b, PutSink& list)
{
    const double zLo = std::min({t[0][2], t[1][2], t[2][2]});
    const double zHi = std::max({t[0][2], t[1][2], t[2][2]});
    const double first = std::ceil(zLo / a) * a;
    int counter = b > 0.0 ? static_cast<int>(std::floor((first - std::floor(first / b) * b) / a)) : 1;
    if (counter == 0) counter = INDEX_EVERY;
    const uint32_t* pal = g_DisplayPixelColors;
    for (int64_t j = 0;; ++j) {
        const double v = first + static_cast<double>(j) * a;
        if (v > zHi) break;
        uint32_t color;
        if (counter < INDEX_EVERY) {
            color = pal[PAL_SIMPLE_CONTOUR];
            ++counter;
        } else {
            color = pal[PAL_SIMPLE_CONTOUR_INDEX];
            counter = 1;
        }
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
        if (n >= 2) ListContourSegment(vp, cross[0], cross[1], color, list);
        if (n == 3) ListContourSegment(vp, cross[1], cross[2], color, list);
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
    DrawItemsInOrder(n, true, [&](int32_t i, PutSink& list) {
        POINT s;
        uint32_t color;
        stPointBox b;
        if (ProjectPoint(vp, &pts[i].X, &s) != 0 || !RndPointColor(pts[i], &color) ||
            !TargetPointBox(&g_RenderTarget, s.x, s.y, size, &b))
            return;
        list({b.x0, b.y0, b.x1, b.y1, color});
    });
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
    const int cx = g_RenderTarget.centreX, cy = g_RenderTarget.centreY;
    DrawItemsInOrder(count, false, [&](int32_t i, PutSink& list) {
        const stTriLine& l = lines[i];
        const stRndPoint* a = DrawnTinPoint(l.start);
        const stRndPoint* b = DrawnTinPoint(l.end);
        if (!a || !b) return;
        POINT p1, p2;
        if (vp->is3D) {
            if (ClipProjectSegment3DPts(vp, &a->X, &b->X, &p1, &p2) == SEGMENT_OUTSIDE_3D) return;
        } else if (ClipProjectSegment2D(vp, &a->X, &b->X, &p1, &p2) == SEGMENT_OUTSIDE_2D) {
            return;
        }
        // As DrawTargetLineCentred2 and DrawTargetLineCentred draw them.
        uint32_t ca, cb;
        const uint32_t color = named && NameColor(a->name, &ca) && NameColor(b->name, &cb)
                                   ? (p2.x < p1.x ? cb : ca)
                                   : TinEdgeHole(l, i, catchment) ? hole : tin;
        ListSegment(list, cx + p1.x, cy - p1.y, cx + p2.x, cy - p2.y, color);
    });
}

void DrawSimpleContoursParallel(const uint8_t* mask)
{
    const double a = g_SimpleContourInterval, b = g_SimpleContourIndex;
    if (a <= 0.0) return;
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    const stViewProj* vp = &g_ViewProj;
    const stTriLine* lines = g_TriLines;
    const int32_t count = lines && g_RndPoints ? g_TriLineCount : 0;
    DrawItemsInOrder(count, false, [&](int32_t i, PutSink& list) {
        if (mask && !mask[i]) return;
        const stTriLine& l = lines[i];
        if (l.right == TRI_NO_SIDE) return;
        const stRndPoint* c[3] = {DrawnTinPoint(l.start), DrawnTinPoint(l.end), DrawnTinPoint(l.right)};
        if (!c[0] || !c[1] || !c[2]) return;
        const double t[3][3] = {{c[0]->X, c[0]->Y, c[0]->Z}, {c[1]->X, c[1]->Y, c[1]->Z}, {c[2]->X, c[2]->Y, c[2]->Z}};
        ContourTriangle(vp, t, a, b, list);
    });
}
