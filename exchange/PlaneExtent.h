#pragma once
// The smallest rectangle around the plan points taken so far (X, Y as given).

#include <algorithm>

struct stPlaneExtent {
    bool any = false;   // false until the first point
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    void Take(double x, double y)
    {
        if (!any) {
            minX = maxX = x;
            minY = maxY = y;
            any = true;
            return;
        }
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
};
