/*
 * Puts C++ objects around GDI handles, so that drawing code can create, select and release them by
 * scope. The Create members get a handle from GDI and attach it, which records the wrapper as
 * owner in a per-thread map; lookups by handle consult that map before making a temporary wrapper.
 * A drawing context takes objects through its SelectObject overloads and draws with whatever is
 * selected at the time. The inline members mostly pass the stored handle to the global function of
 * the same name, and the overloads on points, rectangles and strings unpack their arguments first.
 * An object should be selected out again before its wrapper is destroyed.
 */
#pragma once
// The framework's drawing classes over the GDI subset: CGdiObject with CPen,
// CBrush, CFont, CBitmap and CRgn, and CDC. Text is CP932. A wrapper owns its
// handle (deleted with it) unless it was detached; FromHandle gives a temporary
// wrapper that owns nothing, kept until AfxDeleteTempGdiObjects (the idle loop
// calls it). SelectObject returns the wrapper of the object it displaced, so
// the usual "CPen* old = dc.SelectObject(&pen); ... dc.SelectObject(old);"
// works. Window contexts (CClientDC, CPaintDC, CWindowDC) belong to the window
// module; they come in through CDC(Surface*) or Attach.

#include "Gdi.h"
#include "Surface.h"

#include "platform/base/CString.h"
#include "platform/base/Geometry.h"

// CFont, CBitmap and CBrush name these classes in pointer parameters before their definitions, for
// which a declaration is enough.
class CDC;
class CBitmap;

// The object stores just the handle; whether it owns it is recorded in the permanent map. Derived
// classes add creation, a typed handle conversion and typed lookup, and rely on this class's
// destructor for cleanup.
class CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject();
    // Copying is barred because two wrappers would hold one handle, while the map can name just
    // one owner.
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    // Public, but assigning it directly bypasses the map: the wrapper would not count as owner and
    // would not delete the handle. Attach and Detach keep the two in step.
    HGDIOBJ m_hObject = nullptr;
    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return m_hObject; }

    static CGdiObject* FromHandle(HGDIOBJ obj);
    BOOL Attach(HGDIOBJ obj);
    // Hands the handle to the caller, who must delete it if this wrapper owned it. An empty
    // wrapper returns null.
    HGDIOBJ Detach();
    BOOL DeleteObject();
    BOOL CreateStockObject(int index);
    int GetObject(int size, LPVOID out) const;
    UINT GetObjectType() const;
    // Changes nothing in GDI; the result just tells whether a handle is held.
    BOOL UnrealizeObject() { return m_hObject != nullptr; }
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    // A constructor can't return the result of the creation, so a failure shows as a null
    // m_hObject. The same holds for the other constructors that create.
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    CPen(int style, int width, const LOGBRUSH* brush, int styleCount = 0, const DWORD* styles = nullptr)
    {
        CreatePen(style, width, brush, styleCount, styles);
    }
    BOOL CreatePen(int style, int width, COLORREF color);
    // brush gives the colour and pattern of the line. styleCount and styles describe dash and gap
    // lengths and matter for PS_USERSTYLE; other styles use the defaults of 0 and null.
    BOOL CreatePen(int style, int width, const LOGBRUSH* brush, int styleCount = 0, const DWORD* styles = nullptr);
    BOOL CreatePenIndirect(LPLOGPEN pen);
    // Lets a CPen be passed where GDI wants an HPEN. The cast checks nothing, so the attached
    // handle has to be a pen; the sibling classes follow the same rule.
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    static CPen* FromHandle(HPEN pen);
    // Returns the number of bytes GDI stored, 0 on failure, so test it before reading the
    // structure.
    int GetLogPen(LOGPEN* pen) const { return GetObject(sizeof(LOGPEN), pen); }
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    // Explicit, as is the bitmap constructor, so that a bare colour number or a CBitmap pointer
    // does not silently turn into a brush where one is expected.
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
    explicit CBrush(CBitmap* bitmap) { CreatePatternBrush(bitmap); }
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateHatchBrush(int hatch, COLORREF color);
    // Returns FALSE for a null bitmap and then keeps the brush it had.
    BOOL CreatePatternBrush(CBitmap* bitmap);
    BOOL CreateBrushIndirect(const LOGBRUSH* brush);
    // The process's brush of a system colour (shared: deleting it does nothing).
    BOOL CreateSysColorBrush(int index);
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    static CBrush* FromHandle(HBRUSH brush);
    int GetLogBrush(LOGBRUSH* brush) const { return GetObject(sizeof(LOGBRUSH), brush); }
};

