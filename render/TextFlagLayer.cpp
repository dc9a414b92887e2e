// Text flags in the frame: each label rendered with a Japanese font of its size
// class into a small off-screen bitmap and copied pixel by pixel into the
// render target, with its anchor dot and, in 3D, its leader; and the depth pass
// that decides in 3D which flags the terrain hides.

#include "SceneLayers.h"

#include "ColorTable.h"
#include "ProjectionInline.h"
#include "RenderTarget.h"
#include "app/StartValues.h"
#include "platform/gdi/Gdi.h"
#include "tools/TextFlags.h"

#include <algorithm>
#include <cstring>

using namespace projection_detail;

namespace {

// Flags are drawn in two steps that share the flags' visible3D byte. DrawTextFlags3D needs the
// terrain already in the depth buffer; it stores 0 for a visible flag and draws its anchor and
// leader. DrawTextFlags with visibilityKnown set then trusts that byte and adds only the text;
// without it, the projection code decides and this layer draws anchor and leader itself. The text
// goes through one TextBitmap, from which BlitTextToFrame scales each label into the target.
constexpr int TEXT_BITMAP_W = 1024;
constexpr int TEXT_BITMAP_H = 128;
constexpr int MIN_TEXT_HEIGHT = 14;
constexpr int FONT_WEIGHT = 300;
constexpr int LABEL_RAISE = 3;             // pixels between the anchor (or the leader's top) and the text
constexpr COLORREF TEXT_INK = RGB(255, 255, 255);
constexpr COLORREF TEXT_PAPER = RGB(255, 0, 0);
// COLORREF keeps red in the low byte, while a 32-bit DIB pixel keeps it in bits 16 to 23, so this
// must change together with TEXT_PAPER.
constexpr uint32_t PAPER_PIXEL = 0xFF0000;  // the paper as a pixel (0x00RRGGBB)
constexpr int PROBE_ABOVE = 4;             // the depth pass tests this far above the anchor first
constexpr uint32_t LEADER_DOTS = 0x11111111;
constexpr double FLAG_DEPTH_BIAS = 0.02;   // view-size fifths in front

uint32_t FlagColor(int32_t index, const stTextFlag& f)
{
    const uint32_t* pal = g_DisplayPixelColors;
    if (index == g_SelectedTextFlag) return pal[PAL_OUTLINE];
    switch (f.color) {
    case 2: return pal[PAL_TEXT_FLAG + 1];
    case 3: return pal[PAL_TEXT_FLAG + 2];
    case 4: return pal[PAL_TEXT_FLAG + 3];
    default: return pal[PAL_TEXT_FLAG];
    }
}

// Flags are numbered from 1, so the loops run 1..count; a negative count gives 0 and draws
// nothing.
int32_t FlagCount() { return std::clamp<int32_t>(g_TextFlagCount, 0, TEXT_FLAG_LIMIT); }

// The off-screen bitmap the labels are drawn into, with its pixel memory.
struct TextBitmap {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    const uint32_t* bits = nullptr;

    // Stops at the first failure and leaves the remaining handles null, so the destructor frees
    // just what was made.
    TextBitmap()
    {
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = TEXT_BITMAP_W;
        // The negative height makes the bitmap top-down: row 0 is the top text row, as the row
        // arithmetic of the copy expects.
        bmi.bmiHeader.biHeight = -TEXT_BITMAP_H;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        dc = CreateCompatibleDC(nullptr);
        if (!dc) return;
        void* p = nullptr;
        bitmap = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &p, nullptr, 0);
        if (!bitmap) return;
        bits = static_cast<const uint32_t*>(p);
        oldBitmap = SelectObject(dc, bitmap);
        SetTextColor(dc, TEXT_INK);
        SetBkColor(dc, TEXT_PAPER);
        SetTextAlign(dc, TA_LEFT | TA_TOP);
    }
    ~TextBitmap()
    {
        // GDI does not delete a bitmap properly while it is selected into a DC, so the old one
        // goes back first.
        if (oldBitmap) SelectObject(dc, oldBitmap);
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
    }
    bool Ready() const { return bits != nullptr; }
};

}  // namespace

// ---- Copying a label into the frame ---------------------------------------------------------

int BlitTextToFrame(HDC dc, const char* text, int x, int y, int height, uint32_t color, int length,
                    const uint32_t* bits)
{
    SIZE ext{};
    if (!GetTextExtentPoint32(dc, text, length, &ext) || ext.cx <= 0 || ext.cy <= 0) return 0;
    TextOut(dc, 0, 0, text, length);
    // Limits the reads to the bitmap; the scaling below still uses the full extent, so an overlong
    // label is cut off, not squeezed.
    const int cx = std::min<int>(ext.cx, TEXT_BITMAP_W), cy = std::min<int>(ext.cy, TEXT_BITMAP_H);
    const int h = std::max(height, MIN_TEXT_HEIGHT);
    // Width scaled in proportion to the height, less one. An extent of 60 x 20 with height 10
    // gives h = 14 and step = 41; column 59 lands at x + 40 and the top row at y - 12.
    const int step = static_cast<int>(static_cast<int64_t>(ext.cx) * h / ext.cy) - 1;
    const stRenderTarget& t = g_RenderTarget;
    for (int k = 0; k < cy; ++k) {
        // Source rows are taken from the bottom up, since y is the text's lowest row in the frame.
        const int row = cy - 1 - k;
        const int fy = y - static_cast<int>(static_cast<int64_t>(k) * (h - 1) / ext.cy);
        if (fy < 0 || fy > t.boundsBottom) continue;
        const uint32_t* src = bits + static_cast<size_t>(row) * TEXT_BITMAP_W;
        uint32_t* dst = t.pixels + static_cast<size_t>(fy) * t.stride;
        for (int i = 0; i < cx; ++i) {
            // Ink and its blended edge pixels are copied; the paper is not.
            if ((src[i] & 0xFFFFFFu) == PAPER_PIXEL) continue;
            const int fx = x + static_cast<int>(static_cast<int64_t>(i) * step / ext.cx);
            if (fx >= 0 && fx <= t.boundsRight) dst[fx] = color;
        }
    }
    return 0;
}

