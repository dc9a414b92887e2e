// The plan view's points and TIN edges with what lies below a pixel merged: a
// pixel's last writer found first, its colour after.

#include "MergedPlanLayers.h"

#include "ColorTable.h"
#include "ParallelLayers.h"
#include "PointColors.h"
#include "ProjectionInline.h"
#include "RenderTarget.h"
#include "TargetLineSteps.h"
#include "ViewProjection.h"
#include "app/DataStore.h"
#include "app/StartValues.h"
#include "contour/ElevColorParams.h"
#include "tools/WaterDivide.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

using projection_detail::ProjectPlan;
using projection_detail::RoundPixel;

namespace {

constexpr int32_t RUN = 256;                // points or lines one box covers
constexpr double ROUNDING_SLACK = 1e-12;    // of a pixel coordinate: what the projection's rounding may add
constexpr double NONE = std::numeric_limits<double>::infinity();
// Rows a thread takes at a time in the loops over the pixels: a thread that
// other work on the machine holds up leaves the rest to the others.
constexpr int32_t ROWS_A_TAKE = 16;

// ---- Boxes of runs -----------------------------------------------------------------------

// Plan box of a run; empty while min > max. A run with a coordinate that is no
// finite number is never passed over and never merged.
struct stRunBox {
    double minX = NONE, maxX = -NONE, minY = NONE, maxY = -NONE;
    bool finite = true;

