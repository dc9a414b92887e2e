// Rasteriser set-up, camera transform, vertex projection, the unclipped
// triangle set-ups (untextured, affine and perspective-textured) and the
// one-pixel 3D line.
#include "Raster.h"

#include "RasterInternal.h"
#include "ViewProjection.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <type_traits>

using namespace raster;

namespace {

static_assert(offsetof(stRasterContext, yMin) == offsetof(stRasterContext, xMax) + 3 * sizeof(double));
static_assert(offsetof(stRasterContext, parYMin) == offsetof(stRasterContext, parXMax) + 3 * sizeof(double));

constexpr double NEAR_Z = 0.01;           // camera z of the near plane
constexpr double FOV_DEFAULT = 56.0;      // degrees, for a field of view below FOV_UNSET
constexpr double FOV_UNSET = 0.001;
constexpr double FOV_MIN = 0.01, FOV_MAX = 120.0;
constexpr double EDGE_INSET = 0.3;        // the lower limits lie this far inside the first pixel
constexpr float PERSPECTIVE_RATIO = 0.05f;  // depth ratio above which textures are perspective-correct

enum class SetupKind { Flat, Untextured, Affine, Perspective };

// The flat members write ctx->color alone: their rows need no end colours.
bool IsFlatSpan(SpanRoutine span)
{
    return span == DrawSpanFlat || span == DrawSpanFlatShaded || span == DrawSpanFlatBlend ||
           span == DrawSpanFlatShadedBlend;
}

// Reciprocal depth a vertex hands to the spans: its own, or that of the biased depth.
template <class V>
float SpanRhw(stRasterContext* ctx, const V* v, int lane)
{
    if (!ctx->biasOn) return v->rhw;
    ctx->biasDepths[lane] = v->zf + ctx->biasVec[lane];
    return 1.0f / ctx->biasDepths[lane];
}

template <class V>
EdgeVertex ToEdgeVertex(const V* v, float rhw)
{
    return {v->sx, v->sy, rhw, v->u, v->v, 0.0f, 0, v->color};
}

// Fills the span records of a triangle whose lowest vertex is v[0], the next
// two following in counter-clockwise order, and calls the span routine.
// Case A (v[1] below v[2]): the middle vertex v[1] is on the right and the
// long edge v[0] -> v[2] gives the left ends. Case B: the middle vertex v[2] is
// on the left and the long edge v[0] -> v[1] gives the right ends.
//
// The long edge fills its rows from the lowest vertex, the last row taking the
// highest vertex's values; the short side fills lowest -> middle, the middle
// vertex's row taking its own values, then middle -> highest. So when the
// lowest two vertices share a row that row is their span directly.
template <SetupKind Kind>
void SetupTriangle(stRasterContext* ctx, const EdgeVertex* v, bool caseA, SpanRoutine span)
{
    constexpr int attrs = Kind == SetupKind::Flat         ? 0
                          : Kind == SetupKind::Untextured ? EDGE_COLOR14
                          : Kind == SetupKind::Affine     ? EDGE_UV
                                                          : EDGE_PERSP;
    stSpanEnd* ends = ctx->target->edgeRecords;
    const float* recip = ctx->target->recip;
    const EdgeVertex& low = v[0];
    const EdgeVertex& mid = caseA ? v[1] : v[2];
    const EdgeVertex& top = caseA ? v[2] : v[1];
    stSpanEnd* longSide = ends + (caseA ? 1 : 0);
    stSpanEnd* shortSide = ends + (caseA ? 0 : 1);
    const auto putLong = [longSide](int row, const EdgeVertex& e) { StoreEnd<attrs>(longSide + 2 * row, e); };
    const auto putShort = [shortSide](int row, const EdgeVertex& e) { StoreEnd<attrs>(shortSide + 2 * row, e); };

    WalkEdge<attrs>(recip, low, top, putLong);
    putLong(top.y, top.y > low.y ? top : low);
    WalkEdge<attrs>(recip, low, mid, putShort);
    WalkEdge<attrs>(recip, mid, top, putShort);
    putShort(top.y, top.y > mid.y ? top : mid);
    span(ctx, low.y, top.y);
}

// The depths across the triangle differ enough for affine texture
// coordinates to show: |1 - zP/zQ| + |1 - zQ/zR| above PERSPECTIVE_RATIO.
template <class V>
bool NeedsPerspective(const V* p, const V* q, const V* r)
{
    return std::fabs(1.0f - p->zf * q->rhw) + std::fabs(1.0f - q->zf * r->rhw) > PERSPECTIVE_RATIO;
}

// Back faces: the normal (Q - P) x (R - P) in camera coordinates points away
// from the eye (perspective) or away from the viewing direction (parallel).
template <class V>
bool BackFacing(const stRasterContext* ctx, const V* p, const V* q, const V* r)
{
    const double ux = q->x - p->x, uy = q->y - p->y, uz = q->z - p->z;
    const double vx = r->x - p->x, vy = r->y - p->y, vz = r->z - p->z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    return ctx->parallel ? nz < 0.0 : nx * p->x + ny * p->y + nz * p->z < 0.0;
}

// A triangle with every corner on the screen. Full vertices get their raster
// positions here; frame vertices bring them.
template <class V>
int RasterizeUnclipped(stRasterContext* ctx, V* p, V* q, V* r)
{
    V* tri[3] = {p, q, r};
    if constexpr (std::is_same_v<V, stRasterVertex>) {
        const double F = ctx->rasterFocal;
        for (stRasterVertex* t : tri) {
            t->sx = RoundEven(t->px * F) + ctx->rasterCenterX;
            t->sy = RoundEven(t->py * F) + ctx->rasterCenterY;
        }
    }
    int first = 0;
    if (q->py < tri[first]->py) first = 1;
    if (r->py < tri[first]->py) first = 2;
    const V* o[3] = {tri[first], tri[(first + 1) % 3], tri[(first + 2) % 3]};
    const bool caseA = o[1]->py < o[2]->py;

    // Depth along the edges from the (biased) reciprocals; the perspective
    // weights below use the vertices' own.
    EdgeVertex v[3];
    for (int i = 0; i < 3; ++i) v[i] = ToEdgeVertex(o[i], SpanRhw(ctx, o[i], i));

    if (!ctx->texData) {
        if (IsFlatSpan(ctx->spanA))
            SetupTriangle<SetupKind::Flat>(ctx, v, caseA, ctx->spanA);
        else
            SetupTriangle<SetupKind::Untextured>(ctx, v, caseA, ctx->spanA);
    } else if (ctx->parallel || !NeedsPerspective(p, q, r)) {
        SetupTriangle<SetupKind::Affine>(ctx, v, caseA, ctx->spanA);
    } else {
        if (v[0].y == std::max(v[1].y, v[2].y)) return RASTER_DRAWN;  // one row: nothing
        const float zMin = std::min({p->zf, q->zf, r->zf});
        for (int i = 0; i < 3; ++i) {
            v[i].q = o[i]->rhw * zMin;
            v[i].pers = RoundEven(v[i].q * PERS_SCALE_TRIANGLE);
        }
        SetupTriangle<SetupKind::Perspective>(ctx, v, caseA, ctx->spanB);
    }
    return RASTER_DRAWN;
}

// ---- 3D lines -----------------------------------------------------------------------

void PutLineSpan(stSpanEnd* ends, int row, int xa, float rhwA, int xb, float rhwB)
{
    stSpanEnd* right = ends + 2 * row;
    stSpanEnd* left = right + 1;
    if (xa > xb) {
        std::swap(xa, xb);
        std::swap(rhwA, rhwB);
    }
    left->x = xa;
    left->rhw = rhwA;
    right->x = xb;
    right->rhw = rhwB;
}

// Scans the line a -> b (a not above b) into the span records. A line within
// one row is one span. An x-major line (|dx| > dy) gives each of its rows a
// span from the row's first pixel to the first pixel of the next row; its
// error starts at |dx|/4 - dy, loses dy per column and gains |dx| per row. A
// y-major line gives each row one pixel and steps a column when its error,
// starting at dy/4 - |dx| and losing |dx| per row, drops to 0 or below (then
// gaining dy). Those starts can step once more than the line has rows or
// columns: the steps stop at b, and the last row ends at b. Reciprocal depth
// is linear along the major axis.
// One end of a 3D line on the raster.
struct LineEnd {
    int32_t sx, sy;
    float rhw;
};

void ScanLine(stRasterContext* ctx, const LineEnd& a, const LineEnd& b)
{
    stSpanEnd* ends = ctx->target->edgeRecords;
    const float* recip = ctx->target->recip;
    const int x0 = a.sx, y0 = a.sy, x1 = b.sx, y1 = b.sy;
    const int adx = std::abs(x1 - x0), dy = y1 - y0;
    const int step = x1 >= x0 ? 1 : -1;
    const float drhw = b.rhw - a.rhw;
    if (dy == 0) {
        PutLineSpan(ends, y0, x0, a.rhw, x1, b.rhw);
        return;
    }
    if (adx > dy) {
        const float r = recip[adx];
        const auto rhwAt = [&](int x) { return a.rhw + drhw * (static_cast<float>(std::abs(x - x0)) * r); };
        int err = (adx >> 2) - dy;
        int row = y0, first = x0;
        for (int x = x0; x != x1; x += step) {
            err -= dy;
            if (err < 0 && row < y1) {
                PutLineSpan(ends, row, first, rhwAt(first), x + step, rhwAt(x + step));
                ++row;
                first = x + step;
                err += adx;
            }
        }
        for (; row <= y1; ++row) PutLineSpan(ends, row, first, rhwAt(first), x1, b.rhw);
        return;
    }
    const float r = recip[dy];
    int err = (dy >> 2) - adx;
    int x = x0;
    for (int row = y0; row <= y1; ++row) {
        if (row == y1) x = x1;
        const float rhw = a.rhw + drhw * (static_cast<float>(row - y0) * r);
        PutLineSpan(ends, row, x, rhw, x, rhw);
        err -= adx;
        if (err <= 0) {
            if (x != x1) x += step;
            err += dy;
        }
    }
}

// The line between two ends on the screen, in ctx->color.
int DrawLineEnds(stRasterContext* ctx, LineEnd a, LineEnd b)
{
    if (a.sy > b.sy) std::swap(a, b);
    ScanLine(ctx, a, b);
    DrawSpanFlat(ctx, a.sy, b.sy);
    return RASTER_DRAWN;
}

// The end of a line at a vertex on the screen: raster position held within
// the target, depth of the biased z when the bias is on.
template <class V>
LineEnd LineEndAt(const stRasterContext* ctx, int32_t sx, int32_t sy, const V* v)
{
    return {std::clamp(sx, 0, ctx->rasterWidth - 1), std::clamp(sy, 0, ctx->rasterHeight - 1),
            ctx->biasOn ? 1.0f / (v->zf + ctx->biasVec[0]) : v->rhw};
}

// The full vertex of a frame vertex, projected again from its camera position.
stRasterVertex FullVertex(const stRasterContext* ctx, const stFrameVertex& f)
{
    stRasterVertex v{};
    v.x = f.x;
    v.y = f.y;
    v.z = f.z;
    v.u = f.u;
    v.v = f.v;
    v.color = f.color;
    ProjectRasterVertex(ctx, &v);
    return v;
}

// A clipped line end as a vertex of its own, projected again.
stRasterVertex ClippedLineEnd(const stRasterContext* ctx, const double* pos, const float* uv)
{
    stRasterVertex v{};
    v.x = pos[0];
    v.y = pos[1];
    v.z = pos[2];
    v.u = uv[0];
    v.v = uv[1];
    ProjectRasterVertex(ctx, &v);
    return v;
}

}  // namespace

