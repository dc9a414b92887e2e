// The framework's drawing classes: ownership of handles, the permanent and
// temporary handle maps behind FromHandle, and CDC's members that do more than
// forward.

#include "AfxGdi.h"

#include <map>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace {

// Wrappers that own their handle, by handle; and wrappers made for handles
// nobody wrapped, kept until AfxDeleteTempGdiObjects. Per thread, as the
// framework keeps them. The maps are never destroyed, so wrappers with static
// lifetime may still go away after them at exit.
template <class M> M& PerThread()
{
    // Each map type has one instance per thread, so the four aliases must stay distinct types. A
    // CGdiObject destroyed on another thread than the one it was attached on finds no entry there
    // and leaves its handle undeleted.
    thread_local M* m = new M;
    return *m;
}
using PermanentMap = std::unordered_map<HGDIOBJ, CGdiObject*>;
// Temporary wrappers by handle and class, so each caller gets the class it asked for.
using TemporaryMap = std::map<std::pair<HGDIOBJ, std::type_index>, std::unique_ptr<CGdiObject>>;
using PermanentDcMap = std::unordered_map<HDC, CDC*>;
using TemporaryDcMap = std::unordered_map<HDC, std::unique_ptr<CDC>>;
PermanentMap& Permanent() { return PerThread<PermanentMap>(); }
TemporaryMap& Temporary() { return PerThread<TemporaryMap>(); }
PermanentDcMap& PermanentDcs() { return PerThread<PermanentDcMap>(); }
TemporaryDcMap& TemporaryDcs() { return PerThread<TemporaryDcMap>(); }

// Drops the map's entry for key when it names owner.
template <class Map, class Key, class Owner> void Forget(Map& map, Key key, const Owner* owner)
{
    // The owner test matters when a second wrapper has attached the same handle: the entry then
    // names the newer one, and the older one's Detach must not remove it.
    const auto it = map.find(key);
    if (it != map.end() && it->second == owner) map.erase(it);
}

// Looks for an owning wrapper first, then for a temporary one of class T, and makes the latter
// when there is none. The map keeps ownership of a temporary wrapper, so callers must neither
// delete the pointer nor hold it past AfxDeleteTempGdiObjects.
template <class T> T* WrapperOf(HGDIOBJ obj)
{
    if (!obj) return nullptr;
    auto p = Permanent().find(obj);
    // The cast is unchecked: T has to be the owner's real class or a base of it.
    if (p != Permanent().end()) return static_cast<T*>(p->second);
    // Indexing adds an empty slot for a new key, which the test below tells from an existing
    // wrapper. One handle asked for as CPen and as CGdiObject fills two slots.
    auto& slot = Temporary()[{obj, std::type_index(typeid(T))}];
    if (!slot) {
        auto w = std::make_unique<T>();
        w->m_hObject = obj;   // not entered in the permanent map: it owns nothing
        slot = std::move(w);
    }
    return static_cast<T*>(slot.get());
}

// The common end of the Create members. When GDI returns null the wrapper is left as it was, still
// holding any earlier handle; otherwise Attach makes it the owner.
template <class T> BOOL Own(CGdiObject& wrapper, T handle)
{
    return handle ? wrapper.Attach(handle) : FALSE;
}

// A null pointer selects nothing and returns null. Otherwise the displaced handle is looked up, so
// an object with an owning wrapper comes back as that very wrapper, and one nobody attached as a
// temporary T.
template <class T> T* SelectWrapped(HDC hdc, const CGdiObject* obj)
{
    if (!obj) return nullptr;
    return WrapperOf<T>(::SelectObject(hdc, obj->m_hObject));
}

}  // namespace

// ---- CGdiObject ---------------------------------------------------------------------

CGdiObject::~CGdiObject() { DeleteObject(); }

CGdiObject* CGdiObject::FromHandle(HGDIOBJ obj) { return WrapperOf<CGdiObject>(obj); }

