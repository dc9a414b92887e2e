// Render target creation and release, the depth buffers, and the point, line
// and dimming primitives.
#include "RenderTarget.h"

#include "Raster.h"
#include "StrokeFont.h"
#include "TargetLineSteps.h"
#include "ViewProjection.h"
#include "app/StartValues.h"
#include "platform/gdi/Gdi.h"
#include "platform/kernel/GlobalMemory.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

using target_steps::ClipAndStep;
using target_steps::ClipLine;
using target_steps::StepLine;

// EdgeBytes sizes the block with the constant while the span code indexes it as stSpanEnd, so the
// two sizes must agree or the last rows would fall outside the block.
static_assert(sizeof(stSpanEnd) == TARGET_EDGE_RECORD_BYTES);

// A GMEM_FIXED block's handle is its address, hence the plain cast. The memory is not cleared, a
// failure gives null, and the block must go back through FreeBlock.
void* AllocBlock(size_t bytes)
{
    return reinterpret_cast<void*>(GlobalAlloc(GMEM_FIXED, bytes));
}

// Takes the pointer by reference and nulls it, so a second call does nothing and a null pointer
// can stand for "no buffer" in the drawing functions.
template <class T>
void FreeBlock(T*& p)
{
    if (p) GlobalFree(reinterpret_cast<HGLOBAL>(p));
    p = nullptr;
}

// ---- The bitmap ---------------------------------------------------------------------
// A top-down 32-bit DIB section of the rounded size selected into a memory
// device context; the primitives write its pixel memory directly.

