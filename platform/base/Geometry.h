/*
 * Does the rectangle arithmetic once, in free routines on the plain records, and has CRect pass
 * itself to them for most of its tests and changes, so that both forms agree on edges and on what
 * counts as empty. The three classes add no fields to their base records, which is why they
 * convert from and to those by a simple copy. Coordinates are not put in order on construction; a
 * rectangle with crossed edges stays so, and counts as empty, until NormalizeRect is called.
 */
#pragma once
// CPoint, CSize and CRect over the plain POINT, SIZE and RECT records, and the
// free rectangle routines. A rectangle includes its left and top edges and
// excludes its right and bottom edges.

#include "Win32Types.h"

#include <algorithm>

// ---- Free routines on RECT --------------------------------------------------

inline BOOL SetRect(RECT* r, int l, int t, int rt, int b)
{
    if (!r) return FALSE;
    *r = {l, t, rt, b};
    return TRUE;
}
inline BOOL SetRectEmpty(RECT* r) { return SetRect(r, 0, 0, 0, 0); }
inline BOOL CopyRect(RECT* dst, const RECT* src)
{
    if (!dst || !src) return FALSE;
    *dst = *src;
    return TRUE;
}
// A null pointer and crossed edges count as empty too, not just zero width or height; UnionRect
// relies on the null case.
inline BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }
inline BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
inline BOOL PtInRect(const RECT* r, POINT p)
{
    // For {0, 0, 10, 10} the point (9, 9) is inside and (10, 9) is not, so of two rectangles
    // sharing an edge just one claims a point on it.
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}
inline BOOL OffsetRect(RECT* r, int dx, int dy)
{
    if (!r) return FALSE;
    r->left += dx; r->right += dx; r->top += dy; r->bottom += dy;
    return TRUE;
}
inline BOOL InflateRect(RECT* r, int dx, int dy)
{
    if (!r) return FALSE;
    // Both sides move, so the width grows by twice dx: 10..20 with dx = 2 becomes 8..22. Negative
    // amounts shrink, and may cross the edges.
    r->left -= dx; r->right += dx; r->top -= dy; r->bottom += dy;
    return TRUE;
}
// Empty result (all zero) when the two do not overlap; the answer is then FALSE.
inline BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b)
{
    // Built in a local first, so out may be the same record as a or b. Both operands are read
    // unchecked and must not be null. Left 0..10 against 10..20 gives left = right = 10: touching
    // rectangles do not overlap.
    RECT r = {std::max(a->left, b->left), std::max(a->top, b->top),
              std::min(a->right, b->right), std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        SetRectEmpty(out);
        return FALSE;
    }
    *out = r;
    return TRUE;
}
// An empty operand does not take part; both empty gives an empty result.
inline BOOL UnionRect(RECT* out, const RECT* a, const RECT* b)
{
    const bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
    if (ea && eb) {
        SetRectEmpty(out);
        return FALSE;
    }
    // Without this an empty operand's coordinates would stretch the result: an all-zero a would
    // drag b = {50, 50, 60, 60} out to the origin.
    if (ea) { *out = *b; return TRUE; }
    if (eb) { *out = *a; return TRUE; }
    *out = {std::min(a->left, b->left), std::min(a->top, b->top),
            std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
    return TRUE;
}

// ---- CSize, CPoint, CRect ---------------------------------------------------

class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int x, int y) : SIZE{x, y} {}
    CSize(const SIZE& s) : SIZE(s) {}
    bool operator==(const SIZE& s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(const SIZE& s) const { return !(*this == s); }
    CSize operator+(const SIZE& s) const { return {cx + s.cx, cy + s.cy}; }
    CSize operator-(const SIZE& s) const { return {cx - s.cx, cy - s.cy}; }
    CSize operator-() const { return {-cx, -cy}; }
    void operator+=(const SIZE& s) { cx += s.cx; cy += s.cy; }
    void operator-=(const SIZE& s) { cx -= s.cx; cy -= s.cy; }
};

