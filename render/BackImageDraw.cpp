// Background images into a render target: the row path, the span path and
// their combine modes; see BackImageDraw.h.

#include "render/BackImageDraw.h"

#include "background/BackImage.h"
#include "background/Homography.h"
#include "platform/kernel/GlobalMemory.h"
#include "app/StartValues.h"
#include "render/ColorTable.h"
#include "render/ElevColorTable.h"
#include "render/RenderTarget.h"
#include "render/ViewProjection.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <vector>

namespace {

constexpr int ROW_INSIDE_MARGIN = 2;       // rows this far inside the image skip the per-pixel test
constexpr double PERSPECTIVE_FLAT = 1e-8;  // reciprocals closer than this step linearly
constexpr int CHAIN_STEPS = 3;
constexpr int FORWARD_COEFFS = 0;          // the ground-to-image transformation in mapCoeffs
constexpr double SCREEN_LIMIT = 1e9;       // screen positions are kept within int32

// Modes outside the four known ones would fall into the averaging branch, so the drawing functions
// check the mode beforehand.
uint32_t Combine(uint32_t pixel, uint32_t texel, int mode)
{
    switch (mode) {
    case IMAGE_MODE_OPAQUE: return texel;
    case IMAGE_MODE_AND: return pixel & texel;
    case IMAGE_MODE_OR: return pixel | texel;
    // Halves each colour channel of both pixels and adds them. The mask removes the bit shifted in
    // from the channel above, and no sum can carry: 0xFF with 0xFF gives 0x7F + 0x7F = 0xFE. The
    // top byte comes out as 0.
    default: return ((pixel >> 1) & 0x7F7F7F) + ((texel >> 1) & 0x7F7F7F);
    }
}

// Relies on the mode constants being consecutive, with OPAQUE the lowest and HALF the highest.
bool DrawsAnything(int mode) { return mode >= IMAGE_MODE_OPAQUE && mode <= IMAGE_MODE_HALF; }

// Texel (x, y) of the image, both inside it.
uint32_t Texel(const stTextureDesc& tex, int32_t x, int32_t y)
{
    // The image stride counts bytes, unlike the stride of the render target, which counts 32-bit
    // pixels.
    const auto* row = static_cast<const uint8_t*>(tex.pixels) + static_cast<size_t>(y) * static_cast<size_t>(tex.stride);
    switch (tex.bitsPerPixel) {
    // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1, bit 5.
    case 1: return tex.palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
    case 8: return tex.palette[row[x]];
    default: return reinterpret_cast<const uint32_t*>(row)[x];
    }
}

// Clamping comes before the cast because converting a double outside the int32 range is undefined.
// The cast drops the fraction towards zero.
int32_t Truncated(double v) { return static_cast<int32_t>(std::clamp(v, -SCREEN_LIMIT, SCREEN_LIMIT)); }

// Plan screen column of world Y and row (from the bottom) of world X.
int32_t PlanColumn(const stViewProj& p, double worldY)
{
    // World Y runs across the screen and world X up it. With width 800, scale 2 and centre 100,
    // world Y 150 falls on column 400 + 100 = 500.
    return Truncated(p.screenWidth / 2.0 + p.scale * (worldY - p.centerY));
}
int32_t PlanRow(const stViewProj& p, double worldX)
{
    return Truncated(p.screenHeight / 2.0 + p.scale * (worldX - p.centerX));
}

// The texel fraction of a point whose reciprocal is invW between ends a and b
// (perspective-correct), or the plain fraction t when their reciprocals agree.
double PerspectiveFraction(double invW, const stImageEdge& a, const stImageEdge& b, double t)
{
    // Texels follow the reciprocal weight, not the distance. Between weights 1 and 2 the halfway
    // point has weight 1.5 and reciprocal 0.667, so the fraction is (0.667 - 1) / (0.5 - 1) =
    // 0.667. Nearly equal reciprocals would divide by almost zero, and there the plain fraction
    // serves.
    return std::fabs(b.invW - a.invW) > PERSPECTIVE_FLAT ? (invW - a.invW) / (b.invW - a.invW) : t;
}

// The point at fraction t (world and weight linear) of a -> b.
stImageEdge Between(const stImageEdge& a, const stImageEdge& b, double t)
{
    // Fields not interpolated below, x and y among them, remain those of a; the caller has to set
    // them.
    stImageEdge e = a;
    e.w = a.w + t * (b.w - a.w);
    e.invW = 1.0 / e.w;
    e.worldH = a.worldH + t * (b.worldH - a.worldH);
    e.worldV = a.worldV + t * (b.worldV - a.worldV);
    const double f = PerspectiveFraction(e.invW, a, b, t);
    e.u = a.u + f * (b.u - a.u);
    e.v = a.v + f * (b.v - a.v);
    return e;
}

// Turns a ratio into a rounded share of IMAGE_DEPTH_ONE. The span builder passes the smaller
// reciprocal weight over the larger, so its ratios lie between 0 and 1, and 0.5 gives half of
// IMAGE_DEPTH_ONE.
int DepthIndex(double v)
{
    const double k = std::floor(IMAGE_DEPTH_ONE * v + 0.5);
    if (k > IMAGE_DEPTH_ONE) return IMAGE_DEPTH_ONE;
    if (k < 0) return 1;
    return static_cast<int>(k);
}

// Walks one chain from the top corner down the ring (step +1 or -1): a corner
// on the row of the last one replaces it when it lies further out (smaller x
// on the left, greater on the right); the walk ends at a corner higher up.
std::vector<stImageEdge> Chain(const stImageEdge ring[4], int top, int step, bool left)
{
    std::vector<stImageEdge> chain{ring[top]};
    for (int k = 1; k <= CHAIN_STEPS; ++k) {
        // Adding 4 keeps the index from going negative: from corner 0 with step -1 the first one
        // visited is (0 - 1 + 4) % 4 = 3.
        const stImageEdge& c = ring[(top + step * k + 4) % 4];
        stImageEdge& last = chain.back();
        // Rows grow upwards, so a higher corner means the walk has passed the bottom and is
        // climbing the other side.
        if (c.y > last.y) break;
        if (c.y == last.y) {
            // On a level top or bottom edge the outermost corner is kept, so the chain never holds
            // two corners on one row and the edge between two corners spans at least one row.
            if (left ? c.x < last.x : c.x > last.x) last = c;
        } else {
            chain.push_back(c);
        }
    }
    return chain;
}

// Limits a chain to rows c (top) .. 0: corners before the last one on or above
// row c go, the chain ends at its first corner below row 1, and the edges out
// of the view are cut at its top and bottom world X. False when nothing stays.
bool LimitChain(std::vector<stImageEdge>* chain, int32_t c, const stViewProj& proj)
{
    std::vector<stImageEdge>& ch = *chain;
    size_t first = 0;
    // Keeps the last corner on or above row c as the start, as the edge leaving it is the one that
    // enters the view. For rows 900, 600, -50 and c = 500 the chain becomes 600, -50.
    for (size_t k = 0; k < ch.size(); ++k)
        if (ch[k].y >= c) first = k;
    ch.erase(ch.begin(), ch.begin() + static_cast<std::ptrdiff_t>(first));
    for (size_t k = 0; k < ch.size(); ++k)
        if (ch[k].y < 1) {
            ch.resize(k + 1);
            break;
        }
    if (ch.empty()) return false;
    // Half the height of the view in world units, used to find the world X of its top and bottom
    // edges.
    const double halfH = proj.screenHeight / (2.0 * proj.scale);
    if (ch.size() >= 2 && ch[0].y > c) {
        stImageEdge cut;
        if (ClipImageQuadEdge(ch[0], ch[1], &cut, proj.centerX + halfH, proj)) ch[0] = cut;
    }
    // Rows index the span table, so they must end within 0..c. This also covers a start corner
    // that the cut left alone, because the edge did not cross the view's top.
    ch[0].y = std::min(ch[0].y, c);
    const size_t n = ch.size();
    if (n >= 2 && ch[n - 2].y >= 1 && ch[n - 1].y < 0) {
        stImageEdge cut;
        if (ClipImageQuadEdge(ch[n - 2], ch[n - 1], &cut, proj.centerX - halfH, proj)) ch[n - 1] = cut;
    }
    // The same limit at the lower end: a last corner still below the view after the cut is put on
    // row 0.
    ch[n - 1].y = std::max(ch[n - 1].y, 0);
    return true;
}

// Stores the chain's corners at their rows (slot 0 left, 1 right) and fills the
// rows between them from the upper end down.
void FillChain(const std::vector<stImageEdge>& ch, int slot, stImageEdge* table)
{
    for (size_t k = 0; k < ch.size(); ++k) {
        const stImageEdge& a = ch[k];
        // Each row owns two neighbouring records, left at 2 * row and right at 2 * row + 1.
        table[2 * a.y + slot] = a;
        if (k + 1 == ch.size()) break;
        const stImageEdge& b = ch[k + 1];
        const int32_t rows = a.y - b.y;
        // The ends are left out because the corners are stored as they are. From row 10 to row 6
        // this fills rows 9, 8 and 7 at t = 0.25, 0.5 and 0.75.
        for (int32_t i = 1; i < rows; ++i) {
            // The copied x is still that of the upper corner; the span builder works it out again
            // from worldH.
            stImageEdge e = a;
            const double t = static_cast<double>(i) / rows;
            e.worldH = a.worldH + t * (b.worldH - a.worldH);
            e.worldV = a.worldV + t * (b.worldV - a.worldV);
            e.w = a.w + t * (b.w - a.w);
            e.invW = 1.0 / e.w;
            const double f = PerspectiveFraction(e.invW, a, b, t);
            e.u = a.u + f * (b.u - a.u);
            e.v = a.v + f * (b.v - a.v);
            e.y = a.y - i;
            table[2 * e.y + slot] = e;
        }
    }
}

// The span's end at the screen column edgeX, perspective-correct.
void CutSpanAt(stImageEdge* end, const stImageEdge& l, const stImageEdge& r, int32_t edgeX, const stViewProj& proj)
{
    // The reverse of PlanColumn: the world position that belongs to the screen column.
    const double edgeH = proj.centerY + (edgeX - proj.screenWidth / 2.0) / proj.scale;
    const double t = r.worldH != l.worldH ? (edgeH - l.worldH) / (r.worldH - l.worldH) : 0.0;
    const int32_t y = end->y;
    *end = Between(l, r, t);
    end->worldH = edgeH;
    end->x = edgeX;
    end->y = y;
}

// Draws rows lower..upper from the table, stepping depth and texel offsets evenly along each span
// and correcting the offsets per pixel through g_RecipTable. Blend is a template parameter because
// it also decides whether the texel step comes before or after the pixel.
template <bool Blend>
void DrawSpans(stRenderTarget* target, const stBackImage& rec, const stTextureDesc& tex, int32_t upper,
               int32_t lower, const stImageEdge* table, int mode)
{
    if (!target || !target->pixels || !tex.pixels) return;
    for (int32_t r = lower; r <= upper; ++r) {
        const stImageEdge& L = table[2 * r];
        const stImageEdge& R = table[2 * r + 1];
        const int32_t n = L.spanLen;
        // Table rows count up from the bottom and target rows down from the top: with boundsBottom
        // 600, table row 590 is target row 10.
        const int32_t row = target->boundsBottom - r;
        // A span length of 0 is how the builder marks a row without anything to draw; it also
        // guards the divisions by n below.
        if (n <= 0 || row < 0 || row >= target->height) continue;
        double l = L.depthIndex;
        const double dl = (R.depthIndex - l) / n;
        // R.scale brings the texel difference to the same base as the depth indexes, which the
        // builder sets together with it.
        const double du = (R.u - L.u) * R.scale / n, dv = (R.v - L.v) * R.scale / n;
        double a = 0, b = 0;
        uint32_t* out = target->pixels + static_cast<size_t>(row) * static_cast<size_t>(target->stride);
        const int32_t x0 = std::max(L.x, 0), x1 = std::min(R.x, target->width - 1);
        // Starts at L.x even when that is left of the target, since the running sums must take a
        // step for each skipped column too.
        for (int32_t x = L.x; x <= R.x; ++x) {
            l += dl;
            if (Blend) {
                a += du;
                b += dv;
            }
            // The running depth can drift slightly past its end value through rounding, so the
            // index is held within the table.
            const double A = g_RecipTable[std::clamp(static_cast<int>(l), 0, IMAGE_DEPTH_ONE + 1)][0];
            const double tu = std::nearbyint(A * a + L.u), tv = std::nearbyint(A * b + L.v);
            // The ends lie half a texel outside the outer texel centres, so a rounded position can
            // fall just off the image: at width 4 the right end 3.5 rounds to 4. Such pixels keep
            // their old colour.
            if (x >= x0 && x <= x1 && tu >= 0 && tu < rec.width && tv >= 0 && tv < rec.height) {
                const uint32_t texel = Texel(tex, static_cast<int32_t>(tu), static_cast<int32_t>(tv));
                out[x] = Blend ? Combine(out[x], texel, mode) : texel;
            }
            if (!Blend) {
                a += du;
                b += dv;
            }
        }
    }
}

} // namespace