stRasterContext g_Raster;
uint8_t g_ShadeTable[64 * 256];

// ---- Set-up -------------------------------------------------------------------------

void BindRasterContext(stRasterContext* ctx, stRenderTarget* target, double fovDeg, const stViewProj* proj)
{
    const int w = target->width, h = target->height;
    ctx->target = target;
    ctx->depthBias = 0.0;
    ctx->biasOn = 0;
    ctx->nearZ = NEAR_Z;
    ctx->invNearZ = 1.0 / NEAR_Z;
    ctx->rasterWidth = w;
    ctx->rasterHeight = h;
    // Raster rows count up from the bottom row: the centre row is the one that
    // lands on the target's own centre row, so that the surface lies where the
    // projection puts points, lines and a picture's world file (for an even
    // height h / 2 counted from the bottom is a row above h / 2 from the top).
    const int cx = w / 2, cy = h - 1 - target->centreY;
    ctx->rasterCenterX = cx;
    ctx->rasterCenterY = cy;
    ctx->rasterCenterXD = cx;
    ctx->rasterCenterYD = cy;

    if (fovDeg < FOV_UNSET)
        fovDeg = FOV_DEFAULT;
    else
        fovDeg = std::clamp(fovDeg, FOV_MIN, FOV_MAX);
    // g: the width of one pixel at depth 1.
    const double g = 2.0 * std::tan(fovDeg * std::numbers::pi / 360.0) / std::max(w, h);
    ctx->xMax = (w - 1 - cx) * g;
    ctx->xMin = -cx * g;
    ctx->yMax = (h - 1 - cy) * g;
    ctx->yMin = -cy * g;
    const double F = std::min((w - 1) / (ctx->xMax - ctx->xMin), (h - 1) / (ctx->yMax - ctx->yMin));
    ctx->rasterFocal = F;
    // The upper limits map exactly onto the last column and row, the lower
    // limits EDGE_INSET inside the first ones.
    ctx->xMax += ((w - 1) - (ctx->xMax * F + cx)) * g;
    ctx->yMax += ((h - 1) - (ctx->yMax * F + cy)) * g;
    ctx->xMin += (EDGE_INSET - (ctx->xMin * F + cx)) * g;
    ctx->yMin += (EDGE_INSET - (ctx->yMin * F + cy)) * g;

    ctx->parallel = proj && proj->is3D && proj->sideView ? 1 : 0;
    if (proj) {
        ctx->parScale = proj->invViewSize;
        ctx->parViewSize = proj->viewSize;
    }
    ctx->parXMax = (w - 1 - cx) / F;
    ctx->parYMax = (h - 1 - cy) / F;
    ctx->parXMin = -cx / F;
    ctx->parYMin = -cy / F;
    if (!ctx->spanA) ctx->spanA = DrawSpanFlat;
    if (!ctx->spanB) ctx->spanB = DrawSpanFlat;
}

