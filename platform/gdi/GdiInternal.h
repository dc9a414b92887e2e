#pragma once
// The objects behind the drawing handles, the handle table and the helpers the
// drawing calls share (target, clip, coordinates, paints). Every exported call
// takes the one GDI lock for its whole run, so objects found by handle stay
// valid while it works. Internal to the drawing module.

#include "FontEngine.h"
#include "Raster.h"
#include "Region.h"

#include "platform/base/Geometry.h"
#include "platform/gdi/Surface.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace gdi {

std::recursive_mutex& Lock();
#define GDI_LOCK std::lock_guard<std::recursive_mutex> gdiLockGuard(gdi::Lock())

struct GdiObj {
    explicit GdiObj(DWORD t) : type(t) {}
    virtual ~GdiObj() = default;
    DWORD type;             // OBJ_*
    uintptr_t handle = 0;
    bool stock = false;
};

struct PenObj : GdiObj {
    PenObj() : GdiObj(OBJ_PEN) {}
    int style = PS_SOLID;   // PS_STYLE_MASK part
    int width = 1;
    COLORREF color = 0;
    DWORD fullStyle = 0;    // with end cap, join and type bits
    std::vector<DWORD> userStyle;
    bool dcPen = false;     // DC_PEN: the context's pen colour
    bool Geometric() const { return (fullStyle & PS_TYPE_MASK) == static_cast<DWORD>(PS_GEOMETRIC); }
};

struct BrushObj : GdiObj {
    BrushObj() : GdiObj(OBJ_BRUSH) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    bool dcBrush = false;        // DC_BRUSH: the context's brush colour
    // BS_PATTERN: the pattern as colours, or as bits for a monochrome bitmap
    // (bit 1 takes the background colour, bit 0 the text colour).
    int pw = 0, ph = 0;
    bool monoPattern = false;
    std::vector<COLORREF> patternColors;
    std::vector<uint8_t> patternBits;
};

struct FontObj : GdiObj {
    FontObj() : GdiObj(OBJ_FONT) {}
    LOGFONTA lf{};
};

struct DcObj;

struct BitmapObj : GdiObj {
    BitmapObj() : GdiObj(OBJ_BITMAP) {}
    int width = 0, height = 0, bpp = 32;
    int stride = 0;              // bytes per row in memory
    bool topDown = true;
    bool dib = false;            // a DIB section (bits visible to the caller)
    bool mono = false;           // a monochrome device bitmap
    std::unique_ptr<uint8_t[]> memory;
    std::vector<RGBQUAD> palette;
    BITMAPINFOHEADER header{};   // as given to CreateDIBSection
    DcObj* selectedInto = nullptr;
    PixelView View();
};

struct RegionObj : GdiObj {
    RegionObj() : GdiObj(OBJ_REGION) {}
    RegionData data;
};

struct DcState {
    std::shared_ptr<PenObj> pen;
    std::shared_ptr<BrushObj> brush;
    std::shared_ptr<FontObj> font;
    std::shared_ptr<BitmapObj> bitmap;   // memory contexts only
    int rop2 = R2_COPYPEN;
    int bkMode = OPAQUE;
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF dcBrushColor = RGB(255, 255, 255);
    COLORREF dcPenColor = RGB(0, 0, 0);
    UINT textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
    int charExtra = 0;
    int polyFillMode = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    int arcDirection = AD_COUNTERCLOCKWISE;
    POINT cur{0, 0};
    POINT viewportOrg{0, 0};
    POINT windowOrg{0, 0};
    POINT brushOrg{0, 0};
    std::optional<RegionData> clip;      // device coordinates
};

struct DcObj : GdiObj {
    DcObj() : GdiObj(OBJ_DC) {}
    ~DcObj() override;
    DcState st;
    std::vector<DcState> saved;
    Surface* surface = nullptr;
    bool memory = false;
    std::optional<RegionData> systemClip;
    int styleStep = 0;   // position in the pen's dash pattern, kept along a polyline

    // Where drawing lands; invalid when there is nothing to draw on.
    PixelView Target();
    // Target bounds, clip region and system clip together (cached).
    const RegionData& EffectiveClip(const PixelView& v);
    void ClipChanged() { m_clipValid = false; }
    POINT ToDevice(int x, int y) const
    {
        return {x - st.windowOrg.x + st.viewportOrg.x, y - st.windowOrg.y + st.viewportOrg.y};
    }
    POINT ToLogical(int x, int y) const
    {
        return {x + st.windowOrg.x - st.viewportOrg.x, y + st.windowOrg.y - st.viewportOrg.y};
    }
    int OffsetX() const { return st.viewportOrg.x - st.windowOrg.x; }
    int OffsetY() const { return st.viewportOrg.y - st.windowOrg.y; }

private:
    RegionData m_clip;
    bool m_clipValid = false;
    int m_clipW = -1, m_clipH = -1;
};