// ---- Row path -------------------------------------------------------------------------

void DrawImageQuad2D(stRenderTarget* target, const stBackImage& rec, const stTextureDesc& tex,
                     const stViewProj& proj, int mode)
{
    // Each target row is mapped at its two ends and stepped linearly between them, which suits
    // placements without perspective. World X and Y are recovered from the projection's centre and
    // scale.
    if (!target || !target->pixels || !tex.pixels || rec.placeState == BACK_IMAGE_UNPLACED) return;
    if (!DrawsAnything(mode) || proj.scale <= 0 || rec.width <= 0 || rec.height <= 0) return;
    const double s = proj.scale;
    const double left = proj.centerY - proj.screenWidth / (2 * s), right = proj.centerY + proj.screenWidth / (2 * s);
    const double top = proj.centerX + proj.screenHeight / (2 * s), bottom = proj.centerX - proj.screenHeight / (2 * s);
    // nearbyint follows the current rounding mode, so the mode is set before texels are picked.
    std::fesetround(FE_TONEAREST);
    const int32_t width = target->width, height = target->height;
    for (int32_t y = 0; y < height; ++y) {
        const double v = top - y * (top - bottom) / height;
        double u0, v0, u1, v1;
        WorldToImageUV(rec, left, v, &u0, &v0);
        WorldToImageUV(rec, right, v, &u1, &v1);
        // The half shift puts texel centres on whole numbers: in an image 100 wide, u = 0.005
        // gives 0.5 - 0.5 = 0, the centre of texel 0.
        const double lu = u0 * rec.width - 0.5, lv = v0 * rec.height - 0.5;
        const double ru = u1 * rec.width - 0.5, rv = v1 * rec.height - 0.5;
        // One infinite or NaN coordinate makes the whole sum non-finite, so a single test covers
        // all four and the row is skipped.
        if (!std::isfinite(lu + lv + ru + rv)) continue;
        const double su = (ru - lu) / width, sv = (rv - lv) / width;
        const auto inside = [&](double tu, double tv) {
            return tu >= ROW_INSIDE_MARGIN && tu < rec.width - ROW_INSIDE_MARGIN && tv >= ROW_INSIDE_MARGIN &&
                   tv < rec.height - ROW_INSIDE_MARGIN;
        };
        // Positions between the ends lie on a straight line, so two ends inside the margin put the
        // whole row inside, and the margin absorbs the rounding. Other rows are tested pixel by
        // pixel.
        const bool rowInside = inside(std::trunc(lu), std::trunc(lv)) && inside(std::trunc(ru), std::trunc(rv));
        uint32_t* out = target->pixels + static_cast<size_t>(y) * static_cast<size_t>(target->stride);
        for (int32_t x = 0; x < width; ++x) {
            const double tu = std::nearbyint(lu + x * su), tv = std::nearbyint(lv + x * sv);
            if (!rowInside && !(tu >= 0 && tu < rec.width && tv >= 0 && tv < rec.height)) continue;
            out[x] = Combine(out[x], Texel(tex, static_cast<int32_t>(tu), static_cast<int32_t>(tv)), mode);
        }
    }
}

