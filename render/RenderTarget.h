#pragma once
// The render target: an off-screen 32-bit picture with its depth buffer, span
// records and reciprocal tables, and the pixel, point and line primitives that
// every drawing layer uses.
//
// Pixels are 32-bit values, bytes blue, green, red and a fourth byte; pixel
// (x, y) is pixels[y * stride + x], row 0 at the top. The depth buffer holds
// 1/z (z > 0, the distance along the view axis) as a float; 0 is infinitely far
// and a larger value is nearer. Both axes are allocated rounded up to a
// multiple of 256 pixels, so that small resizes keep the buffers.

#include "platform/gdi/GdiTypes.h"

#include <cstdint>

struct stViewProj;
struct stSpanEnd;

struct stRenderTarget {
    HDC hdc;                // memory device context compatible with the screen
    HBITMAP hBitmap;        // the DIB section, selected into hdc
    HGDIOBJ hOldBitmap;     // the bitmap the selection displaced
    uint32_t* pixels;       // the DIB section's pixel memory
    BITMAPINFO bmi;         // 32 bits per pixel, rounded size, negative height (top-down)
    int32_t clipLeft, clipTop, clipRight, clipBottom;  // line clip rectangle, inclusive
    int32_t width, height;  // visible size asked for
    int32_t centreX, centreY;
    int32_t boundsLeft, boundsTop, boundsRight, boundsBottom;  // (0, 0, width - 1, height - 1)
    int32_t stride;         // pixels per row: the rounded width
    float* recip;           // rounded width + rounded height entries: 1/i, entry 0 = 1
    int32_t allocFailed;    // 1 when the last creation could not allocate its buffers
    float* depth;           // 1/z per pixel; null until AllocDepthBuffers
    stSpanEnd* edgeRecords; // span records of the rasteriser: 2 * rounded height + 4
    int32_t depthState;     // TARGET_DEPTH_*
};

constexpr int TARGET_MIN_SIDE = 8;
constexpr int TARGET_ROUND = 256;
constexpr int TARGET_ROUND_LIMIT = 7936;  // larger sides are allocated as asked
constexpr int TARGET_EDGE_RECORD_BYTES = 32;

// Results of CreateRenderTarget.
constexpr int TARGET_OK = 0;
constexpr int TARGET_NO_BUFFERS = -1;   // bitmap kept; recip or the depth buffers missing
constexpr int TARGET_REFUSED = -2;      // no target, or a side below TARGET_MIN_SIDE
constexpr int TARGET_NO_BITMAP = -3;    // device context or bitmap not created

// depthState
constexpr int TARGET_DEPTH_READY = 0;
constexpr int TARGET_DEPTH_FAILED = 1;
constexpr int TARGET_DEPTH_NONE = -1;

// Results of the point primitives.
constexpr int POINT_DRAWN = 0;
constexpr int POINT_OUTSIDE = 1;
constexpr int POINT_HIDDEN = 2;         // hidden, no depth buffer, or depth <= 0
constexpr int POINT_FAR_OUTSIDE = 4;

// Point size codes of PutTargetPoint and PutTargetPointDepth.
constexpr int POINT_SIZE_3X3 = 0;
constexpr int POINT_SIZE_1 = 1;
constexpr int POINT_SIZE_2 = 2;         // (x - 1, y) and (x, y)
constexpr int POINT_SIZE_3X2 = 3;       // any other value too: columns x - 1..x + 1, rows y - 1..y

// Line records of the primitives.
struct stFrameLine {
    int32_t x1, y1, x2, y2;
    uint32_t color;
};
struct stFrameLineF {
    float x1, y1, x2, y2;
    uint32_t color;
};

// Allocation size of one axis.
int RoundTargetSide(int side);

extern stRenderTarget g_RenderTarget;   // the main view's picture
extern float g_RecipTable[514][2];      // {512 / i, i / 512}; pair 0 = pair 1, pairs 512, 513 = {1, 1}

// ---- Creation -----------------------------------------------------------------------
int CreateRenderTarget(int width, int height, stRenderTarget* target, stViewProj* proj = nullptr);
// The target of a view's client area (width x height) with one spare row below it;
// the centre is the client area's, where the view's mouse maths put it.
int CreateClientRenderTarget(int width, int height, stRenderTarget* target, stViewProj* proj);
void ReleaseRenderTarget(stRenderTarget* target);
void AllocDepthBuffers(stRenderTarget* target);

// ---- Points -------------------------------------------------------------------------
// Pixels of a point of the given size code: columns x0..x1 on rows y0..y1.
struct stPointBox {
    int x0, x1, y0, y1;
};
// The box of the point at (x, y); false when it does not lie wholly inside the
// bounds rectangle (then the point primitives draw nothing).
bool TargetPointBox(const stRenderTarget* target, int x, int y, int sizeCode, stPointBox* box);
void PutFrameDot3x3(int x, int y, uint32_t color);
int PutTargetPoint(stRenderTarget* target, int x, int y, uint32_t color, int sizeCode);
int PutTargetDot3x3Depth(stRenderTarget* target, int x, int y, uint32_t color, float depth);
int PutTargetPointDepth(stRenderTarget* target, int x, int y, uint32_t color, float depth, int sizeCode);
int TestTargetDepth(const stRenderTarget* target, int x, int y, float depth);

// ---- Lines --------------------------------------------------------------------------
// The DrawFrame* lines draw into g_RenderTarget.
void DrawFrameLine(int x1, int y1, int x2, int y2, uint32_t color);
void DrawFrameLinePts(POINT p1, POINT p2, uint32_t color);
void DrawFrameLineF(const stFrameLineF* line);
void DrawFrameLineDotted(const stFrameLine* line);   // pixels 1, 3, 5, ...
void DrawFrameLineThick(const stFrameLine* line);    // three pixels across
void DrawTargetLine(stRenderTarget* target, const stFrameLine* line);
// Points relative to the target centre, y upwards.
void DrawTargetLineCentred(stRenderTarget* target, POINT p1, POINT p2, uint32_t color);
// In the colour of the end with the smaller screen x (the first on a tie).
void DrawTargetLineCentred2(stRenderTarget* target, POINT p1, POINT p2, uint32_t color1, uint32_t color2);
// Pixels strictly nearer than the stored depth; every pixel without a depth buffer.
void DrawTargetLineDepth(stRenderTarget* target, int x1, int y1, int x2, int y2, uint32_t color, float depth);
// Bit 0 of the pattern decides the first pixel; the pattern turns right one bit
// per pixel and is stored back, so a polyline continues its dashes.
void DrawTargetLinePattern(stRenderTarget* target, const stFrameLine* line, uint32_t* pattern);

// ---- Whole picture --------------------------------------------------------------------
// Dims blue, green and red of every visible pixel to g_BackImageBrightness percent
// when that is below 100.
void DimRenderTarget(stRenderTarget* target);
// The picture moved as the view moved, while the frame of the new view is still
// to be drawn: pixel (x, y) afterwards shows the pixel nearest to
// ((x - fx) / f + fx - dx, (y - fy) / f + fy - dy) before (halves round up),
// and fill where that lies off the picture. f scales about the pixel (fx, fy); dx, dy shift (right
// and down positive). Nothing is done for f <= 0.
void MoveTargetPicture(stRenderTarget* target, double f, double fx, double fy, int dx, int dy, uint32_t fill);
