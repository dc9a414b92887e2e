// Device contexts: creation over a surface or as memory contexts, the state
// setters, saved states, origins, clipping and device capabilities; and the
// Surface itself.

#include "GdiInternal.h"

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace gdi {

namespace {

// Keeps each device context's drawing state and works out where its drawing may land. A context
// draws on a Surface or, as a memory context, on its selected bitmap; Target turns either into a
// PixelView, and EffectiveClip cuts that view's bounds by the set clip and the system clip. Most
// setters go through WithDc, which finds the context under GDI_LOCK and supplies the failure
// value. Surfaces are not owned, so contexts over them are listed in this set and a dying Surface
// can clear their pointers. The set is never freed, so it stays usable during program exit.
std::unordered_set<DcObj*>& SurfaceContexts()
{
    static auto& set = *new std::unordered_set<DcObj*>;
    return set;
}

// GetDeviceCaps reports this size for contexts without a surface.
int g_screenWidth = 1920;
int g_screenHeight = 1080;
// The system palette of a palette display; empty for the true-colour display.
std::vector<PALETTEENTRY> g_systemPalette;
// Kept between 0 and the size of g_systemPalette, and 0 when that is empty.
int g_staticColors = 0;

// The casts are unchecked, so each stock index must name an object of the type it is cast to. No
// bitmap is set here; CreateCompatibleDC adds one.
DcState DefaultState()
{
    DcState st;
    st.pen = std::static_pointer_cast<PenObj>(StockObject(BLACK_PEN));
    st.brush = std::static_pointer_cast<BrushObj>(StockObject(WHITE_BRUSH));
    st.font = std::static_pointer_cast<FontObj>(StockObject(SYSTEM_FONT));
    return st;
}

// The area drawing may reach when no clip region is set.
RegionData Bounds(DcObj& dc)
{
    PixelView v = dc.Target();
    return RegionData::FromRect(0, 0, v.width, v.height);
}

// The clip region to combine with: the one set, or the whole target.
RegionData CurrentClip(DcObj& dc) { return dc.st.clip ? *dc.st.clip : Bounds(dc); }

// Changes to the set clip must be followed by ClipChanged, since EffectiveClip compares only the
// target's size and cannot notice a new region itself. The result describes the region as set,
// before the target's bounds or the system clip cut it.
int SetClip(DcObj& dc, std::optional<RegionData> clip)
{
    dc.st.clip = std::move(clip);
    dc.ClipChanged();
    return dc.st.clip ? dc.st.clip->Type() : SIMPLEREGION;
}

// Keeps the bitmap's back pointer to its context in step. Stock bitmaps are shared between
// contexts, so they are not tracked.
void Reselect(DcObj& dc, const std::shared_ptr<BitmapObj>& from, const std::shared_ptr<BitmapObj>& to)
{
    if (from == to) return;
    // The pointer is cleared only if it names this context, so letting go of a bitmap held in an
    // old saved state cannot undo its selection elsewhere.
    if (from && !from->stock && from->selectedInto == &dc) from->selectedInto = nullptr;
    if (to && !to->stock) to->selectedInto = &dc;
}

template <class T> T SwapValue(T& slot, T value)
{
    T old = slot;
    slot = value;
    return old;
}

// Runs f on the context's state and returns what it gives, or fail when the
// handle is not a context.
template <class R, class F> R WithDc(HDC hdc, R fail, F&& f)
{
    // The lock is held while f runs, so f may use the context's pointers freely but must not keep
    // them afterwards.
    GDI_LOCK;
    DcObj* dc = FindDc(hdc);
    return dc ? f(*dc) : fail;
}

// The clip combined with a logical rectangle.
int ClipWithRect(HDC hdc, int left, int top, int right, int bottom, RegionData::Op op)
{
    return WithDc(hdc, ERROR, [&](DcObj& dc) {
        // Clips are stored in device pixels, so the rectangle is shifted first: with an offset of
        // (10, 10), 0,0,20,20 becomes 10,10,30,30. The stored clip then stays put when an origin
        // changes.
        RegionData rect = ToDeviceRegion(dc, RegionData::FromRect(left, top, right, bottom));
        return SetClip(dc, RegionData::Combine(CurrentClip(dc), rect, op));
    });
}

// Serves the viewport, window and brush origins through a member pointer. The old value is handed
// out before the change, so a relative move by (0, 0) works as a plain read. No ClipChanged is
// needed because clips do not depend on origins.
BOOL SetOrigin(HDC hdc, POINT DcState::*which, int x, int y, bool relative, POINT* old)
{
    return WithDc(hdc, FALSE, [&](DcObj& dc) {
        POINT& org = dc.st.*which;
        if (old) *old = org;
        org = relative ? POINT{org.x + x, org.y + y} : POINT{x, y};
        return TRUE;
    });
}

}  // namespace

DcObj::~DcObj()
{
    // Without this, ~Surface would later write through a dangling pointer. For a memory context
    // the erase finds nothing.
    SurfaceContexts().erase(this);
    Reselect(*this, st.bitmap, nullptr);
    // Saved states can hold other bitmaps than the current one, and those must not keep pointing
    // at this context either.
    for (DcState& s : saved) Reselect(*this, s.bitmap, nullptr);
}

// An empty view means there is nothing to draw on: no bitmap, a destroyed surface or one of zero
// size. The view holds raw pointers that Surface::Resize replaces, so take a new one under each
// lock.
PixelView DcObj::Target()
{
    if (memory) return st.bitmap ? st.bitmap->View() : PixelView{};
    PixelView v;
    if (!surface || surface->Width() <= 0 || surface->Height() <= 0) return v;
    v.row0 = surface->Bits();
    v.pitch = surface->Stride();
    v.width = surface->Width();
    v.height = surface->Height();
    v.bpp = 32;
    return v;
}

// The region is rebuilt only after ClipChanged or when the target's size differs. The reference is
// to the cached member, so a later rebuild changes what it shows. On a target 100 wide, a clip
// from 50 to 150 comes out as 50 to 100.
const RegionData& DcObj::EffectiveClip(const PixelView& v)
{
    if (m_clipValid && m_clipW == v.width && m_clipH == v.height) return m_clip;
    RegionData r = RegionData::FromRect(0, 0, v.width, v.height);
    if (st.clip) r = RegionData::Combine(r, *st.clip, RegionData::Op::And);
    if (systemClip) r = RegionData::Combine(r, *systemClip, RegionData::Op::And);
    m_clip = std::move(r);
    m_clipValid = true;
    m_clipW = v.width;
    m_clipH = v.height;
    return m_clip;
}

RegionData ToDeviceRegion(const DcObj& dc, const RegionData& r)
{
    RegionData out = r;
    out.Offset(dc.OffsetX(), dc.OffsetY());
    return out;
}

}  // namespace gdi