bool CreateTargetBitmap(stRenderTarget* t, int roundedW, int roundedH)
{
    BITMAPINFOHEADER& h = t->bmi.bmiHeader;
    // h refers into this same structure, so it stays valid across the reset, which zeroes the
    // header fields not set below.
    t->bmi = BITMAPINFO{};
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = roundedW;
    // The negative height makes row 0 the top one, so pixel (x, y) lies at y * stride + x.
    // TargetBitmapIs and AllocDepthBuffers flip the sign back when they read it.
    h.biHeight = -roundedH;
    h.biPlanes = 1;
    h.biBitCount = 32;
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(static_cast<size_t>(roundedW) * roundedH * 4);
    t->hdc = CreateCompatibleDC(nullptr);
    if (!t->hdc) return false;
    void* bits = nullptr;
    t->hBitmap = CreateDIBSection(t->hdc, &t->bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // A failure here leaves the device context in place; the caller clears it with
    // DestroyTargetBitmap.
    if (!t->hBitmap) return false;
    t->pixels = static_cast<uint32_t*>(bits);
    // The previous bitmap is kept because ours must be deselected before it can be deleted.
    t->hOldBitmap = SelectObject(t->hdc, t->hBitmap);
    return true;
}

// Copes with a half-built target: each handle is tested first. The order matters, as GDI does not
// delete a bitmap still selected into a device context. The header in bmi keeps its size, so
// pixels, not the header, tells whether a bitmap exists.
void DestroyTargetBitmap(stRenderTarget* t)
{
    if (t->hdc && t->hOldBitmap) SelectObject(t->hdc, t->hOldBitmap);
    if (t->hBitmap) DeleteObject(t->hBitmap);
    if (t->hdc) DeleteDC(t->hdc);
    t->hdc = nullptr;
    t->hBitmap = nullptr;
    t->hOldBitmap = nullptr;
    t->pixels = nullptr;
}

bool TargetBitmapIs(const stRenderTarget* t, int roundedW, int roundedH)
{
    return t->bmi.bmiHeader.biWidth == roundedW && t->bmi.bmiHeader.biHeight == -roundedH;
}

// ---- Sizes --------------------------------------------------------------------------

size_t EdgeBytes(int roundedH)
{
    // Two records per row, the right end at 2 * r and the left at 2 * r + 1, and four spare ones:
    // 600 rows give 1204 records.
    return static_cast<size_t>(2 * roundedH + 4) * TARGET_EDGE_RECORD_BYTES;
}

// Size, centre, bounds and clip rectangle of the visible area; the projection's
// screen fields alike.
void SetVisibleArea(stRenderTarget* t, int width, int height, stViewProj* proj)
{
    t->width = width;
    t->height = height;
    t->centreX = width / 2;
    t->centreY = height / 2;
    t->clipLeft = t->clipTop = 0;
    // Clip and bounds edges are inclusive, so a width of 800 ends at column 799. They follow the
    // visible size, while the stride follows the rounded one.
    t->clipRight = width - 1;
    t->clipBottom = height - 1;
    t->boundsLeft = t->boundsTop = 0;
    t->boundsRight = width - 1;
    t->boundsBottom = height - 1;
    if (proj) {
        proj->screenWidth = width;
        proj->screenHeight = height;
        proj->screenCenterX = t->centreX;
        proj->screenCenterY = t->centreY;
        proj->boundsRect = {0, 0, width - 1, height - 1};
        proj->viewportRect = {0, 0, width - 1, height - 1};
    }
}

// Entry i holds 512 / i and i / 512, so index 256 gives 2.0 and 0.5: the perspective spans take q
// from the second column and its reciprocal from the first. The second part fills the target's own
// table of 1 / n, by which a span of n steps gets its increment per pixel.
void FillRecipTables(stRenderTarget* t, int entries)
{
    for (int i = 1; i < 512; ++i) {
        g_RecipTable[i][0] = 512.0f / static_cast<float>(i);
        g_RecipTable[i][1] = static_cast<float>(i) / 512.0f;
    }
    // Index 0 repeats index 1, which avoids a division by zero; 512 and 513 both hold 1.0, so the
    // top end has one entry to spare.
    g_RecipTable[0][0] = g_RecipTable[1][0];
    g_RecipTable[0][1] = g_RecipTable[1][1];
    g_RecipTable[512][0] = g_RecipTable[512][1] = 1.0f;
    g_RecipTable[513][0] = g_RecipTable[513][1] = 1.0f;
    if (t->recip) {
        t->recip[0] = 1.0f;
        // The count must be the one the block was allocated with, rw + rh in CreateRenderTarget.
        for (int i = 1; i < entries; ++i) t->recip[i] = 1.0f / static_cast<float>(i);
    }
}

// ---- Depth values -------------------------------------------------------------------
// The depth buffer holds 1/z; non-negative floats order like their bit patterns.

uint32_t DepthBits(float rhw)
{
    return std::bit_cast<uint32_t>(rhw);
}

// Writes colour and 1/z when the new value is at least the stored one; true when written.
bool PutDepthPixel(stRenderTarget* t, int x, int y, uint32_t color, float rhw)
{
    // The caller has checked that the pixel is inside and that a depth buffer exists. Nearer means
    // larger: depth 2 stores 0.5 and hides depth 4, which gives 0.25. An equal value passes, so of
    // two points at the same depth the later one shows.
    const size_t i = static_cast<size_t>(y) * t->stride + x;
    if (std::bit_cast<int32_t>(rhw) < std::bit_cast<int32_t>(t->depth[i])) return false;
    t->depth[i] = rhw;
    t->pixels[i] = color;
    return true;
}

bool InsideBounds(const stRenderTarget* t, int x, int y)
{
    return x >= t->boundsLeft && x <= t->boundsRight && y >= t->boundsTop && y <= t->boundsBottom;
}

// One pixel short of each edge, so that a 3x3 dot centred here fits whole: with boundsRight 99, x
// may run from 1 to 98.
bool InsideFullDot(const stRenderTarget* t, int x, int y)
{
    return x > 0 && x < t->boundsRight && y > 0 && y < t->boundsBottom;
}

// One pixel beyond each edge, the farthest centre whose 3x3 dot still touches the picture: a dot
// at x = -1 reaches column 0, one at -2 reaches nothing.
bool NearVisibleArea(const stRenderTarget* t, int x, int y)
{
    return x >= -1 && x <= t->width && y >= -1 && y <= t->height;
}

// ---- Lines --------------------------------------------------------------------------

void SolidLine(stRenderTarget* t, int x1, int y1, int x2, int y2, uint32_t color)
{
    // The pixel address and stride are copied to locals and captured by value, so the pixel stores
    // cannot force the target's fields to be read again at each step.
    uint32_t* px = t->pixels;
    const int stride = t->stride;
    ClipAndStep(t, x1, y1, x2, y2,
                [=](int x, int y, int, bool) { px[static_cast<size_t>(y) * stride + x] = color; });
}

int RoundHalfEven(float v)
{
    // nearbyint follows the current rounding mode, by default halves to even: 2.5 gives 2 and 3.5
    // gives 4.
    return static_cast<int>(std::nearbyint(v));
}

}  // namespace

