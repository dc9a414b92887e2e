// Region objects: creation from rectangles, ellipses, rounded rectangles and
// polygons (the same pixels the filled figures cover without a pen, with the
// right and bottom edges left out), set operations and queries.

#include "GdiInternal.h"
#include "Scan.h"

#include "platform/gdi/Gdi.h"

namespace gdi {

namespace {

// Implements the region calls on top of RegionData: a shape is turned into bands, wrapped in a
// RegionObj and registered for a handle, and later calls look the object up by that handle.
// GDI_LOCK is held from the lookup to the last use of the object, by WithRegion for calls on one
// region and directly where two or three are involved. An empty region is an ordinary object of
// type NULLREGION, distinct from the null handle of a failed creation.
HRGN NewRegion(RegionData data)
{
    auto r = std::make_shared<RegionObj>();
    r->data = std::move(data);
    return ToHandle<HRGN>(Register(r));
}

// Runs f under the lock, so the reference it receives must not be kept. R is deduced from fail,
// which therefore sets the return type too.
template <class R, class F> R WithRegion(HRGN rgn, R fail, F&& f)
{
    GDI_LOCK;
    RegionObj* r = FindRegion(rgn);
    return r ? f(*r) : fail;
}

}  // namespace

}  // namespace gdi

using namespace gdi;

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    GDI_LOCK;
    return NewRegion(RegionData::FromRect(left, top, right, bottom));
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom)
{
    GDI_LOCK;
    return NewRegion(EllipseShape(left, top, right, bottom).ToRegion());
}

HRGN CreateEllipticRgnIndirect(const RECT* rect)
{
    return rect ? CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height)
{
    GDI_LOCK;
    return NewRegion(RoundRectShape(left, top, right, bottom, width, height).ToRegion());
}

HRGN CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int polygons, int fillMode)
{
    if (!pts || !counts || polygons <= 0) return nullptr;
    GDI_LOCK;
    std::vector<FixPoint> fix;
    std::vector<int> sizes;
    for (int i = 0; i < polygons; ++i) {
        // A count below 2 rejects the whole call before anything is registered. Two points are
        // accepted but enclose no pixels, which gives an empty region.
        if (counts[i] < 2) return nullptr;
        sizes.push_back(counts[i]);
        // The polygons lie one after another in pts, so the pointer runs on from one to the next.
        for (int k = 0; k < counts[i]; ++k) fix.push_back(ToFix(*pts++));
    }
    return NewRegion(PolygonRegion(fix, sizes, fillMode == WINDING));
}

HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode)
{
    const INT n = count;
    return CreatePolyPolygonRgn(pts, &n, 1, fillMode);
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode)
{
    GDI_LOCK;
    RegionObj* d = FindRegion(dst);
    RegionObj* ra = FindRegion(a);
    // A copy reads only a; reusing ra lets the check below pass whatever handle b is.
    RegionObj* rb = mode == RGN_COPY ? ra : FindRegion(b);
    if (!d || !ra || !rb) return ERROR;
    using Op = RegionData::Op;
    switch (mode) {
    // Combine builds its result apart from its operands, so dst may be the same region as a or b.
    case RGN_AND: d->data = RegionData::Combine(ra->data, rb->data, Op::And); break;
    case RGN_OR: d->data = RegionData::Combine(ra->data, rb->data, Op::Or); break;
    case RGN_XOR: d->data = RegionData::Combine(ra->data, rb->data, Op::Xor); break;
    case RGN_DIFF: d->data = RegionData::Combine(ra->data, rb->data, Op::Diff); break;
    case RGN_COPY: d->data = ra->data; break;
    default: return ERROR;
    }
    return d->data.Type();
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom)
{
    return WithRegion(rgn, FALSE, [&](RegionObj& r) {
        r.data = RegionData::FromRect(left, top, right, bottom);
        return TRUE;
    });
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    GDI_LOCK;
    RegionObj* ra = FindRegion(a);
    RegionObj* rb = FindRegion(b);
    if (!ra || !rb) return ERROR;
    // Comparing bands suffices because equal pixel sets have equal bands.
    return ra->data == rb->data ? TRUE : FALSE;
}

int OffsetRgn(HRGN rgn, int dx, int dy)
{
    return WithRegion(rgn, ERROR, [&](RegionObj& r) {
        r.data.Offset(dx, dy);
        return r.data.Type();
    });
}

BOOL PtInRegion(HRGN rgn, int x, int y)
{
    return WithRegion(rgn, FALSE, [&](RegionObj& r) { return r.data.Contains(x, y) ? TRUE : FALSE; });
}

BOOL RectInRegion(HRGN rgn, const RECT* rect)
{
    if (!rect) return FALSE;
    return WithRegion(rgn, FALSE, [&](RegionObj& r) { return r.data.IntersectsRect(*rect) ? TRUE : FALSE; });
}

int GetRgnBox(HRGN rgn, RECT* rect)
{
    return WithRegion(rgn, ERROR, [&](RegionObj& r) {
        // The box is optional, and an empty region yields all zeros.
        if (rect) *rect = r.data.Box();
        return r.data.Type();
    });
}