// ---- Handle table ---------------------------------------------------------------
uintptr_t Register(std::shared_ptr<GdiObj> obj);
void Unregister(uintptr_t handle);
std::shared_ptr<GdiObj> FindShared(const void* handle);
GdiObj* Find(const void* handle);
template <class T> T* FindAs(const void* handle, DWORD type)
{
    GdiObj* o = Find(handle);
    return (o && o->type == type) ? static_cast<T*>(o) : nullptr;
}
inline DcObj* FindDc(HDC h)
{
    GdiObj* o = Find(h);
    return (o && (o->type == OBJ_DC || o->type == OBJ_MEMDC)) ? static_cast<DcObj*>(o) : nullptr;
}
inline PenObj* FindPen(const void* h)
{
    GdiObj* o = Find(h);
    return (o && (o->type == OBJ_PEN || o->type == OBJ_EXTPEN)) ? static_cast<PenObj*>(o) : nullptr;
}
inline BrushObj* FindBrush(const void* h) { return FindAs<BrushObj>(h, OBJ_BRUSH); }
inline FontObj* FindFont(const void* h) { return FindAs<FontObj>(h, OBJ_FONT); }
inline BitmapObj* FindBitmap(const void* h) { return FindAs<BitmapObj>(h, OBJ_BITMAP); }
inline RegionObj* FindRegion(const void* h) { return FindAs<RegionObj>(h, OBJ_REGION); }
template <class H> H ToHandle(uintptr_t v) { return reinterpret_cast<H>(v); }
template <class H> H HandleOf(const GdiObj* o) { return o ? reinterpret_cast<H>(o->handle) : nullptr; }

std::shared_ptr<GdiObj> StockObject(int index);
// The 1 x 1 monochrome bitmap every memory context starts with.
std::shared_ptr<BitmapObj> DefaultBitmap();
// A new bitmap object of the given format with zeroed memory (rows padded to
// rowAlign bytes); null when the size is unreasonable.
std::shared_ptr<BitmapObj> NewBitmap(int width, int height, int bpp, int rowAlign);

// A view over rows a caller holds, described by a BITMAPINFO (lines > 0: only
// that many rows); pal receives the colour table. Invalid for formats this
// module does not draw.
PixelView CallerRows(const BITMAPINFO* info, const void* bits, std::vector<RGBQUAD>& pal, int lines);

// ---- Paints ---------------------------------------------------------------------
// The brush as paint for this target (mixing mode rop2); false for a null brush.
bool BrushPaint(DcObj& dc, const BrushObj* brush, const PixelView& v, int rop2, Paint* out);
// Solid paint of a colour.
Paint SolidPaint(const PixelView& v, COLORREF color, int rop2);
COLORREF PenColor(const DcObj& dc, const PenObj& pen);

// One drawing call's view of a context: its target and effective clip.
struct Canvas {
    explicit Canvas(DcObj& d) : dc(d), v(d.Target())
    {
        if (v.Valid()) clip = &d.EffectiveClip(v);
    }
    bool Ok() const { return clip && !clip->IsEmpty(); }
    DcObj& dc;
    PixelView v;
    const RegionData* clip = nullptr;
};

// A brush handle, or a system colour index + 1 passed in its place.
BrushObj* ResolveBrush(HBRUSH brush);

// Fills a region (device coordinates) with paint, inside the clip.
void FillRegion(const PixelView& v, const RegionData& clip, const RegionData& r, const Paint& paint);
// Fills a device rectangle with paint, inside the clip.
void FillDeviceRect(const PixelView& v, const RegionData& clip, const RECT& r, const Paint& paint);

// Regions given in logical coordinates, moved to device ones.
RegionData ToDeviceRegion(const DcObj& dc, const RegionData& r);

// ExtTextOut on a context already found (DrawText and DrawState draw through
// it); underlineChar is the character index to underline, or -1.
BOOL DrawTextRun(DcObj& dc, int x, int y, UINT options, const RECT* rect, const char* text, int length,
                 const INT* dx, int underlineChar);

}  // namespace gdi