stRenderTarget g_RenderTarget;
float g_RecipTable[514][2];

// Rounds up to a multiple of TARGET_ROUND; a side that is one already stays as it is, and one
// above the limit is returned unrounded. Rounding lets small size changes keep the same bitmap.
int RoundTargetSide(int side)
{
    if (side > TARGET_ROUND_LIMIT) return side;
    return (side + TARGET_ROUND - 1) / TARGET_ROUND * TARGET_ROUND;
}

// ---- Creation -----------------------------------------------------------------------

int CreateRenderTarget(int width, int height, stRenderTarget* target, stViewProj* proj)
{
    // A negative height is refused with the small ones: it would size nothing.
    if (!target || width < TARGET_MIN_SIDE || height < TARGET_MIN_SIDE) return TARGET_REFUSED;
    const int rw = RoundTargetSide(width), rh = RoundTargetSide(height);

    // Noted before the release below clears the pointers: the new target gets depth buffers at
    // once if the old one had both.
    bool hadDepth = false;
    if (target->pixels) {
        hadDepth = target->depth && target->edgeRecords;
        // The rounded size is unchanged, so bitmap, buffers and tables all stay, and the visible
        // area alone is set anew.
        if (TargetBitmapIs(target, rw, rh)) {
            SetVisibleArea(target, width, height, proj);
            return TARGET_OK;
        }
        ReleaseRenderTarget(target);
        *target = stRenderTarget{};
    }

    // Nothing else has been allocated yet, so undoing the bitmap is enough; the projection is left
    // untouched.
    if (!CreateTargetBitmap(target, rw, rh)) {
        DestroyTargetBitmap(target);
        return TARGET_NO_BITMAP;
    }
    // The stride counts pixels, not bytes; 32-bit rows carry no padding.
    target->stride = rw;

    int result = TARGET_OK;
    target->recip = static_cast<float*>(AllocBlock(static_cast<size_t>(rw + rh) * sizeof(float)));
    // A missing table does not end the creation: the bitmap can still take plain points and lines,
    // and the result and allocFailed report the shortage.
    if (!target->recip) result = TARGET_NO_BUFFERS;
    target->depthState = TARGET_DEPTH_NONE;
    if (hadDepth) {
        target->depth = static_cast<float*>(AllocBlock(static_cast<size_t>(rw) * rh * sizeof(float)));
        target->edgeRecords = static_cast<stSpanEnd*>(AllocBlock(EdgeBytes(rh)));
        // The two buffers are kept as a pair, or neither is, because later tests read them
        // together. Their contents are undefined until AllocDepthBuffers clears them.
        if (target->depth && target->edgeRecords) {
            target->depthState = TARGET_DEPTH_READY;
        } else {
            FreeBlock(target->depth);
            FreeBlock(target->edgeRecords);
            result = TARGET_NO_BUFFERS;
        }
    }

    SetVisibleArea(target, width, height, proj);
    if (proj) {
        proj->clipRect[0] = proj->clipRect[1] = 0;
        proj->clipRect[2] = width - 1;
        proj->clipRect[3] = height - 1;
    }
    FillRecipTables(target, rw + rh);
    target->allocFailed = result == TARGET_NO_BUFFERS ? 1 : 0;
    BuildStrokeGlyphTable();
    return result;
}

int CreateClientRenderTarget(int width, int height, stRenderTarget* target, stViewProj* proj)
{
    // The target is one row taller than the client area. A client height of 601 gives 602 rows and
    // a centre of 301, which is then put back to 300.
    const int result = CreateRenderTarget(width, height + 1, target, proj);
    if (result == TARGET_OK || result == TARGET_NO_BUFFERS) {
        // With the spare row an odd client height would put the centre a row below the client's.
        target->centreY = height / 2;
        if (proj) proj->screenCenterY = target->centreY;
    }
    return result;
}