// Lets go of the held handle without deleting it; a caller that wants the old object gone calls
// DeleteObject first. Attaching a handle that another wrapper holds moves ownership here, because
// the map has one entry per handle.
BOOL CGdiObject::Attach(HGDIOBJ obj)
{
    if (!obj) return FALSE;
    Detach();
    m_hObject = obj;
    Permanent()[obj] = this;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    Forget(Permanent(), h, this);
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject) return FALSE;
    const auto it = Permanent().find(m_hObject);
    // Ownership is read before Detach, which removes the very entry it is read from. A wrapper
    // without an entry just lets the handle go and reports TRUE, so a temporary wrapper does not
    // destroy the object it was made for.
    const bool owned = it != Permanent().end() && it->second == this;
    HGDIOBJ h = Detach();
    return owned ? ::DeleteObject(h) : TRUE;
}

BOOL CGdiObject::CreateStockObject(int index) { return Own(*this, ::GetStockObject(index)); }
int CGdiObject::GetObject(int size, LPVOID out) const { return ::GetObject(m_hObject, size, out); }
UINT CGdiObject::GetObjectType() const { return ::GetObjectType(m_hObject); }

void AfxDeleteTempGdiObjects()
{
    for (auto& [h, w] : Temporary()) w->m_hObject = nullptr;
    Temporary().clear();
    // Clearing the handles first keeps these contexts alive: ~CDC deletes whatever non-null m_hDC
    // it finds, without asking the map as CGdiObject::DeleteObject does.
    for (auto& [h, dc] : TemporaryDcs()) dc->m_hDC = dc->m_hAttribDC = nullptr;
    TemporaryDcs().clear();
}

// ---- Pens, brushes, fonts, bitmaps, regions ----------------------------------------------

BOOL CPen::CreatePen(int style, int width, COLORREF color) { return Own(*this, ::CreatePen(style, width, color)); }
BOOL CPen::CreatePen(int style, int width, const LOGBRUSH* brush, int styleCount, const DWORD* styles)
{
    return Own(*this, ::ExtCreatePen(static_cast<DWORD>(style), static_cast<DWORD>(width), brush,
                                     static_cast<DWORD>(styleCount), styles));
}
BOOL CPen::CreatePenIndirect(LPLOGPEN pen) { return Own(*this, ::CreatePenIndirect(pen)); }
CPen* CPen::FromHandle(HPEN pen) { return WrapperOf<CPen>(pen); }

BOOL CBrush::CreateSolidBrush(COLORREF color) { return Own(*this, ::CreateSolidBrush(color)); }
BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color) { return Own(*this, ::CreateHatchBrush(hatch, color)); }
BOOL CBrush::CreatePatternBrush(CBitmap* bitmap)
{
    return bitmap ? Own(*this, ::CreatePatternBrush(*bitmap)) : FALSE;
}
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* brush) { return Own(*this, ::CreateBrushIndirect(brush)); }
BOOL CBrush::CreateSysColorBrush(int index) { return Own(*this, ::GetSysColorBrush(index)); }
CBrush* CBrush::FromHandle(HBRUSH brush) { return WrapperOf<CBrush>(brush); }

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCSTR face)
{
    return Own(*this, ::CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                                    charSet, outPrecision, clipPrecision, quality, pitchAndFamily, face));
}
BOOL CFont::CreateFontIndirect(const LOGFONT* lf) { return Own(*this, ::CreateFontIndirectA(lf)); }
BOOL CFont::CreatePointFont(int pointSize, LPCSTR face, CDC* dc)
{
    LOGFONT lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = pointSize;
    if (face) {
        // Copies at most 31 characters, LF_FACESIZE being 32; the zeroed structure supplies the
        // terminator.
        for (int i = 0; i < LF_FACESIZE - 1 && face[i]; ++i) lf.lfFaceName[i] = face[i];
    }
    return CreatePointFontIndirect(&lf, dc);
}
BOOL CFont::CreatePointFontIndirect(const LOGFONT* lf, CDC* dc)
{
    if (!lf) return FALSE;
    LOGFONT copy = *lf;
    const int dpi = dc ? dc->GetDeviceCaps(LOGPIXELSY) : 96;
    // Tenths of a point to pixels, truncated: 720 tenths make an inch.
    const int pixels = copy.lfHeight * dpi / 720;
    // Made negative whatever sign came in, because GDI reads a negative height as character height
    // and a positive one as cell height. At 96 dpi, 100 gives 100 * 96 / 720 = 13 after
    // truncation, stored as -13.
    copy.lfHeight = -(pixels < 0 ? -pixels : pixels);
    return CreateFontIndirect(&copy);
}
CFont* CFont::FromHandle(HFONT font) { return WrapperOf<CFont>(font); }

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    return Own(*this, ::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}
BOOL CBitmap::CreateBitmapIndirect(const BITMAP* bm) { return Own(*this, ::CreateBitmapIndirect(bm)); }
BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    return Own(*this, ::CreateCompatibleBitmap(dc ? dc->GetSafeHdc() : nullptr, width, height));
}
CBitmap* CBitmap::FromHandle(HBITMAP bitmap) { return WrapperOf<CBitmap>(bitmap); }

