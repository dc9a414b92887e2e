/*
 * Draws vector shapes into small square icon bitmaps. The shape functions build a Path, a list of
 * closed contours in a 32-unit design square with y pointing down. Image::Fill scales a path to
 * the image, measures how much of each pixel it covers and blends the colour over earlier fills,
 * so the order of calls is the stacking order. Colours stay premultiplied doubles until Pixels
 * packs them, and DisabledLook greys that packed result. Contour direction carries meaning: pieces
 * turned the same way merge, while a reversed one cuts a hole.
 */
#include "IconRaster.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace icons {

namespace {

constexpr double DESIGN_SIZE = 32.0;   // the design square
constexpr int SUB_ROWS = 16;           // coverage samples per pixel row; columns are exact
constexpr double SEGMENT_DEGREES = 6.0;

// Shoelace formula; the sign tells the direction. The corner order used by Rect, (0,0), (1,0),
// (1,1), (0,1), gives +1.
double SignedArea(const std::vector<Pt>& c)
{
    double a = 0.0;
    for (size_t i = 0; i < c.size(); ++i) {
        const Pt& p = c[i];
        const Pt& q = c[(i + 1) % c.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2.0;
}

// Every contour turned the same way round, so that overlapping pieces add up.
std::vector<Pt> Positive(std::vector<Pt> c)
{
    if (SignedArea(c) < 0.0) std::reverse(c.begin(), c.end());
    return c;
}

std::vector<Pt> CirclePoints(double cx, double cy, double r)
{
    // 360 / 6 gives 60 corners; the minimum of 12 takes effect only if SEGMENT_DEGREES goes above
    // 30.
    const int n = std::max(12, static_cast<int>(360.0 / SEGMENT_DEGREES));
    std::vector<Pt> c;
    for (int i = 0; i < n; ++i) {
        const double t = 2.0 * std::numbers::pi * i / n;
        c.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
    }
    return c;
}

// A contour edge meeting a sample line: +1 where the edge runs down the image, -1 where it runs
// up.
struct Crossing {
    double x;
    int winding;
};

} // namespace

// ---- Shapes ----------------------------------------------------------------------------------

Path Polygon(std::vector<Pt> points) { return {Positive(std::move(points))}; }

Path Rect(double x0, double y0, double x1, double y1) { return Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}); }

Path RoundRect(double x0, double y0, double x1, double y1, double radius)
{
    std::vector<Pt> c;
    const auto corner = [&](double cx, double cy, double from) {
        for (const Pt& p : Arc(cx, cy, radius, from, from + 90.0)) c.push_back(p);
    };
    // Quarter arcs from the top right corner round to the top left; the straight sides arise where
    // one arc's end joins the next one's start. The radius must not exceed half the shorter side,
    // or the arcs cross.
    corner(x1 - radius, y0 + radius, -90.0);
    corner(x1 - radius, y1 - radius, 0.0);
    corner(x0 + radius, y1 - radius, 90.0);
    corner(x0 + radius, y0 + radius, 180.0);
    return Polygon(std::move(c));
}

Path Circle(double cx, double cy, double r) { return Polygon(CirclePoints(cx, cy, r)); }

// r is the middle of the band: r 10 and width 2 give circles of 11 and 9. The inner one is
// reversed, so the winding in the hole is 1 - 1 = 0. Keep width below 2r.
Path Ring(double cx, double cy, double r, double width)
{
    std::vector<Pt> inner = Positive(CirclePoints(cx, cy, r - width / 2.0));
    std::reverse(inner.begin(), inner.end());
    return {Positive(CirclePoints(cx, cy, r + width / 2.0)), inner};
}

Path Stroke(const std::vector<Pt>& points, double width, bool closed)
{
    Path path;
    const double h = width / 2.0;
    const size_t n = points.size();
    // The test for n > 0 stops the unsigned n - 1 from wrapping round on an empty list.
    const size_t segments = closed ? n : (n > 0 ? n - 1 : 0);
    for (size_t i = 0; i < segments; ++i) {
        const Pt a = points[i], b = points[(i + 1) % n];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        // Coincident points would divide by zero. The circles added below still draw them, so a
        // single point becomes a dot.
        if (len <= 0.0) continue;
        // The normal, scaled to half the width. From (0,0) to (10,0) with width 2 it is (0,1), and
        // the four corners enclose -20, so Positive has to turn them round to match the circles.
        const double nx = -(b.y - a.y) / len * h, ny = (b.x - a.x) / len * h;
        path.push_back(Positive({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}}));
    }
    for (const Pt& p : points) path.push_back(Positive(CirclePoints(p.x, p.y, h)));
    return path;
}

std::vector<Pt> Arc(double cx, double cy, double r, double a0, double a1)
{
    // Rounding up keeps each step within 6 degrees: 100 degrees gives 17 steps and 18 points, both
    // ends included.
    const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(a1 - a0) / SEGMENT_DEGREES)));
    std::vector<Pt> points;
    for (int i = 0; i <= n; ++i) {
        const double t = (a0 + (a1 - a0) * i / n) * std::numbers::pi / 180.0;
        points.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
    }
    return points;
}

