#pragma once
// The software triangle rasteriser of the 3D view: camera transform, vertex
// projection with a reciprocal depth, back-face culling, near-plane and screen
// clipping, edge set-up into per-row span records, and the span routines that
// test and write the depth buffer and the pixels.
//
// Camera coordinates: x right, y up, z forward (depth). Raster coordinates: x
// right, y up, raster row 0 at the bottom; raster (x, y) is the render-target
// pixel in column x of row boundsBottom - y. Everything runs on the
// user-interface thread: the context and the target's span records are scratch
// state of the call in progress.

#include "RenderTarget.h"
#include "ViewProjection.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct stRasterContext;

// One end of a row span: row r of the target's span records holds the right end
// at index 2r and the left end at 2r + 1. A row is drawn from the left x to the
// right x, both included.
struct stSpanEnd {
    float rhw;          // reciprocal depth
    int32_t x;
    float u, v;         // texel column and row
    int32_t persIndex;  // 16.16; the upper 16 bits index g_RecipTable
    uint32_t color;
    uint32_t unused[2];
};

// Fills raster rows first..last (inclusive) from the span records.
using SpanRoutine = void (*)(stRasterContext* ctx, int first, int last);

// Clip codes of a vertex and side codes of clipped points.
constexpr int RASTER_CODE_NEAR = 2;     // nearer than nearZ
constexpr int RASTER_CODE_RIGHT = 4;    // x/z >= xMax
constexpr int RASTER_CODE_LEFT = 8;     // x/z <= xMin
constexpr int RASTER_CODE_TOP = 16;     // y/z >= yMax
constexpr int RASTER_CODE_BOTTOM = 32;  // y/z <= yMin
constexpr int RASTER_SIDE_NONE = 0;
constexpr int RASTER_SIDE_INVISIBLE = 256;  // the edge has no visible part
constexpr int RASTER_CORNER_RIGHT_TOP = RASTER_CODE_RIGHT | RASTER_CODE_TOP;
constexpr int RASTER_CORNER_LEFT_TOP = RASTER_CODE_LEFT | RASTER_CODE_TOP;
constexpr int RASTER_CORNER_RIGHT_BOTTOM = RASTER_CODE_RIGHT | RASTER_CODE_BOTTOM;
constexpr int RASTER_CORNER_LEFT_BOTTOM = RASTER_CODE_LEFT | RASTER_CODE_BOTTOM;
constexpr int RASTER_FREE_NEAR_VERTEX = -1;  // code of an unused near vertex

constexpr int RASTER_UNSHADED = 0x3F00;  // shadeIndex of level 63: no shading
constexpr int RASTER_MAX_POLYGON = 12;

// Results of RasterizeTriangle and DrawRasterLine.
constexpr int RASTER_DRAWN = 0;          // culled, or drawn without clipping
constexpr int RASTER_DRAWN_CLIPPED = 1;
constexpr int RASTER_INVISIBLE = -1;

struct stRasterVertex {
    float rhw;           // reciprocal depth handed to the spans
    float zf;            // camera z, single precision
    float u, v;          // texel column and row
    int32_t sx, sy;      // raster position
    double rhwD;         // 1/z
    int32_t code;        // RASTER_CODE_*
    int32_t startCode;   // code of the clipped start of the edge leaving this vertex
    int32_t endCode;     // code of the clipped end of the edge arriving at this vertex
    int32_t persIndex;
    uint32_t color;      // vertex colour of untextured triangles
    double x, y, z;      // world (Y, Z, X) when given; camera x, y, z after TransformToCamera
    double px, py;       // x/z and y/z (perspective), x and y times parScale (parallel)
    double edgeStart[3]; // camera position of the clipped start of the edge leaving this vertex
    double edgeEnd[3];   // camera position of the clipped end of the edge arriving at this vertex
    float edgeStartUV[2], edgeEndUV[2];
    uint32_t edgeStartColor, edgeEndColor;
    int16_t exitSide;    // side where the edge leaving this vertex leaves the screen
    int16_t entrySide;   // side where the edge leaving this vertex enters the screen
};

// A vertex projected once for a frame and shared by the triangles and lines
// that meet at it (RasterizeFrameTriangle, DrawFrameLine): what the unclipped
// set-up reads, and the camera position from which a clipped primitive
// projects its corners again in full. One cache line, aligned to one: a corner
// read costs one line.
struct alignas(64) stFrameVertex {
    double x, y, z;      // camera position
    double py;           // as in stRasterVertex: orders the corners
    int32_t sx, sy;      // raster position; meaningful with code 0
    float rhw, zf;
    float u, v;          // texel column and row
    int32_t code;        // RASTER_CODE_*, or RASTER_CODE_UNDRAWABLE
    uint32_t color;
};
static_assert(sizeof(stFrameVertex) == 64);