BOOL CRgn::CreateRectRgn(int l, int t, int r, int b) { return Own(*this, ::CreateRectRgn(l, t, r, b)); }
BOOL CRgn::CreateRectRgnIndirect(LPCRECT rect) { return Own(*this, ::CreateRectRgnIndirect(rect)); }
BOOL CRgn::CreateEllipticRgn(int l, int t, int r, int b) { return Own(*this, ::CreateEllipticRgn(l, t, r, b)); }
BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT rect) { return Own(*this, ::CreateEllipticRgnIndirect(rect)); }
BOOL CRgn::CreateRoundRectRgn(int l, int t, int r, int b, int w, int h)
{
    return Own(*this, ::CreateRoundRectRgn(l, t, r, b, w, h));
}
BOOL CRgn::CreatePolygonRgn(const POINT* pts, int count, int fillMode)
{
    return Own(*this, ::CreatePolygonRgn(pts, count, fillMode));
}
BOOL CRgn::CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int polygons, int fillMode)
{
    return Own(*this, ::CreatePolyPolygonRgn(pts, counts, polygons, fillMode));
}
// This region is the destination and must already hold a handle, since GDI rewrites an existing
// region and creates none. CopyRgn can pass null for b because RGN_COPY reads just the first
// source.
int CRgn::CombineRgn(CRgn* a, CRgn* b, int mode)
{
    return ::CombineRgn(*this, a ? static_cast<HRGN>(*a) : nullptr, b ? static_cast<HRGN>(*b) : nullptr, mode);
}
int CRgn::CopyRgn(CRgn* src) { return CombineRgn(src, nullptr, RGN_COPY); }
BOOL CRgn::EqualRgn(CRgn* other) const { return other && ::EqualRgn(*this, *other) == TRUE; }
CRgn* CRgn::FromHandle(HRGN rgn) { return WrapperOf<CRgn>(rgn); }

// ---- CDC -------------------------------------------------------------------------------

CDC::CDC(Surface* surface) { Attach(CreateSurfaceDC(surface)); }

// Deletes any held context whether or not the map names this object, so a derived class whose
// context must be released in another way has to call Detach before this destructor runs.
CDC::~CDC()
{
    if (m_hDC) ::DeleteDC(Detach());
}

CDC* CDC::FromHandle(HDC hdc)
{
    if (!hdc) return nullptr;
    auto p = PermanentDcs().find(hdc);
    if (p != PermanentDcs().end()) return p->second;
    auto& slot = TemporaryDcs()[hdc];
    if (!slot) {
        slot = std::make_unique<CDC>();
        // Set directly and not through Attach, which would enter the temporary wrapper in the
        // permanent map and leave a stale pointer there once the temporary ones are cleared.
        slot->m_hDC = slot->m_hAttribDC = hdc;
    }
    return slot.get();
}

