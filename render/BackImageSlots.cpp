// The eight background image slots in the plan view (overwrite images first,
// then the combining ones on top, a lower slot over a higher one) and the main
// image draped as a textured grid in the 3D view.

#include "BackImageSlots.h"

#include "BackImageDraw.h"
#include "ColorTable.h"
#include "ElevColorTable.h"
#include "Raster.h"
#include "RenderTarget.h"
#include "Scene.h"
#include "SceneLayers.h"
#include "ViewProjection.h"
#include "ViewState.h"
#include "app/StartValues.h"
#include "background/BackImage.h"
#include "background/ImageColors.h"
#include "platform/kernel/GlobalMemory.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Brings each visible slot in turn into the working record g_MainImage, sets the two one-bit
// display colours to that slot's own, and hands a view of its pixels to DrawBackImage. The working
// record, those colours and the main palette are shared globals, so a guard object saves them
// before the first slot and restores them after the last. The 3D path is separate: it takes the
// texture already held in g_MainImageTexture and sends a flat grid of triangles through the shared
// raster context.
constexpr int DRAPE_CELLS = 100;             // cells a side of the 3D drape
constexpr double DRAPE_BELOW_CENTRE = 0.05;  // metres under the rotation centre

// The texture borrows the view's pixels, so the view must stay locked or allocated until drawing
// is done; the palette is copied.
void ToTexture(const stImageView& view, stTextureDesc* tex)
{
    *tex = stTextureDesc{};
    tex->pixels = view.pixels;
    tex->width = view.width;
    tex->height = view.height;
    tex->bitsPerPixel = view.bitsPerPixel;
    tex->stride = view.stride;
    std::memcpy(tex->palette, view.palette, sizeof(tex->palette));
}

// The display entries of a one-bit image and everything a slot's drawing may
// change, taken at the start and put back at the end.
class SlotDrawingState {
public:
    SlotDrawingState()
        : clear_(PaletteBgr(PAL_MONO_CLEAR)), set_(PaletteBgr(PAL_MONO_SET)),
          workClear_(g_DisplayPixelColors[PAL_MONO_CLEAR]), workSet_(g_DisplayPixelColors[PAL_MONO_SET])
    {
        std::memcpy(palette_, g_MainImagePalette, sizeof(palette_));
    }
    ~SlotDrawingState()
    {
        SetPaletteBgr(PAL_MONO_CLEAR, clear_, false);
        SetPaletteBgr(PAL_MONO_SET, set_, false);
        // The packed colours go back to their own saved values and are not derived from the
        // palette, as the two may have differed.
        g_DisplayPixelColors[PAL_MONO_CLEAR] = workClear_;
        g_DisplayPixelColors[PAL_MONO_SET] = workSet_;
        std::memcpy(g_MainImagePalette, palette_, sizeof(palette_));
        // Slot 0 must already hold the working record when this object is made;
        // DrawBackgroundImages stores it there first. Otherwise an outdated slot would replace the
        // main image here.
        g_MainImage = g_BackImages[0];
        g_MainImageBits = g_BackImageBits[0];
    }
    // A copy would run the restore a second time, possibly between two slots.
    SlotDrawingState(const SlotDrawingState&) = delete;
    SlotDrawingState& operator=(const SlotDrawingState&) = delete;

private:
    uint32_t clear_, set_, workClear_, workSet_;
    uint32_t palette_[256];
};

// Slot k becomes the working record, its one-bit colours the display entries.
void SelectSlot(int k)
{
    g_MainImage = g_BackImages[k];
    g_MainImageBits = g_BackImageBits[k];
    // DrawBackgroundImages applies the same swap in the other direction when it stores the display
    // colours in the record.
    const uint32_t c0 = SwapRedBlue(static_cast<uint32_t>(g_MainImage.colorZero));
    const uint32_t c1 = SwapRedBlue(static_cast<uint32_t>(g_MainImage.colorOne));
    SetPaletteBgr(PAL_MONO_CLEAR, c0);
    SetPaletteBgr(PAL_MONO_SET, c1);
}

void DrawView(const stBackImage& rec, const stImageView& view, int mode)
{
    if (!view.pixels) return;
    stTextureDesc tex;
    ToTexture(view, &tex);
    DrawBackImage(&g_RenderTarget, rec, tex, g_ViewProj, mode);
}