void BuildShadeTables()
{
    for (int level = 0; level < 64; ++level) {
        const auto s = static_cast<uint32_t>((level + 16) / 79.0 * 65536.0);
        for (uint32_t c = 0; c < 256; ++c) g_ShadeTable[level * 256 + c] = static_cast<uint8_t>((c * s) >> 16);
    }
}

// ---- Primitives ---------------------------------------------------------------------

int RasterizeTriangle(stRasterContext* ctx, stRasterVertex* p, stRasterVertex* q, stRasterVertex* r)
{
    if (!InRasterRange(p) || !InRasterRange(q) || !InRasterRange(r)) return RASTER_INVISIBLE;
    if (BackFacing(ctx, p, q, r)) return RASTER_DRAWN;
    if ((p->code | q->code | r->code) == 0) [[likely]]
        return RasterizeUnclipped(ctx, p, q, r);
    if ((p->code & q->code & r->code) != 0) return RASTER_INVISIBLE;
    return RasterizeClipped(ctx, p, q, r);
}

int RasterizeFrameTriangle(stRasterContext* ctx, const stFrameVertex* p, const stFrameVertex* q,
                           const stFrameVertex* r)
{
    const int any = p->code | q->code | r->code;
    if (any & RASTER_CODE_UNDRAWABLE) return RASTER_INVISIBLE;
    if (BackFacing(ctx, p, q, r)) return RASTER_DRAWN;
    if (any == 0) [[likely]]
        return RasterizeUnclipped(ctx, p, q, r);
    if ((p->code & q->code & r->code) != 0) return RASTER_INVISIBLE;
    stRasterVertex a = FullVertex(ctx, *p), b = FullVertex(ctx, *q), c = FullVertex(ctx, *r);
    return RasterizeClipped(ctx, &a, &b, &c);
}