using namespace gdi;

// ---- Surface --------------------------------------------------------------------

Surface::Surface(int width, int height) { Resize(width, height); }

// Contexts may outlive their surface. Their pointers are cleared here, before the pixels go, and
// from then on Target gives them an empty view.
Surface::~Surface()
{
    GDI_LOCK;
    for (DcObj* dc : SurfaceContexts())
        if (dc->surface == this) dc->surface = nullptr;
}

// Keeps the top left part that both sizes share and zeroes the rest. Going from 100 x 50 to 80 x
// 60 keeps 80 x 50 pixels and adds 10 zero rows. Negative sizes count as 0.
void Surface::Resize(int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == m_width && height == m_height) return;
    std::vector<uint32_t> next(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    const int w = std::min(width, m_width), h = std::min(height, m_height);
    // Copied row by row because the old and new rows differ in length when the width changes.
    for (int y = 0; y < h; ++y)
        std::memcpy(next.data() + static_cast<size_t>(y) * width, Row(y), static_cast<size_t>(w) * 4);
    GDI_LOCK;   // contexts over the surface read its size under the lock
    m_pixels.swap(next);
    m_width = width;
    m_height = height;
}

void Surface::Fill(COLORREF color)
{
    // The top byte of a COLORREF is flags, not colour, so it is dropped before conversion.
    std::fill(m_pixels.begin(), m_pixels.end(), ColorToRgb(color & 0x00FFFFFF));
}

