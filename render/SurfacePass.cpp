// The TIN surface pass of the scene: edges with depth, colouring and shading,
// points with depth, water.

#include "SurfacePass.h"

#include "ColorTable.h"
#include "DataExtents.h"
#include "ElevColorTable.h"
#include "ParallelLayers.h"
#include "PointColors.h"
#include "Raster.h"
#include "RenderTarget.h"
#include "Scene.h"
#include "SceneLayers.h"
#include "ViewProjection.h"
#include "ViewState.h"
#include "app/DataStore.h"
#include "app/StartValues.h"
#include "background/BackImage.h"
#include "contour/ElevColorParams.h"
#include "tools/TextFlags.h"
#include "tools/WaterDivide.h"

#include <omp.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>
#include <numbers>
#include <vector>

namespace {

constexpr double DEG = std::numbers::pi / 180.0;
constexpr double BIAS_EPSILON = 1e-9;
constexpr double WATER_DEPTH_STEP = 1e-5;    // plan view: depth per metre above the water level, in data sizes
constexpr double ROW_BELOW = 247.499, ROW_ABOVE = 247.501;
constexpr int NAME_INTENSITY_OFFSET = 32;
constexpr int NAME_INTENSITY_MAX = 94;
constexpr double SLOPE_ROW_OFFSET = 0.49;
constexpr float SLOPE_ROW_MAX = 239.0f;
constexpr double SLOPE_LIMIT_MIN = 0.001;    // degrees
constexpr int WATER_SQUARE_CORNERS = 4;

float FlagAsFloat(int32_t flag)
{
    float f;
    std::memcpy(&f, &flag, sizeof f);
    return f;
}

int32_t FloatAsFlag(float f)
{
    int32_t v;
    std::memcpy(&v, &f, sizeof v);
    return v;
}

void SetWork(stRndPoint& p, int slot, float f)
{
    p.work[slot] = FloatAsFlag(f);
}

float GetWork(const stRndPoint& p, int slot)
{
    return FlagAsFloat(p.work[slot]);
}

void SetBias(stRasterContext* ctx, double b)
{
    ctx->depthBias = b;
    std::fill(ctx->biasVec, ctx->biasVec + 4, static_cast<float>(b));
    ctx->biasOn = std::fabs(b) < BIAS_EPSILON ? 0 : 1;
}

void ClearBias(stRasterContext* ctx)
{
    SetBias(ctx, 0.0);
}

void UseSpans(stRasterContext* ctx, SpanRoutine a, SpanRoutine b)
{
    ctx->spanA = a;
    ctx->spanB = b;
}

void UseTexture(stRasterContext* ctx, const stTextureDesc* t)
{
    ctx->texData = t ? t->pixels : nullptr;
    if (!t) return;
    ctx->texPalette = t->palette;
    ctx->texBits = t->bitsPerPixel;
    ctx->texWidth = static_cast<uint32_t>(t->width);
    ctx->texHeight = static_cast<uint32_t>(t->height);
    ctx->texStride = t->stride;
}

// The blending spans mark the pixels they blended in the fourth byte.
void ClearBlendMarks(stRenderTarget* t)
{
    for (int y = 0; y < t->height; ++y) {
        uint32_t* row = t->pixels + static_cast<size_t>(y) * t->stride;
        for (int x = 0; x < t->width; ++x) row[x] &= 0x00FFFFFFu;
    }
}

// The corners of the triangle on the right of a line, or false when one of them
// is no point.
bool TriangleOf(const stTriLine& l, int32_t points, int32_t* c)
{
    if (l.right == TRI_NO_SIDE) return false;
    c[0] = TriPoint(l.start);
    c[1] = TriPoint(l.end);
    c[2] = TriPoint(l.right);
    for (int k = 0; k < 3; ++k)
        if (c[k] < 1 || c[k] > points) return false;
    return true;
}

// A triangle the surface leaves out: a corner not drawn in the TIN, or, with the
// attribute exclusion on, corners that share an attribute bit.
bool Excluded(const stRndPoint* pts, const int32_t* c, bool attrExclusion)
{
    const stRndPoint &a = pts[c[0]], &b = pts[c[1]], &d = pts[c[2]];
    if ((a.state | b.state | d.state) & RND_STATE_NO_TIN) return true;
    return attrExclusion && (a.attr & b.attr & d.attr) != 0;
}

// Vertices of the frame: 3D through the camera; plan at one depth that makes the
// rasteriser's perspective division give the plan scale.
struct VertexMaker {
    const stViewProj* vp;
    const stRasterContext* ctx;
    bool is3D;
    double z0;            // plan depth
    double waterStep;     // plan: depth per metre above the water level
    double level;         // water level
    double cX, cY;

