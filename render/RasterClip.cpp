// Triangles that cross the near plane or a screen side: edge clipping, the
// visible convex polygon with the screen corners it covers, and its fill
// through the span slot spanB.
#include "Raster.h"

#include "RasterInternal.h"

#include <algorithm>
#include <cmath>

using namespace raster;

namespace {

// A point of a clipped edge: camera position, texture coordinates, colour,
// clip code and the side it was moved onto.
struct ClipPoint {
    double p[3];
    float uv[2];
    uint32_t color;
    int code;
    int side;
};

ClipPoint FromVertex(const stRasterVertex* v)
{
    return {{v->x, v->y, v->z}, {v->u, v->v}, v->color, v->code, RASTER_SIDE_NONE};
}

struct Limits {
    double xMax, xMin, yMax, yMin;
};

Limits ScreenLimits(const stRasterContext* ctx)
{
    if (ctx->parallel) return {ctx->parXMax, ctx->parXMin, ctx->parYMax, ctx->parYMin};
    return {ctx->xMax, ctx->xMin, ctx->yMax, ctx->yMin};
}

int XCode(double px, const Limits& L)
{
    return px >= L.xMax ? RASTER_CODE_RIGHT : px <= L.xMin ? RASTER_CODE_LEFT : 0;
}

int YCode(double py, const Limits& L)
{
    return py >= L.yMax ? RASTER_CODE_TOP : py <= L.yMin ? RASTER_CODE_BOTTOM : 0;
}

// Screen coordinate (x/z, or x * parScale in the parallel view) of a camera
// coordinate, computed as ProjectRasterVertex does so that shared edges agree.
double ScreenCoord(const stRasterContext* ctx, double c, double z)
{
    return ctx->parallel ? c * ctx->parScale : c * (1.0 / z);
}

// Colour of m and o mixed with the 8-bit weight w of o, on the red-blue and
// the green byte pairs (the fourth byte is dropped).
uint32_t Mix8(uint32_t m, uint32_t o, int w)
{
    const uint32_t wm = 256 - w, wo = w;
    const uint32_t rb = (((m & 0xFF00FFu) * wm + (o & 0xFF00FFu) * wo) >> 8) & 0xFF00FFu;
    const uint32_t g = (((m & 0xFF00u) * wm + (o & 0xFF00u) * wo) >> 8) & 0xFF00u;
    return rb | g;
}

// Moves m to t * m + (1 - t) * o, t being m's weight at the cut.
void MoveTowards(ClipPoint& m, const ClipPoint& o, float t)
{
    const double td = t, sd = 1.0 - td;
    for (int i = 0; i < 3; ++i) m.p[i] = td * m.p[i] + sd * o.p[i];
    const float s = 1.0f - t;
    m.uv[0] = t * m.uv[0] + s * o.uv[0];
    m.uv[1] = t * m.uv[1] + s * o.uv[1];
    m.color = Mix8(m.color, o.color, std::clamp(RoundEven(256.0f * s), 0, 256));
}

// Cuts m (nearer than the near plane) at the near plane.
void MoveToNear(const stRasterContext* ctx, ClipPoint& m, const ClipPoint& o, const Limits& L)
{
    const auto t = static_cast<float>((o.p[2] - ctx->nearZ) / (o.p[2] - m.p[2]));
    MoveTowards(m, o, t);
    m.p[2] = ctx->nearZ;
    m.side = RASTER_CODE_NEAR;
    const double s = ctx->parallel ? ctx->parScale : ctx->invNearZ;
    m.code = XCode(m.p[0] * s, L) | YCode(m.p[1] * s, L);
}

// Moves whichever end has the code bit onto that screen side. axis 0 is x, 1 is y.
void ClipToSide(const stRasterContext* ctx, ClipPoint& a, ClipPoint& b, int bit, int axis, double limit,
                const Limits& L)
{
    ClipPoint* m = (a.code & bit) ? &a : (b.code & bit) ? &b : nullptr;
    if (!m) return;
    const ClipPoint& o = m == &a ? b : a;
    const auto f = [&](const ClipPoint& c) {
        return ctx->parallel ? c.p[axis] * ctx->parScale - limit : c.p[axis] - limit * c.p[2];
    };
    const double fm = f(*m), fo = f(o);
    MoveTowards(*m, o, static_cast<float>(fo / (fo - fm)));
    m->side = bit;
    m->code = axis == 0 ? YCode(ScreenCoord(ctx, m->p[1], m->p[2]), L)
                        : XCode(ScreenCoord(ctx, m->p[0], m->p[2]), L);
}

stRasterVertex* TakeNearVertex(stRasterContext* ctx, const ClipPoint& c)
{
    stRasterVertex* n = ctx->nearVertexA.code == RASTER_FREE_NEAR_VERTEX   ? &ctx->nearVertexA
                        : ctx->nearVertexB.code == RASTER_FREE_NEAR_VERTEX ? &ctx->nearVertexB
                                                                           : nullptr;
    if (!n) return nullptr;
    *n = stRasterVertex{};
    n->x = c.p[0];
    n->y = c.p[1];
    n->z = c.p[2];
    n->zf = static_cast<float>(c.p[2]);
    n->rhwD = 1.0 / c.p[2];
    n->rhw = static_cast<float>(n->rhwD);
    n->u = c.uv[0];
    n->v = c.uv[1];
    n->color = c.color;
    n->code = c.code;
    return n;
}

// ---- Polygon points -----------------------------------------------------------------

struct Vec3 {
    double x, y, z;
};

Vec3 Pos(const stRasterVertex* v)
{
    return {v->x, v->y, v->z};
}
Vec3 Sub(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double Length(Vec3 a)
{
    return std::sqrt(Dot(a, a));
}

// Area of a triangle from its side lengths (Heron).
double HeronArea(Vec3 a, Vec3 b, Vec3 c)
{
    const double la = Length(Sub(b, c)), lb = Length(Sub(a, c)), lc = Length(Sub(a, b));
    const double h = 0.5 * (la + lb + lc);
    return std::sqrt(std::max(0.0, h * (h - la) * (h - lb) * (h - lc)));
}

void SetPolyPoint(const stRasterContext* ctx, stPolyVertex* pv, const double* pos, const float* uv,
                  uint32_t color, int side)
{
    pv->x = pos[0];
    pv->y = pos[1];
    pv->z = pos[2];
    pv->zb = static_cast<float>(pos[2] + ctx->depthBias);
    pv->rhw = 1.0f / pv->zb;
    pv->u = uv[0];
    pv->v = uv[1];
    pv->color = color;
    pv->side = side;
}

// Appends a point at polygon[e]; the new count (unchanged when the list is full).
int AddPoint(stRasterContext* ctx, int e, const double* pos, const float* uv, uint32_t color, int side)
{
    if (e >= RASTER_MAX_POLYGON) return e;
    SetPolyPoint(ctx, &ctx->polygon[e], pos, uv, color, side);
    return e + 1;
}

// The vertex where the ray through screen corner `corner` meets the plane of
// the triangle triP, triQ, triR, with texture coordinates and colour blended
// from the triangle's corners by area.
void MakeCorner(stRasterContext* ctx, stPolyVertex* out, int corner)
{
    const Limits L = ScreenLimits(ctx);
    const double xc = (corner & RASTER_CODE_RIGHT) ? L.xMax : L.xMin;
    const double yc = (corner & RASTER_CODE_TOP) ? L.yMax : L.yMin;
    const stRasterVertex *P = ctx->triP, *Q = ctx->triQ, *R = ctx->triR;
    const Vec3 p = Pos(P), q = Pos(Q), r = Pos(R);
    const Vec3 n = Cross(Sub(q, p), Sub(r, p));
    const double nq = Dot(n, q);
    Vec3 c;
    if (!ctx->parallel) {
        const Vec3 ray = {xc, yc, 1.0};
        const double nr = Dot(n, ray);
        const double k = nr != 0.0 ? nq / nr : -(std::fabs(p.z) + std::fabs(q.z) + std::fabs(r.z) + ctx->nearZ) * nq;
        c = {k * ray.x, k * ray.y, k * ray.z};
    } else {
        // The parallel view: the corner's line of sight runs along the camera z axis.
        c.x = xc / ctx->parScale;
        c.y = yc / ctx->parScale;
        c.z = n.z != 0.0 ? (nq - n.x * c.x - n.y * c.y) / n.z : p.z;
    }

    const double whole = HeronArea(p, q, r);
    const double wq = whole > 0.0 ? HeronArea(c, p, r) / whole : 0.0;
    const double wr = whole > 0.0 ? HeronArea(c, p, q) / whole : 0.0;
    const float uv[2] = {static_cast<float>(P->u + (Q->u - P->u) * wq + (R->u - P->u) * wr),
                         static_cast<float>(P->v + (Q->v - P->v) * wq + (R->v - P->v) * wr)};
    uint32_t color = P->color;
    if (!(P->color == Q->color && Q->color == R->color)) {
        color = 0;
        for (int s = 0; s < 24; s += 8) {
            const double cp = (P->color >> s) & 0xFF, cq = (Q->color >> s) & 0xFF, cr = (R->color >> s) & 0xFF;
            const double v = cp + (cq - cp) * wq + (cr - cp) * wr;
            color |= static_cast<uint32_t>(std::clamp(static_cast<int>(v), 0, 255)) << s;
        }
    }
    const double pos[3] = {c.x, c.y, c.z};
    SetPolyPoint(ctx, out, pos, uv, color, corner);
}

int AddCorner(stRasterContext* ctx, int e, int corner)
{
    if (e >= RASTER_MAX_POLYGON) return e;
    MakeCorner(ctx, &ctx->polygon[e], corner);
    return e + 1;
}

// Builds the visible polygon from the clipped edges of the n vertices (in
// winding order) and fills it.
void FillClippedEdges(stRasterContext* ctx, stRasterVertex* const* verts, int n)
{
    int e = 0;
    int b = RASTER_SIDE_INVISIBLE;  // side of the last added end
    int c = RASTER_SIDE_INVISIBLE;  // side of the first added start
    for (int i = 0; i < n; ++i) {
        stRasterVertex* s = verts[i];
        stRasterVertex* t = verts[(i + 1) % n];
        if (s->exitSide >= RASTER_SIDE_INVISIBLE) continue;
        if (e == 0) {
            e = AddPoint(ctx, e, s->edgeStart, s->edgeStartUV, s->edgeStartColor, s->entrySide);
            c = s->entrySide;
        } else if (s->entrySide != RASTER_SIDE_NONE) {
            // A start on no side is the previous edge's end, already added.
            if (s->entrySide != b) e += AddScreenCorners(ctx, e, b, s->entrySide);
            e = AddPoint(ctx, e, s->edgeStart, s->edgeStartUV, s->edgeStartColor, s->entrySide);
        }
        e = AddPoint(ctx, e, t->edgeEnd, t->edgeEndUV, t->edgeEndColor, s->exitSide);
        b = s->exitSide;
    }
    if (b != RASTER_SIDE_NONE && b != c) e += AddScreenCorners(ctx, e, b, c);
    if (e > 2) FillClippedPolygon(ctx, e);
}

// The viewing axis meets the triangle's plane in front of the near plane at a
// point inside the triangle.
bool AxisInsideTriangle(const stRasterContext* ctx)
{
    const Vec3 p = Pos(ctx->triP), q = Pos(ctx->triQ), r = Pos(ctx->triR);
    const Vec3 n = Cross(Sub(q, p), Sub(r, p));
    if (n.z == 0.0) return false;
    const double t = Dot(n, p) / n.z;
    if (!(t >= ctx->nearZ)) return false;
    const Vec3 c = {0.0, 0.0, t};
    const Vec3 corners[3] = {p, q, r};
    for (int i = 0; i < 3; ++i) {
        const Vec3 a = corners[i], b = corners[(i + 1) % 3];
        if (Dot(Cross(Sub(b, a), Sub(c, a)), n) < 0.0) return false;
    }
    return true;
}

// ---- Polygon fill -------------------------------------------------------------------

// Writes one chain of span ends (right or left) row by row. Rows come in
// non-decreasing order; on a row written before, the right chain keeps the
// larger x and the left chain the smaller.
struct ChainWriter {
    stSpanEnd* ends;  // ends + 0 (right) or + 1 (left)
    bool right;
    int rowHigh;
    void Put(int row, const EdgeVertex& v)
    {
        stSpanEnd* e = ends + 2 * row;
        if (row > rowHigh || (right ? v.x > e->x : v.x < e->x)) StoreEnd(e, v);
        rowHigh = std::max(rowHigh, row);
    }
};

}  // namespace

namespace raster {

stRasterVertex* ClipEdge(stRasterContext* ctx, stRasterVertex* s, stRasterVertex* e)
{
    ClipPoint a = FromVertex(s), b = FromVertex(e);
    stRasterVertex* nearVertex = nullptr;
    int side = RASTER_SIDE_NONE;
    if ((a.code | b.code) != 0) {
        const Limits L = ScreenLimits(ctx);
        if (a.code == RASTER_CODE_NEAR && b.code == RASTER_CODE_NEAR) {
            side = RASTER_SIDE_INVISIBLE;
        } else {
            if (a.code == RASTER_CODE_NEAR) {
                MoveToNear(ctx, a, b, L);
                nearVertex = TakeNearVertex(ctx, a);
            } else if (b.code == RASTER_CODE_NEAR) {
                MoveToNear(ctx, b, a, L);
                nearVertex = TakeNearVertex(ctx, b);
            }
            if ((a.code & b.code) == 0) {
                ClipToSide(ctx, a, b, RASTER_CODE_RIGHT, 0, L.xMax, L);
                ClipToSide(ctx, a, b, RASTER_CODE_LEFT, 0, L.xMin, L);
                if ((a.code & b.code) == 0) {
                    ClipToSide(ctx, a, b, RASTER_CODE_TOP, 1, L.yMax, L);
                    ClipToSide(ctx, a, b, RASTER_CODE_BOTTOM, 1, L.yMin, L);
                }
            }
            if ((a.code & b.code) != 0) side = RASTER_SIDE_INVISIBLE;
        }
    }
    std::copy(a.p, a.p + 3, s->edgeStart);
    s->edgeStartUV[0] = a.uv[0];
    s->edgeStartUV[1] = a.uv[1];
    s->edgeStartColor = a.color;
    s->startCode = a.code;
    std::copy(b.p, b.p + 3, e->edgeEnd);
    e->edgeEndUV[0] = b.uv[0];
    e->edgeEndUV[1] = b.uv[1];
    e->edgeEndColor = b.color;
    e->endCode = b.code;
    s->entrySide = static_cast<int16_t>(side == RASTER_SIDE_INVISIBLE ? side : a.side);
    s->exitSide = static_cast<int16_t>(side == RASTER_SIDE_INVISIBLE ? side : b.side);
    return nearVertex;
}

int RasterizeClipped(stRasterContext* ctx, stRasterVertex* p, stRasterVertex* q, stRasterVertex* r)
{
    ctx->shadeIndex &= ~0xFF;
    ctx->triP = p;
    ctx->triQ = q;
    ctx->triR = r;
    ctx->nearVertexA.code = ctx->nearVertexB.code = RASTER_FREE_NEAR_VERTEX;
    stRasterVertex* tri[3] = {p, q, r};
    stRasterVertex* cut[3];  // near vertex made on the edge leaving tri[i]
    for (int i = 0; i < 3; ++i) cut[i] = ClipEdge(ctx, tri[i], tri[(i + 1) % 3]);

    // Cut by the near plane: the part in front is the triangle or quadrilateral
    // of the vertices in front and the two cuts, in the triangle's winding; its
    // edges, the cut among them, are clipped to the screen like any others.
    // (Building the polygon from the triangle's own edges would join the two
    // cut points by a straight line on the screen, and would take screen
    // corners behind the near plane whenever the cut leaves the screen.)
    stRasterVertex* poly[4] = {p, q, r, nullptr};
    int n = 3;
    if (ctx->nearVertexA.code != RASTER_FREE_NEAR_VERTEX && ctx->nearVertexB.code != RASTER_FREE_NEAR_VERTEX) {
        n = 0;
        for (int i = 0; i < 3 && n < 4; ++i) {
            if (tri[i]->code != RASTER_CODE_NEAR) poly[n++] = tri[i];
            if (cut[i] && n < 4) poly[n++] = cut[i];
        }
        for (int i = 0; i < n; ++i) ClipEdge(ctx, poly[i], poly[(i + 1) % n]);
    }

    // No edge reaches the screen: the polygon lies off one side, or covers the
    // whole screen when the viewing axis meets the triangle.
    bool anyOnScreen = false;
    int shared = ~0;
    for (int i = 0; i < n; ++i) {
        anyOnScreen |= poly[i]->startCode == 0;
        shared &= poly[i]->startCode;
    }
    if (!anyOnScreen) {
        if (shared != 0 || !AxisInsideTriangle(ctx)) return RASTER_INVISIBLE;
        FillWholeScreen(ctx);
        return RASTER_DRAWN_CLIPPED;
    }
    FillClippedEdges(ctx, poly, n);
    return RASTER_DRAWN_CLIPPED;
}

}  // namespace raster

// ---- Exported operations ------------------------------------------------------------

void FillClippedTriangle(stRasterContext* ctx, stRasterVertex* p, stRasterVertex* q, stRasterVertex* r)
{
    if (!InRasterRange(p) || !InRasterRange(q) || !InRasterRange(r)) return;
    stRasterVertex* verts[3] = {p, q, r};
    FillClippedEdges(ctx, verts, 3);
}

void FillClippedQuad(stRasterContext* ctx, stRasterVertex* p, stRasterVertex* q, stRasterVertex* r,
                     stRasterVertex* s)
{
    if (!InRasterRange(p) || !InRasterRange(q) || !InRasterRange(r) || !InRasterRange(s)) return;
    stRasterVertex* verts[4] = {p, q, r, s};
    FillClippedEdges(ctx, verts, 4);
}

void FillWholeScreen(stRasterContext* ctx)
{
    const int corners[4] = {RASTER_CORNER_LEFT_TOP, RASTER_CORNER_LEFT_BOTTOM, RASTER_CORNER_RIGHT_BOTTOM,
                            RASTER_CORNER_RIGHT_TOP};
    for (int i = 0; i < 4; ++i) MakeCorner(ctx, &ctx->polygon[i], corners[i]);
    FillClippedPolygon(ctx, 4);
}

int AddScreenCorners(stRasterContext* ctx, int next, int b, int d)
{
    constexpr int R = RASTER_CODE_RIGHT, L = RASTER_CODE_LEFT, T = RASTER_CODE_TOP, B = RASTER_CODE_BOTTOM;
    if (b == RASTER_SIDE_NONE || d == RASTER_SIDE_NONE || b == RASTER_CODE_NEAR || d == RASTER_CODE_NEAR) return 0;
    // Counter-clockwise round the screen: right side up, top leftwards, left
    // side down, bottom rightwards. Each row: the corners passed from side b,
    // in order, and the sides d for which each is passed.
    struct Pass {
        int corner;
        int sides;
    };
    const Pass* walk = nullptr;
    static const Pass fromRight[3] = {{RASTER_CORNER_RIGHT_TOP, T | L | B}, {RASTER_CORNER_LEFT_TOP, L | B},
                                      {RASTER_CORNER_LEFT_BOTTOM, B}};
    static const Pass fromLeft[3] = {{RASTER_CORNER_LEFT_BOTTOM, R | T | B}, {RASTER_CORNER_RIGHT_BOTTOM, R | T},
                                     {RASTER_CORNER_RIGHT_TOP, T}};
    static const Pass fromTop[3] = {{RASTER_CORNER_LEFT_TOP, R | L | B}, {RASTER_CORNER_LEFT_BOTTOM, R | B},
                                    {RASTER_CORNER_RIGHT_BOTTOM, R}};
    static const Pass fromBottom[3] = {{RASTER_CORNER_RIGHT_BOTTOM, R | L | T}, {RASTER_CORNER_RIGHT_TOP, L | T},
                                       {RASTER_CORNER_LEFT_TOP, L}};
    switch (b) {
    case R: walk = fromRight; break;
    case L: walk = fromLeft; break;
    case T: walk = fromTop; break;
    case B: walk = fromBottom; break;
    default: return 0;
    }
    int e = next;
    for (int i = 0; i < 3; ++i)
        if (walk[i].sides & d) e = AddCorner(ctx, e, walk[i].corner);
    return e - next;
}

void FillClippedPolygon(stRasterContext* ctx, int count)
{
    if (count < 3) return;
    count = std::min(count, RASTER_MAX_POLYGON);
    const double F = ctx->rasterFocal;
    const int w = ctx->rasterWidth, h = ctx->rasterHeight;
    stPolyVertex* poly = ctx->polygon;

    // Raster positions: vertices on a side lie on its edge pixels; the others
    // project as the unclipped vertices do, so that shared edges agree.
    int low = 0, nearest = 0;
    int yLow = 0, yHigh = 0;
    for (int i = 0; i < count; ++i) {
        stPolyVertex& v = poly[i];
        if (v.side & RASTER_CODE_RIGHT)
            v.sx = w - 1;
        else if (v.side & RASTER_CODE_LEFT)
            v.sx = 0;
        else
            v.sx = RoundEven(ScreenCoord(ctx, v.x, v.z) * F) + ctx->rasterCenterX;
        if (v.side & RASTER_CODE_TOP)
            v.sy = h - 1;
        else if (v.side & RASTER_CODE_BOTTOM)
            v.sy = 0;  // the bottom pixel row is raster row 0
        else
            v.sy = RoundEven(ScreenCoord(ctx, v.y, v.z) * F) + ctx->rasterCenterY;
        v.sx = std::clamp(v.sx, 0, w - 1);
        v.sy = std::clamp(v.sy, 0, h - 1);
        if (i == 0 || v.sy < yLow) {
            yLow = v.sy;
            low = i;
        }
        yHigh = i == 0 ? v.sy : std::max(yHigh, v.sy);
        if (v.rhw > poly[nearest].rhw) nearest = i;
    }
    if (yLow == yHigh) return;

    const float zNearest = 1.0f / poly[nearest].rhw;
    EdgeVertex ev[RASTER_MAX_POLYGON];
    for (int i = 0; i < count; ++i) {
        stPolyVertex& v = poly[i];
        const float q = v.rhw * zNearest;
        v.persIndex = static_cast<int32_t>(q * PERS_SCALE_POLYGON);
        ev[i] = {v.sx, v.sy, v.rhw, v.u, v.v, q, v.persIndex, v.color};
    }

    // Forward through the list from the lowest vertex: the right ends; backward: the left ends.
    stSpanEnd* ends = ctx->target->edgeRecords;
    const float* recip = ctx->target->recip;
    for (int dir : {1, -1}) {
        ChainWriter out{ends + (dir == 1 ? 0 : 1), dir == 1, -1};
        const auto put = [&out](int row, const EdgeVertex& v) { out.Put(row, v); };
        int i = low;
        out.Put(ev[i].y, ev[i]);
        for (int steps = 0; ev[i].y != yHigh && steps < count; ++steps) {
            const int j = (i + dir + count) % count;
            if (ev[j].y > ev[i].y)
                WalkEdge<EDGE_PERSP | EDGE_COLOR8>(recip, ev[i], ev[j], put);
            else
                out.Put(std::max(ev[j].y, yLow), ev[j]);
            i = j;
        }
        out.Put(yHigh, ev[i]);
    }
    ctx->spanB(ctx, yLow, yHigh);
}