// One slot of the overwrite pass: the main image seen from far through its grey
// reduction, everything else at full resolution.
void DrawOverwriteSlot(int k, int32_t level)
{
    const stBackImage& rec = g_MainImage;
    stImageView view;
    // Reduction applies to a one-bit main image at level 4 or 8. If the reduced view does not own
    // its pixels, control falls through to the ordinary draw and unlock below.
    if (k == 0 && level >= 4 && rec.is1Bit) {
        if (!MakeReducedImageView(&view, g_MainImageBits, rec, level)) return;
        if (view.ownsPixels) {
            // The copy keeps the corners but takes the reduced size and format, so the smaller
            // image still covers the same ground.
            stBackImage reduced = rec;
            reduced.width = view.width;
            reduced.height = view.height;
            reduced.stride = view.stride;
            reduced.is8Bit = 1;
            reduced.is1Bit = 0;
            DrawView(reduced, view, IMAGE_MODE_OPAQUE);
            FreeImageView(&view);
            return;
        }
    } else if (!MakeImageView(&view, g_MainImageBits, rec)) {
        return;
    }
    DrawView(rec, view, IMAGE_MODE_OPAQUE);
    GlobalUnlock(g_MainImageBits);
}

// The slot's overlayMode is passed on as the combine mode, and the image is drawn at full
// resolution whatever its level.
void DrawCombinedSlot()
{
    stImageView view;
    if (!MakeImageView(&view, g_MainImageBits, g_MainImage)) return;
    DrawView(g_MainImage, view, g_MainImage.overlayMode);
    GlobalUnlock(g_MainImageBits);
}

bool AnySlotHoldsPixels()
{
    for (HGLOBAL h : g_BackImageBits)
        if (h) return true;
    return g_MainImageBits != nullptr;
}

} // namespace

// Compares the four corners with the ground rectangle of the view, then the ground size of a
// screen pixel with that of an image pixel. Element 0 of a corner is world Y, horizontal on
// screen, and element 1 is world X.
int32_t GetImageDrawLevel(const stBackImage& rec)
{
    const stViewProj& p = g_ViewProj;
    const double s = p.scale;
    // Written as a negation so that a NaN scale is rejected too.
    if (!(s > 0.0)) return 0;
    const double halfW = p.screenWidth / (2.0 * s), halfH = p.screenHeight / (2.0 * s);
    const double left = p.centerY - halfW, right = p.centerY + halfW;
    const double bottom = p.centerX - halfH, top = p.centerX + halfH;
    const double* c[4] = {rec.cornerNW, rec.cornerNE, rec.cornerSW, rec.cornerSE};
    bool allLeft = true, allRight = true, allBelow = true, allAbove = true;
    for (const double* q : c) {
        allLeft = allLeft && q[0] < left;
        allRight = allRight && q[0] > right;
        allBelow = allBelow && q[1] < bottom;
        allAbove = allAbove && q[1] > top;
    }
    // The image is skipped when all four corners lie beyond the same edge. One lying diagonally
    // off a view corner can pass this test and still be drawn.
    if (allLeft || allRight || allBelow || allAbove) return 0;
    const double topSide = std::hypot(rec.cornerNE[0] - rec.cornerNW[0], rec.cornerNE[1] - rec.cornerNW[1]);
    const double bottomSide = std::hypot(rec.cornerSE[0] - rec.cornerSW[0], rec.cornerSE[1] - rec.cornerSW[1]);
    const double texel = (topSide + bottomSide) / (2.0 * rec.width);
    if (!(texel > 0.0)) return 1;
    // Image pixels spanned by one screen pixel. With sides of 100 units, a width of 1000 pixels
    // and a scale of 2, a texel is 0.1 and a screen pixel 0.5, so r is 5 and the level 4.
    const double r = (1.0 / s) / texel;
    return r > 7.5 ? 8 : r > 3.5 ? 4 : 1;
}

void DrawBackgroundImages()
{
    g_MainImage.colorZero = static_cast<int32_t>(SwapRedBlue(PaletteBgr(PAL_MONO_CLEAR)));
    g_MainImage.colorOne = static_cast<int32_t>(SwapRedBlue(PaletteBgr(PAL_MONO_SET)));
    // The slots are drawn from the table, so the working record with its current colours must be
    // in slot 0 before the loops start.
    g_BackImages[0] = g_MainImage;
    g_BackImageBits[0] = g_MainImageBits;
    {
        // The inner block ends this object's life, and so restores the globals, before the dimming
        // below.
        const SlotDrawingState keep;
        // Counting down draws slot 0 last, which leaves it on top within its pass.
        for (int k = BACK_IMAGE_SLOTS - 1; k >= 0; --k) {
            const stBackImage& slot = g_BackImages[k];
            if (!g_BackImageBits[k] || slot.overlayMode != IMAGE_MODE_OPAQUE) continue;
            const int32_t level = GetImageDrawLevel(slot);
            if (level == 0) continue;
            SelectSlot(k);
            DrawOverwriteSlot(k, level);
        }
        for (int k = BACK_IMAGE_SLOTS - 1; k >= 0; --k) {
            const stBackImage& slot = g_BackImages[k];
            if (!g_BackImageBits[k] || slot.overlayMode == 0 || slot.overlayMode == IMAGE_MODE_OPAQUE) continue;
            // Here the level serves as a visibility test alone.
            if (GetImageDrawLevel(slot) == 0) continue;
            SelectSlot(k);
            DrawCombinedSlot();
        }
    }
    if (g_BackImageBrightness < 100) {
        // With no pixels in any slot the brightness returns to 100, so later calls skip this block
        // until it is lowered again.
        if (!AnySlotHoldsPixels()) g_BackImageBrightness = 100;
        DimRenderTarget(&g_RenderTarget);
    }
}