// Code of a frame vertex outside InRasterRange: its primitives are not drawn.
constexpr int RASTER_CODE_UNDRAWABLE = 1;

// A vertex of a clipped polygon.
struct stPolyVertex {
    float rhw;           // 1 / (z + depthBias)
    float zb;            // z + depthBias
    float u, v;
    double x, y, z;      // camera position
    int32_t sx, sy;      // raster position
    int32_t persIndex;
    int32_t side;        // side code; the corners are the ORs of two sides
    uint32_t color;
};

struct stRasterContext {
    uint32_t color;        // colour of the current primitive (flat spans, lines)
    int32_t shadeIndex;    // shade level * 256; RASTER_UNSHADED means level 63
    int32_t parallel;      // 1: side view (parallel projection)
    double nearZ;          // 0.01
    double invNearZ;       // 100
    double xMax, yMax, xMin, yMin;  // x/z and y/z on the screen (perspective); kept in this order
    double rasterCenterYD, rasterCenterXD;
    double rasterFocal;    // F, pixels
    double depthBias;
    double parXMax, parYMax, parXMin, parYMin;  // the same for the parallel projection, same order
    double parScale;       // invViewSize of the projection
    double parViewSize;
    int32_t biasOn;        // vertex reciprocals are taken of z + biasVec
    int32_t rasterCenterY, rasterCenterX;
    int32_t rasterHeight, rasterWidth;
    float biasVec[4];
    float biasDepths[4];
    stRenderTarget* target;
    uint32_t texWidth, texHeight;
    int32_t texStride;     // bytes per texture row
    int32_t texBits;       // 1, up to 8 (palette index), otherwise 32
    const void* texData;   // null: untextured
    const uint32_t* texPalette;
    stPolyVertex polygon[RASTER_MAX_POLYGON];
    stRasterVertex nearVertexA, nearVertexB;
    stRasterVertex *triP, *triQ, *triR;
    SpanRoutine spanA;     // untextured and affinely textured triangles
    SpanRoutine spanB;     // perspective-textured triangles and every clipped polygon
    // Non-zero: the spans write only raster rows rowFirst..rowLast, so that
    // threads with their own context and span records can share one target,
    // each drawing its band of rows.
    int32_t rowBand;
    int32_t rowFirst, rowLast;
};

extern stRasterContext g_Raster;         // bound to g_RenderTarget and g_ViewProj
extern uint8_t g_ShadeTable[64 * 256];   // row L maps a byte c to c * (L + 16) / 79

// ---- Set-up and vertices ------------------------------------------------------------
void BindRasterContext(stRasterContext* ctx, stRenderTarget* target, double fovDeg, const stViewProj* proj);
void BuildShadeTables();
// World (Y, Z, X) in x, y, z becomes camera (x, y, z): camMatrix applied to
// the position relative to the eye.
void TransformToCamera(const stViewProj* proj, stRasterVertex* a, stRasterVertex* b = nullptr,
                       stRasterVertex* c = nullptr);
// zf, code, rhw, rhwD, px and py of a vertex in camera coordinates.
void ProjectRasterVertex(const stRasterContext* ctx, stRasterVertex* v);

// The frame vertex of a vertex in camera coordinates that ProjectRasterVertex
// has projected, with its u, v and colour (inline, below).
inline stFrameVertex MakeFrameVertex(const stRasterContext* ctx, const stRasterVertex& v);

// ---- Primitives ---------------------------------------------------------------------
// Counter-clockwise on the screen is the front face.
int RasterizeTriangle(stRasterContext* ctx, stRasterVertex* p, stRasterVertex* q, stRasterVertex* r);
// RasterizeTriangle of the frame vertices' full vertices, with the same result
// and pixels: the unclipped case reads the frame vertices as they are.
int RasterizeFrameTriangle(stRasterContext* ctx, const stFrameVertex* p, const stFrameVertex* q,
                           const stFrameVertex* r);
// One-pixel depth-tested line in ctx->color.
int DrawRasterLine(stRasterContext* ctx, stRasterVertex* a, stRasterVertex* b);
// DrawRasterLine of the frame vertices' full vertices.
int DrawFrameLine(stRasterContext* ctx, const stFrameVertex* a, const stFrameVertex* b);

// ---- Clipped triangles --------------------------------------------------------------
void FillClippedTriangle(stRasterContext* ctx, stRasterVertex* p, stRasterVertex* q, stRasterVertex* r);
void FillClippedQuad(stRasterContext* ctx, stRasterVertex* p, stRasterVertex* q, stRasterVertex* r,
                     stRasterVertex* s);
void FillWholeScreen(stRasterContext* ctx);
// Adds the screen corners met walking counter-clockwise from side b to side d
// at polygon[next...]; returns how many.
int AddScreenCorners(stRasterContext* ctx, int next, int b, int d);
void FillClippedPolygon(stRasterContext* ctx, int count);