// ---- Span path ------------------------------------------------------------------------

int ClipImageQuadEdge(const stImageEdge& a, const stImageEdge& b, stImageEdge* out, double cut,
                      const stViewProj& proj)
{
    // A product of 0 or more means that both ends lie on one side of the cut or that one lies
    // exactly on it. Nothing is written to out then, and the caller keeps its corner.
    if ((cut - b.worldV) * (cut - a.worldV) >= 0) return 0;
    // The fraction runs from b to a: with worldV 10 at a, 0 at b and the cut at 4, t is 0.4, and
    // worldH 20 at a and 0 at b gives 8.
    const double t = (cut - b.worldV) / (a.worldV - b.worldV);
    stImageEdge e = b;
    e.w = b.w + t * (a.w - b.w);
    e.invW = 1.0 / e.w;
    const double f = PerspectiveFraction(e.invW, b, a, t);
    e.u = b.u + f * (a.u - b.u);
    e.v = b.v + f * (a.v - b.v);
    e.worldH = b.worldH + t * (a.worldH - b.worldH);
    e.worldV = cut;
    e.x = PlanColumn(proj, e.worldH);
    e.y = PlanRow(proj, cut);
    *out = e;
    return 1;
}

// Turns the four corners into a left and a right chain, limits both to the view, fills the table
// from them and then finishes each row as a span. Each return of 0 comes before the table is
// filled, so table, upper and lower are then unchanged.
int BuildImageQuadSpans3D(const stBackImage& rec, const stViewProj& proj, int32_t* upper, int32_t* lower,
                          stImageEdge* table)
{
    if (!table || proj.scale <= 0) return 0;
    // The ring NW, NE, SE, SW with their texels and the weights of the
    // ground-to-image transformation (its denominator, 1 at the first corner).
    const double* corners[4] = {rec.cornerNW, rec.cornerNE, rec.cornerSE, rec.cornerSW};
    // v is 1 along the north side, so row 0 of the image lies at its south edge.
    const double texU[4] = {0, 1, 1, 0}, texV[4] = {1, 1, 0, 0};
    const double* h = rec.mapCoeffs + FORWARD_COEFFS;
    const bool projective = rec.mapKind >= 1 && rec.mapKind <= 4;
    const double w0 = projective ? HomographyW(h, corners[0][0], corners[0][1]) : 1.0;
    stImageEdge ring[4] = {};
    for (int k = 0; k < 4; ++k) {
        stImageEdge& e = ring[k];
        e.worldH = corners[k][0];
        e.worldV = corners[k][1];
        e.w = projective && w0 != 0 ? HomographyW(h, corners[k][0], corners[k][1]) / w0 : 1.0;
        // Written as a negated test so that NaN is refused too. A weight of 0 or less at a corner
        // would have no usable reciprocal, and the whole image is given up.
        if (!(e.w > 0) || !std::isfinite(e.w)) return 0;
        e.invW = 1.0 / e.w;
        e.u = texU[k] * rec.width - 0.5;
        e.v = texV[k] * rec.height - 0.5;
        e.x = PlanColumn(proj, e.worldH);
        e.y = PlanRow(proj, e.worldV);
    }
    const auto cross = (ring[1].worldH - ring[0].worldH) * (ring[2].worldV - ring[0].worldV) -
                       (ring[1].worldV - ring[0].worldV) * (ring[2].worldH - ring[0].worldH);
    // A negative product means the ring runs clockwise on screen, as for corners (0,1), (1,1),
    // (1,0), which give -1. Swapping the second and fourth corners makes step +1 from the top go
    // down the left side. The texels travel with their corners, so the picture is not mirrored.
    if (cross < 0) std::swap(ring[1], ring[3]);

    int top = 0, bottom = 0;
    for (int k = 1; k < 4; ++k) {
        if (ring[k].y > ring[top].y) top = k;
        if (ring[k].y < ring[bottom].y) bottom = k;
    }
    if (ring[top].y - ring[bottom].y < 2) return 0;

    std::vector<stImageEdge> left = Chain(ring, top, +1, true);
    std::vector<stImageEdge> right = Chain(ring, top, -1, false);
    const int32_t c = proj.boundsRect.bottom;
    const int32_t lo = std::max(0, ring[bottom].y), hi = std::min(c, ring[top].y);
    if (lo >= c || hi < 1 || hi - lo < 1) return 0;
    if (!LimitChain(&left, c, proj) || !LimitChain(&right, c, proj)) return 0;
    FillChain(left, 0, table);
    FillChain(right, 1, table);

    // Just the rows that both chains reach have a left and a right record; the others between lo
    // and hi are marked empty below.
    const int32_t first = std::max(left.back().y, right.back().y);
    const int32_t last = std::min(left.front().y, right.front().y);
    const int32_t edgeRight = proj.screenWidth - 1;
    for (int32_t r = lo; r <= hi; ++r) {
        stImageEdge& L = table[2 * r];
        stImageEdge& R = table[2 * r + 1];
        if (r < first || r > last) {
            L.spanLen = 0;
            continue;
        }
        L.x = PlanColumn(proj, L.worldH);
        R.x = PlanColumn(proj, R.worldH);
        // The ends may come out in the wrong order after the columns are computed; the drawing
        // loop needs L on the left.
        if (R.x < L.x) std::swap(L, R);
        if (R.x <= 0 || L.x >= edgeRight) {
            L.spanLen = 0;
            continue;
        }
        // Both cuts must measure along the full span, so its ends are saved before either is
        // replaced.
        const stImageEdge l0 = L, r0 = R;
        if (L.x < 0) CutSpanAt(&L, l0, r0, 0, proj);
        if (R.x > edgeRight) CutSpanAt(&R, l0, r0, edgeRight, proj);
        // Counted after the cuts and with both end columns: a span from -100 to 299 is cut to
        // 0..299 and has length 300.
        L.spanLen = R.x - L.x + 1;
        // The end with the smaller reciprocal weight gets the full depth index and the other the
        // ratio of the two. Weights 2 at L and 1 at R give R half the full index and scale 0.5;
        // the other way round L gets the half and the scale is 1.
        if (L.invW <= R.invW) {
            L.depthIndex = IMAGE_DEPTH_ONE;
            R.depthIndex = DepthIndex(L.invW * R.w);
            // Derived from the rounded index rather than from the exact ratio, so scale and depth
            // index agree.
            R.scale = static_cast<float>(R.depthIndex) / IMAGE_DEPTH_ONE;
        } else {
            L.depthIndex = DepthIndex(R.invW * L.w);
            R.depthIndex = IMAGE_DEPTH_ONE;
            R.scale = 1.0f;
        }
    }
    *upper = hi;
    *lower = lo;
    return 1;
}