HDC CreateSurfaceDC(Surface* surface)
{
    GDI_LOCK;
    auto dc = std::make_shared<DcObj>();
    dc->st = DefaultState();
    dc->surface = surface;
    // The set holds a plain pointer, which does not keep the context alive; ~DcObj takes it out
    // again.
    SurfaceContexts().insert(dc.get());
    return ToHandle<HDC>(Register(dc));
}

Surface* GetDCSurface(HDC hdc)
{
    // The cast gives WithDc its return type, which a bare nullptr could not. Null comes back for a
    // bad handle and also for a context whose surface is gone.
    return WithDc(hdc, static_cast<Surface*>(nullptr), [](DcObj& dc) { return dc.surface; });
}

BOOL SetDCSystemClip(HDC hdc, HRGN rgn)
{
    GDI_LOCK;
    DcObj* dc = FindDc(hdc);
    if (!dc) return FALSE;
    if (rgn) {
        RegionObj* r = FindRegion(rgn);
        if (!r) return FALSE;
        // The region is copied, so the caller may change or delete it afterwards. This clip lies
        // outside DcState, so SaveDC and RestoreDC leave it alone.
        dc->systemClip = r->data;
    } else {
        dc->systemClip.reset();
    }
    dc->ClipChanged();
    return TRUE;
}

void SetGdiScreenSize(int width, int height)
{
    GDI_LOCK;
    // At least 1, so that callers who divide by the reported size do not meet a zero.
    g_screenWidth = std::max(1, width);
    g_screenHeight = std::max(1, height);
}

// Without entries the display returns to true colour. The palette changes what GetDeviceCaps and
// GetSystemPaletteEntries report, not the surfaces, which stay at 32 bits.
void SetGdiSystemPalette(const PALETTEENTRY* entries, int count, int staticColors)
{
    GDI_LOCK;
    if (entries && count > 0) {
        g_systemPalette.assign(entries, entries + count);
        g_staticColors = std::clamp(staticColors, 0, count);
    } else {
        g_systemPalette.clear();
        g_staticColors = 0;
    }
}

UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY* entries)
{
    GDI_LOCK;
    if (!FindDc(hdc) || g_systemPalette.empty()) return 0;
    // Without a buffer: the size of the palette.
    if (!entries) return static_cast<UINT>(g_systemPalette.size());
    UINT copied = 0;
    // Stops at the end of the palette or the buffer, whichever comes first: of 256 entries, start
    // 250 and count 10 give 6. A start past the end gives 0.
    for (UINT i = start; i < g_systemPalette.size() && copied < count; ++i) entries[copied++] = g_systemPalette[i];
    return copied;
}

// ---- Creation and saved states --------------------------------------------------

HDC CreateCompatibleDC(HDC hdc)
{
    GDI_LOCK;
    // The handle is only checked; the new context takes none of its state.
    if (hdc && !FindDc(hdc)) return nullptr;
    auto dc = std::make_shared<DcObj>();
    dc->type = OBJ_MEMDC;
    dc->memory = true;
    dc->st = DefaultState();
    // Gives the context something to draw on until the caller selects a bitmap.
    dc->st.bitmap = DefaultBitmap();
    return ToHandle<HDC>(Register(dc));
}

BOOL DeleteDC(HDC hdc)
{
    GDI_LOCK;
    DcObj* dc = FindDc(hdc);
    if (!dc) return FALSE;
    Unregister(dc->handle);
    return TRUE;
}

int SaveDC(HDC hdc)
{
    return WithDc(hdc, 0, [](DcObj& dc) {
        dc.saved.push_back(dc.st);
        // The level counts from 1 and is what RestoreDC takes. The copied state shares ownership
        // of its pen, brush, font and bitmap, so they stay alive while it is saved.
        return static_cast<int>(dc.saved.size());
    });
}

BOOL RestoreDC(HDC hdc, int which)
{
    return WithDc(hdc, FALSE, [which](DcObj& dc) {
        const int n = static_cast<int>(dc.saved.size());
        // Positive values name a level, negative ones count back from the newest. With three
        // states saved, -1 gives index 2 and 1 gives index 0.
        const int index = which < 0 ? n + which : which - 1;
        if (which == 0 || index < 0 || index >= n) return FALSE;
        // Copied out first, because the resize destroys this entry together with all later ones.
        DcState next = dc.saved[static_cast<size_t>(index)];
        dc.saved.resize(static_cast<size_t>(index));
        // Must come before the assignment below, while the context still knows which bitmap it is
        // letting go.
        Reselect(dc, dc.st.bitmap, next.bitmap);
        dc.st = std::move(next);
        dc.ClipChanged();
        return TRUE;
    });
}

