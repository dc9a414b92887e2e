// Closed-form catenary through two support tops: the vertex follows from the
// height difference, nothing is iterated.

#include "SagCurve.h"

#include <algorithm>
#include <cmath>

int CSagCurve::Compute(const stSagSpan& sp)
{
    points.clear();
    length = 0.0;
    const double dx = sp.x2 - sp.x1, dy = sp.y2 - sp.y1;
    const double h = std::sqrt(dx * dx + dy * dy);
    if (!(h > 0.0))
        return -1;
    const double a = sp.a;
    const double zTop = std::max(sp.z1, sp.z2);

    // x0: horizontal distance of the vertex from support 1 towards support 2
    // (may lie before 0 or beyond h); len: cable length between the supports.
    double x0, len;
    if (sp.z1 == sp.z2) {
        x0 = h / 2.0;
        len = 2.0 * a * std::sinh(h / (2.0 * a));
    } else {
        const double k = (sp.z2 - sp.z1) / (2.0 * a * std::sinh(h / (2.0 * a)));
        x0 = (h / (2.0 * a) - std::asinh(k)) * a;
        len = std::fabs(a * (std::sinh((h - x0) / a) - std::sinh(-x0 / a)));
    }
    // Heights are taken as zTop + a (cosh((d - x0) / a) - cosh((dFar - x0) / a)),
    // dFar the plan distance of the higher (farther) support, written as a product
    // of sinh terms: no difference of two huge numbers for a large a.
    const double dFar = (std::fabs(h - x0) >= std::fabs(x0)) ? h : 0.0;
    auto heightAt = [&](double d) {
        return zTop + a * (2.0 * std::sinh((d + dFar - 2.0 * x0) / (2.0 * a)) * std::sinh((d - dFar) / (2.0 * a)));
    };
    const double z0 = heightAt(x0);
    if (!std::isfinite(x0) || !std::isfinite(z0) || !std::isfinite(len) || !std::isfinite(heightAt(h - dFar)))
        return -1;

    vertexInSpan = 0;
    vertexX = sp.x1 + dx * x0 / h;
    vertexY = sp.y1 + dy * x0 / h;
    vertexZ = z0;
    if (x0 > 0.0 && x0 < h) {
        points.push_back({vertexX, vertexY, z0});
        vertexInSpan = 1;
    }

    // Only the grid positions x0 +- i step inside (0, h) are visited, at most
    // h / step + 2 on each side, so a vertex far outside the span costs nothing for
    // the samples it would skip.
    const double step = sp.step;
    if (!(step > 0.0)) {
        length = len;
        return 1;
    }
    const double maxSteps = std::floor(h / step) + 2.0;
    auto at = [&](double d) { return stSagPoint{sp.x1 + dx * d / h, sp.y1 + dy * d / h, heightAt(d)}; };
    // Beyond the vertex: d = x0 + i step, the smallest i >= 1 with d > 0 first.
    const double beyond = x0 + std::max(1.0, std::floor(-x0 / step) + 1.0) * step;
    for (double n = 0.0; n <= maxSteps; n += 1.0) {
        const double d = beyond + n * step;
        if (!(d < h))
            break;
        if (d > 0.0)
            points.push_back(at(d));
    }
    // Before the vertex: d = x0 - i step, the smallest i >= 1 with d < h first.
    std::vector<stSagPoint> before;
    const double first = x0 - std::max(1.0, std::floor((x0 - h) / step) + 1.0) * step;
    for (double n = 0.0; n <= maxSteps; n += 1.0) {
        const double d = first - n * step;
        if (!(d > 0.0))
            break;
        if (d < h)
            before.push_back(at(d));
    }
    points.insert(points.begin(), before.rbegin(), before.rend());
    length = len;
    return 1;
}