BOOL CDC::Attach(HDC hdc)
{
    if (!hdc) return FALSE;
    m_hDC = m_hAttribDC = hdc;
    PermanentDcs()[hdc] = this;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    Forget(PermanentDcs(), h, this);
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

// Detach runs as the argument, so the members and the map entry are gone before GDI frees the
// handle. A second call finds null and returns FALSE.
BOOL CDC::DeleteDC() { return m_hDC ? ::DeleteDC(Detach()) : FALSE; }

BOOL CDC::CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->GetSafeHdc() : nullptr)); }

CPen* CDC::SelectObject(CPen* pen) { return SelectWrapped<CPen>(m_hDC, pen); }
CBrush* CDC::SelectObject(CBrush* brush) { return SelectWrapped<CBrush>(m_hDC, brush); }
CFont* CDC::SelectObject(CFont* font) { return SelectWrapped<CFont>(m_hDC, font); }
CBitmap* CDC::SelectObject(CBitmap* bitmap) { return SelectWrapped<CBitmap>(m_hDC, bitmap); }
CGdiObject* CDC::SelectObject(CGdiObject* obj) { return SelectWrapped<CGdiObject>(m_hDC, obj); }
// A region displaces no object that could be handed back; the result is the clip region's
// complexity code, so this overload bypasses SelectWrapped.
int CDC::SelectObject(CRgn* rgn) { return SelectClipRgn(rgn); }

// The displaced object comes back as a plain CGdiObject, since the index does not tell the
// compiler which kind is exchanged. If GDI has no such stock object, the selection stays
// untouched.
CGdiObject* CDC::SelectStockObject(int index)
{
    HGDIOBJ stock = ::GetStockObject(index);
    return stock ? WrapperOf<CGdiObject>(::SelectObject(m_hDC, stock)) : nullptr;
}

CPen* CDC::GetCurrentPen() const { return WrapperOf<CPen>(::GetCurrentObject(m_hDC, OBJ_PEN)); }
CBrush* CDC::GetCurrentBrush() const { return WrapperOf<CBrush>(::GetCurrentObject(m_hDC, OBJ_BRUSH)); }
CFont* CDC::GetCurrentFont() const { return WrapperOf<CFont>(::GetCurrentObject(m_hDC, OBJ_FONT)); }
CBitmap* CDC::GetCurrentBitmap() const { return WrapperOf<CBitmap>(::GetCurrentObject(m_hDC, OBJ_BITMAP)); }

namespace {

// The point an "Ex" call writes through its last argument.
template <class F> CPoint PointFrom(F&& call)
{
    // Zeroed so that a call which fails without writing yields (0, 0). For the setting, offsetting
    // and moving members the point is the one in force before the change, ready to be set again
    // later.
    POINT p{};
    call(&p);
    return p;
}

}  // namespace

CPoint CDC::SetBrushOrg(int x, int y) { return PointFrom([&](POINT* p) { ::SetBrushOrgEx(m_hDC, x, y, p); }); }
CPoint CDC::SetViewportOrg(int x, int y) { return PointFrom([&](POINT* p) { ::SetViewportOrgEx(m_hDC, x, y, p); }); }
CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    return PointFrom([&](POINT* p) { ::OffsetViewportOrgEx(m_hDC, dx, dy, p); });
}
CPoint CDC::GetViewportOrg() const { return PointFrom([&](POINT* p) { ::GetViewportOrgEx(m_hDC, p); }); }
CPoint CDC::SetWindowOrg(int x, int y) { return PointFrom([&](POINT* p) { ::SetWindowOrgEx(m_hDC, x, y, p); }); }
CPoint CDC::OffsetWindowOrg(int dx, int dy)
{
    return PointFrom([&](POINT* p) { ::OffsetWindowOrgEx(m_hDC, dx, dy, p); });
}
CPoint CDC::GetWindowOrg() const { return PointFrom([&](POINT* p) { ::GetWindowOrgEx(m_hDC, p); }); }
CPoint CDC::MoveTo(int x, int y) { return PointFrom([&](POINT* p) { ::MoveToEx(m_hDC, x, y, p); }); }
CPoint CDC::GetCurrentPosition() const { return PointFrom([&](POINT* p) { ::GetCurrentPositionEx(m_hDC, p); }); }