void DrawImageSpans3D(stRenderTarget* target, const stBackImage& rec, const stTextureDesc& tex,
                      const stViewProj& /*proj*/, int32_t upper, int32_t lower, const stImageEdge* table)
{
    DrawSpans<false>(target, rec, tex, upper, lower, table, IMAGE_MODE_OPAQUE);
}

void DrawImageSpans3DBlend(stRenderTarget* target, const stBackImage& rec, const stTextureDesc& tex,
                           int32_t upper, int32_t lower, const stImageEdge* table, int mode)
{
    // Opaque drawing is refused here too, as it has its own function with the other order of
    // stepping.
    if (mode < IMAGE_MODE_AND || mode > IMAGE_MODE_HALF) return;
    DrawSpans<true>(target, rec, tex, upper, lower, table, mode);
}

void DrawBackImage(stRenderTarget* target, const stBackImage& rec, const stTextureDesc& tex,
                   const stViewProj& proj, int mode)
{
    if (!DrawsAnything(mode) || rec.placeState == BACK_IMAGE_UNPLACED) return;
    // Map kinds 1 to 4 carry a projective transformation and need the span path; any other kind is
    // drawn row by row.
    if (!(rec.mapKind >= 1 && rec.mapKind <= 4)) {
        DrawImageQuad2D(target, rec, tex, proj, mode);
        return;
    }
    std::vector<stImageEdge> table(static_cast<size_t>(ImageSpanRecords(proj.screenHeight)));
    int32_t upper = 0, lower = 0;
    // A result of 0 means that nothing of the image can be shown, and the two row limits have not
    // been set.
    if (!BuildImageQuadSpans3D(rec, proj, &upper, &lower, table.data())) return;
    if (mode == IMAGE_MODE_OPAQUE) DrawImageSpans3D(target, rec, tex, proj, upper, lower, table.data());
    else DrawImageSpans3DBlend(target, rec, tex, upper, lower, table.data(), mode);
}