int GetDeviceCaps(HDC hdc, int index)
{
    return WithDc(hdc, 0, [index](DcObj& dc) {
        const bool onSurface = !dc.memory && dc.surface;
        const int w = onSurface ? dc.surface->Width() : g_screenWidth;
        const int h = onSurface ? dc.surface->Height() : g_screenHeight;
        switch (index) {
        case TECHNOLOGY: return DT_RASDISPLAY;
        case HORZRES: case DESKTOPHORZRES: return w;
        case VERTRES: case DESKTOPVERTRES: return h;
        // An inch is 25.4 mm, so w / 96 * 25.4 is written as w * 254 / 960 to stay in integers:
        // 1920 pixels give 508.
        case HORZSIZE: return w * 254 / 960;   // millimetres at 96 pixels per inch
        case VERTSIZE: return h * 254 / 960;
        case BITSPIXEL: return g_systemPalette.empty() ? 32 : 8;
        case PLANES: return 1;
        case NUMCOLORS: return g_systemPalette.empty() ? -1 : g_staticColors;
        case SIZEPALETTE: return static_cast<int>(g_systemPalette.size());
        case LOGPIXELSX: case LOGPIXELSY: return 96;
        case ASPECTX: case ASPECTY: return 36;
        case ASPECTXY: return 51;
        case COLORRES: return 24;
        case VREFRESH: return 60;
        case RASTERCAPS:
            return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB |
                   (g_systemPalette.empty() ? 0 : RC_PALETTE);
        }
        // An index not handled above gives 0, the same as a bad handle.
        return 0;
    });
}

// ---- State ------------------------------------------------------------------------

int SetROP2(HDC hdc, int mode)
{
    // Checked before the lookup. Valid modes start at 1, so 0 can only mean failure.
    if (mode < R2_BLACK || mode > R2_WHITE) return 0;
    return WithDc(hdc, 0, [mode](DcObj& dc) { return SwapValue(dc.st.rop2, mode); });
}
int GetROP2(HDC hdc) { return WithDc(hdc, 0, [](DcObj& dc) { return dc.st.rop2; }); }

int SetBkMode(HDC hdc, int mode)
{
    if (mode != OPAQUE && mode != TRANSPARENT) return 0;
    return WithDc(hdc, 0, [mode](DcObj& dc) { return SwapValue(dc.st.bkMode, mode); });
}
int GetBkMode(HDC hdc) { return WithDc(hdc, 0, [](DcObj& dc) { return dc.st.bkMode; }); }

COLORREF SetBkColor(HDC hdc, COLORREF color)
{
    // With the top byte cleared, a stored colour can never equal CLR_INVALID, so the previous
    // value is not mistaken for an error.
    return WithDc(hdc, CLR_INVALID, [color](DcObj& dc) { return SwapValue(dc.st.bkColor, color & 0x00FFFFFF); });
}
COLORREF GetBkColor(HDC hdc) { return WithDc(hdc, CLR_INVALID, [](DcObj& dc) { return dc.st.bkColor; }); }

COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    return WithDc(hdc, CLR_INVALID, [color](DcObj& dc) { return SwapValue(dc.st.textColor, color & 0x00FFFFFF); });
}
COLORREF GetTextColor(HDC hdc) { return WithDc(hdc, CLR_INVALID, [](DcObj& dc) { return dc.st.textColor; }); }

UINT SetTextAlign(HDC hdc, UINT align)
{
    return WithDc(hdc, GDI_ERROR, [align](DcObj& dc) { return SwapValue(dc.st.textAlign, align); });
}
UINT GetTextAlign(HDC hdc) { return WithDc(hdc, GDI_ERROR, [](DcObj& dc) { return dc.st.textAlign; }); }