Path ArrowHead(Pt tip, double angle, double length, double halfWidth)
{
    const double t = angle * std::numbers::pi / 180.0;
    const double dx = std::cos(t), dy = std::sin(t);
    // Angle 0 points right and 90 down. Tip (20,16), length 6 and half width 3 give a base at
    // (14,16) with corners (14,19) and (14,13).
    const Pt base{tip.x - dx * length, tip.y - dy * length};
    return Polygon({tip, {base.x - dy * halfWidth, base.y + dx * halfWidth}, {base.x + dy * halfWidth, base.y - dx * halfWidth}});
}

// Joined paths are filled in one pass, so a translucent colour is not blended twice where they
// overlap.
Path operator+(Path a, const Path& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- Image ----------------------------------------------------------------------------------

Image::Image(int size) : m_size(size), m_rgba(static_cast<size_t>(size) * size * 4, 0.0) {}

void Image::Fill(const Path& path, Color color)
{
    const double s = m_size / DESIGN_SIZE;
    std::vector<double> cover(static_cast<size_t>(m_size) * m_size, 0.0);
    std::vector<Crossing> crossings;
    for (int row = 0; row < m_size; ++row) {
        for (int k = 0; k < SUB_ROWS; ++k) {
            const double y = row + (k + 0.5) / SUB_ROWS;
            crossings.clear();
            for (const std::vector<Pt>& c : path) {
                for (size_t i = 0; i < c.size(); ++i) {
                    const Pt a{c[i].x * s, c[i].y * s};
                    const Pt b{c[(i + 1) % c.size()].x * s, c[(i + 1) % c.size()].y * s};
                    // Counting only one end as on the line makes a shared corner count once and
                    // skips horizontal edges, so the division below never meets a zero height.
                    if ((a.y <= y) == (b.y <= y)) continue;
                    crossings.push_back({a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y), b.y > a.y ? 1 : -1});
                }
            }
            std::sort(crossings.begin(), crossings.end(), [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
            int winding = 0;
            for (size_t i = 0; i + 1 < crossings.size(); ++i) {
                winding += crossings[i].winding;
                if (winding == 0) continue;
                const double x0 = std::clamp(crossings[i].x, 0.0, static_cast<double>(m_size));
                const double x1 = std::clamp(crossings[i + 1].x, 0.0, static_cast<double>(m_size));
                for (int px = static_cast<int>(x0); px < m_size && px < x1; ++px) {
                    // Exact share of the pixel's width: a span from 2.25 to 4.5 gives 0.75, 1 and
                    // 0.5 to pixels 2, 3 and 4.
                    const double part = std::min(x1, px + 1.0) - std::max(x0, static_cast<double>(px));
                    if (part > 0.0) cover[static_cast<size_t>(row) * m_size + px] += part / SUB_ROWS;
                }
            }
        }
    }
    for (size_t i = 0; i < cover.size(); ++i) {
        // Rounding can push the sum just past 1, which would make keep negative.
        const double a = std::min(1.0, cover[i]) * color.alpha;
        if (a <= 0.0) continue;
        double* p = &m_rgba[i * 4];
        const double keep = 1.0 - a;
        p[0] = color.r / 255.0 * a + p[0] * keep;
        p[1] = color.g / 255.0 * a + p[1] * keep;
        p[2] = color.b / 255.0 * a + p[2] * keep;
        p[3] = a + p[3] * keep;
    }
}

std::vector<uint32_t> Image::Pixels() const
{
    std::vector<uint32_t> out(static_cast<size_t>(m_size) * m_size);
    const auto byte = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    for (size_t i = 0; i < out.size(); ++i) {
        const double* p = &m_rgba[i * 4];
        // Alpha is the top byte, then red, green and blue, still premultiplied: half-opaque white
        // becomes 0x80808080.
        out[i] = byte(p[3]) << 24 | byte(p[0]) << 16 | byte(p[1]) << 8 | byte(p[2]);
    }
    return out;
}

std::vector<uint32_t> DisabledLook(const std::vector<uint32_t>& pixels)
{
    constexpr double LIGHT = 190.0;     // the grey the shades move towards
    constexpr double KEEP = 0.45;       // share of the icon's own brightness
    constexpr double OPACITY = 0.8;
    std::vector<uint32_t> out(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t p = pixels[i];
        const double a = (p >> 24) / 255.0;
        // Transparent pixels stay 0 from the vector's initial fill, and the division by a below is
        // avoided.
        if (a <= 0.0) continue;
        const double r = ((p >> 16) & 0xFF) / a, g = ((p >> 8) & 0xFF) / a, b = (p & 0xFF) / a;
        // Works on colours with the alpha divided out; grey * na premultiplies again. Opaque black
        // gives 0.55 * 190 = 104.5, stored as 84 with alpha 204.
        const double grey = KEEP * (0.3 * r + 0.59 * g + 0.11 * b) + (1.0 - KEEP) * LIGHT;
        const double na = a * OPACITY;
        const uint32_t v = static_cast<uint32_t>(std::lround(std::clamp(grey * na, 0.0, 255.0)));
        out[i] = static_cast<uint32_t>(std::lround(na * 255.0)) << 24 | v << 16 | v << 8 | v;
    }
    return out;
}

} // namespace icons