// Frees the buffers and the bitmap and nulls their pointers, so a repeated call is harmless. Sizes
// and flags stay; CreateRenderTarget resets the whole structure itself before building anew.
void ReleaseRenderTarget(stRenderTarget* target)
{
    FreeBlock(target->edgeRecords);
    FreeBlock(target->depth);
    FreeBlock(target->recip);
    DestroyTargetBitmap(target);
}

// Readies the depth and span buffers for a frame: keeps or allocates them, then clears both. The
// sizes come from the bitmap header, not the visible area, so that depth and pixels share one
// index.
void AllocDepthBuffers(stRenderTarget* target)
{
    const int rw = target->bmi.bmiHeader.biWidth, rh = -target->bmi.bmiHeader.biHeight;
    const size_t depthBytes = static_cast<size_t>(std::max(rw, 0)) * std::max(rh, 0) * sizeof(float);
    // The buffers of the last frame serve again (they follow the bitmap's size):
    // fresh memory every frame would cost its pages.
    const bool kept = target->depth && target->edgeRecords && rw > 2 && rh > 2;
    if (!kept) {
        FreeBlock(target->edgeRecords);
        FreeBlock(target->depth);
        target->depthState = TARGET_DEPTH_NONE;
        // Without a bitmap of usable size both pointers stay null and the state says there is no
        // depth.
        if (rw <= 2 || rh <= 2) return;
        target->depth = static_cast<float*>(AllocBlock(depthBytes));
        target->edgeRecords = static_cast<stSpanEnd*>(AllocBlock(EdgeBytes(rh)));
    }
    target->depthState = TARGET_DEPTH_READY;
    if (target->depth) {
        // All-zero bytes are 0.0f, a reciprocal depth of infinitely far, so the first positive
        // value at each pixel passes the test.
        auto* bytes = reinterpret_cast<char*>(target->depth);
        constexpr int PARTS = 8;
#pragma omp parallel for schedule(static)
        for (int k = 0; k < PARTS; ++k) {
            // Multiplying before dividing makes each part begin where the previous one ends and
            // the last end at depthBytes: 100 bytes give 0-12, 12-25 and so on to 100. A cut
            // inside a float does no harm, as each byte becomes zero.
            const size_t from = depthBytes * k / PARTS, to = depthBytes * (k + 1) / PARTS;
            std::memset(bytes + from, 0, to - from);
        }
    }
    if (target->edgeRecords) std::memset(target->edgeRecords, 0, EdgeBytes(rh));
    // One failed allocation drops both buffers, so the functions that test depth alone see that
    // there is none.
    if (!target->depth || !target->edgeRecords) {
        target->depthState |= TARGET_DEPTH_FAILED;
        FreeBlock(target->depth);
        FreeBlock(target->edgeRecords);
    }
}

// ---- Points -------------------------------------------------------------------------

void PutFrameDot3x3(int x, int y, uint32_t color)
{
    stRenderTarget* t = &g_RenderTarget;
    // A dot wholly inside needs no test per pixel; one at the edge is drawn in part, each pixel
    // tested.
    if (InsideFullDot(t, x, y)) {
        for (int r = y - 1; r <= y + 1; ++r)
            for (int c = x - 1; c <= x + 1; ++c) t->pixels[static_cast<size_t>(r) * t->stride + c] = color;
        return;
    }
    if (!NearVisibleArea(t, x, y)) return;
    for (int r = y - 1; r <= y + 1; ++r)
        for (int c = x - 1; c <= x + 1; ++c)
            if (InsideBounds(t, c, r)) t->pixels[static_cast<size_t>(r) * t->stride + c] = color;
}