// ---- Depth pass --------------------------------------------------------------------------------

int DrawTextFlags3D()
{
    const int32_t count = FlagCount();
    if (count < 1) return 0;
    stViewProj* vp = &g_ViewProj;
    SetupViewProjection(vp, VIEW_MODE_SCREEN);
    stRenderTarget* t = &g_RenderTarget;
    for (int32_t i = 1; i <= count; ++i) {
        stTextFlag& f = g_TextFlags[i];
        int32_t x = 0, y = 0;
        const int code = Project3D(vp, f.x, f.y, f.z, &x, &y, nullptr);
        if (code != 0) {
            f.visible3D = static_cast<uint8_t>(code);
            continue;
        }
        const uint32_t color = FlagColor(i, f);
        // The bias brings the flag nearer, so the surface it stands on does not hide it.
        const auto z = static_cast<float>(CameraDepth(vp, f.x, f.y, f.z) - FLAG_DEPTH_BIAS * vp->viewSizeFifth);
        int seen = TestTargetDepth(t, x, y - PROBE_ABOVE, z);
        // A flag counts as hidden only if both the probe near the anchor and the leader's top
        // fail; the code kept is that of this second test.
        if (seen != POINT_DRAWN) seen = TestTargetDepth(t, x, y - f.leader, z);
        if (seen != POINT_DRAWN) {
            f.visible3D = static_cast<uint8_t>(seen);
            continue;
        }
        if (z > 0.0f) {
            PutTargetPointDepth(t, x, y, color, z, POINT_SIZE_1);
            // Set anew for each flag because the pattern is passed by address.
            uint32_t pattern = LEADER_DOTS;
            const stFrameLine leader{x, y, x, y - f.leader, color};
            DrawTargetLinePattern(t, &leader, &pattern);
            DrawTargetLineDepth(t, x, y, x, y - f.leader, color, z);
        }
        f.visible3D = 0;
    }
    return 1;
}

// ---- The layer -------------------------------------------------------------------------------

void DrawTextFlags(int visibilityKnown)
{
    const int32_t count = FlagCount();
    if (count < 1) return;
    TextBitmap bm;
    if (!bm.Ready()) return;
    stViewProj* vp = &g_ViewProj;
    SetupViewProjection(vp, VIEW_MODE_SCREEN);
    const int32_t savedDot = g_RndDotSize;
    g_RndDotSize = POINT_SIZE_3X3;
    // One font serves all flags of a class, so flags are drawn class by class, not in index order.
    for (int cls = 1; cls <= TEXT_FLAG_SIZE_CLASSES; ++cls) {
        const int height = g_TextFlagSizes[cls];
        HFONT font = CreateFont(-height, 0, 0, 0, FONT_WEIGHT, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, FIXED_PITCH, nullptr);
        if (!font) continue;
        HGDIOBJ oldFont = SelectObject(bm.dc, font);
        for (int32_t i = 1; i <= count; ++i) {
            const stTextFlag& f = g_TextFlags[i];
            if (f.size != cls) continue;
            const double w3[3] = {f.x, f.y, f.z};
            POINT s{};
            const int code = ProjectPoint(vp, w3, &s);
            if (visibilityKnown ? f.visible3D != 0 : code != 0) continue;
            const uint32_t color = FlagColor(i, f);
            if (!visibilityKnown) PutTargetPoint(&g_RenderTarget, s.x, s.y, color, g_RndDotSize);
            // The length is bounded because a label filling its field may have no terminating
            // zero.
            const int n = static_cast<int>(strnlen(f.label, TEXT_FLAG_LABEL_BYTES));
            if (n == 0) continue;
            const int w = height * 3 / 4;
            // Roughly centres the label, taking a byte as half the height wide: height 16 and 6
            // bytes give w = 12 and a shift of 24, half of 48 pixels.
            const int x = s.x - n * w / 3;
            int y = s.y - LABEL_RAISE;
            if (vp->is3D) {
                y = s.y - f.leader - LABEL_RAISE;
                if (!visibilityKnown) {
                    const stFrameLine leader{s.x, s.y, s.x, s.y - f.leader, color};
                    DrawTargetLine(&g_RenderTarget, &leader);
                }
            }
            BlitTextToFrame(bm.dc, f.label, x, y, height, color, n, bm.bits);
        }
        // The font must leave the DC before it is deleted.
        SelectObject(bm.dc, oldFont);
        DeleteObject(font);
    }
    // The dot size is shared state, so the value from before the loop is put back.
    g_RndDotSize = savedDot;
}