// Draws an empty string with ETO_OPAQUE, which paints the whole rectangle in the background
// colour, so no brush has to be created or selected.
void CDC::FillSolidRect(LPCRECT rect, COLORREF color)
{
    ::SetBkColor(m_hDC, color);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    // The right and bottom edges are exclusive: x = 10 and cx = 5 give right = 15 and fill columns
    // 10 to 14.
    const RECT r = {x, y, x + cx, y + cy};
    FillSolidRect(&r, color);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight)
{
    Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft, bottomRight);
}

// For a 10 by 10 box at (0, 0) the top line covers x 0 to 8 and the left line y 0 to 8, while
// column 9 and row 9 are filled over all 10 pixels. The background colour is left as bottomRight,
// the last one filled.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

// The image kind is added here, so flags should carry just state bits; another DST_ value would
// mix with DST_BITMAP.
BOOL CDC::DrawState(CPoint pt, CSize size, HBITMAP bitmap, UINT flags, HBRUSH brush)
{
    return ::DrawStateA(m_hDC, brush, nullptr, reinterpret_cast<LPARAM>(bitmap), 0, pt.x, pt.y, size.cx, size.cy,
                        flags | DST_BITMAP);
}

BOOL CDC::DrawState(CPoint pt, CSize size, CBitmap* bitmap, UINT flags, CBrush* brush)
{
    return DrawState(pt, size, bitmap ? static_cast<HBITMAP>(*bitmap) : nullptr, flags,
                     brush ? static_cast<HBRUSH>(*brush) : nullptr);
}

BOOL CDC::DrawState(CPoint pt, CSize size, HICON icon, UINT flags, HBRUSH brush)
{
    return ::DrawStateA(m_hDC, brush, nullptr, reinterpret_cast<LPARAM>(icon), 0, pt.x, pt.y, size.cx, size.cy,
                        flags | DST_ICON);
}

// DST_PREFIXTEXT turns an ampersand into an underline of the next character, while DST_TEXT prints
// it as it is. With length 0, DrawStateA takes the text as null-terminated.
BOOL CDC::DrawState(CPoint pt, CSize size, LPCSTR text, UINT flags, BOOL prefixText, int length, HBRUSH brush)
{
    return ::DrawStateA(m_hDC, brush, nullptr, reinterpret_cast<LPARAM>(text), static_cast<WPARAM>(length), pt.x,
                        pt.y, size.cx, size.cy, flags | (prefixText ? DST_PREFIXTEXT : DST_TEXT));
}

// A null source pointer becomes a null context, which suits raster operations that read no source,
// such as PATCOPY.
BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD rop)
{
    return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xs, ys, rop);
}

BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, DWORD rop)
{
    return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xs, ys, ws, hs, rop);
}

BOOL CDC::TransparentBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, UINT transparent)
{
    return ::TransparentBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xs, ys, ws, hs, transparent);
}

BOOL CDC::AlphaBlend(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, BLENDFUNCTION blend)
{
    return ::AlphaBlend(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xs, ys, ws, hs, blend);
}

CSize CDC::GetTextExtent(LPCSTR text, int length) const
{
    SIZE s{};
    ::GetTextExtentPoint32A(m_hDC, text, length, &s);
    return s;
}

int CDC::GetTextFace(CString& face) const
{
    // Zeroed so that face becomes an empty string when GDI writes nothing; the size includes the
    // terminator.
    char buf[LF_FACESIZE] = {};
    const int n = ::GetTextFaceA(m_hDC, LF_FACESIZE, buf);
    face = buf;
    return n;
}