// Fills box with the inclusive pixel range of a size and returns whether all of it is in the
// picture. The box is written even when the answer is false, so callers must test the result
// before drawing from it. A point cut by the edge is thus dropped whole, unlike the 3x3 dots.
bool TargetPointBox(const stRenderTarget* t, int x, int y, int sizeCode, stPointBox* box)
{
    switch (sizeCode) {
    case POINT_SIZE_3X3:
        *box = {x - 1, x + 1, y - 1, y + 1};
        return InsideFullDot(t, x, y);
    case POINT_SIZE_1:
        *box = {x, x, y, y};
        return x >= 0 && x <= t->boundsRight && y >= 0 && y <= t->boundsBottom;
    // The second pixel lies to the left, so x must be at least 1 while the right edge itself is
    // allowed.
    case POINT_SIZE_2:
        *box = {x - 1, x, y, y};
        return x >= 1 && x <= t->boundsRight && y >= 0 && y <= t->boundsBottom;
    // Each remaining code gives three columns by two rows, reaching upwards: a point at (10, 5)
    // covers columns 9 to 11 and rows 4 and 5.
    default:
        *box = {x - 1, x + 1, y - 1, y};
        return x > 0 && x < t->boundsRight && y >= 1 && y <= t->boundsBottom;
    }
}

int PutTargetPoint(stRenderTarget* target, int x, int y, uint32_t color, int sizeCode)
{
    stPointBox b;
    if (!TargetPointBox(target, x, y, sizeCode, &b)) return POINT_OUTSIDE;
    for (int r = b.y0; r <= b.y1; ++r)
        for (int c = b.x0; c <= b.x1; ++c) target->pixels[static_cast<size_t>(r) * target->stride + c] = color;
    return POINT_DRAWN;
}

int PutTargetDot3x3Depth(stRenderTarget* target, int x, int y, uint32_t color, float depth)
{
    // Written as a negation so that NaN is refused together with zero and negative depths.
    if (!(depth > 0.0f)) return POINT_HIDDEN;
    const bool full = InsideFullDot(target, x, y);
    if (!full && !NearVisibleArea(target, x, y)) return POINT_FAR_OUTSIDE;
    if (!target->depth) return POINT_HIDDEN;
    const float rhw = 1.0f / depth;
    // The |= evaluates its right side each time, so all the pixels are tried even after one was
    // written; a single visible pixel makes the dot count as drawn.
    bool drawn = false;
    for (int r = y - 1; r <= y + 1; ++r)
        for (int c = x - 1; c <= x + 1; ++c)
            if (full || InsideBounds(target, c, r)) drawn |= PutDepthPixel(target, c, r, color, rhw);
    return drawn ? POINT_DRAWN : POINT_HIDDEN;
}

int PutTargetPointDepth(stRenderTarget* target, int x, int y, uint32_t color, float depth, int sizeCode)
{
    stPointBox b;
    if (!TargetPointBox(target, x, y, sizeCode, &b)) return POINT_OUTSIDE;
    if (!(depth > 0.0f)) return POINT_HIDDEN;
    // With no depth buffer the one-pixel size is still drawn, untested, while the larger sizes
    // count as hidden.
    if (!target->depth) {
        if (sizeCode != POINT_SIZE_1) return POINT_HIDDEN;
        target->pixels[static_cast<size_t>(y) * target->stride + x] = color;
        return POINT_DRAWN;
    }
    const float rhw = 1.0f / depth;
    bool drawn = false;
    for (int r = b.y0; r <= b.y1; ++r)
        for (int c = b.x0; c <= b.x1; ++c) drawn |= PutDepthPixel(target, c, r, color, rhw);
    return drawn ? POINT_DRAWN : POINT_HIDDEN;
}

// Uses the comparison of PutDepthPixel without writing, so a point tested at the depth it was just
// drawn with is still visible. With no depth buffer a point inside counts as visible.
int TestTargetDepth(const stRenderTarget* target, int x, int y, float depth)
{
    if (!(depth > 0.0f)) return POINT_HIDDEN;
    if (!InsideBounds(target, x, y)) return POINT_FAR_OUTSIDE;
    if (!target->depth) return POINT_DRAWN;
    const float stored = target->depth[static_cast<size_t>(y) * target->stride + x];
    return std::bit_cast<int32_t>(1.0f / depth) >= std::bit_cast<int32_t>(stored) ? POINT_DRAWN : POINT_HIDDEN;
}

// ---- Lines --------------------------------------------------------------------------