// ---- Span routines ------------------------------------------------------------------
void DrawSpanFlat(stRasterContext* ctx, int first, int last);
void DrawSpanFlatShaded(stRasterContext* ctx, int first, int last);
void DrawSpanFlatBlend(stRasterContext* ctx, int first, int last);
void DrawSpanFlatShadedBlend(stRasterContext* ctx, int first, int last);
void DrawSpanGouraud(stRasterContext* ctx, int first, int last);
void DrawSpanGouraudBlend(stRasterContext* ctx, int first, int last);
void DrawSpanTexAffine(stRasterContext* ctx, int first, int last);
void DrawSpanTexPersp(stRasterContext* ctx, int first, int last);
void DrawSpanTexAffineBlend(stRasterContext* ctx, int first, int last);
void DrawSpanTexPerspBlend(stRasterContext* ctx, int first, int last);

// ---- Vertex operations, inline: they run for every vertex of a frame -------------------

// Nearest integer, ties to even (the processor's default rounding mode).
inline int32_t RoundEven(double v)
{
#if defined(__SSE2__)
    return _mm_cvtsd_si32(_mm_set_sd(v));
#else
    return static_cast<int32_t>(std::nearbyint(v));
#endif
}

inline int32_t RoundEven(float v)
{
#if defined(__SSE2__)
    return _mm_cvtss_si32(_mm_set_ss(v));
#else
    return static_cast<int32_t>(std::nearbyint(v));
#endif
}

// Camera coordinates beyond this many metres, or not numbers at all, make a
// primitive that is not drawn: the screen positions, clipping cuts and
// perspective indices of such a vertex do not fit their integers. Survey data
// lie within a few thousand kilometres of the eye.
constexpr double RASTER_COORD_LIMIT = 1e9;

inline bool InRasterRange(const stRasterVertex* v)
{
    return std::fabs(v->x) <= RASTER_COORD_LIMIT && std::fabs(v->y) <= RASTER_COORD_LIMIT &&
           std::fabs(v->z) <= RASTER_COORD_LIMIT;
}

inline void TransformToCamera(const stViewProj* proj, stRasterVertex* a, stRasterVertex* b, stRasterVertex* c)
{
    // Matrix and eye read once: the vertex stores could alias them.
    const double* m = proj->camMatrix;
    const double m0 = m[0], m1 = m[1], m2 = m[2], m3 = m[3], m4 = m[4], m5 = m[5], m6 = m[6], m7 = m[7], m8 = m[8];
    const double eyeY = proj->eyeY, eyeZ = proj->eyeZ, eyeX = proj->eyeX;
    for (stRasterVertex* v : {a, b, c}) {
        if (!v) continue;
        const double dy = v->x - eyeY, dz = v->y - eyeZ, dx = v->z - eyeX;
        v->x = m0 * dy + m1 * dz + m2 * dx;
        v->y = m3 * dy + m4 * dz + m5 * dx;
        v->z = m6 * dy + m7 * dz + m8 * dx;
    }
}

inline void ProjectRasterVertex(const stRasterContext* ctx, stRasterVertex* v)
{
    const double z = v->z;
    v->zf = static_cast<float>(z);
    if (z < ctx->nearZ) {
        v->code = RASTER_CODE_NEAR;
        v->px = v->py = 0.0;
        return;
    }
    const double rhw = 1.0 / z;
    v->rhwD = rhw;
    v->rhw = static_cast<float>(rhw);
    // Limits in the order xMax, yMax, xMin, yMin; x/z is taken as x * (1/z).
    const double* L = ctx->parallel ? &ctx->parXMax : &ctx->xMax;
    const double f = ctx->parallel ? ctx->parScale : rhw;
    const double px = v->x * f, py = v->y * f;
    v->px = px;
    v->py = py;
    int code = px >= L[0] ? RASTER_CODE_RIGHT : px <= L[2] ? RASTER_CODE_LEFT : 0;
    code |= py >= L[1] ? RASTER_CODE_TOP : py <= L[3] ? RASTER_CODE_BOTTOM : 0;
    v->code = code;
}

inline stFrameVertex MakeFrameVertex(const stRasterContext* ctx, const stRasterVertex& v)
{
    stFrameVertex f{v.x, v.y, v.z, v.py, 0, 0, v.rhw, v.zf, v.u, v.v, v.code, v.color};
    if (!InRasterRange(&v)) {
        f.code = RASTER_CODE_UNDRAWABLE;
    } else if (v.code == 0) {
        const double F = ctx->rasterFocal;
        f.sx = RoundEven(v.px * F) + ctx->rasterCenterX;
        f.sy = RoundEven(v.py * F) + ctx->rasterCenterY;
    }
    return f;
}