int SetTextCharacterExtra(HDC hdc, int extra)
{
    // Zero and small negative spacings are valid old values, so failure needs a number no caller
    // would set.
    return WithDc(hdc, static_cast<int>(0x80000000), [extra](DcObj& dc) { return SwapValue(dc.st.charExtra, extra); });
}
int GetTextCharacterExtra(HDC hdc) { return WithDc(hdc, 0, [](DcObj& dc) { return dc.st.charExtra; }); }

int SetPolyFillMode(HDC hdc, int mode)
{
    if (mode != ALTERNATE && mode != WINDING) return 0;
    return WithDc(hdc, 0, [mode](DcObj& dc) { return SwapValue(dc.st.polyFillMode, mode); });
}
int GetPolyFillMode(HDC hdc) { return WithDc(hdc, 0, [](DcObj& dc) { return dc.st.polyFillMode; }); }

int SetStretchBltMode(HDC hdc, int mode)
{
    if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
    return WithDc(hdc, 0, [mode](DcObj& dc) { return SwapValue(dc.st.stretchMode, mode); });
}
int GetStretchBltMode(HDC hdc) { return WithDc(hdc, 0, [](DcObj& dc) { return dc.st.stretchMode; }); }

int SetMapMode(HDC hdc, int mode)
{
    // Only MM_TEXT is supported, one unit per pixel, which is why logical and device coordinates
    // differ by an offset alone. Other modes return 0 and change nothing.
    return WithDc(hdc, 0, [mode](DcObj&) { return mode == MM_TEXT ? MM_TEXT : 0; });
}
int GetMapMode(HDC hdc) { return WithDc(hdc, 0, [](DcObj&) { return MM_TEXT; }); }

int SetArcDirection(HDC hdc, int direction)
{
    if (direction != AD_COUNTERCLOCKWISE && direction != AD_CLOCKWISE) return 0;
    return WithDc(hdc, 0, [direction](DcObj& dc) { return SwapValue(dc.st.arcDirection, direction); });
}
int GetArcDirection(HDC hdc) { return WithDc(hdc, 0, [](DcObj& dc) { return dc.st.arcDirection; }); }

BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old) { return SetOrigin(hdc, &DcState::brushOrg, x, y, false, old); }
BOOL GetBrushOrgEx(HDC hdc, POINT* org)
{
    return WithDc(hdc, FALSE, [org](DcObj& dc) {
        if (org) *org = dc.st.brushOrg;
        return TRUE;
    });
}

COLORREF SetDCBrushColor(HDC hdc, COLORREF color)
{
    return WithDc(hdc, CLR_INVALID, [color](DcObj& dc) { return SwapValue(dc.st.dcBrushColor, color & 0x00FFFFFF); });
}
COLORREF SetDCPenColor(HDC hdc, COLORREF color)
{
    return WithDc(hdc, CLR_INVALID, [color](DcObj& dc) { return SwapValue(dc.st.dcPenColor, color & 0x00FFFFFF); });
}

// ---- Origins ------------------------------------------------------------------------

BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old) { return SetOrigin(hdc, &DcState::viewportOrg, x, y, false, old); }
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* old)
{
    return SetOrigin(hdc, &DcState::viewportOrg, dx, dy, true, old);
}
// Reads the origin by moving it by zero; SetOrigin writes the value to org unless that is null.
BOOL GetViewportOrgEx(HDC hdc, POINT* org) { return SetOrigin(hdc, &DcState::viewportOrg, 0, 0, true, org); }
BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old) { return SetOrigin(hdc, &DcState::windowOrg, x, y, false, old); }
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, POINT* old)
{
    return SetOrigin(hdc, &DcState::windowOrg, dx, dy, true, old);
}
BOOL GetWindowOrgEx(HDC hdc, POINT* org) { return SetOrigin(hdc, &DcState::windowOrg, 0, 0, true, org); }

BOOL LPtoDP(HDC hdc, POINT* pts, int count)
{
    return WithDc(hdc, FALSE, [&](DcObj& dc) {
        // Converts in place. A count of zero or less touches nothing and still succeeds.
        for (int i = 0; i < count; ++i) pts[i] = dc.ToDevice(pts[i].x, pts[i].y);
        return TRUE;
    });
}