    void Add(double X, double Y)
    {
        if (!std::isfinite(X) || !std::isfinite(Y)) {
            finite = false;
            return;
        }
        minX = std::min(minX, X);
        maxX = std::max(maxX, X);
        minY = std::min(minY, Y);
        maxY = std::max(maxY, Y);
    }
};

struct stLineRun {
    stRunBox box;          // of the ends of the run's drawn lines
    double longest = 0.0;  // the longest of those lines along X or along Y, metres
};

// A point's plan position, as the frames read it: a quarter of its record.
struct stPlanXY {
    double X, Y;
};

// What the frames keep of the data, and what it was made of.
struct stKept {
    const stRndPoint* points = nullptr;
    int32_t pointCount = -1;
    const stTriLine* lines = nullptr;
    int32_t lineCount = -1;
    bool pointRunsMade = false;
    bool edgesMade = false;
    std::vector<stRunBox> pointRuns;    // points RUN * r + 1 .. RUN * (r + 1)
    std::vector<stPlanXY> xy;           // per point, its X and Y
    std::vector<uint8_t> invalid;       // per point, 1 when its first file flag is set
    std::vector<int32_t> lastLine;      // per point: the highest drawn line ending there, 0 none
    std::vector<stLineRun> lineRuns;    // lines RUN * r + 1 .. RUN * (r + 1)
};

stKept& Kept()
{
    static stKept kept;
    return kept;
}

// The last writer of every pixel of the frame (0: none), row by row; kept from
// frame to frame: fresh memory for every frame would cost its pages.
std::vector<int32_t>& PixelWriters()
{
    static std::vector<int32_t> writers;
    return writers;
}

int32_t RunCount(int32_t items)
{
    return items > 0 ? (items - 1) / RUN + 1 : 0;
}

// The cell holds at least v afterwards; threads may race on it. Cheap when it
// holds v or more already: the loops walk their numbers downwards for that.
void RaiseTo(int32_t* cell, int32_t v)
{
    std::atomic_ref<int32_t> a(*cell);
    int32_t now = a.load(std::memory_order_relaxed);
    while (now < v && !a.compare_exchange_weak(now, v, std::memory_order_relaxed)) {
    }
}

// Per point, the pixel of the frame its line ends are drawn at (row * width +
// column), or NO_PIXEL; kept from frame to frame like the pixel writers.
constexpr int32_t NO_PIXEL = -1;
std::vector<int32_t>& EndPixels()
{
    static std::vector<int32_t> pixels;
    return pixels;
}

// Per run of points: 1 when the frame passed it over, outside the window.
std::vector<uint8_t>& OutsideRuns()
{
    static std::vector<uint8_t> runs;
    return runs;
}

// Keeps what was made only for the same arrays and counts.
void CheckKeptFor(stKept& k)
{
    if (k.points == g_RndPoints && k.pointCount == g_RndCount && k.lines == g_TriLines &&
        k.lineCount == g_TriLineCount)
        return;
    k.pointRunsMade = k.edgesMade = false;
    k.points = g_RndPoints;
    k.pointCount = g_RndCount;
    k.lines = g_TriLines;
    k.lineCount = g_TriLineCount;
}

// The points' positions and invalid marks, and the boxes of their runs.
bool MakePointRuns(stKept& k)
{
    if (k.pointRunsMade) return true;
    const int32_t n = k.pointCount, runs = RunCount(n);
    try {
        k.pointRuns.assign(static_cast<size_t>(runs), stRunBox{});
        if (k.xy.size() < static_cast<size_t>(n) + 1) k.xy.resize(static_cast<size_t>(n) + 1);
        if (k.invalid.size() < static_cast<size_t>(n) + 1) k.invalid.resize(static_cast<size_t>(n) + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const stRndPoint* pts = k.points;
    stRunBox* boxes = k.pointRuns.data();
    stPlanXY* xy = k.xy.data();
    uint8_t* invalid = k.invalid.data();
#pragma omp parallel for schedule(static)
    for (int32_t r = 0; r < runs; ++r) {
        const int32_t last = std::min(n, (r + 1) * RUN);
        for (int32_t i = r * RUN + 1; i <= last; ++i) {
            boxes[r].Add(pts[i].X, pts[i].Y);
            xy[i] = {pts[i].X, pts[i].Y};
            invalid[i] = pts[i].flag1 != 0;
        }
    }
    k.pointRunsMade = true;
    return true;
}

// The highest drawn line of every point and the boxes of the line runs, in one
// pass over the lines.
bool MakeEdgeData(stKept& k)
{
    if (k.edgesMade) return true;
    const int32_t n = k.pointCount, m = k.lineCount, runs = RunCount(m);
    try {
        if (k.lastLine.size() < static_cast<size_t>(n) + 1) k.lastLine.resize(static_cast<size_t>(n) + 1);
        k.lineRuns.assign(static_cast<size_t>(runs), stLineRun{});
    } catch (const std::bad_alloc&) {
        return false;
    }
    int32_t* last = k.lastLine.data();
#pragma omp parallel for schedule(static)
    for (int32_t i = 0; i <= n; ++i) last[i] = 0;
    const stRndPoint* pts = k.points;
    const stTriLine* lines = k.lines;
    stLineRun* out = k.lineRuns.data();
    // Each thread walks its lines downwards, so that a point it reaches again
    // already holds a higher line and is left as it is.
#pragma omp parallel for schedule(static)
    for (int32_t down = 0; down < runs; ++down) {
        const int32_t r = runs - 1 - down;
        stLineRun run;
        const int32_t end = std::min(m, (r + 1) * RUN);
        for (int32_t i = end; i > r * RUN; --i) {
            const stRndPoint* a = DrawnTinPoint(lines[i].start);
            const stRndPoint* b = DrawnTinPoint(lines[i].end);
            if (!a || !b) continue;
            RaiseTo(&last[a - pts], i);
            RaiseTo(&last[b - pts], i);
            run.box.Add(a->X, a->Y);
            run.box.Add(b->X, b->Y);
            run.longest = std::max({run.longest, std::fabs(a->X - b->X), std::fabs(a->Y - b->Y)});
        }
        out[r] = run;
    }
    k.edgesMade = true;
    return true;
}

// ---- The window of a frame -------------------------------------------------------------------

// The plan window of the projection as set up, and the target's pixels: a
// world point's pixel is computed here exactly as the layers compute it.
struct stPlanFrame {
    const stViewProj* vp;
    const stRenderTarget* t;
    int32_t width, height;

    // Pixel of a line end (centred set-up, as DrawTargetLineCentred places it).
    int32_t EdgeCol(double Y) const { return t->centreX + RoundPixel(Y * vp->planMul[1] + vp->planAdd[1]); }
    int32_t EdgeRow(double X) const { return t->centreY - RoundPixel(X * vp->planMul[0] + vp->planAdd[0]); }

    // Inside the window with no end on its sides: clipping leaves such an end
    // as it is, and no line from it is passed over.
    bool StrictlyInside(double X, double Y) const
    {
        return Y > vp->winYMin && Y < vp->winYMax && X > vp->winXMin && X < vp->winXMax;
    }
    // Inside the clip rectangle and off its sides: the clipping of a line keeps
    // such an end and never drops the line (a line from a side outwards is dropped).
    bool InClip(int32_t x, int32_t y) const
    {
        return x > t->clipLeft && x < t->clipRight && y > t->clipTop && y < t->clipBottom;
    }
    // No point of the box inside the window, by more than the rounding of the
    // clipped ends: every line of it is clipped away.
    bool Outside(const stRunBox& b) const
    {
        const double slackY = ROUNDING_SLACK * (1.0 + std::fabs(vp->winYMin) + std::fabs(vp->winYMax));
        const double slackX = ROUNDING_SLACK * (1.0 + std::fabs(vp->winXMin) + std::fabs(vp->winXMax));
        return b.finite && (b.maxY < vp->winYMin - slackY || b.minY > vp->winYMax + slackY ||
                            b.maxX < vp->winXMin - slackX || b.minX > vp->winXMax + slackX);
    }
    // Every end in the box strictly inside the window with its pixel in the clip
    // rectangle: the pixels grow with the coordinates, so the corners bound them.
    bool EndsInside(const stRunBox& b) const
    {
        return b.finite && b.minX <= b.maxX && StrictlyInside(b.minX, b.minY) && StrictlyInside(b.maxX, b.maxY) &&
               InClip(EdgeCol(b.minY), EdgeRow(b.maxX)) && InClip(EdgeCol(b.maxY), EdgeRow(b.minX));
    }
    // Every line of the run draws its two ends' pixels and nothing else: its
    // ends inside, and each line shorter than a pixel along both axes (with the
    // rounding of the projection to spare), so that its ends' pixels are at most
    // one apart.
    bool OnlyEnds(const stLineRun& r) const
    {
        const stRunBox& b = r.box;
        if (!EndsInside(b)) return false;
        const double s = vp->scale;
        const double reach = (std::fabs(b.minX) + std::fabs(b.maxX) + std::fabs(b.minY) + std::fabs(b.maxY)) * s +
                             std::fabs(vp->planAdd[0]) + std::fabs(vp->planAdd[1]);
        return r.longest * s < 1.0 - ROUNDING_SLACK * (1.0 + reach);
    }
};

bool ClipWithinTarget(const stRenderTarget* t)
{
    return t->clipLeft >= 0 && t->clipTop >= 0 && t->clipRight < t->width && t->clipBottom < t->height;
}

bool MakeWriters(int32_t width, int32_t height)
{
    std::vector<int32_t>& w = PixelWriters();
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
    try {
        if (w.size() < size) w.resize(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    int32_t* p = w.data();
#pragma omp parallel for schedule(dynamic, ROWS_A_TAKE)
    for (int32_t y = 0; y < height; ++y) std::fill_n(p + static_cast<size_t>(y) * width, width, 0);
    return true;
}

}  // namespace

stMergedPlanReads g_MergedReads;

// ---- TIN edges ----------------------------------------------------------------------------

bool DrawTinEdgesMerged()
{
    SetupViewProjection(&g_ViewProj, VIEW_MODE_CENTRED);
    const stViewProj* vp = &g_ViewProj;
    stRenderTarget* t = &g_RenderTarget;
    if (vp->is3D || !t->pixels || g_ElevColorParams.UseVertexColors != 0 || !ClipWithinTarget(t)) return false;
    const int32_t count = g_TriLines && g_RndPoints ? g_TriLineCount : 0;
    if (count <= 0) return true;
    stKept& k = Kept();
    CheckKeptFor(k);
    const stPlanFrame f{vp, t, t->width, t->height};
    if (!MakePointRuns(k) || !MakeEdgeData(k) || !MakeWriters(f.width, f.height)) return false;
    const int32_t n = g_RndCount;
    try {
        if (EndPixels().size() < static_cast<size_t>(n) + 1) EndPixels().resize(static_cast<size_t>(n) + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    int32_t* writers = PixelWriters().data();
    int32_t* endPixel = EndPixels().data();
    const int32_t W = f.width;

    // Every line reaches the pixel of each of its ends that lies strictly inside
    // the window with its pixel in the clip rectangle: that point hands on the
    // highest of its lines, and keeps its pixel for the lines traced below
    // (the points of a run outside keep none; the run says so).
    const stPlanXY* xy = k.xy.data();
    const int32_t* last = k.lastLine.data();
    const int32_t pointRuns = static_cast<int32_t>(k.pointRuns.size());
    std::vector<uint8_t>& outside = OutsideRuns();
    try {
        outside.assign(static_cast<size_t>(pointRuns), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    int64_t pointsRead = 0, linesRead = 0;
#pragma omp parallel for schedule(dynamic, 16) reduction(+ : pointsRead)
    for (int32_t r = 0; r < pointRuns; ++r) {
        if (f.Outside(k.pointRuns[static_cast<size_t>(r)])) {
            outside[static_cast<size_t>(r)] = 1;
            continue;
        }
        const int32_t end = std::min(n, (r + 1) * RUN);
        pointsRead += end - r * RUN;
        for (int32_t i = r * RUN + 1; i <= end; ++i) {
            endPixel[i] = NO_PIXEL;
            if (last[i] == 0 || !f.StrictlyInside(xy[i].X, xy[i].Y)) continue;
            const int32_t x = f.EdgeCol(xy[i].Y), y = f.EdgeRow(xy[i].X);
            if (!f.InClip(x, y)) continue;
            endPixel[i] = y * W + x;
            RaiseTo(&writers[y * W + x], last[i]);
        }
    }
    const auto pixelOf = [&](int32_t p) { return outside[static_cast<size_t>((p - 1) / RUN)] ? NO_PIXEL : endPixel[p]; };

    // Lines that may draw more than their ends' pixels, traced as the plain
    // layer traces them, downwards as the kept data were made. A line is drawn
    // when both its ends carry a drawn line (a point left out of the TIN carries
    // none). With both ends' pixels known no clipping is left to do; ends at
    // most a pixel apart make the line their two pixels, handed on already.
    const stTriLine* lines = g_TriLines;
    const int32_t lineRuns = static_cast<int32_t>(k.lineRuns.size());
#pragma omp parallel for schedule(dynamic, 16) reduction(+ : linesRead)
    for (int32_t down = 0; down < lineRuns; ++down) {
        const int32_t r = lineRuns - 1 - down;
        const stLineRun& run = k.lineRuns[static_cast<size_t>(r)];
        if (f.Outside(run.box) || f.OnlyEnds(run)) continue;
        const int32_t first = r * RUN + 1, end = std::min(count, (r + 1) * RUN);
        linesRead += end - first + 1;
        for (int32_t i = end; i >= first; --i) {
            const int32_t a = TriPoint(lines[i].start), b = TriPoint(lines[i].end);
            if (a < 1 || a > n || b < 1 || b > n || last[a] == 0 || last[b] == 0) continue;
            int x1, y1, x2, y2;
            const int32_t pa = pixelOf(a), pb = pixelOf(b);
            if (pa != NO_PIXEL && pb != NO_PIXEL) {
                x1 = pa % W, y1 = pa / W, x2 = pb % W, y2 = pb / W;
                if (std::abs(x1 - x2) <= 1 && std::abs(y1 - y2) <= 1) continue;
            } else {
                POINT p1, p2;
                if (ClipProjectSegment2D(vp, &xy[a].X, &xy[b].X, &p1, &p2) == SEGMENT_OUTSIDE_2D) continue;
                x1 = t->centreX + p1.x, y1 = t->centreY - p1.y, x2 = t->centreX + p2.x, y2 = t->centreY - p2.y;
            }
            target_steps::ClipAndStep(t, x1, y1, x2, y2,
                                      [&](int x, int y, int, bool) { RaiseTo(&writers[y * W + x], i); });
        }
    }

    g_MergedReads.edgePoints = pointsRead;
    g_MergedReads.lines = linesRead;

    // Colours: the line colour, or the hole colour for hole lines and the lines of the catchment shown.
    const uint32_t tin = g_DisplayPixelColors[PAL_TIN], hole = g_DisplayPixelColors[PAL_TIN_HOLE];
    const uint8_t* catchment = WaterDivideMarks(g_TriLines, g_TriLineCount, g_RndPoints, g_RndCount);
#pragma omp parallel for schedule(dynamic, ROWS_A_TAKE)
    for (int32_t y = 0; y < f.height; ++y) {
        const int32_t* row = writers + static_cast<size_t>(y) * W;
        uint32_t* px = t->pixels + static_cast<size_t>(y) * t->stride;
        for (int32_t x = 0; x < W; ++x)
            if (const int32_t i = row[x]) px[x] = TinEdgeHole(lines[i], i, catchment) ? hole : tin;
    }
    return true;
}

// ---- Points ---------------------------------------------------------------------------------

bool DrawPointsMerged()
{
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    const stViewProj* vp = &g_ViewProj;
    stRenderTarget* t = &g_RenderTarget;
    if (vp->is3D || !t->pixels) return false;
    const int32_t n = PointsToDraw();
    if (n <= 0) return true;
    stKept& k = Kept();
    CheckKeptFor(k);
    const int32_t W = t->width, H = t->height;
    if (!MakePointRuns(k) || !MakeWriters(W, H)) return false;
    int32_t* writers = PixelWriters().data();
    const int size = g_RndDotSize;

    // Each drawn point's number at its centre pixel. A run whose box lies wholly
    // beyond the pixels next to the target draws nothing (the pixels grow with
    // the coordinates; a row grows as X falls).
    const stRndPoint* pts = g_RndPoints;
    const stPlanXY* xy = k.xy.data();
    const uint8_t* invalid = k.invalid.data();
    const int32_t runs = RunCount(n);
    int64_t pointsRead = 0;
#pragma omp parallel for schedule(dynamic, 16) reduction(+ : pointsRead)
    for (int32_t r = 0; r < runs; ++r) {
        const stRunBox& b = k.pointRuns[static_cast<size_t>(r)];
        if (b.finite) {
            int32_t x0, y0, x1, y1;
            ProjectPlan(vp, b.maxX, b.minY, &x0, &y0);
            ProjectPlan(vp, b.minX, b.maxY, &x1, &y1);
            if (b.minX > b.maxX || x1 < -1 || x0 > W || y1 < -1 || y0 > H) continue;
        }
        const int32_t end = std::min(n, (r + 1) * RUN);
        pointsRead += end - r * RUN;
        for (int32_t i = end; i > r * RUN; --i) {
            int32_t x, y;
            stPointBox box;
            if (ProjectPlan(vp, xy[i].X, xy[i].Y, &x, &y) != 0 || !RndFlagDrawn(invalid[i] != 0) ||
                !TargetPointBox(t, x, y, size, &box))
                continue;
            RaiseTo(&writers[y * W + x], i);
        }
    }

    g_MergedReads.points = pointsRead;

    // A pixel takes the colour of the highest point whose dot covers it: the
    // centres whose box holds the pixel, by the size code.
    int dx0 = -1, dx1 = 1, dy0 = -1, dy1 = 1;   // 3 x 3
    if (size == POINT_SIZE_1) dx0 = dx1 = dy0 = dy1 = 0;
    else if (size == POINT_SIZE_2) dx0 = dy0 = dy1 = 0;
    else if (size != POINT_SIZE_3X3) dy0 = 0;   // 3 x 2: rows y - 1 and y
#pragma omp parallel for schedule(dynamic, ROWS_A_TAKE)
    for (int32_t y = 0; y < H; ++y) {
        uint32_t* px = t->pixels + static_cast<size_t>(y) * t->stride;
        const int32_t r0 = std::max(y + dy0, 0), r1 = std::min(y + dy1, H - 1);
        int32_t last = 0;   // the point of the pixel before, with its colour
        uint32_t lastColor = 0;
        for (int32_t x = 0; x < W; ++x) {
            const int32_t c0 = std::max(x + dx0, 0), c1 = std::min(x + dx1, W - 1);
            int32_t best = 0;
            for (int32_t r = r0; r <= r1; ++r)
                for (int32_t c = c0; c <= c1; ++c) best = std::max(best, writers[r * W + c]);
            if (best != last && best) {
                if (!RndPointColor(pts[best], &lastColor)) continue;
                last = best;
            }
            if (best) px[x] = lastColor;
        }
    }
    return true;
}

void ForgetMergedPlanLayers()
{
    stKept& k = Kept();
    k.pointRunsMade = k.edgesMade = false;
}

bool MergedPlanLayersKept()
{
    const stKept& k = Kept();
    return k.pointRunsMade && k.edgesMade;
}