// Has no creating constructor: an object starts empty and gets its handle from one of the Create
// members or from Attach.
class CFont : public CGdiObject {
public:
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                    BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                    BYTE pitchAndFamily, LPCSTR face);
    BOOL CreateFontIndirect(const LOGFONT* lf);
    // pointSize in tenths of a point, at the context's (or the screen's) 96
    // pixels per inch: 90 gives a 12-pixel character height.
    BOOL CreatePointFont(int pointSize, LPCSTR face, CDC* dc = nullptr);
    // Here lfHeight is in tenths of a point, not in logical units, and its sign is ignored. The
    // conversion works on a copy, so the caller's structure is unchanged. Without a context 96
    // pixels per inch are assumed.
    BOOL CreatePointFontIndirect(const LOGFONT* lf, CDC* dc = nullptr);
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    static CFont* FromHandle(HFONT font);
    int GetLogFont(LOGFONT* lf) const { return GetObject(sizeof(LOGFONT), lf); }
};

class CBitmap : public CGdiObject {
public:
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    BOOL CreateBitmapIndirect(const BITMAP* bm);
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    static CBitmap* FromHandle(HBITMAP bitmap);
    int GetBitmap(BITMAP* bm) const { return GetObject(sizeof(BITMAP), bm); }
    // The bitmap must already exist; this copies at most the given number of bytes into it and
    // returns how many were used.
    DWORD SetBitmapBits(DWORD bytes, const void* bits) { return static_cast<DWORD>(::SetBitmapBits(*this, bytes, bits)); }
    DWORD GetBitmapBits(DWORD bytes, LPVOID bits) const
    {
        return static_cast<DWORD>(::GetBitmapBits(*this, static_cast<LONG>(bytes), bits));
    }
};

// The Create members make a new region, while CombineRgn, CopyRgn, OffsetRgn and SetRectRgn change
// the one already attached. An empty CRgn therefore needs a Create call, often an empty rectangle,
// before it can receive a result.
class CRgn : public CGdiObject {
public:
    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(LPCRECT rect);
    BOOL CreateEllipticRgn(int left, int top, int right, int bottom);
    BOOL CreateEllipticRgnIndirect(LPCRECT rect);
    BOOL CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
    BOOL CreatePolygonRgn(const POINT* pts, int count, int fillMode);
    BOOL CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int polygons, int fillMode);
    int CombineRgn(CRgn* a, CRgn* b, int mode);
    int CopyRgn(CRgn* src);
    // A null argument gives FALSE, as does any return code from GDI other than TRUE.
    BOOL EqualRgn(CRgn* other) const;
    int OffsetRgn(int dx, int dy) { return ::OffsetRgn(*this, dx, dy); }
    int OffsetRgn(POINT p) { return OffsetRgn(p.x, p.y); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
    BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
    BOOL RectInRegion(LPCRECT rect) const { return ::RectInRegion(*this, rect); }
    int GetRgnBox(LPRECT rect) const { return ::GetRgnBox(*this, rect); }
    void SetRectRgn(int left, int top, int right, int bottom) { ::SetRectRgn(*this, left, top, right, bottom); }
    // Reads through the pointer, so it must not be null; this goes for the other overloads that
    // unpack a rectangle too.
    void SetRectRgn(LPCRECT r) { SetRectRgn(r->left, r->top, r->right, r->bottom); }
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    static CRgn* FromHandle(HRGN rgn);
};

// Deletes the temporary wrappers FromHandle and SelectObject made on this
// thread (their handles stay).
void AfxDeleteTempGdiObjects();

