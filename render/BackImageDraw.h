#pragma once
// One placed background image resampled into a render target in the plan view:
// the row path for every placement but the four-point projective one (each
// row's two ends mapped into the image, linear steps between), and the span
// path for the projective placement (left and right span ends per target row,
// perspective-correct texel steps through the 512-step reciprocal table).
//
// Texel coordinates are image pixels with the -0.5 pixel-centre offset, rows
// counted from the bottom of the image (row 0 = the southern edge); span-table
// rows count upwards from the bottom row of the target.

#include <cstdint>

struct stBackImage;
struct stRenderTarget;
struct stTextureDesc;
struct stViewProj;

// Combine modes of an image with what the target holds.
constexpr int IMAGE_MODE_OPAQUE = 1;    // the texel replaces the pixel
constexpr int IMAGE_MODE_AND = 2;
constexpr int IMAGE_MODE_OR = 3;
constexpr int IMAGE_MODE_HALF = 4;      // halves of both, each byte; the fourth byte 0

constexpr int IMAGE_DEPTH_ONE = 512;    // depth index of reciprocal 1

// One end of a span row; 64 bytes.
struct stImageEdge {
    double invW;            // 1 / w
    double w;               // homogeneous weight of the projective placement
    double u, v;            // texel coordinates
    double worldH, worldV;  // ground: world Y (horizontal on screen) and world X (vertical)
    int32_t depthIndex;     // 0..512
    union {
        int32_t spanLen;    // left record: pixels of the span, 0 = empty row
        float scale;        // right record: scale of the texel step
    };
    int32_t x, y;           // screen column and row (row counted from the bottom)
};
static_assert(sizeof(stImageEdge) == 64);

// Records a span table needs for a target of screenHeight rows: a left and a
// right record per row and spare ones.
inline int32_t ImageSpanRecords(int32_t screenHeight) { return 2 * screenHeight + 8; }

void DrawImageQuad2D(stRenderTarget* target, const stBackImage& rec, const stTextureDesc& tex,
                     const stViewProj& proj, int mode);
// 1 and the row range when some row is to be drawn, 0 when the image is not visible.
int BuildImageQuadSpans3D(const stBackImage& rec, const stViewProj& proj, int32_t* upper, int32_t* lower,
                          stImageEdge* table);
void DrawImageSpans3D(stRenderTarget* target, const stBackImage& rec, const stTextureDesc& tex,
                      const stViewProj& proj, int32_t upper, int32_t lower, const stImageEdge* table);
void DrawImageSpans3DBlend(stRenderTarget* target, const stBackImage& rec, const stTextureDesc& tex,
                           int32_t upper, int32_t lower, const stImageEdge* table, int mode);
// Cuts the edge a-b at world vertical coordinate cut: 1 and out written when a
// and b lie on different sides of it, else 0.
int ClipImageQuadEdge(const stImageEdge& a, const stImageEdge& b, stImageEdge* out, double cut,
                      const stViewProj& proj);

// Draws one image by the path its placement takes (span path for a projective
// placement, row path otherwise); modes outside 1..4 draw nothing.
void DrawBackImage(stRenderTarget* target, const stBackImage& rec, const stTextureDesc& tex,
                   const stViewProj& proj, int mode);

// Locks the main image's pixels and fills tex (a 1-bit image in the display
// colours of its clear and set pixels); false, tex cleared, when there are no
// pixels. The caller unlocks g_MainImageBits.
bool LockMainImageView(stTextureDesc* tex);
// The main image, when it is shown and placed, into the plan view of target
// through the path its placement takes (combine mode 1), then dimmed by the
// background brightness.
void DrawMainImagePlan(stRenderTarget* target, const stViewProj& proj);
