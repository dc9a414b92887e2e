#pragma once
// The pixels of a target line: clipping to the target's clip rectangle and the
// Bresenham steps, for the primitives and for every layer that must trace the
// same pixels as they do.

#include "RenderTarget.h"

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

template <class Plot>
void ClipAndStep(const stRenderTarget* t, int x1, int y1, int x2, int y2, Plot plot)
{
    if (ClipLine(t, x1, y1, x2, y2)) StepLine(x1, y1, x2, y2, plot);
}

} // namespace target_steps