int DrawRasterLine(stRasterContext* ctx, stRasterVertex* a, stRasterVertex* b)
{
    if (!InRasterRange(a) || !InRasterRange(b)) return RASTER_INVISIBLE;
    const stRasterVertex* va = a;
    const stRasterVertex* vb = b;
    stRasterVertex ea, eb;
    if ((a->code | b->code) != 0) {
        if ((a->code & b->code) != 0) return RASTER_INVISIBLE;
        ctx->nearVertexA.code = ctx->nearVertexB.code = RASTER_FREE_NEAR_VERTEX;
        ClipEdge(ctx, a, b);
        if (a->exitSide == RASTER_SIDE_INVISIBLE) return RASTER_DRAWN;
        ea = ClippedLineEnd(ctx, a->edgeStart, a->edgeStartUV);
        eb = ClippedLineEnd(ctx, b->edgeEnd, b->edgeEndUV);
        if ((ea.code & eb.code) != 0) return RASTER_INVISIBLE;
        va = &ea;
        vb = &eb;
    }
    const double F = ctx->rasterFocal;
    const auto end = [&](const stRasterVertex* v) {
        return LineEndAt(ctx, RoundEven(v->px * F) + ctx->rasterCenterX, RoundEven(v->py * F) + ctx->rasterCenterY, v);
    };
    return DrawLineEnds(ctx, end(va), end(vb));
}

int DrawFrameLine(stRasterContext* ctx, const stFrameVertex* a, const stFrameVertex* b)
{
    if ((a->code | b->code) & RASTER_CODE_UNDRAWABLE) return RASTER_INVISIBLE;
    if ((a->code | b->code) != 0) {
        stRasterVertex fa = FullVertex(ctx, *a), fb = FullVertex(ctx, *b);
        return DrawRasterLine(ctx, &fa, &fb);
    }
    return DrawLineEnds(ctx, LineEndAt(ctx, a->sx, a->sy, a), LineEndAt(ctx, b->sx, b->sy, b));
}