BOOL DPtoLP(HDC hdc, POINT* pts, int count)
{
    return WithDc(hdc, FALSE, [&](DcObj& dc) {
        for (int i = 0; i < count; ++i) pts[i] = dc.ToLogical(pts[i].x, pts[i].y);
        return TRUE;
    });
}

// ---- Clipping ------------------------------------------------------------------------

int SelectClipRgn(HDC hdc, HRGN rgn) { return ExtSelectClipRgn(hdc, rgn, RGN_COPY); }

int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode)
{
    return WithDc(hdc, ERROR, [&](DcObj& dc) {
        RegionObj* r = rgn ? FindRegion(rgn) : nullptr;
        if (rgn && !r) return ERROR;
        // Copy mode is the one mode that accepts a null region, which removes the clip. The region
        // is taken as device pixels, without the shift that ClipWithRect applies.
        if (mode == RGN_COPY) return SetClip(dc, r ? std::optional<RegionData>(r->data) : std::nullopt);
        if (!r) return ERROR;
        using Op = RegionData::Op;
        Op op;
        switch (mode) {
        case RGN_AND: op = Op::And; break;
        case RGN_OR: op = Op::Or; break;
        case RGN_XOR: op = Op::Xor; break;
        case RGN_DIFF: op = Op::Diff; break;
        default: return ERROR;
        }
        // With no clip set, the whole target stands in for it, so RGN_DIFF cuts a hole in the full
        // area. The result keeps the target's size of that moment, even if the surface grows
        // later.
        return SetClip(dc, RegionData::Combine(CurrentClip(dc), r->data, op));
    });
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    // Intersecting can only shrink the clip; to widen it again, restore a saved state or select
    // another region.
    return ClipWithRect(hdc, left, top, right, bottom, RegionData::Op::And);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    return ClipWithRect(hdc, left, top, right, bottom, RegionData::Op::Diff);
}

int OffsetClipRgn(HDC hdc, int dx, int dy)
{
    return WithDc(hdc, ERROR, [&](DcObj& dc) {
        // Without a clip there is nothing to move, and the context stays unclipped.
        if (!dc.st.clip) return SIMPLEREGION;
        RegionData moved = *dc.st.clip;
        moved.Offset(dx, dy);
        return SetClip(dc, std::move(moved));
    });
}

int GetClipBox(HDC hdc, RECT* rect)
{
    return WithDc(hdc, ERROR, [rect](DcObj& dc) {
        // Includes the target's bounds and the system clip, unlike GetClipRgn. The box is shifted
        // back to logical units: with an offset of 10, device 10 to 30 becomes 0 to 20.
        const RegionData& clip = dc.EffectiveClip(dc.Target());
        if (rect) {
            *rect = clip.Box();
            OffsetRect(rect, -dc.OffsetX(), -dc.OffsetY());
        }
        return clip.Type();
    });
}

int GetClipRgn(HDC hdc, HRGN rgn)
{
    return WithDc(hdc, -1, [rgn](DcObj& dc) {
        RegionObj* r = FindRegion(rgn);
        if (!r) return -1;
        // Gives 1 for a copied clip, 0 when none is set and -1 on error; in the last two cases the
        // caller's region is unchanged. The copy is in device pixels, ready to go back through
        // SelectClipRgn.
        if (!dc.st.clip) return 0;
        r->data = *dc.st.clip;
        return 1;
    });
}

BOOL PtVisible(HDC hdc, int x, int y)
{
    return WithDc(hdc, FALSE, [x, y](DcObj& dc) {
        const POINT p = dc.ToDevice(x, y);
        // The clip is in device pixels, so the point is converted before the test.
        return dc.EffectiveClip(dc.Target()).Contains(p.x, p.y) ? TRUE : FALSE;
    });
}

BOOL RectVisible(HDC hdc, const RECT* rect)
{
    return WithDc(hdc, FALSE, [rect](DcObj& dc) {
        if (!rect) return FALSE;
        RECT r = *rect;
        OffsetRect(&r, dc.OffsetX(), dc.OffsetY());
        // Any overlap with the clip counts; the rectangle need not lie wholly inside it.
        return dc.EffectiveClip(dc.Target()).IntersectsRect(r) ? TRUE : FALSE;
    });
}