void DrawFrameLine(int x1, int y1, int x2, int y2, uint32_t color)
{
    SolidLine(&g_RenderTarget, x1, y1, x2, y2, color);
}

void DrawFrameLinePts(POINT p1, POINT p2, uint32_t color)
{
    SolidLine(&g_RenderTarget, p1.x, p1.y, p2.x, p2.y, color);
}

void DrawFrameLineF(const stFrameLineF* line)
{
    SolidLine(&g_RenderTarget, RoundHalfEven(line->x1), RoundHalfEven(line->y1), RoundHalfEven(line->x2),
              RoundHalfEven(line->y2), line->color);
}

void DrawFrameLineDotted(const stFrameLine* line)
{
    stRenderTarget* t = &g_RenderTarget;
    const uint32_t color = line->color;
    ClipAndStep(t, line->x1, line->y1, line->x2, line->y2, [=](int x, int y, int i, bool) {
        // i counts the steps along the line, so every second pixel is left out.
        if ((i & 1) == 0) t->pixels[static_cast<size_t>(y) * t->stride + x] = color;
    });
}

void DrawFrameLineThick(const stFrameLine* line)
{
    stRenderTarget* t = &g_RenderTarget;
    const uint32_t color = line->color;
    ClipAndStep(t, line->x1, line->y1, line->x2, line->y2, [=](int x, int y, int, bool xMajor) {
        uint32_t* row = t->pixels + static_cast<size_t>(y) * t->stride;
        row[x] = color;
        // The line is widened across its main direction: a mostly horizontal one gets the pixels
        // above and below, a steep one those left and right. The edge tests are needed because a
        // point on the border has a neighbour outside the picture.
        if (xMajor) {
            if (y > t->boundsTop) row[x - t->stride] = color;
            if (y < t->boundsBottom) row[x + t->stride] = color;
        } else {
            if (x > t->boundsLeft) row[x - 1] = color;
            if (x < t->boundsRight) row[x + 1] = color;
        }
    });
}

void DrawTargetLine(stRenderTarget* target, const stFrameLine* line)
{
    SolidLine(target, line->x1, line->y1, line->x2, line->y2, line->color);
}

// The points are relative to the centre with y upwards: with the centre at (400, 300), the point
// (10, 20) lands on pixel (410, 280).
void DrawTargetLineCentred(stRenderTarget* target, POINT p1, POINT p2, uint32_t color)
{
    SolidLine(target, target->centreX + p1.x, target->centreY - p1.y, target->centreX + p2.x,
              target->centreY - p2.y, color);
}

void DrawTargetLineCentred2(stRenderTarget* target, POINT p1, POINT p2, uint32_t color1, uint32_t color2)
{
    // A line running to the left takes the second colour; one running right or straight up or down
    // takes the first.
    DrawTargetLineCentred(target, p1, p2, p2.x < p1.x ? color2 : color1);
}

// The whole line has one depth. The test is strict, unlike that for points: at equal depth the
// pixel already there stays. Without a depth buffer the line is drawn plain.
void DrawTargetLineDepth(stRenderTarget* target, int x1, int y1, int x2, int y2, uint32_t color, float depth)
{
    if (!(depth > 0.0f)) return;
    if (!target->depth) {
        SolidLine(target, x1, y1, x2, y2, color);
        return;
    }
    const float rhw = 1.0f / depth;
    const uint32_t bits = DepthBits(rhw);
    ClipAndStep(target, x1, y1, x2, y2, [=](int x, int y, int, bool) {
        const size_t i = static_cast<size_t>(y) * target->stride + x;
        if (DepthBits(target->depth[i]) < bits) {
            target->depth[i] = rhw;
            target->pixels[i] = color;
        }
    });
}

void DrawTargetLinePattern(stRenderTarget* target, const stFrameLine* line, uint32_t* pattern)
{
    int x1 = line->x1, y1 = line->y1, x2 = line->x2, y2 = line->y2;
    // A line wholly outside returns before the pattern is touched, so the next line starts at the
    // same bit.
    if (!ClipLine(target, x1, y1, x2, y2)) return;
    uint32_t bits = *pattern;
    const uint32_t color = line->color;
    // Captured by reference, since the rotated bits must outlive the lambda to be handed back
    // through pattern; that carries the dashes on from one segment to the next. The lowest bit
    // comes first: 0x0F draws four pixels and skips 28, then repeats.
    StepLine(x1, y1, x2, y2, [&](int x, int y, int, bool) {
        if (bits & 1u) target->pixels[static_cast<size_t>(y) * target->stride + x] = color;
        bits = std::rotr(bits, 1);
    });
    *pattern = bits;
}