// ---- The main image -------------------------------------------------------------------

bool LockMainImageView(stTextureDesc* tex)
{
    *tex = stTextureDesc{};
    // On either failure the descriptor stays empty and no lock is held. After true the caller must
    // call GlobalUnlock on g_MainImageBits once it is done with the pixels.
    if (!g_MainImageBits) return false;
    const void* bits = GlobalLock(g_MainImageBits);
    if (!bits) return false;
    tex->pixels = bits;
    tex->width = g_MainImage.width;
    tex->height = g_MainImage.height;
    tex->stride = g_MainImage.stride;
    tex->bitsPerPixel = g_MainImage.is1Bit ? 1 : g_MainImage.is8Bit ? 8 : 32;
    std::copy(g_MainImagePalette, g_MainImagePalette + 256, tex->palette);
    // A 1-bit image takes its two colours from the display table instead of its own palette, so
    // this has to follow the palette copy.
    if (g_MainImage.is1Bit) {
        tex->palette[0] = g_DisplayPixelColors[PAL_MONO_CLEAR];
        tex->palette[1] = g_DisplayPixelColors[PAL_MONO_SET];
    }
    return true;
}

void DrawMainImagePlan(stRenderTarget* target, const stViewProj& proj)
{
    if (!g_ShowBackImage || g_MainImage.source == 0 || g_MainImage.placeState == BACK_IMAGE_UNPLACED) return;
    stTextureDesc tex;
    if (!LockMainImageView(&tex)) return;
    DrawBackImage(target, g_MainImage, tex, proj, IMAGE_MODE_OPAQUE);
    // Releases the lock as soon as the image is drawn, since the descriptor's pixel pointer is not
    // needed after that.
    GlobalUnlock(g_MainImageBits);
    // Brightness is applied to the target after drawing, not to the image's own pixels, so the
    // stored image keeps its colours. At 100 or more this step is left out.
    if (g_BackImageBrightness < 100) DimRenderTarget(target);
}