void DrawBackgroundImage3D(HGLOBAL bits, const stBackImage* image)
{
    if (!g_View3D || !image || !image->source || !image->overlayMode || !image->show3D || !bits) return;
    // The pixels come from this texture, which must be filled beforehand; bits is merely tested
    // for null.
    const stTextureDesc& tex = g_MainImageTexture;
    if (!tex.pixels) return;
    stRasterContext* ctx = &g_Raster;
    const void* oldData = ctx->texData;
    const SpanRoutine oldA = ctx->spanA, oldB = ctx->spanB;
    const int32_t oldShade = ctx->shadeIndex;
    ctx->texData = tex.pixels;
    ctx->texPalette = tex.palette;
    ctx->texBits = tex.bitsPerPixel;
    ctx->texWidth = static_cast<uint32_t>(tex.width);
    ctx->texHeight = static_cast<uint32_t>(tex.height);
    ctx->texStride = tex.stride;
    ctx->spanA = DrawSpanTexAffine;
    ctx->spanB = DrawSpanTexPersp;
    ctx->shadeIndex = RASTER_UNSHADED;

    const stBackImage& rec = *image;
    const double z = g_ViewCenterZ - DRAPE_BELOW_CENTRE;
    const double e1[2] = {rec.cornerNE[0] - rec.cornerNW[0], rec.cornerNE[1] - rec.cornerNW[1]};
    const double e2[2] = {rec.cornerSW[0] - rec.cornerNW[0], rec.cornerSW[1] - rec.cornerNW[1]};
    // With north up and east to the right, an unmirrored image gives a negative cross product: e1
    // = (1, 0) and e2 = (0, -1) give -1. The sign picks the vertex order below, so triangles turn
    // the same way on the ground in both cases.
    const bool mirrored = e1[0] * e2[1] - e1[1] * e2[0] > 0.0;
    // Two rows are enough: row i overwrites row i - 2, while row i - 1 stays available as the
    // upper edge of the cells.
    stRasterVertex rows[2][DRAPE_CELLS + 1]{};
    for (int i = 0; i <= DRAPE_CELLS; ++i) {
        const double t = static_cast<double>(i) / DRAPE_CELLS;
        stRasterVertex* row = rows[i & 1];
        for (int j = 0; j <= DRAPE_CELLS; ++j) {
            const double u = static_cast<double>(j) / DRAPE_CELLS;
            double g[2];
            // Bilinear mix of the corners for each ground axis; t runs from the north side to the
            // south side, u from west to east. At i = 25, t is 0.25.
            for (int a = 0; a < 2; ++a) {
                const double l = (1 - t) * rec.cornerNW[a] + t * rec.cornerSW[a];
                const double r = (1 - t) * rec.cornerNE[a] + t * rec.cornerSE[a];
                g[a] = (1 - u) * l + u * r;
            }
            double a = 0.0, b = 0.0;
            // Texture coordinates come from the ground point through the image's placement, not
            // from t and u, then are scaled to image pixels.
            WorldToImageUV(rec, g[0], g[1], &a, &b);
            stRasterVertex& v = row[j];
            v = stRasterVertex{};
            v.x = g[0];   // world Y (easting)
            v.y = z;
            v.z = g[1];   // world X (northing)
            v.u = static_cast<float>(rec.width * a);
            v.v = static_cast<float>(rec.height * b);
        }
        if (i == 0) continue;
        const stRasterVertex* up = rows[(i - 1) & 1];
        for (int j = 0; j < DRAPE_CELLS; ++j) {
            // Working copies: the stored rows must stay in world coordinates, because neighbouring
            // cells and the next row use the same vertices.
            stRasterVertex A = up[j], B = up[j + 1], C = row[j], D = row[j + 1];
            TransformToCamera(&g_ViewProj, &A, &B);
            TransformToCamera(&g_ViewProj, &C, &D);
            for (stRasterVertex* v : {&A, &B, &C, &D}) ProjectRasterVertex(ctx, v);
            // Copies: the rasteriser writes clipping state into its vertices.
            stRasterVertex a1 = A, b1 = B, c1 = C, b2 = B, c2 = C, d2 = D;
            if (mirrored) {
                RasterizeTriangle(ctx, &a1, &b1, &c1);
                RasterizeTriangle(ctx, &b2, &d2, &c2);
            } else {
                RasterizeTriangle(ctx, &a1, &c1, &b1);
                RasterizeTriangle(ctx, &b2, &c2, &d2);
            }
        }
    }
    ctx->texData = oldData;
    ctx->spanA = oldA;
    ctx->spanB = oldB;
    ctx->shadeIndex = oldShade;
}