// ---- Whole picture --------------------------------------------------------------------

void DimRenderTarget(stRenderTarget* target)
{
    const int brightness = g_BackImageBrightness;
    if (brightness >= 100) return;
    // Percent becomes a factor of 256ths: brightness 50 gives 128, and a channel of 200 becomes
    // 200 * 128 / 256 = 100. A negative brightness is clamped to black.
    const int k = std::clamp(brightness * 256 / 100, 0, 256);
    uint8_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i * k / 256);
    for (int y = 0; y <= target->boundsBottom; ++y) {
        uint32_t* row = target->pixels + static_cast<size_t>(y) * target->stride;
        for (int x = 0; x <= target->boundsRight; ++x) {
            const uint32_t p = row[x];
            // The top byte is carried over unchanged; the three colour channels go through the
            // table.
            row[x] = (p & 0xFF000000u) | (uint32_t{table[(p >> 16) & 0xFF]} << 16) |
                     (uint32_t{table[(p >> 8) & 0xFF]} << 8) | table[p & 0xFF];
        }
    }
}

// Shifts the picture by (dx, dy), then scales it by f about (fx, fy). It works backwards, from
// each target pixel to its source, so enlarging leaves no gaps; pixels whose source lies outside
// the visible area get fill.
void MoveTargetPicture(stRenderTarget* target, double f, double fx, double fy, int dx, int dy, uint32_t fill)
{
    const int w = target->width, h = target->height;
    if (!target->pixels || w <= 0 || h <= 0 || !(f > 0.0)) return;
    // The picture as it was, row by row; kept from move to move: fresh memory
    // for every move would cost its pages.
    static std::vector<uint32_t> before;
    const size_t size = static_cast<size_t>(w) * static_cast<size_t>(h);
    try {
        // The copy grows but does not shrink. It is shared by all calls, so two of them must not
        // run at the same time.
        if (before.size() < size) before.resize(size);
    } catch (const std::bad_alloc&) {
        // Without memory for the copy the picture stays as it was.
        return;
    }
    // The copy must be complete before a row is written, since a source row can lie above or below
    // its target. Its rows are packed at w pixels, while the target's are stride apart.
    uint32_t* old = before.data();
    uint32_t* px = target->pixels;
    const int stride = target->stride;
#pragma omp parallel for schedule(static)
    for (int y = 0; y < h; ++y) std::copy_n(px + static_cast<size_t>(y) * stride, w, old + static_cast<size_t>(y) * w);
    // Source column of every column, once.
    std::vector<int> column(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) {
        // With f = 2, fx = 100 and dx = 10, column 120 takes (120 - 100) / 2 + 100 - 10 = 100.
        // Adding 0.5 before floor rounds to the nearest column, below zero too.
        const double s = std::floor((x - fx) / f + fx - dx + 0.5);
        // The range is tested on the double, because converting a value too large for int is
        // undefined; -1 marks a column to fill.
        column[static_cast<size_t>(x)] = s >= 0.0 && s < w ? static_cast<int>(s) : -1;
    }
#pragma omp parallel for schedule(static)
    for (int y = 0; y < h; ++y) {
        uint32_t* row = px + static_cast<size_t>(y) * stride;
        const double s = std::floor((y - fy) / f + fy - dy + 0.5);
        // A row whose source lies outside is filled whole, with no look at the columns.
        if (!(s >= 0.0 && s < h)) {
            std::fill_n(row, w, fill);
            continue;
        }
        const uint32_t* from = old + static_cast<size_t>(s) * w;
        for (int x = 0; x < w; ++x) {
            const int c = column[static_cast<size_t>(x)];
            row[x] = c >= 0 ? from[c] : fill;
        }
    }
}