    void Make(stRasterVertex* v, double X, double Y, double Z) const
    {
        if (is3D) {
            v->x = Y;
            v->y = Z;
            v->z = X;
            TransformToCamera(vp, v);
        } else {
            v->x = Y - cY;
            v->y = X - cX;
            v->z = z0 - (Z - level) * waterStep;
        }
        ProjectRasterVertex(ctx, v);
    }
};

VertexMaker MakeVertexMaker(const stRasterContext* ctx, bool waterDepth)
{
    const stViewProj* vp = &g_ViewProj;
    const stElevColorParams& p = g_ElevColorParams;
    VertexMaker m{vp, ctx, vp->is3D != 0, ctx->rasterFocal / vp->scale, 0.0, p.WaterLevel, g_ViewCenterX,
                  g_ViewCenterY};
    if (waterDepth) m.waterStep = vp->dataSize / vp->scale * WATER_DEPTH_STEP;
    return m;
}

// Every point through the frame's vertex maker once (parallel), so that the
// triangle and edge loops only copy the results.
struct FramePoint {
    double x, y, z;       // camera position
    double px, py, rhwD;
    float rhw, zf;
    int32_t code;
    int32_t row;          // raster row (any code but RASTER_CODE_NEAR; off the screen too)
};

std::vector<FramePoint>& FramePoints()
{
    static std::vector<FramePoint> points;
    return points;
}

// Each point's raster row apart (FRAME_ROW_NEAR when nearer than the near
// plane), so that the lists of the bands read four bytes a corner.
constexpr int32_t FRAME_ROW_NEAR = INT32_MIN;
std::vector<int32_t>& FrameRows()
{
    static std::vector<int32_t> rows;
    return rows;
}

bool ProjectFramePoints(const VertexMaker& maker)
{
    std::vector<FramePoint>& fp = FramePoints();
    std::vector<int32_t>& fr = FrameRows();
    const int32_t n = g_RndCount;
    try {
        if (fp.size() < static_cast<size_t>(n) + 1) fp.resize(static_cast<size_t>(n) + 1);
        if (fr.size() < static_cast<size_t>(n) + 1) fr.resize(static_cast<size_t>(n) + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const stRndPoint* pts = g_RndPoints;
    FramePoint* out = fp.data();
    int32_t* rows = fr.data();
    const double F = maker.ctx->rasterFocal;
    const int cy = maker.ctx->rasterCenterY;
#pragma omp parallel for schedule(static)
    for (int32_t i = 1; i <= n; ++i) {
        stRasterVertex v;
        maker.Make(&v, pts[i].X, pts[i].Y, pts[i].Z);
        const int32_t row =
            v.code & RASTER_CODE_NEAR ? 0 : static_cast<int32_t>(std::lround(std::clamp(v.py * F, -1e9, 1e9))) + cy;
        out[i] = {v.x, v.y, v.z, v.px, v.py, v.rhwD, v.rhw, v.zf, v.code, row};
        rows[i] = v.code & RASTER_CODE_NEAR ? FRAME_ROW_NEAR : row;
    }
    return true;
}

void LoadFramePoint(stRasterVertex* v, const FramePoint& f)
{
    v->x = f.x;
    v->y = f.y;
    v->z = f.z;
    v->px = f.px;
    v->py = f.py;
    v->rhwD = f.rhwD;
    v->rhw = f.rhw;
    v->zf = f.zf;
    v->code = f.code;
}

// ---- Bands of rows -----------------------------------------------------------------------
// The triangle and line loops run once per band of raster rows, the threads
// taking the bands in turns. Each band has its own context and span records and
// writes only its own rows, in the order of the whole loop, so every pixel ends
// as one drawing of the whole loop would leave it, whatever the number of
// threads or bands.

constexpr int MIN_BAND_ROWS = 16;
constexpr int BAND_ROW_MARGIN = 1;      // rounding of a vertex's row
constexpr int BANDS_PER_THREAD = 4;     // bands of the triangle walks, taken in turns

// False when the primitive of these points (all on the screen) lies outside the band.
bool InBand(const stRasterContext* c, std::initializer_list<const FramePoint*> corners)
{
    if (!c->rowBand) return true;
    int lo = INT32_MAX, hi = INT32_MIN;
    for (const FramePoint* f : corners) {
        if (f->code) return true;
        lo = std::min(lo, f->row);
        hi = std::max(hi, f->row);
    }
    return hi + BAND_ROW_MARGIN >= c->rowFirst && lo - BAND_ROW_MARGIN <= c->rowLast;
}

// The bands a frame is drawn in: one a thread (perThread more where the threads
// take them in turns), each at least MIN_BAND_ROWS rows.
int BandCount(const stRasterContext* ctx, int perThread = 1)
{
    return std::clamp(omp_get_max_threads() * perThread, 1, std::max(1, ctx->rasterHeight / MIN_BAND_ROWS));
}

// First and last raster row of band b of `bands`.
int BandFirstRow(int rows, int b, int bands) { return static_cast<int>(int64_t{rows} * b / bands); }
int BandLastRow(int rows, int b, int bands) { return static_cast<int>(int64_t{rows} * (b + 1) / bands) - 1; }

// draw(context, band) runs once per band of `bands` with a context of its own;
// the threads take the bands in turns. Band -1: one drawing of the whole
// frame (a single band, or no memory for the bands' span records).
template <class Draw>
void DrawInBands(stRasterContext* ctx, int bands, Draw draw)
{
    const int rows = ctx->rasterHeight;
    if (bands <= 1) {
        draw(ctx, -1);
        return;
    }
    const size_t records = 2 * static_cast<size_t>(-ctx->target->bmi.bmiHeader.biHeight) + 4;
    std::vector<stSpanEnd> own;
    try {
        own.resize(records * static_cast<size_t>(bands));
    } catch (const std::bad_alloc&) {
        draw(ctx, -1);
        return;
    }
#pragma omp parallel for schedule(dynamic, 1) num_threads(std::min(bands, omp_get_max_threads()))
    for (int b = 0; b < bands; ++b) {
        stRenderTarget target = *ctx->target;
        target.edgeRecords = own.data() + records * static_cast<size_t>(b);
        stRasterContext c = *ctx;
        c.target = &target;
        c.rowBand = 1;
        c.rowFirst = BandFirstRow(rows, b, bands);
        c.rowLast = BandLastRow(rows, b, bands);
        draw(&c, b);
    }
}

// The owned triangles of each band, in line order: the lines whose owner byte
// is set and whose corners are points, listed for every band their corners'
// rows reach (InBand's test with its margin; all bands when a corner lies
// nearer than the near plane, where clipping makes new corners). A corner off
// the screen but in front has its row too: the triangle's clipped part lies
// within the rows of its corners, so a band it does not reach draws nothing of
// it. Made once for the frame on all threads, so that a band's thread reads
// only its own lines instead of every line of the TIN.
struct BandLists {
    std::vector<int32_t> lines;
    std::vector<size_t> first;   // band b's lines: lines[first[b]] .. lines[first[b + 1] - 1]
    std::vector<uint8_t> range;  // per line: first and last band, BAND_NONE when in none
    std::vector<size_t> counts;  // per chunk and band
};
constexpr uint8_t BAND_NONE = 0xFF;

// Kept from frame to frame: fresh memory for every frame would cost its pages.
BandLists& FrameBandLists()
{
    static BandLists lists;
    return lists;
}

bool ListOwnedTriangles(const stRasterContext* ctx, const uint8_t* owners, const stTriLine* lines, int32_t count,
                        int32_t points, const int32_t* frameRows, int bands, BandLists* out)
{
    if (bands >= BAND_NONE || count < 1) return false;
    const int rows = ctx->rasterHeight;
    const int chunks = bands;
    // Band b takes a triangle of rows lo..hi when lo - margin <= last[b] and
    // hi + margin >= first[b] (InBand's test): a run of consecutive bands.
    int firstRow[BAND_NONE], lastRow[BAND_NONE];
    for (int b = 0; b < bands; ++b) {
        firstRow[b] = BandFirstRow(rows, b, bands);
        lastRow[b] = BandLastRow(rows, b, bands);
    }
    try {
        if (out->range.size() < 2 * (static_cast<size_t>(count) + 1)) out->range.resize(2 * (static_cast<size_t>(count) + 1));
        out->counts.assign(static_cast<size_t>(chunks) * bands + 1, 0);
        out->first.assign(static_cast<size_t>(bands) + 1, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    uint8_t* range = out->range.data();
    const auto chunkFirst = [&](int c) { return static_cast<int32_t>(1 + int64_t{count} * c / chunks); };
#pragma omp parallel for schedule(static, 1) num_threads(std::min(chunks, omp_get_max_threads()))
    for (int ch = 0; ch < chunks; ++ch) {
        size_t* n = out->counts.data() + static_cast<size_t>(ch) * bands;
        for (int32_t i = chunkFirst(ch); i < chunkFirst(ch + 1); ++i) {
            uint8_t* r = range + 2 * static_cast<size_t>(i);
            r[0] = r[1] = BAND_NONE;
            int32_t c[3];
            if (!owners[i] || !TriangleOf(lines[i], points, c)) continue;
            int lo = INT32_MAX, hi = INT32_MIN;
            bool everywhere = false;
            for (const int32_t k : c) {
                const int32_t row = frameRows[k];
                everywhere |= row == FRAME_ROW_NEAR;
                lo = std::min(lo, row);
                hi = std::max(hi, row);
            }
            int b0 = 0, b1 = bands - 1;
            if (!everywhere) {
                const int64_t top = int64_t{lo} - BAND_ROW_MARGIN, bottom = int64_t{hi} + BAND_ROW_MARGIN;
                if (top > lastRow[bands - 1] || bottom < firstRow[0]) continue;
                b0 = static_cast<int>(std::clamp<int64_t>(top * bands / std::max(rows, 1), 0, bands - 1));
                while (b0 > 0 && lastRow[b0 - 1] >= top) --b0;
                while (lastRow[b0] < top) ++b0;
                b1 = b0;
                while (b1 + 1 < bands && firstRow[b1 + 1] <= bottom) ++b1;
            }
            r[0] = static_cast<uint8_t>(b0);
            r[1] = static_cast<uint8_t>(b1);
            for (int b = b0; b <= b1; ++b) ++n[b];
        }
    }
    // Each chunk's place in each band's list: the bands one after the other,
    // within a band the chunks in order, so every list keeps the line order.
    size_t at = 0;
    for (int b = 0; b < bands; ++b) {
        out->first[static_cast<size_t>(b)] = at;
        for (int ch = 0; ch < chunks; ++ch) {
            size_t& n = out->counts[static_cast<size_t>(ch) * bands + b];
            const size_t k = n;
            n = at;
            at += k;
        }
    }
    out->first[static_cast<size_t>(bands)] = at;
    try {
        if (out->lines.size() < at) out->lines.resize(at);
    } catch (const std::bad_alloc&) {
        return false;
    }
#pragma omp parallel for schedule(static, 1) num_threads(std::min(chunks, omp_get_max_threads()))
    for (int ch = 0; ch < chunks; ++ch) {
        size_t* next = out->counts.data() + static_cast<size_t>(ch) * bands;
        for (int32_t i = chunkFirst(ch); i < chunkFirst(ch + 1); ++i) {
            const uint8_t* r = range + 2 * static_cast<size_t>(i);
            if (r[0] == BAND_NONE) continue;
            for (int b = r[0]; b <= r[1]; ++b) out->lines[next[b]++] = i;
        }
    }
    return true;
}

bool ImageShown()
{
    return g_ShowBackImage && g_MainImage.source != 0;
}

// The triangle walk of the image drape and the colouring: band by band, every
// triangle the owner bytes mark whose corners are points, that reaches the band
// and that the surface does not leave out. setup(context, line, corners, owner,
// vertices) readies the context and the vertices' texture place or colour, or
// leaves the triangle out (false); the walk then puts in the corners' frame
// positions and rasterises it. setup runs on every band's thread at once.
template <class Setup>
void DrawOwnedTriangles(stRasterContext* ctx, const uint8_t* owners, bool attrExclusion, Setup setup)
{
    const stRndPoint* pts = g_RndPoints;
    const FramePoint* fp = FramePoints().data();
    const stTriLine* lines = g_TriLines;
    const int32_t count = g_TriLineCount, points = g_RndCount;
    const auto one = [&, fp, pts, lines, points](stRasterContext* rc, int32_t i, stRasterVertex* v) {
        const uint8_t owner = owners[i];
        int32_t c[3];
        if (!owner) return;
        const stTriLine& l = lines[i];
        if (!TriangleOf(l, points, c) || !InBand(rc, {&fp[c[0]], &fp[c[1]], &fp[c[2]]}) ||
            Excluded(pts, c, attrExclusion) || !setup(rc, l, c, owner, v))
            return;
        for (int j = 0; j < 3; ++j) LoadFramePoint(&v[j], fp[c[j]]);
        RasterizeTriangle(rc, &v[0], &v[1], &v[2]);
    };
    // Several bands a thread, taken in turns: the triangles crowd into some rows.
    const int bands = omp_get_max_threads() > 1 ? BandCount(ctx, BANDS_PER_THREAD) : 1;
    BandLists& lists = FrameBandLists();
    const bool listed =
        bands > 1 && ListOwnedTriangles(ctx, owners, lines, count, points, FrameRows().data(), bands, &lists);
    DrawInBands(ctx, listed ? bands : BandCount(ctx), [&](stRasterContext* rc, int band) {
        stRasterVertex v[3]{};
        if (listed && band >= 0) {
            const int32_t* list = lists.lines.data();
            for (size_t k = lists.first[static_cast<size_t>(band)]; k < lists.first[static_cast<size_t>(band) + 1]; ++k)
                one(rc, list[k], v);
        } else {
            for (int32_t i = 1; i <= count; ++i) one(rc, i, v);
        }
    });
}

// ---- Edges ------------------------------------------------------------------------------

void DrawEdgesWithDepth(stRasterContext* ctx, int depthMode)
{
    UseSpans(ctx, DrawSpanFlat, DrawSpanFlat);
    UseTexture(ctx, nullptr);
    if (depthMode == SURFACE_DEPTH_FULL) SetBias(ctx, EDGE_DEPTH_BIAS * g_ViewProj.viewSizeFifth);
    const stRndPoint* pts = g_RndPoints;
    const FramePoint* fp = FramePoints().data();
    const uint32_t tin = g_DisplayPixelColors[PAL_TIN], hole = g_DisplayPixelColors[PAL_TIN_HOLE];
    // Lines of the shown catchment take the second edge colour too.
    const uint8_t* catchment = WaterDivideMarks(g_TriLines, g_TriLineCount);
    const stTriLine* lines = g_TriLines;
    const int32_t count = g_TriLineCount, points = g_RndCount;
    DrawInBands(ctx, BandCount(ctx), [=](stRasterContext* c, int) {
        stRasterVertex a{}, b{};
        for (int32_t i = 1; i <= count; ++i) {
            const stTriLine& l = lines[i];
            const int32_t s = TriPoint(l.start), e = TriPoint(l.end);
            if (s < 1 || s > points || e < 1 || e > points || !InBand(c, {&fp[s], &fp[e]})) continue;
            if ((pts[s].state | pts[e].state) & RND_STATE_NO_TIN) continue;
            LoadFramePoint(&a, fp[s]);
            LoadFramePoint(&b, fp[e]);
            c->color = (l.start < 0 || (catchment && catchment[i])) ? hole : tin;
            DrawRasterLine(c, &a, &b);
        }
    });
    ClearBias(ctx);
}

// ---- Colouring -----------------------------------------------------------------------------

struct Coloring {
    const stElevColorParams& p;
    bool shading;
    bool image;               // the main image lies under the colours: blend
    bool attrExclusion;
    bool classExclusion;
    bool vertexColors;        // colour names give the vertices' colours
};

// Point-class scheme: a flat class colour (or the colours of three colour
// names) per triangle; false when the triangle is left out.
bool SetupClassTriangle(stRasterContext* ctx, const Coloring& k, const stRndPoint* pts, const int32_t* c,
                        uint8_t owner, stRasterVertex* v)
{
    const int shaded = k.shading ? (owner & SHADE_LEVEL_FULL) * 256 : RASTER_UNSHADED;
    const stRndPoint* corner[3] = {&pts[c[0]], &pts[c[1]], &pts[c[2]]};
    if (k.vertexColors && corner[0]->name[0] == '#' && corner[1]->name[0] == '#' && corner[2]->name[0] == '#') {
        for (int j = 0; j < 3; ++j) NameColor(corner[j]->name, &v[j].color);
        const SpanRoutine span = k.image ? DrawSpanGouraudBlend : DrawSpanGouraud;
        UseSpans(ctx, span, span);
        ctx->shadeIndex = shaded;
        return true;
    }
    const int index = ClassColorIndex(PointClass(corner[0]->name) | PointClass(corner[1]->name) |
                                      PointClass(corner[2]->name));
    if (k.classExclusion && index == 0) return false;
    ctx->color = k.p.BirdsEyeColors[index] & 0xFFFFFFu;
    SpanRoutine span;
    if (k.shading)
        span = k.image && !(k.classExclusion && (index == 1 || index == 2)) ? DrawSpanFlatShadedBlend
                                                                             : DrawSpanFlatShaded;
    else
        span = k.image ? DrawSpanFlatBlend : DrawSpanFlat;
    UseSpans(ctx, span, span);
    ctx->shadeIndex = shaded;
    return true;
}

// The texture rows of every point (parallel), into its work fields.
void SetPointRows(const stElevColorParams& p)
{
    const double above = p.HighElev - p.CentreElev, below = p.CentreElev - p.LowElev;
    const double S = above != 0.0 ? TEX_ROW_HALF_BANDS / above : 0.0;
    const double U = below != 0.0 ? TEX_ROW_HALF_BANDS / below : 0.0;
    stRndPoint* pts = g_RndPoints;
    const int32_t n = g_RndCount;
#pragma omp parallel for schedule(static)
    for (int32_t i = 1; i <= n; ++i) {
        SetWork(pts[i], RND_WORK_TEX_U, 0.0f);
        SetWork(pts[i], RND_WORK_TEX_V, ElevationTextureRow(pts[i], p, S, U));
    }
}

void DrawColoring(stRasterContext* ctx, const uint8_t* owners)
{
    const stElevColorParams& p = g_ElevColorParams;
    const Coloring k{p,
                     p.Shading != 0,
                     ImageShown(),
                     p.HideHoles != 0,
                     p.PlannedOnly != 0,
                     p.UseVertexColors != 0};
    const bool classes = p.ColorScheme == ELEV_SCHEME_CLASSES;
    if (k.image) SetBias(ctx, COLOR_OVER_IMAGE_BIAS * g_PickCamera.viewSizeFifth);
    if (k.image) ClearBlendMarks(ctx->target);
    if (classes) {
        UseTexture(ctx, nullptr);
    } else {
        if (p.ColorScheme != ELEV_SCHEME_SLOPE) SetPointRows(p);
        UseTexture(ctx, &g_ElevColorTexture);
        if (k.image)
            UseSpans(ctx, DrawSpanTexAffineBlend, DrawSpanTexPerspBlend);
        else
            UseSpans(ctx, DrawSpanTexAffine, DrawSpanTexPersp);
        ctx->shadeIndex = RASTER_UNSHADED;
    }
    if (p.UseVertexColors == 1 && classes) {
        g_ElevColorParams.UseVertexColors = 3;
        CacheVertexColors(g_RndPoints, g_RndCount);
    }

    const stRndPoint* pts = g_RndPoints;
    const bool slope = p.ColorScheme == ELEV_SCHEME_SLOPE;
    const auto setup = [&](stRasterContext* rc, const stTriLine& l, const int32_t* c, uint8_t owner,
                           stRasterVertex* v) {
        if (classes) return SetupClassTriangle(rc, k, pts, c, owner, v);
        const float u = k.shading ? static_cast<float>(SHADE_LEVEL_FULL - owner) : 1.0f;
        const float slopeRow = slope ? FlagAsFloat(l.flag) : 0.0f;
        for (int j = 0; j < 3; ++j) {
            v[j].u = u;
            v[j].v = slope ? slopeRow : GetWork(pts[c[j]], RND_WORK_TEX_V);
        }
        return true;
    };
    DrawOwnedTriangles(ctx, owners, k.attrExclusion, setup);
    ClearBias(ctx);
    UseTexture(ctx, nullptr);
}

// ---- Water ---------------------------------------------------------------------------------

void DrawWaterTriangles(stRasterContext* ctx, const uint8_t* owners)
{
    const stElevColorParams& p = g_ElevColorParams;
    ClearBlendMarks(ctx->target);
    UseTexture(ctx, nullptr);
    const SpanRoutine span = p.WaterTransparent ? DrawSpanFlatBlend : DrawSpanFlat;
    UseSpans(ctx, span, span);
    ctx->color = static_cast<uint32_t>(p.StripeColors[ELEV_STRIPE_WATER]) & 0xFFFFFFu;
    const VertexMaker maker = MakeVertexMaker(ctx, false);
    const stRndPoint* pts = g_RndPoints;
    stRasterVertex v[3]{};
    int32_t c[3];
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        if (!owners[i]) continue;
        const stTriLine& l = g_TriLines[i];
        if (l.right >= 0 || !TriangleOf(l, g_RndCount, c)) continue;
        const stRndPoint &a = pts[c[0]], &b = pts[c[1]], &d = pts[c[2]];
        if ((a.attr & b.attr & d.attr) == 0 || ((a.state | b.state | d.state) & RND_STATE_NO_TIN)) continue;
        for (int j = 0; j < 3; ++j) maker.Make(&v[j], pts[c[j]].X, pts[c[j]].Y, p.WaterLevel);
        RasterizeTriangle(ctx, &v[0], &v[1], &v[2]);
    }
}

}  // namespace

// ---- Per-point and per-triangle values ---------------------------------------------------

float ElevationTextureRow(const stRndPoint& pt, const stElevColorParams& p, double S, double U)
{
    double D, above = ROW_ABOVE;
    if (p.InclinedReference == 1) {
        const double a = -p.PlaneSlope * DEG, c = (90.0 - p.PlaneDirection) * DEG;
        D = std::sin(a) * std::sin(c) * (pt.X - p.PlaneX) + std::sin(a) * std::cos(c) * (pt.Y - p.PlaneY) +
            std::cos(a) * (pt.Z - p.PlaneH);
    } else if (p.UseVertexColors) {
        D = pt.Z - p.CentreElev;
        if (pt.name[0] == '#') {
            const int k = std::clamp(static_cast<uint8_t>(pt.name[INTENSITY_CHAR]) - NAME_INTENSITY_OFFSET, 0,
                                     NAME_INTENSITY_MAX);
            D = k - p.CentreElev;
        }
    } else {
        D = pt.Z - p.CentreElev;
        above = TEX_ROW_CENTRE;
    }
    const double v = D < 0.0 ? D * U + ROW_BELOW : D * S + above;
    return std::clamp(static_cast<float>(v), 0.0f, TEX_ROW_LAST);
}

void ShadeTriangles(uint8_t* owners, const stRndPoint* pts, int32_t points, stTriLine* lines, int32_t count,
                    const stElevColorParams& p)
{
    const double a = p.LightAzimuth * DEG, e = p.LightAltitude * DEG;
    const double L[3] = {std::cos(a) * std::cos(e), std::sin(a) * std::cos(e),
                         std::sqrt(std::max(0.0, 1.0 - std::cos(e) * std::cos(e)))};
    const bool slope = p.ColorScheme == ELEV_SCHEME_SLOPE;
    const bool shading = p.Shading != 0;
    const double limit = std::max(p.MaxSlopeAngle, SLOPE_LIMIT_MIN);
    const bool attrExclusion = p.HideHoles != 0;
#pragma omp parallel for schedule(static)
    for (int32_t i = 1; i <= count; ++i) {
        if (!owners[i]) continue;
        int32_t c[3];
        if (!TriangleOf(lines[i], points, c)) continue;
        const stRndPoint &P1 = pts[c[0]], &P2 = pts[c[1]], &P3 = pts[c[2]];
        if (attrExclusion && (P1.attr & P2.attr & P3.attr)) continue;
        const double u[3] = {P3.X - P1.X, P3.Y - P1.Y, P3.Z - P1.Z};
        const double w[3] = {P2.X - P1.X, P2.Y - P1.Y, P2.Z - P1.Z};
        double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A triangle without area counts as level.
        if (len > 0.0) {
            for (double& x : n) x /= len;
        } else {
            n[0] = n[1] = 0.0;
            n[2] = 1.0;
        }
        if (slope) {
            const double deg = std::acos(std::min(1.0, std::fabs(n[2]))) / DEG;
            const float row = std::min(static_cast<float>(deg * ELEV_TABLE_BAND_ROWS / limit - SLOPE_ROW_OFFSET),
                                       SLOPE_ROW_MAX) +
                              ELEV_TABLE_BAND_FIRST;
            lines[i].flag = FloatAsFlag(row);
        }
        if (shading) {
            const double d = std::max(n[0] * L[0] + n[1] * L[1] + n[2] * L[2], SHADE_LIGHT_FLOOR);
            owners[i] = static_cast<uint8_t>(d * SHADE_LEVEL_SCALE);
        }
    }
}

void CacheVertexColors(stRndPoint* points, int32_t count)
{
#pragma omp parallel for schedule(static)
    for (int32_t i = 1; i <= count; ++i)
        if (points[i].name[0] == '#') CacheNameColor(points[i].name);
}

// ---- Water plane ---------------------------------------------------------------------------

void DrawWaterPlane()
{
    stRasterContext* ctx = &g_Raster;
    const stElevColorParams& p = g_ElevColorParams;
    ctx->color = static_cast<uint32_t>(p.StripeColors[ELEV_STRIPE_WATER]) & 0xFFFFFFu;
    const SpanRoutine span = p.WaterTransparent ? DrawSpanFlatBlend : DrawSpanFlat;
    UseSpans(ctx, span, span);
    UseTexture(ctx, nullptr);
    const double h = g_DataSize / 2.0, cx = g_DataCenterX, cy = g_DataCenterY;
    const double corner[WATER_SQUARE_CORNERS][2] = {
        {cx - h, cy - h}, {cx - h, cy + h}, {cx + h, cy + h}, {cx + h, cy - h}};
    const VertexMaker maker = MakeVertexMaker(ctx, false);
    // 3D: the fan's apex lies under the eye, so that the plane reaches the viewer;
    // plan: the square's centre.
    const bool is3D = g_ViewProj.is3D != 0;
    const double apexX = is3D ? g_PickCamera.eyeX : cx, apexY = is3D ? g_PickCamera.eyeY : cy;
    stRasterVertex v[3]{};
    for (int k = 0; k < WATER_SQUARE_CORNERS; ++k) {
        const double* a = corner[k];
        const double* b = corner[(k + 1) % WATER_SQUARE_CORNERS];
        for (int winding = 0; winding < 2; ++winding) {
            const double* first = winding ? b : a;
            const double* second = winding ? a : b;
            maker.Make(&v[0], first[0], first[1], p.WaterLevel);
            maker.Make(&v[1], second[0], second[1], p.WaterLevel);
            maker.Make(&v[2], apexX, apexY, p.WaterLevel);
            RasterizeTriangle(ctx, &v[0], &v[1], &v[2]);
        }
    }
}

// ---- The main image on the TIN ----------------------------------------------------------------

// Every point takes the texel of its place in the placed main image; the
// triangles the owner bytes mark are drawn with that texture and, with shading
// on, the owner byte as their shade level.
void DrapeImageOnTin(const uint8_t* owners, const stTextureDesc* texture, int shading)
{
    if (!owners || !texture || !texture->pixels || !g_RndPoints || !g_TriLines) return;
    stRasterContext* ctx = &g_Raster;
    const stBackImage& rec = g_MainImage;
    stRndPoint* pts = g_RndPoints;
    const int32_t points = g_RndCount;
#pragma omp parallel for schedule(static)
    for (int32_t i = 1; i <= points; ++i) {
        double a = 0.0, b = 0.0;
        WorldToImageUV(rec, pts[i].Y, pts[i].X, &a, &b);
        SetWork(pts[i], RND_WORK_TEX_U, static_cast<float>(rec.width * a));
        SetWork(pts[i], RND_WORK_TEX_V, static_cast<float>(rec.height * b));
    }
    UseTexture(ctx, texture);
    UseSpans(ctx, DrawSpanTexAffine, DrawSpanTexPersp);
    ctx->shadeIndex = RASTER_UNSHADED;
    ClearBias(ctx);

    const auto setup = [&](stRasterContext* rc, const stTriLine&, const int32_t* c, uint8_t owner,
                           stRasterVertex* v) {
        rc->shadeIndex = shading ? (owner & SHADE_LEVEL_FULL) * 256 : RASTER_UNSHADED;
        for (int j = 0; j < 3; ++j) {
            v[j] = stRasterVertex{};
            v[j].u = GetWork(pts[c[j]], RND_WORK_TEX_U);
            v[j].v = GetWork(pts[c[j]], RND_WORK_TEX_V);
        }
        return true;
    };
    DrawOwnedTriangles(ctx, owners, g_ElevColorParams.HideHoles != 0, setup);
    ctx->shadeIndex = RASTER_UNSHADED;
    UseTexture(ctx, nullptr);
}

// ---- The pass ------------------------------------------------------------------------------

stSurfacePassResult DrawTinSurfacePass(uint8_t* owners, int depthMode, int pointsShown)
{
    stSurfacePassResult result{false, false, false};
    stRasterContext* ctx = &g_Raster;
    stRenderTarget* target = &g_RenderTarget;
    const stElevColorParams& p = g_ElevColorParams;
    const bool is3D = g_ViewProj.is3D != 0;

    BindRasterContext(ctx, target, g_ViewProj.fovDeg, &g_ViewProj);
    UseSpans(ctx, DrawSpanFlat, DrawSpanFlat);
    ctx->shadeIndex = RASTER_UNSHADED;
    AllocDepthBuffers(target);
    if (target->depthState != TARGET_DEPTH_READY) return result;
    result.depthReady = true;
    ClearBias(ctx);
    const bool framed = g_TriLines && g_RndPoints && g_TriLineCount > 0 &&
                        ProjectFramePoints(MakeVertexMaker(ctx, p.WaterMode != 0));
    const bool tin = owners && framed;
    if (tin && (p.Shading || p.ColorScheme == ELEV_SCHEME_SLOPE))
        ShadeTriangles(owners, g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, p);

    if (framed && is3D && g_ShowTri && g_TriValid && depthMode != SURFACE_DEPTH_NONE) {
        DrawEdgesWithDepth(ctx, depthMode);
        result.edgesDrawn = true;
    }

    const bool image = ImageShown();
    if (tin && is3D && g_MainImageBits && image) DrapeImageOnTin(owners, &g_MainImageTexture, p.Shading);

    const bool coloring = g_ShowElevColor && g_ElevColorBuf;
    if (tin && coloring) DrawColoring(ctx, owners);

    if (is3D && depthMode != SURFACE_DEPTH_NONE && pointsShown && g_RndPoints) {
        g_PointsDrawn3D = -1;
        DrawPointsDepthParallel();
    }
    if (is3D && depthMode != SURFACE_DEPTH_NONE && g_ShowTextFlags) result.flagsDrawn3D = DrawTextFlags3D() != 0;
    DrawBackgroundImage3D(g_MainImageBits, &g_MainImage);

    if (image && g_ShowElevColor) {
        ctx->depthBias = WATER_OVER_IMAGE_BIAS * g_PickCamera.viewSizeFifth;
        std::fill(ctx->biasVec, ctx->biasVec + 4, static_cast<float>(ctx->depthBias));
        ctx->biasOn = 1;
    }
    const bool waterShown = g_ShowElevColor || (image && is3D);
    if (p.WaterMode > 0 && waterShown) {
        ClearBlendMarks(target);
        DrawWaterPlane();
    }
    if (tin && p.WaterMode < 0 && waterShown) DrawWaterTriangles(ctx, owners);
    ClearBias(ctx);
    return result;
}