// Wraps one device context. Members act on m_hDC at once and keep no drawing state of their own,
// so colours, modes and selections live in the context and are shared by every wrapper on the same
// handle.
class CDC {
public:
    CDC() = default;
    // A context that draws into the surface, owned by this object.
    explicit CDC(Surface* surface);
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC = nullptr;
    // Attach, Detach and FromHandle keep this equal to m_hDC. The members of this class pass m_hDC
    // even for queries such as GetDeviceCaps, so changing this field alone does not affect them.
    HDC m_hAttribDC = nullptr;
    operator HDC() const { return m_hDC; }
    // Reads a member, so it needs a non-null object; CreateCompatibleDC and CreateCompatibleBitmap
    // test their pointer before calling it.
    HDC GetSafeHdc() const { return m_hDC; }
    static CDC* FromHandle(HDC hdc);
    BOOL Attach(HDC hdc);
    HDC Detach();
    virtual BOOL DeleteDC();
    // The new context is attached to this object and deleted with it. A null dc is passed on as a
    // null handle, for which GDI makes one compatible with the screen.
    BOOL CreateCompatibleDC(CDC* dc);
    int SaveDC() { return ::SaveDC(m_hDC); }
    // Takes the number SaveDC returned, or a negative one counted back from the latest save: -1
    // undoes the most recent. Saves made after the restored one are dropped as well.
    BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }
    BOOL IsPrinting() const { return FALSE; }

    // ---- Objects ----
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    // Overloads are chosen by the pointer's static type, so a pen passed as a CGdiObject pointer
    // ends up here and the displaced pen comes back as a CGdiObject pointer.
    CGdiObject* SelectObject(CGdiObject* obj);
    int SelectObject(CRgn* rgn);   // selects a copy as the clip region
    CGdiObject* SelectStockObject(int index);
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;

    // ---- State ----
    int SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }
    int GetROP2() const { return ::GetROP2(m_hDC); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    UINT SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
    UINT GetTextAlign() const { return ::GetTextAlign(m_hDC); }
    int SetTextCharacterExtra(int extra) { return ::SetTextCharacterExtra(m_hDC, extra); }
    int SetPolyFillMode(int mode) { return ::SetPolyFillMode(m_hDC, mode); }
    int GetPolyFillMode() const { return ::GetPolyFillMode(m_hDC); }
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
    int GetStretchBltMode() const { return ::GetStretchBltMode(m_hDC); }
    int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
    int GetMapMode() const { return ::GetMapMode(m_hDC); }
    int SetArcDirection(int direction) { return ::SetArcDirection(m_hDC, direction); }
    CPoint SetBrushOrg(int x, int y);
    CPoint SetBrushOrg(POINT p) { return SetBrushOrg(p.x, p.y); }

    // ---- Coordinates and clipping ----
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint OffsetViewportOrg(int dx, int dy);
    CPoint GetViewportOrg() const;
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
    CPoint OffsetWindowOrg(int dx, int dy);
    CPoint GetWindowOrg() const;
    void LPtoDP(LPPOINT pts, int count = 1) const { ::LPtoDP(m_hDC, pts, count); }
    // A RECT is four LONGs in the order left, top, right, bottom, so it can be converted as two
    // points: the top-left corner and the bottom-right one.
    void LPtoDP(LPRECT rect) const { ::LPtoDP(m_hDC, reinterpret_cast<POINT*>(rect), 2); }
    void DPtoLP(LPPOINT pts, int count = 1) const { ::DPtoLP(m_hDC, pts, count); }
    void DPtoLP(LPRECT rect) const { ::DPtoLP(m_hDC, reinterpret_cast<POINT*>(rect), 2); }
    // A null region removes the clip region, so drawing is again limited just by the surface. GDI
    // works with a copy, and the CRgn may be changed or destroyed afterwards.
    int SelectClipRgn(CRgn* rgn) { return ::SelectClipRgn(m_hDC, rgn ? static_cast<HRGN>(*rgn) : nullptr); }
    // Combines the region with the current clip by mode. Null is valid with RGN_COPY, where it
    // resets the clip.
    int SelectClipRgn(CRgn* rgn, int mode) { return ::ExtSelectClipRgn(m_hDC, rgn ? static_cast<HRGN>(*rgn) : nullptr, mode); }
    // Clip rectangles can only shrink the current area; to widen it again, restore a saved state
    // or select another region.
    int IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
    int IntersectClipRect(LPCRECT r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
    int ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
    int ExcludeClipRect(LPCRECT r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
    int GetClipBox(LPRECT rect) const { return ::GetClipBox(m_hDC, rect); }
    BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
    BOOL PtVisible(POINT p) const { return PtVisible(p.x, p.y); }
    BOOL RectVisible(LPCRECT rect) const { return ::RectVisible(m_hDC, rect); }

    // ---- Lines and figures ----
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    CPoint GetCurrentPosition() const;
    BOOL Polyline(const POINT* pts, int count) { return ::Polyline(m_hDC, pts, count); }
    BOOL PolyPolyline(const POINT* pts, const DWORD* counts, int polylines)
    {
        // The count goes to GDI unsigned, so a negative polylines would turn into a huge number.
        return ::PolyPolyline(m_hDC, pts, counts, static_cast<DWORD>(polylines));
    }
    BOOL Polygon(const POINT* pts, int count) { return ::Polygon(m_hDC, pts, count); }
    BOOL PolyPolygon(const POINT* pts, const INT* counts, int polygons) { return ::PolyPolygon(m_hDC, pts, counts, polygons); }
    BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    BOOL Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
    BOOL RoundRect(int l, int t, int r, int b, int w, int h) { return ::RoundRect(m_hDC, l, t, r, b, w, h); }
    // p holds the width and height of the corner ellipse, not a position.
    BOOL RoundRect(LPCRECT r, POINT p) { return RoundRect(r->left, r->top, r->right, r->bottom, p.x, p.y); }
    BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
    BOOL Ellipse(LPCRECT r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
    // The points (xs, ys) and (xe, ye) need not lie on the curve: the arc runs between the rays
    // drawn through them from the centre of the bounding rectangle, in the current arc direction.
    BOOL Arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye) { return ::Arc(m_hDC, l, t, r, b, xs, ys, xe, ye); }
    BOOL Arc(LPCRECT r, POINT s, POINT e) { return Arc(r->left, r->top, r->right, r->bottom, s.x, s.y, e.x, e.y); }
    BOOL Pie(int l, int t, int r, int b, int xs, int ys, int xe, int ye) { return ::Pie(m_hDC, l, t, r, b, xs, ys, xe, ye); }
    BOOL Pie(LPCRECT r, POINT s, POINT e) { return Pie(r->left, r->top, r->right, r->bottom, s.x, s.y, e.x, e.y); }
    BOOL Chord(int l, int t, int r, int b, int xs, int ys, int xe, int ye) { return ::Chord(m_hDC, l, t, r, b, xs, ys, xe, ye); }
    void FillRect(LPCRECT rect, CBrush* brush) { ::FillRect(m_hDC, rect, brush ? static_cast<HBRUSH>(*brush) : nullptr); }
    void FrameRect(LPCRECT rect, CBrush* brush) { ::FrameRect(m_hDC, rect, brush ? static_cast<HBRUSH>(*brush) : nullptr); }
    void InvertRect(LPCRECT rect) { ::InvertRect(m_hDC, rect); }
    // Both pointers are dereferenced for their handles and must not be null, unlike the brush of
    // FillRect and FrameRect, where null becomes a null handle.
    BOOL FillRgn(CRgn* rgn, CBrush* brush) { return ::FillRgn(m_hDC, *rgn, *brush); }
    BOOL FrameRgn(CRgn* rgn, CBrush* brush, int w, int h) { return ::FrameRgn(m_hDC, *rgn, *brush, w, h); }
    BOOL InvertRgn(CRgn* rgn) { return ::InvertRgn(m_hDC, *rgn); }
    BOOL PaintRgn(CRgn* rgn) { return ::PaintRgn(m_hDC, *rgn); }
    // Sets the background colour to color (and leaves it so) and fills.
    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    // Top and left lines in topLeft, bottom and right lines in bottomRight; the
    // top-right and bottom-left corner pixels belong to the latter.
    void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
    // cx and cy are the outer size, so the lines lie inside the box: with x = 5 and cx = 20 the
    // right line is column 24.
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    BOOL DrawEdge(LPRECT rect, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, rect, edge, flags); }
    void DrawFocusRect(LPCRECT rect) { ::DrawFocusRect(m_hDC, rect); }
    BOOL DrawFrameControl(LPRECT rect, UINT type, UINT state) { return ::DrawFrameControl(m_hDC, rect, type, state); }
    BOOL DrawState(CPoint pt, CSize size, HBITMAP bitmap, UINT flags, HBRUSH brush = nullptr);
    BOOL DrawState(CPoint pt, CSize size, CBitmap* bitmap, UINT flags, CBrush* brush = nullptr);
    BOOL DrawState(CPoint pt, CSize size, HICON icon, UINT flags, HBRUSH brush = nullptr);
    BOOL DrawState(CPoint pt, CSize size, LPCSTR text, UINT flags, BOOL prefixText = TRUE, int length = 0,
                   HBRUSH brush = nullptr);
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF GetPixel(POINT p) const { return GetPixel(p.x, p.y); }
    COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
    COLORREF SetPixel(POINT p, COLORREF c) { return SetPixel(p.x, p.y, c); }
    // Reports success or failure, where SetPixel returns the colour actually set.
    BOOL SetPixelV(int x, int y, COLORREF c) { return ::SetPixelV(m_hDC, x, y, c); }

    // ---- Blits ----
    BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
    BOOL BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD rop);
    BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, DWORD rop);
    // transparent is the source colour that is left out of the copy. The source is stretched or
    // shrunk when ws by hs differs from w by h.
    BOOL TransparentBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, UINT transparent);
    BOOL AlphaBlend(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, BLENDFUNCTION blend);

    // ---- Text ----
    BOOL TextOut(int x, int y, LPCSTR text, int length) { return ::TextOutA(m_hDC, x, y, text, length); }
    // Lengths are in bytes, so a double-byte CP932 character counts as two. The string's own
    // length is passed, and GDI does not look for a terminator.
    BOOL TextOut(int x, int y, const CString& text) { return TextOut(x, y, text, text.GetLength()); }
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT length, const INT* dx)
    {
        return ::ExtTextOutA(m_hDC, x, y, options, rect, text, length, dx);
    }
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, const INT* dx)
    {
        // dx, when not null, gives the advance for the characters one by one and must have an
        // entry for each byte passed.
        return ExtTextOut(x, y, options, rect, text, static_cast<UINT>(text.GetLength()), dx);
    }
    CSize GetTextExtent(LPCSTR text, int length) const;
    CSize GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }
    // Gives the same result as GetTextExtent, since one handle serves for both output and
    // measuring.
    CSize GetOutputTextExtent(LPCSTR text, int length) const { return GetTextExtent(text, length); }
    CSize GetOutputTextExtent(const CString& text) const { return GetTextExtent(text); }
    BOOL GetTextMetrics(LPTEXTMETRIC tm) const { return ::GetTextMetricsA(m_hDC, tm); }
    // count is the size of the caller's buffer with room for the terminator; a longer name is cut.
    // The CString overload brings its own buffer.
    int GetTextFace(int count, LPSTR face) const { return ::GetTextFaceA(m_hDC, count, face); }
    int GetTextFace(CString& face) const;
    // rect is not const because DT_CALCRECT makes GDI write the measured size into it and draw
    // nothing. A length of -1 means null-terminated text.
    int DrawText(LPCSTR text, int length, LPRECT rect, UINT format) { return ::DrawTextA(m_hDC, text, length, rect, format); }
    int DrawText(const CString& text, LPRECT rect, UINT format) { return DrawText(text, text.GetLength(), rect, format); }
};
