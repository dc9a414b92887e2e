#pragma once
// The pixels of a target line: clipping to the target's clip rectangle and the
// Bresenham steps, for the primitives and for every layer that must trace the
// same pixels as they do.

#include "RenderTarget.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace target_steps {

// Clips the segment to the target's clip rectangle (inclusive) in integer
// arithmetic, divisions truncating toward zero; the ends come out ordered
// x1 <= x2. False when nothing is left to draw.
inline bool ClipLine(const stRenderTarget* t, int& x1, int& y1, int& x2, int& y2)
{
    const int64_t L = t->clipLeft, T = t->clipTop, R = t->clipRight, B = t->clipBottom;
    int64_t ax = x1, ay = y1, bx = x2, by = y2;
    if (ax > bx) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    if (ax < L) {
        if (bx <= L) return false;
        ay = by - (bx - L) * (by - ay) / (bx - ax);
        ax = L;
    }
    if (bx > R) {
        if (ax >= R) return false;
        by = ay + (R - ax) * (by - ay) / (bx - ax);
        bx = R;
    }
    // Rows: the end with the smaller y is cut at the top, the other at the bottom.
    int64_t *loX = &ax, *loY = &ay, *hiX = &bx, *hiY = &by;
    if (by < ay) {
        std::swap(loX, hiX);
        std::swap(loY, hiY);
    }
    if (*loY < T) {
        if (*hiY <= T) return false;
        *loX = *hiX - (*hiY - T) * (*hiX - *loX) / (*hiY - *loY);
        *loY = T;
    }
    if (*hiY > B) {
        if (*loY >= B) return false;
        *hiX = *loX + (B - *loY) * (*hiX - *loX) / (*hiY - *loY);
        *hiY = B;
    }
    x1 = static_cast<int>(ax);
    y1 = static_cast<int>(ay);
    x2 = static_cast<int>(bx);
    y2 = static_cast<int>(by);
    return true;
}

// Bresenham stepping from (x1, y1) to (x2, y2): plot(x, y, i, xMajor) for the
// i-th pixel. Lines with dy >= dx are y-major.
template <class Plot>
void StepLine(int x1, int y1, int x2, int y2, Plot plot)
{
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const bool xMajor = dy < dx;
    int x = x1, y = y1;
    int& major = xMajor ? x : y;
    int& minor = xMajor ? y : x;
    const int majorStep = (xMajor ? x2 >= x1 : y2 >= y1) ? 1 : -1;
    const int minorStep = (xMajor ? y2 >= y1 : x2 >= x1) ? 1 : -1;
    const int n = xMajor ? dx : dy, d = xMajor ? dy : dx;
    int err = n / 2;
    for (int i = 0; i <= n; ++i) {
        plot(x, y, i, xMajor);
        err -= d;
        if (err < 0) {
            minor += minorStep;
            err += n;
        }
        major += majorStep;
    }
}

// The pixels of StepLine(x1, y1, x2, y2) on rows lo..hi, the same ones in the
// same order, reached without stepping through the others: before pixel i the
// minor coordinate has moved k(i) = max(0, ceil((i d - n / 2) / n)) times.
template <class Plot>
void StepLineRows(int x1, int y1, int x2, int y2, int lo, int hi, Plot plot)
{
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const bool xMajor = dy < dx;
    const int majorStep = (xMajor ? x2 >= x1 : y2 >= y1) ? 1 : -1;
    const int minorStep = (xMajor ? y2 >= y1 : x2 >= x1) ? 1 : -1;
    const int64_t n = xMajor ? dx : dy, d = xMajor ? dy : dx, h = n / 2;
    // Steps on the rows: the row is the major coordinate (y-major) or moves
    // with k (x-major); k(i) >= K from i = floor(((K - 1) n + h) / d) + 1 on,
    // k(i) <= K up to i = floor((K n + h) / d).
    const int64_t rowStep = xMajor ? minorStep : majorStep;
    const int64_t a = rowStep > 0 ? int64_t{lo} - y1 : int64_t{y1} - hi;   // rows moved: a..b
    const int64_t b = rowStep > 0 ? int64_t{hi} - y1 : int64_t{y1} - lo;
    int64_t first = 0, last = n;
    if (!xMajor) {
        first = std::max<int64_t>(first, a);
        last = std::min<int64_t>(last, b);
    } else if (d == 0) {
        if (a > 0 || b < 0) return;
    } else {
        if (a > 0) first = ((a - 1) * n + h) / d + 1;
        if (b < 0) return;
        last = std::min<int64_t>(last, (b * n + h) / d);
    }
    if (first > last) return;
    const int64_t k = d == 0 || first * d <= h ? 0 : (first * d - h + n - 1) / n;
    int x, y;
    int& major = xMajor ? x : y;
    int& minor = xMajor ? y : x;
    major = static_cast<int>((xMajor ? x1 : y1) + majorStep * first);
    minor = static_cast<int>((xMajor ? y1 : x1) + minorStep * k);
    int64_t err = h - first * d + k * n;
    for (int64_t i = first; i <= last; ++i) {
        plot(x, y, static_cast<int>(i), xMajor);
        err -= d;
        if (err < 0) {
            minor += minorStep;
            err += n;
        }
        major += majorStep;
    }
}

template <class Plot>
void ClipAndStep(const stRenderTarget* t, int x1, int y1, int x2, int y2, Plot plot)
{
    if (ClipLine(t, x1, y1, x2, y2)) StepLine(x1, y1, x2, y2, plot);
}

} // namespace target_steps