class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x, int y) : POINT{x, y} {}
    CPoint(const POINT& p) : POINT(p) {}
    // Each 16-bit half is sign-extended, so a low word of 0xFFFB gives x = -5. Being explicit, it
    // keeps a bare integer from turning into a point unnoticed.
    explicit CPoint(LPARAM lp) : POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)} {}
    void Offset(int dx, int dy) { x += dx; y += dy; }
    void Offset(const POINT& p) { Offset(p.x, p.y); }
    void SetPoint(int nx, int ny) { x = nx; y = ny; }
    bool operator==(const POINT& p) const { return x == p.x && y == p.y; }
    bool operator!=(const POINT& p) const { return !(*this == p); }
    CPoint operator+(const SIZE& s) const { return {x + s.cx, y + s.cy}; }
    CPoint operator-(const SIZE& s) const { return {x - s.cx, y - s.cy}; }
    // The difference of two points is a CSize, while taking a SIZE from a point gives a point
    // again; the operand's type picks the meaning.
    CSize operator-(const POINT& p) const { return {x - p.x, y - p.y}; }
    CPoint operator+(const POINT& p) const { return {x + p.x, y + p.y}; }
    CPoint operator-() const { return {-x, -y}; }
    void operator+=(const SIZE& s) { x += s.cx; y += s.cy; }
    void operator-=(const SIZE& s) { x -= s.cx; y -= s.cy; }
    void operator+=(const POINT& p) { x += p.x; y += p.y; }
    void operator-=(const POINT& p) { x -= p.x; y -= p.y; }
};

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    // The pointer is read at once and must not be null.
    CRect(const RECT* r) : RECT(*r) {}
    CRect(POINT topLeft, SIZE size) : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
    CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return {Width(), Height()}; }
    CPoint TopLeft() const { return {left, top}; }
    CPoint BottomRight() const { return {right, bottom}; }
    // The division truncates toward zero: 0..5 gives 2 and -5..0 gives -2.
    CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
    // The :: is needed here and below, because the member of the same name hides the free routine
    // inside the class.
    BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
    // Stricter than IsRectEmpty: {5, 5, 5, 5} is empty but not null.
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    BOOL PtInRect(POINT p) const { return ::PtInRect(this, p); }
    BOOL EqualRect(const RECT* r) const { return ::EqualRect(this, r); }

    void SetRect(int l, int t, int r, int b) { ::SetRect(this, l, t, r, b); }
    void SetRectEmpty() { ::SetRectEmpty(this); }
    void CopyRect(const RECT* r) { *static_cast<RECT*>(this) = *r; }
    void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    // Shifts by the distance from the present corner, so the size is kept: 10..30 moved to x = 25
    // becomes 25..45.
    void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
    void MoveToX(int x) { OffsetRect(x - left, 0); }
    void MoveToY(int y) { OffsetRect(0, y - top); }
    void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
    void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
    void DeflateRect(int dx, int dy) { ::InflateRect(this, -dx, -dy); }
    // Each edge moves inward by its own amount. Taking off more than the size leaves crossed
    // edges, which then count as empty.
    void DeflateRect(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }
    void NormalizeRect()
    {
        // Needed for corners given in either order: {30, 5, 10, 20} holds no point for PtInRect
        // until it becomes {10, 5, 30, 20}.
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }
    BOOL IntersectRect(const RECT* a, const RECT* b) { return ::IntersectRect(this, a, b); }
    BOOL UnionRect(const RECT* a, const RECT* b) { return ::UnionRect(this, a, b); }

    // Points at this object itself, so a routine given the CRect as LPRECT changes it in place.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
    bool operator==(const RECT& r) const { return ::EqualRect(this, &r); }
    bool operator!=(const RECT& r) const { return !(*this == r); }
    void operator+=(POINT p) { OffsetRect(p); }
    void operator-=(POINT p) { OffsetRect(-p.x, -p.y); }
    CRect operator+(POINT p) const { CRect r(*this); r.OffsetRect(p); return r; }
    CRect operator-(POINT p) const { CRect r(*this); r.OffsetRect(-p.x, -p.y); return r; }
    CRect operator&(const RECT& r) const { CRect o; ::IntersectRect(&o, this, &r); return o; }
    // The smallest rectangle around both, gap included: {0, 0, 10, 10} and {20, 5, 30, 15} give
    // {0, 0, 30, 15}.
    CRect operator|(const RECT& r) const { CRect o; ::UnionRect(&o, this, &r); return o; }
};
